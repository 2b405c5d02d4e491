"""The report of 40 000 trials of 20 000 participants, each seen on both designs once: the
paired tests, the summaries and the plots take time in proportion to the rows. CTest holds the
run to 20 s; it takes about 3 s, and any work growing with the square of the participants (4e8
steps for 20 000 of them) takes longer than the limit."""
import csv
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

from study_logs import SCRIPT, trial, write_log


class LargeLog(unittest.TestCase):
    def test_forty_thousand_rows_of_twenty_thousand_participants(self):
        rng = np.random.default_rng(5)
        trials = []
        for i in range(20000):
            for design, scale in (("compressed", 4.0), ("conventional", 3.0)):
                trials.append(trial(f"P{i}", design, "airspeed", "reading", error=float(rng.integers(0, 4 * scale)),
                                    answer_ms=int(rng.integers(800, 3000))))
        d = tempfile.mkdtemp()
        path = os.path.join(d, "large.csv")
        write_log(path, trials)
        result = subprocess.run([sys.executable, SCRIPT, "--out", d, path], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(d, "tests.csv"), encoding="utf-8") as f:
            tests = {r["measure"]: r for r in csv.DictReader(f)}
        self.assertEqual(tests["abs_error"]["n"], "20000")
        self.assertEqual(tests["abs_error"]["better"], "conventional")


if __name__ == "__main__":
    unittest.main()
