"""Experiment logs made up for the report's tests: trials as the program logs them, written with
the columns of older logs or of the current ones, and the report program loaded as modules."""
import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
SCRIPT = os.path.join(TOOLS, "experiment_report.py")
sys.path.insert(0, TOOLS)

OLD_COLUMNS = ("session,participant,seed,version,trial,block,practice,task,design,quantity,true_value,"
               "target_distance,in_compressed_zone,rate,exposure_ms,response,correct,error,abs_error,gross_error,"
               "first_key_ms,answer_ms,timed_out").split(",")
NEW_COLUMNS = ("session,participant,participant_number,design_order,seed,version,trial,block,practice,task,design,"
               "quantity,true_value,target_distance,in_compressed_zone,rate,threshold,exposure_ms,shown_ms,response,"
               "typed,correct,error,abs_error,gross_error,error_class,first_key_ms,answer_ms,timed_out").split(",")


def load_report():
    """The report program and its statistics, as modules."""
    import experiment_report
    import report_statistics
    return experiment_report, report_statistics


def trial(participant, design, quantity, task, error=None, answer_ms=1500, correct=None, block=1, practice=False,
          session=None, seed=1, timed_out=False):
    """One non-practice trial as the report reads it; correct follows the error when not given."""
    if correct is None:
        correct = error is not None and abs(error) <= (5 if quantity == "airspeed" else 50)
    return {"session": session or f"S-{participant}", "participant": participant, "seed": str(seed),
            "block": block, "practice": practice, "task": task, "design": design, "quantity": quantity,
            "correct": bool(correct), "abs_error": None if error is None else abs(error),
            "gross": error is not None and abs(error) >= (10 if quantity == "airspeed" else 100),
            "answer_ms": None if timed_out else answer_ms, "timed_out": timed_out}


def field(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "1" if value else "0"
    return f"{value:g}" if isinstance(value, float) else str(value)


def log_row(t, number, columns):
    values = {
        "session": t["session"], "participant": t["participant"], "participant_number": "1",
        "design_order": "compressed,conventional,conventional,compressed", "seed": t["seed"],
        "version": "orvale 1.14.0", "trial": number, "block": t["block"], "practice": t["practice"],
        "task": t["task"], "design": t["design"], "quantity": t["quantity"], "true_value": 250,
        "exposure_ms": 1500, "shown_ms": 1500, "response": "" if t["timed_out"] else "250",
        "typed": "" if t["timed_out"] else "250", "correct": t["correct"], "error": t["abs_error"],
        "abs_error": t["abs_error"], "gross_error": t["gross"] if t["abs_error"] is not None else None,
        "error_class": "", "first_key_ms": None if t["timed_out"] else 400, "answer_ms": t["answer_ms"],
        "timed_out": t["timed_out"],
    }
    return [field(values.get(c)) for c in columns]


def write_log(path, trials, columns=NEW_COLUMNS):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(columns)
        for number, t in enumerate(trials, start=1):
            w.writerow(log_row(t, number, columns))
