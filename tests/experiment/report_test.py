"""The experiment report: figures worked out by hand on small logs, the tests' columns and
statements, the merges it refuses, and a defined answer for logs that are not logs."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np

from study_logs import NEW_COLUMNS, OLD_COLUMNS, SCRIPT, load_report, trial, write_log

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "report_fixture.csv")
report, stats = load_report()


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def run(*args, env=None):
    out = tempfile.mkdtemp()
    result = subprocess.run([sys.executable, SCRIPT, "--out", out, *args], capture_output=True, text=True, env=env)
    return result, out


def csv_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def tests_by_key(out):
    return {(r["quantity"], r["task"], r["measure"]): r for r in csv_rows(os.path.join(out, "tests.csv"))}


def reading_study(participants=10):
    """Reading trials only: the compressed design 4 to 13 kt worse than the conventional one on
    airspeed for every participant; on altitude 20 to 200 ft better for all but the first, who
    is 10 ft worse. Times are the same on both designs."""
    trials = []
    for i in range(participants):
        p = f"P{i:02d}"
        for block in (1, 2):
            trials.append(trial(p, "conventional", "airspeed", "reading", error=6, block=2 * block - 1))
            trials.append(trial(p, "compressed", "airspeed", "reading", error=10 + i, block=2 * block))
            altitude = -10 if i == 0 else 20 * i
            trials.append(trial(p, "conventional", "altitude", "reading", error=300, block=2 * block - 1))
            trials.append(trial(p, "compressed", "altitude", "reading", error=300 - altitude, block=2 * block))
    return trials


def folder_with(name, trials, columns=NEW_COLUMNS):
    d = tempfile.mkdtemp()
    path = os.path.join(d, name)
    write_log(path, trials, columns)
    return path


class FixedLog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result, cls.out = run(FIXTURE)

    def test_table_has_the_hand_worked_figures_without_the_practice_trial(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        rows = {(r["design"], r["task"], r["quantity"]): r for r in csv_rows(os.path.join(self.out, "report.csv"))}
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

    def test_plot_figures_are_means_over_participants_with_their_interval(self):
        figs = {(r["quantity"], r["task"], r["measure"], r["design"]): r
                for r in csv_rows(os.path.join(self.out, "figures.csv"))}
        # Compressed airspeed reading |error|: P1's median of 2 and 12 is 7, P2's 0: mean 3.5 (the
        # trials pooled would give 4.667); t interval 3.5 +- 12.706 x 3.5.
        cell = figs[("airspeed", "reading", "abs_error", "compressed")]
        self.assertEqual((cell["participants"], cell["mean"], cell["ci_low"], cell["ci_high"]),
                         ("2", "3.500", "-40.972", "47.972"))
        # Conventional airspeed reading time: P1 1.5 s (the timed-out trial has no time), P2 2.5 s.
        self.assertEqual(figs[("airspeed", "reading", "time_s", "conventional")]["mean"], "2.000")
        for picture in ("report.png", "learning.png"):
            with open(os.path.join(self.out, picture), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n", picture)

    def test_learning_figures_by_block_and_design(self):
        rows = {(r["quantity"], r["block"], r["measure"], r["design"]): r
                for r in csv_rows(os.path.join(self.out, "learning.csv"))}
        # Block 1, airspeed, compressed: P1 median of 1.0 and 2.0 s, P2 1.2 s.
        self.assertEqual(rows[("airspeed", "1", "time_s", "compressed")]["mean"], "1.350")
        self.assertEqual(rows[("airspeed", "2", "correct", "conventional")]["mean"], "0.250")
        self.assertNotIn(("airspeed", "0", "time_s", "compressed"), rows)  # the practice block

    def test_data_that_cannot_answer_say_so_and_leave_p_empty(self):
        tests = tests_by_key(self.out)
        text = read(os.path.join(self.out, "report.txt"))
        two = tests[("airspeed", "reading", "abs_error")]
        self.assertEqual((two["n"], two["p"], two["ci_low"], two["ci_high"], two["better"]), ("2", "", "", "", "none"))
        self.assertIn("airspeed reading abs_error: 2 participants: cannot tell: an exact signed-rank test of fewer "
                      "than 6 participants cannot reach p < 0.05", text)
        none = tests[("altitude", "trend", "time_s")]
        self.assertEqual((none["n"], none["effect"], none["p"]), ("0", "", ""))
        self.assertIn("altitude: cannot tell: too few participants with both designs for any test", text)

    def test_one_participant_is_not_a_test(self):
        result, out = run(folder_with("one.csv", reading_study(1)))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(tests_by_key(out)[("airspeed", "reading", "abs_error")]["p"], "")
        self.assertIn("airspeed reading abs_error: 1 participant: one participant is not a test",
                      read(os.path.join(out, "report.txt")))


class PairedTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result, cls.out = run(folder_with("study.csv", reading_study()))
        cls.tests = tests_by_key(cls.out)

    def test_tests_csv_has_exactly_its_columns(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        with open(os.path.join(self.out, "tests.csv"), encoding="utf-8") as f:
            self.assertEqual(f.readline().strip(), "quantity,task,measure,n,better,effect,ci_low,ci_high,p,p_adjusted")

    def test_each_quantity_names_its_own_better_design(self):
        # Pooled over quantities, feet outweigh knots and airspeed would seem to favour compressed.
        cases = [(("airspeed", "reading", "abs_error"), "conventional"),
                 (("altitude", "reading", "abs_error"), "compressed"),
                 (("airspeed", "reading", "time_s"), "none"),
                 (("altitude", "reading", "correct"), "none")]
        for key, better in cases:
            self.assertEqual(self.tests[key]["better"], better, key)
        self.assertNotIn("all", {k[1] for k in self.tests})

    def test_effect_interval_and_p_worked_by_hand(self):
        # Airspeed differences -4 ... -13: the Walsh averages are symmetric about -8.5; for 10
        # participants the exact 95 % interval leaves out the 8 smallest and largest, giving the
        # 9th average, (-13 + -9) / 2 = -11, and -6. Every difference negative: p = 2 / 2^10.
        # Altitude: one participant's difference has the smallest rank: T = 1, p = 4 / 2^10.
        airspeed, altitude = self.tests[("airspeed", "reading", "abs_error")], self.tests[("altitude", "reading",
                                                                                            "abs_error")]
        self.assertEqual((airspeed["n"], airspeed["effect"], airspeed["ci_low"], airspeed["ci_high"], airspeed["p"]),
                         ("10", "-8.5", "-11", "-6", "0.00195312"))
        self.assertEqual(altitude["p"], "0.00390625")
        self.assertGreater(float(altitude["effect"]), 0)

    def test_holm_over_every_test_of_the_report(self):
        # Six tests, four with p = 1: 6 x 2/1024, then max(that, 5 x 4/1024), then 1.
        self.assertEqual(self.tests[("airspeed", "reading", "abs_error")]["p_adjusted"], "0.0117188")
        self.assertEqual(self.tests[("altitude", "reading", "abs_error")]["p_adjusted"], "0.0195312")
        self.assertEqual(self.tests[("airspeed", "reading", "time_s")]["p_adjusted"], "1")

    def test_the_text_says_which_design_by_how_much_and_how_sure(self):
        text = read(os.path.join(self.out, "report.txt"))
        self.assertIn("airspeed reading abs_error: 10 participants: conventional better by 8.5 kt (95 % interval "
                      "-11 kt to -6 kt for conventional minus compressed; p = 0.00195, Holm-adjusted 0.0117)", text)
        self.assertIn("  airspeed: conventional on reading abs_error; no other difference shown", text)

    def test_old_and_new_columns_give_the_same_tests(self):
        result, out = run(folder_with("old.csv", reading_study(), OLD_COLUMNS))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(os.path.join(out, "tests.csv")), read(os.path.join(self.out, "tests.csv")))


class Tasks(unittest.TestCase):
    def test_band_is_compared_and_far_targets_only_described(self):
        trials = reading_study(6)
        for i in range(6):
            p = f"P{i:02d}"
            trials.append(trial(p, "compressed", "airspeed", "band", correct=True, answer_ms=900))
            trials.append(trial(p, "conventional", "airspeed", "band", correct=False, answer_ms=1100 + 10 * i))
            trials.append(trial(p, "compressed", "altitude", "far_target", error=40 + i, answer_ms=2000))
        result, out = run(folder_with("tasks.csv", trials))
        self.assertEqual(result.returncode, 0, result.stderr)
        tests = tests_by_key(out)
        self.assertEqual(tests[("airspeed", "band", "time_s")]["effect"], "0.225")
        self.assertNotIn("far_target", {k[1] for k in tests})
        text = read(os.path.join(out, "report.txt"))
        self.assertIn("Far targets, on the compressed design alone (described, not compared):\n  altitude: 6 "
                      "participants, means over participants: time_s 2 s (95 % interval 2 s to 2 s); abs_error "
                      "42.5 ft", text)


class Statistics(unittest.TestCase):
    def test_the_kth_walsh_sum_by_bisection_is_the_kth_of_them_all(self):
        rng = np.random.default_rng(7)
        samples = {"normal": rng.normal(0, 1, 90), "ties": rng.integers(-3, 4, 90).astype(float),
                   "zeros": np.zeros(40), "wide": rng.normal(0, 1e8, 70), "one": np.array([2.5])}
        for name, x in samples.items():
            x = np.sort(x)
            sums = np.sort(np.add.outer(x, x)[np.triu_indices(len(x))])
            for k in sorted({1, len(sums), (len(sums) + 1) // 2, int(rng.integers(1, len(sums) + 1))}):
                self.assertEqual(stats.walsh_sum(x, k, brute_force_pairs=0), sums[k - 1], (name, k))

    def test_hodges_lehmann_estimate_and_interval(self):
        # [1, 2, 3, 10]: pairwise averages 1 1.5 2 2 2.5 3 5.5 6 6.5 10, median 2.75 (the mean is 4,
        # the median 2.5); too few for an interval. 1 ... 8: 4.5, from the 4th average, 2, to the
        # 33rd, 7.
        for differences, want in (([1, 2, 3, 10], (2.75, None, None)), (list(range(1, 9)), (4.5, 2.0, 7.0)),
                                  ([0.0] * 7, (0.0, 0.0, 0.0))):
            self.assertEqual(stats.hodges_lehmann(differences), want, differences)

    def test_signed_rank_bounds_for_the_interval(self):
        # The largest c with P(T+ <= c) <= 0.025: tables give 0 for 6, 3 for 8, 8 for 10, 25 for 15.
        for n, c in ((5, None), (6, 0), (8, 3), (10, 8), (15, 25)):
            self.assertEqual(stats.rank_sum_bound(n, 0.05), c, n)
        # Past the exact table, the normal approximation, within one of the exact count.
        for n in (51, 60, 80):
            exact = max(c for c, p in enumerate(stats.signed_rank_cdf(n)) if p <= 0.025)
            self.assertLessEqual(abs(stats.rank_sum_bound(n, 0.05) - exact), 1, n)


class Power(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.study = folder_with("study.csv", reading_study())

    def planned(self, *asked, path=None):
        result, out = run(*[a for s in asked for a in ("--power", s)], path or self.study)
        self.assertEqual(result.returncode, 0, result.stderr)
        return {(r["quantity"], r["task"], r["measure"]): r for r in csv_rows(os.path.join(out, "power.csv"))}

    def test_participants_needed_shrink_with_the_difference_to_find(self):
        planned = self.planned("abs_error=1", "altitude.reading.abs_error=400")
        self.assertEqual((planned[("airspeed", "reading", "abs_error")]["difference"],
                          planned[("altitude", "reading", "abs_error")]["difference"]), ("1", "400"))
        self.assertNotIn(("airspeed", "reading", "time_s"), planned)
        # 400 ft is far beyond the spread: as few as the level allows, 1 / 2^n <= 0.05 / 6 / 2: 8.
        large = self.planned("abs_error=400")[("altitude", "reading", "abs_error")]
        self.assertEqual((large["participants_needed"], large["level"]), ("8", "0.00833333"))
        small = int(self.planned("altitude.abs_error=40")[("altitude", "reading", "abs_error")]["participants_needed"])
        self.assertGreater(small, 8)

    def test_planning_uses_the_spread_not_the_observed_effect(self):
        shifted = reading_study()
        for t in shifted:
            if t["design"] == "compressed" and t["quantity"] == "airspeed":
                t["abs_error"] += 100
        other = folder_with("shifted.csv", shifted)
        key = ("airspeed", "reading", "abs_error")
        self.assertEqual(self.planned("abs_error=3")[key]["participants_needed"],
                         self.planned("abs_error=3", path=other)[key]["participants_needed"])

    def test_no_spread_no_plan(self):
        planned = self.planned("time_s=0.1")
        self.assertEqual(planned[("airspeed", "reading", "time_s")]["participants_needed"], "")

    def test_a_difference_for_no_test_of_the_logs_is_warned_about(self):
        result, _ = run("--power", "airspeed.trend.abs_error=2", self.study)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("--power airspeed.trend.abs_error: no test of the logs is of that measure", result.stderr)


def one_line_exit_2(test, result, name):
    test.assertEqual(result.returncode, 2, (name, result.stderr))
    test.assertEqual(len(result.stderr.strip().splitlines()), 1, (name, result.stderr))
    test.assertTrue(result.stderr.startswith("orvale-report: "), (name, result.stderr))
    test.assertNotIn("Traceback", result.stderr, name)


class Refusals(unittest.TestCase):
    def test_bad_logs_give_one_line_and_exit_2(self):
        d = tempfile.mkdtemp()
        fixture = read(FIXTURE)
        cases = {
            "missing.csv": None,
            "not_a_log.csv": "a,b\n1,2\n",
            "bad_number.csv": fixture.replace(",252,1,2,2,", ",252,1,2,x,"),
            "infinite.csv": fixture.replace(",252,1,2,2,", ",252,1,2,inf,"),
            "huge.csv": fixture.replace(",252,1,2,2,", ",252,1,2,1e308,"),
            "huge_time.csv": fixture.replace(",100,1000,0", ",100,1e308,0"),
            "bad_task.csv": fixture.replace("trend", "guess"),
            "short_row.csv": fixture.replace(",100,1000,0\n", ",100,1000\n"),
            "long_row.csv": fixture.replace(",100,1000,0\n", ",100,1000,0,0\n"),
            "binary.csv": b"\xff\xfe\x00garbage",
            "only_practice.csv": "".join(fixture.splitlines(True)[:2]),
            "torn_middle.csv": fixture.replace("s1,P1,1,orvale 1.14.0,3,1,0,reading,compressed,airspeed,400,,,,1500,412",
                                               "s1,P1,1,orvale 1.14.0,3,1,0,read"),
        }
        for name, content in cases.items():
            path = os.path.join(d, name)
            if content is not None:
                with open(path, "wb" if isinstance(content, bytes) else "w") as f:
                    f.write(content)
            one_line_exit_2(self, run(path)[0], name)
        one_line_exit_2(self, run("--power", "speed=2", FIXTURE)[0], "power")
        one_line_exit_2(self, run("--power", "time_s=-1", FIXTURE)[0], "negative power")

    def test_any_mangled_log_is_read_or_refused_with_a_reason(self):
        fixture = read(FIXTURE)
        rng = np.random.default_rng(11)
        pieces = ["", ",", "\n", '"', "1e308", "-1", "nan", "\x00", "compressed", "anonymous", "1" * 200_000]
        d = tempfile.mkdtemp()
        for case in range(400):
            text = fixture
            for _ in range(int(rng.integers(1, 4))):
                at = int(rng.integers(0, len(text)))
                cut = int(rng.integers(0, 8))
                text = text[:at] + pieces[int(rng.integers(0, len(pieces)))] + text[at + cut:]
            if case % 5 == 0:
                text = text[:int(rng.integers(0, len(text)))]
            path = os.path.join(d, f"mangled{case}.csv")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            try:
                rows = report.read_logs([path], lambda message: None)
                report.compare(rows)
            except report.LogError:
                pass

    def test_a_torn_last_row_is_left_out_with_a_warning(self):
        d = tempfile.mkdtemp()
        path = os.path.join(d, "torn.csv")
        with open(path, "w") as f:
            f.write(read(FIXTURE) + "s2,P2,2,orvale 1.14.0,4,2,0,read")
        result, out = run(path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("torn.csv:11: the last row is cut short and left out", result.stderr)
        self.assertIn("the last row is cut short", read(os.path.join(out, "report.txt")))
        self.assertEqual(sum(int(r["trials"]) for r in csv_rows(os.path.join(out, "report.csv"))), 8)

    def test_wrong_merges_are_refused(self):
        d = tempfile.mkdtemp()
        copy = os.path.join(d, "copy.csv")
        shutil.copy(FIXTURE, copy)
        anonymous = [trial("anonymous", "compressed", "airspeed", "reading", error=1, session=s) for s in ("A", "B")]
        cases = {"same file twice": ((FIXTURE, FIXTURE), "given twice"),
                 "a copy": ((FIXTURE, copy), "session s1 is also in"),
                 "anonymous": ((folder_with("anonymous.csv", anonymous),), "the default")}
        for name, (logs, message) in cases.items():
            result, _ = run(*logs)
            one_line_exit_2(self, result, name)
            self.assertIn(message, result.stderr, name)

    def test_two_sessions_of_one_participant_are_pooled_with_a_warning(self):
        trials = [trial("P1", "compressed", "airspeed", "reading", error=1, session=s, seed=seed)
                  for s, seed in (("A", 5), ("B", 6))]
        result, out = run(folder_with("twice.csv", trials))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("participant P1 has 2 sessions (seeds 5, 6): pooled as one participant", result.stderr)
        self.assertIn("participant P1 has 2 sessions", read(os.path.join(out, "report.txt")))

    def test_missing_libraries_are_named_with_their_package(self):
        hidden = tempfile.mkdtemp()
        os.makedirs(os.path.join(hidden, "statsmodels"))
        with open(os.path.join(hidden, "statsmodels", "__init__.py"), "w") as f:
            f.write("raise ImportError('hidden for the test')\n")
        result, _ = run(FIXTURE, env=dict(os.environ, PYTHONPATH=hidden))
        one_line_exit_2(self, result, "no statsmodels")
        self.assertIn("needs python3-statsmodels: install with  sudo apt-get install python3-statsmodels",
                      result.stderr)


if __name__ == "__main__":
    unittest.main()
