"""The experiment report on a small fixed log: the figures worked out by hand, and a defined
answer for logs that are not logs."""
import csv
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "experiment_report.py")
FIXTURE = os.path.join(HERE, "report_fixture.csv")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def run(*logs):
    out = tempfile.mkdtemp()
    result = subprocess.run([sys.executable, SCRIPT, "--out", out, *logs], capture_output=True, text=True)
    return result, out


class Report(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result, cls.out = run(FIXTURE)

    def test_table_has_the_hand_worked_figures_without_the_practice_trial(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        with open(os.path.join(self.out, "report.csv")) as f:
            rows = {(r["design"], r["task"], r["quantity"]): r for r in csv.DictReader(f)}
        # trials, median time (s), mean |error|, gross errors, correct %
        expected = {
            ("compressed", "reading", "airspeed"): ("3", "1.200", "4.67", "1", "66.7"),
            ("compressed", "trend", "altitude"): ("2", "0.700", "", "0", "50.0"),
            ("conventional", "reading", "airspeed"): ("3", "2.000", "5.00", "0", "33.3"),
        }
        self.assertEqual(set(rows), set(expected))
        for key, want in expected.items():
            r = rows[key]
            self.assertEqual((r["trials"], r["median_time_s"], r["mean_abs_error"], r["gross_errors"],
                              r["correct_pct"]), want, key)

    def test_paired_comparison_on_each_participants_medians(self):
        # Time medians: P1 1000 against 1500, P2 900 against 2500: both negative, W = 0, exact
        # p = 2 x 1/4. Error medians: P1 7 against 4, P2 0 against 6: ranks 1 and 2, W = 1, p = 1.
        text = read(os.path.join(self.out, "report.txt"))
        self.assertIn("answer time: 2 participants, W = 0, p = 0.5000", text)
        self.assertIn("absolute error: 2 participants, W = 1, p = 1.0000", text)

    def test_plot_and_its_figures_are_written(self):
        with open(os.path.join(self.out, "figures.csv")) as f:
            figs = {(r["quantity"], r["design"]): r for r in csv.DictReader(f)}
        self.assertEqual(figs[("airspeed", "compressed")]["mean_abs_error"], "4.667")
        self.assertEqual(figs[("airspeed", "conventional")]["mean_time_s"], "2.000")
        with open(os.path.join(self.out, "report.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_bad_logs_give_one_line_and_exit_2(self):
        d = tempfile.mkdtemp()
        cases = {
            "missing.csv": None,
            "not_a_log.csv": "a,b\n1,2\n",
            "bad_number.csv": read(FIXTURE).replace(",252,1,2,2,", ",252,1,2,x,"),
            "infinite.csv": read(FIXTURE).replace(",252,1,2,2,", ",252,1,2,inf,"),
            "bad_task.csv": read(FIXTURE).replace("trend", "guess"),
            "binary.csv": b"\xff\xfe\x00garbage",
            "only_practice.csv": "".join(read(FIXTURE).splitlines(True)[:2]),
        }
        for name, content in cases.items():
            path = os.path.join(d, name)
            if content is not None:
                with open(path, "wb" if isinstance(content, bytes) else "w") as f:
                    f.write(content)
            result, _ = run(path)
            self.assertEqual(result.returncode, 2, name)
            self.assertEqual(len(result.stderr.strip().splitlines()), 1, (name, result.stderr))
            self.assertTrue(result.stderr.startswith("experiment_report: "), (name, result.stderr))


if __name__ == "__main__":
    unittest.main()
