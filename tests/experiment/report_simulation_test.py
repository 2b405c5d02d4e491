"""The report on simulated studies whose answer is known. Each participant's errors and times on
each design and quantity are drawn from known distributions: on the compressed design the
errors are 2.7 times larger on airspeed and 2.7 times smaller on altitude; answer times are equal
on airspeed and 0.25 s longer on altitude; check-like tasks are answered correctly as often on
both. Fixed seeds and a fixed number of studies, so the figures are the same on every run.

Tolerances: rates over many tests are held to their stated level within three standard errors
of a binomial proportion, e.g. 0.05 + 3 x sqrt(0.05 x 0.95 / tests)."""
import math
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

from study_logs import SCRIPT, load_report, trial, write_log

report, stats = load_report()
STUDIES = 300
PARTICIPANTS = 20
BLOCKS = 12
TASKS = ("reading", "target", "trend", "check", "band")
ERROR_SCALE = {"airspeed": 3.0, "altitude": 60.0}  # mean |error| on the better design
RATIO = 2.7
ALTITUDE_DELAY_S = 0.25
CORRECT_RATE = 0.85


def three_se(rate, count):
    return 3 * math.sqrt(rate * (1 - rate) / count)


def participant_trials(rng, participant, starts_compressed):
    skill = rng.lognormal(0, 0.25)
    pace = rng.lognormal(0, 0.2)
    trials = []
    for block in range(1, BLOCKS + 1):
        design = "compressed" if (block % 2 == 1) == starts_compressed else "conventional"
        for quantity in ("airspeed", "altitude"):
            worse = (design == "compressed") == (quantity == "airspeed")
            scale = ERROR_SCALE[quantity] * skill * (RATIO if worse else 1.0)
            for task in TASKS:
                seconds = 1.5 * pace * rng.lognormal(0, 0.3)
                if quantity == "altitude" and design == "compressed":
                    seconds += ALTITUDE_DELAY_S
                if task in ("reading", "target"):
                    error = rng.exponential(scale)
                    t = trial(participant, design, quantity, task, error=error, answer_ms=1000 * seconds, block=block)
                else:
                    t = trial(participant, design, quantity, task, correct=rng.random() < CORRECT_RATE,
                              answer_ms=1000 * seconds, block=block)
                trials.append(t)
    return trials


def study(rng):
    trials = []
    for i in range(PARTICIPANTS):
        trials += participant_trials(rng, f"P{i:02d}", starts_compressed=i % 2 == 0)
    return trials


# The true conventional-minus-compressed difference where one is known; measures not named
# here (the errors and the share correct of reading and target) differ by an amount that the
# distributions above do not give in closed form.
TRUE_EFFECT = {("airspeed", task, "time_s"): 0.0 for task in TASKS}
TRUE_EFFECT.update({("altitude", task, "time_s"): -ALTITUDE_DELAY_S for task in TASKS})
TRUE_EFFECT.update({(q, task, "correct"): 0.0 for q in ("airspeed", "altitude") for task in ("trend", "check", "band")})
NO_DIFFERENCE = [k for k, v in TRUE_EFFECT.items() if v == 0.0]
BETTER = {("airspeed", "reading", "abs_error"): "conventional", ("airspeed", "target", "abs_error"): "conventional",
          ("altitude", "reading", "abs_error"): "compressed", ("altitude", "target", "abs_error"): "compressed"}


class SimulatedStudies(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        rng = np.random.default_rng(20270105)
        cls.first = study(rng)
        cls.results = [{(t["quantity"], t["task"], t["measure"]): t for t in report.compare(trials)}
                       for trials in [cls.first] + [study(rng) for _ in range(STUDIES - 1)]]

    def test_the_right_design_is_named_for_each_quantity(self):
        for key, better in BETTER.items():
            named = [r[key]["better"] for r in self.results]
            self.assertGreaterEqual(named.count(better) / STUDIES, 0.9, (key, named.count(better)))
            self.assertEqual(named.count({"compressed": "conventional", "conventional": "compressed"}[better]), 0,
                             key)

    def test_no_difference_is_found_where_there_is_none_more_often_than_the_level(self):
        ps = [r[key]["p"] for r in self.results for key in NO_DIFFERENCE]
        rate = sum(p < 0.05 for p in ps) / len(ps)
        self.assertLessEqual(rate, 0.05 + three_se(0.05, len(ps)), rate)
        # With Holm over each report, a study names a design on some such test in at most 5 %.
        studies = sum(any(r[key]["better"] != "none" for key in NO_DIFFERENCE) for r in self.results)
        self.assertLessEqual(studies / STUDIES, 0.05 + three_se(0.05, STUDIES), studies)

    def test_intervals_cover_the_true_difference_at_their_stated_rate(self):
        # For 20 participants without ties the exact interval's confidence is 1 - 2 P(T+ <= c),
        # a little above 95 %; coverage is held to it within three standard errors.
        c = stats.rank_sum_bound(PARTICIPANTS, 0.05)
        achieved = 1 - 2 * stats.signed_rank_cdf(PARTICIPANTS)[c]
        self.assertGreaterEqual(achieved, 0.95)
        for quantity in ("airspeed", "altitude"):
            keys = [(quantity, task, "time_s") for task in TASKS]
            covered = [r[k]["ci_low"] <= TRUE_EFFECT[k] <= r[k]["ci_high"] for r in self.results for k in keys]
            rate = sum(covered) / len(covered)
            self.assertLessEqual(abs(rate - achieved), three_se(achieved, len(covered)), (quantity, rate, achieved))

    def test_the_program_on_a_written_log_reports_the_same_tests(self):
        d = tempfile.mkdtemp()
        path = os.path.join(d, "study.csv")
        write_log(path, self.first)
        result = subprocess.run([sys.executable, SCRIPT, "--out", d, path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(d, "tests.csv"), encoding="utf-8") as f:
            rows = list(__import__("csv").DictReader(f))
        self.assertEqual(len(rows), len(self.results[0]))
        for row in rows:
            mine = self.results[0][(row["quantity"], row["task"], row["measure"])]
            self.assertEqual(row["better"], mine["better"], row)
            self.assertAlmostEqual(float(row["p"]), mine["p"], delta=1e-5 * mine["p"] + 1e-12)
            self.assertAlmostEqual(float(row["effect"]), mine["effect"], delta=1e-4 * abs(mine["effect"]) + 1e-9)


if __name__ == "__main__":
    unittest.main()
