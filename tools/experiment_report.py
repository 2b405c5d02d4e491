#!/usr/bin/python3
"""orvale-report: what the logs of orvale --experiment say about the two designs.

    orvale-report [--out DIR] [--power MEASURE=DIFF]... LOG.csv...

Per quantity and task, each measure (answer time, absolute error, proportion correct) is summarised
per participant and design, and the designs are compared across participants by Wilcoxon's
signed-rank test, with the Hodges-Lehmann estimate of the difference, its 95 % interval and
Holm's adjustment over every test of the report. Practice trials are left out; far targets,
shown on the compressed design alone, are described apart and never compared.

DIR (default report) receives report.txt (what the tests say, in words), tests.csv (one row a
test), report.csv (the trials per design, task and quantity), figures.csv and report.png (the
means over participants with their 95 % intervals), learning.csv and learning.png (each
measure by block and design) and, with --power, power.csv.
"""
import argparse
import collections
import csv
import io
import math
import os
import statistics
import sys

# Installed, the module beside this program is in a folder of the package's own: no cache there.
sys.dont_write_bytecode = True
from report_statistics import (CONFIDENCE, LEVEL, POWER, POWER_SIZES, hodges_lehmann, holm, participants_needed,
                                signed_rank_p)

PROG = "orvale-report"
DESIGNS = ("compressed", "conventional")
PAIRED_TASKS = ("reading", "target", "trend", "check", "band")
FAR_TASK = "far_target"  # on the compressed design alone: described, never compared
TASKS = PAIRED_TASKS + (FAR_TASK,)
ERROR_TASKS = ("reading", "target", FAR_TASK)
QUANTITIES = ("airspeed", "altitude")
MEASURES = ("time_s", "abs_error", "correct")
UNITS = {("time_s", "airspeed"): "s", ("time_s", "altitude"): "s", ("abs_error", "airspeed"): "kt",
         ("abs_error", "altitude"): "ft", ("correct", "airspeed"): "", ("correct", "altitude"): ""}
NEEDED = ("session", "participant", "seed", "block", "practice", "task", "design", "quantity", "correct",
          "abs_error", "gross_error", "answer_ms", "timed_out")
DEFAULT_PARTICIPANT = "anonymous"
MAX_ROWS = 1_000_000
MAX_BYTES = 64 * 1024 * 1024
# Far beyond any time, error or value the experiment writes; a larger number is a broken log.
MAX_MAGNITUDE = 1e9
# Below this many participants with both designs, the exact two-sided test's smallest p, 2 / 2^n,
# is not below 0.05.
MIN_TESTABLE = 6
TESTS_COLUMNS = ("quantity", "task", "measure", "n", "better", "effect", "ci_low", "ci_high", "p", "p_adjusted")
LIBRARIES = (("numpy", "python3-numpy"), ("scipy", "python3-scipy"), ("statsmodels", "python3-statsmodels"),
             ("matplotlib", "python3-matplotlib"))


class LogError(Exception):
    pass


def require_libraries():
    missing = []
    for module, package in LIBRARIES:
        try:
            __import__(module)
        except ImportError:
            missing.append(package)
    if missing:
        raise LogError(f"needs {', '.join(missing)}: install with  sudo apt-get install {' '.join(missing)}")


# --- Reading the logs --------------------------------------------------------------------------

def number(path, line, text, name):
    if text == "" or text is None:
        return None
    try:
        value = float(text)
    except ValueError:
        raise LogError(f"{path}:{line}: {name} is not a number") from None
    if not math.isfinite(value):
        raise LogError(f"{path}:{line}: {name} is not a finite number")
    if abs(value) > MAX_MAGNITUDE:
        raise LogError(f"{path}:{line}: {name} {text} is out of range")
    return value


def parse_row(path, line, row):
    if None in row or None in row.values():
        raise LogError(f"{path}:{line}: not as many fields as the header")
    if row["task"] not in TASKS or row["design"] not in DESIGNS or row["quantity"] not in QUANTITIES:
        raise LogError(f"{path}:{line}: unknown task, design or quantity")
    block = number(path, line, row["block"], "block")
    return {
        "session": row["session"],
        "participant": row["participant"],
        "seed": row["seed"],
        "block": None if block is None else int(block),
        "practice": row["practice"] == "1",
        "task": row["task"],
        "design": row["design"],
        "quantity": row["quantity"],
        "correct": row["correct"] == "1",
        "abs_error": number(path, line, row["abs_error"], "abs_error"),
        "gross": row["gross_error"] == "1",
        "answer_ms": number(path, line, row["answer_ms"], "answer_ms"),
        "timed_out": row["timed_out"] == "1",
    }


def read_log(path, warn):
    """The rows of one log. A last row cut short (a session killed while writing it) is left out
    with a warning; any other bad row refuses the log."""
    try:
        with open(path, "rb") as f:
            data = f.read(MAX_BYTES + 1)
    except OSError as error:
        raise LogError(f"{path}: {error.strerror}") from error
    if len(data) > MAX_BYTES:
        raise LogError(f"{path}: larger than {MAX_BYTES // (1024 * 1024)} MB")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise LogError(f"{path}: unreadable ({error.reason})") from error
    last_line = len(io.StringIO(text, newline="").readlines())
    torn = not text.endswith("\n")
    rows = []
    try:
        reader = csv.DictReader(io.StringIO(text, newline=""))
        missing = [c for c in NEEDED if c not in (reader.fieldnames or [])]
        if missing:
            raise LogError(f"{path}: not an experiment log (no column {missing[0]})")
        for row in reader:
            if len(rows) >= MAX_ROWS:
                raise LogError(f"{path}: more than {MAX_ROWS} rows")
            line = reader.line_num
            try:
                rows.append(parse_row(path, line, row))
            except LogError as error:
                if torn and line == last_line:
                    warn(f"{path}:{line}: the last row is cut short and left out")
                    continue
                raise error
    except csv.Error as error:
        raise LogError(f"{path}: unreadable ({error})") from error
    return rows


def read_logs(paths, warn):
    """The rows of every log but practice, refusing merges that count trials twice or pool
    people; a participant with more than one session is pooled with a warning."""
    rows, seen_paths, session_files = [], {}, {}
    for path in paths:
        real = os.path.realpath(path)
        if real in seen_paths:
            raise LogError(f"{path}: given twice (as {seen_paths[real]}); its trials would count twice")
        seen_paths[real] = path
        log_rows = read_log(path, warn)
        for session in sorted({r["session"] for r in log_rows}):
            if session in session_files:
                raise LogError(f"{path}: session {session} is also in {session_files[session]}; "
                               "its trials would count twice")
            session_files[session] = path
        rows.extend(log_rows)
    sessions = collections.defaultdict(dict)
    for r in rows:
        sessions[r["participant"]].setdefault(r["session"], r["seed"])
    anonymous = sessions.get(DEFAULT_PARTICIPANT, {})
    if len(anonymous) > 1:
        raise LogError(f"{len(anonymous)} sessions are all participant \"{DEFAULT_PARTICIPANT}\", the default; "
                       "as one participant they would pool different people: run each with --participant")
    for participant, own in sorted(sessions.items()):
        if len(own) > 1:
            warn(f"participant {participant} has {len(own)} sessions (seeds {', '.join(sorted(set(own.values())))}): "
                 "pooled as one participant")
    return [r for r in rows if not r["practice"]]


# --- Per-participant summaries ------------------------------------------------------------------

def measure_values(row, measure):
    if measure == "time_s":
        return None if row["timed_out"] or row["answer_ms"] is None else row["answer_ms"] / 1000
    if measure == "abs_error":
        return row["abs_error"] if row["task"] in ERROR_TASKS else None
    return 1.0 if row["correct"] else 0.0


def summary(measure, values):
    """A participant's figure: the median time and error (robust to one slip), the share correct."""
    if not values:
        return None
    return statistics.fmean(values) if measure == "correct" else statistics.median(values)


def measures_of(task):
    return MEASURES if task in ERROR_TASKS else ("time_s", "correct")


def participant_summaries(rows, key):
    """{(group..., measure): {participant: {design: summary}}}, where key(row) gives the group;
    one pass over the rows."""
    values = collections.defaultdict(list)
    for r in rows:
        group = key(r)
        if group is None:
            continue
        for measure in measures_of(r["task"]):
            v = measure_values(r, measure)
            if v is not None:
                values[(group, measure, r["participant"], r["design"])].append(v)
    out = collections.defaultdict(lambda: collections.defaultdict(dict))
    for (group, measure, participant, design), vs in values.items():
        out[(group, measure)][participant][design] = summary(measure, vs)
    return out


def paired_differences(by_participant):
    """Conventional minus compressed, one per participant with both designs, in participant order."""
    return [d["conventional"] - d["compressed"] for _, d in sorted(by_participant.items())
            if "conventional" in d and "compressed" in d]


def better_design(measure, effect):
    if effect == 0:
        return "none"
    lower_is_better = measure != "correct"
    return "compressed" if (effect > 0) == lower_is_better else "conventional"


def compare(rows):
    """One test per quantity, task and measure, Holm-adjusted together."""
    groups = participant_summaries(rows, lambda r: (r["quantity"], r["task"]))
    tests = []
    for quantity in QUANTITIES:
        for task in PAIRED_TASKS:
            for measure in measures_of(task):
                if ((quantity, task), measure) not in groups:
                    continue
                d = paired_differences(groups[((quantity, task), measure)])
                test = {"quantity": quantity, "task": task, "measure": measure, "n": len(d), "differences": d,
                        "effect": None, "ci_low": None, "ci_high": None, "p": None, "p_adjusted": None,
                        "better": "none"}
                if d:
                    test["effect"], low, high = hodges_lehmann(d)
                    if len(d) >= MIN_TESTABLE:
                        test["ci_low"], test["ci_high"], test["p"] = low, high, signed_rank_p(d)
                tests.append(test)
    tested = [t for t in tests if t["p"] is not None]
    for t, adjusted in zip(tested, holm([t["p"] for t in tested])):
        t["p_adjusted"] = adjusted
        if adjusted < LEVEL:
            t["better"] = better_design(t["measure"], t["effect"])
    return tests


# --- Planning: participants needed for a stated difference --------------------------------------

def parse_power(asked):
    """--power KEY=DIFF, KEY being a measure, quantity.measure or quantity.task.measure."""
    out = {}
    for wanted in asked:
        key, _, value = wanted.partition("=")
        parts = key.split(".")
        valid = (parts[-1] in MEASURES and len(parts) <= 3 and (len(parts) < 2 or parts[0] in QUANTITIES)
                 and (len(parts) < 3 or parts[1] in PAIRED_TASKS))
        try:
            diff = float(value)
        except ValueError:
            diff = math.nan
        if not valid or not math.isfinite(diff) or diff <= 0 or diff > MAX_MAGNITUDE:
            raise LogError(f"--power {wanted}: give MEASURE=DIFF, MEASURE being time_s, abs_error or correct, "
                           "optionally after QUANTITY. or QUANTITY.TASK., and DIFF a positive number")
        out[tuple(parts)] = diff
    return out


def plan(tests, power, warn):
    """For each test with a stated difference (its most specific key), the participants needed at
    the level Holm demands of the report's smallest p, 0.05 over the number of its tests."""
    level = LEVEL / max(1, len(tests))
    out, used = [], set()
    for t in tests:
        keys = [(t["quantity"], t["task"], t["measure"]), (t["quantity"], t["measure"]), (t["measure"],)]
        key = next((k for k in keys if k in power), None)
        if key is None:
            continue
        used.add(key)
        diff = power[key]
        d = t["differences"]
        enough = len(d) >= 2 and len(set(d)) > 1
        out.append({"quantity": t["quantity"], "task": t["task"], "measure": t["measure"], "diff": diff,
                    "from_participants": len(d), "level": level,
                    "needed": participants_needed(d, diff, level) if enough else None, "enough": enough})
    for key in sorted(set(power) - used):
        warn(f"--power {'.'.join(key)}: no test of the logs is of that measure")
    return out


# --- Descriptions: the table, the plot's figures, learning, far targets -------------------------

def table(rows):
    cells = collections.defaultdict(list)
    for r in rows:
        cells[(r["design"], r["task"], r["quantity"])].append(r)
    out = []
    for design in DESIGNS:
        for task in TASKS:
            for quantity in QUANTITIES:
                cell = cells.get((design, task, quantity))
                if not cell:
                    continue
                times = [r["answer_ms"] for r in cell if r["answer_ms"] is not None]
                errors = [r["abs_error"] for r in cell if r["abs_error"] is not None]
                out.append({
                    "design": design, "task": task, "quantity": quantity, "trials": len(cell),
                    "median_time_s": statistics.median(times) / 1000 if times else None,
                    "mean_abs_error": statistics.fmean(errors) if errors else None,
                    "gross_errors": sum(r["gross"] for r in cell),
                    "correct_pct": 100.0 * sum(r["correct"] for r in cell) / len(cell),
                })
    return out


def interval(values):
    """The mean and its 95 % t interval over participants (no interval for fewer than two)."""
    from scipy import stats
    mean = statistics.fmean(values)
    if len(values) < 2:
        return mean, None, None
    half = float(stats.sem(values) * stats.t.ppf(0.5 + CONFIDENCE / 2, len(values) - 1))
    if not math.isfinite(half):
        half = 0.0
    return mean, mean - half, mean + half


def described(rows, key, label):
    """For each group and measure, each design's mean of the participants' summaries."""
    out = []
    for (group, measure), by_participant in sorted(participant_summaries(rows, key).items()):
        for design in DESIGNS:
            values = [d[design] for d in by_participant.values() if design in d]
            if values:
                mean, low, high = interval(values)
                out.append(dict(zip(label, group), measure=measure, design=design, participants=len(values),
                                mean=mean, ci_low=low, ci_high=high))
    return out


def figures(rows):
    return described(rows, lambda r: (r["quantity"], r["task"]), ("quantity", "task"))


def learning(rows):
    return described(rows, lambda r: None if r["block"] is None or r["task"] == FAR_TASK
                     else (r["quantity"], r["block"]), ("quantity", "block"))


# --- Writing ------------------------------------------------------------------------------------

def text(value, digits):
    return "" if value is None else f"{value:.{digits}f}"


def figure(value):
    return "" if value is None else f"{value:.6g}"


def write_csv(path, header, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        w.writerows(rows)


def write_table(rows_out, path):
    write_csv(path, ["design", "task", "quantity", "trials", "median_time_s", "mean_abs_error", "gross_errors",
                     "correct_pct"],
              [[r["design"], r["task"], r["quantity"], r["trials"], text(r["median_time_s"], 3),
                text(r["mean_abs_error"], 2), r["gross_errors"], text(r["correct_pct"], 1)] for r in rows_out])


def write_described(figs, first, path):
    write_csv(path, list(first) + ["measure", "design", "participants", "mean", "ci_low", "ci_high"],
              [[f[c] for c in first] + [f["measure"], f["design"], f["participants"], text(f["mean"], 3),
                                        text(f["ci_low"], 3), text(f["ci_high"], 3)] for f in figs])


def write_tests(tests, path):
    write_csv(path, TESTS_COLUMNS, [[t["quantity"], t["task"], t["measure"], t["n"], t["better"], figure(t["effect"]),
                                     figure(t["ci_low"]), figure(t["ci_high"]), figure(t["p"]),
                                     figure(t["p_adjusted"])] for t in tests])


def amount(measure, quantity, value):
    if measure == "correct":
        return f"{100 * value:.3g} percentage points"
    return f"{value:.3g} {UNITS[(measure, quantity)]}"


def statement(t):
    name = f"{t['quantity']} {t['task']} {t['measure']}"
    n = t["n"]
    who = f"{n} participant" + ("" if n == 1 else "s")
    if n == 0:
        return f"{name}: no participant has both designs: nothing to compare"
    if n == 1:
        return f"{name}: 1 participant: one participant is not a test"
    if t["p"] is None:
        return (f"{name}: {who}: cannot tell: an exact signed-rank test of fewer than {MIN_TESTABLE} "
                "participants cannot reach p < 0.05")
    effect = t["effect"]
    interval_text = (f"95 % interval {amount(t['measure'], t['quantity'], t['ci_low'])} to "
                     f"{amount(t['measure'], t['quantity'], t['ci_high'])}" if t["ci_low"] is not None else
                     "no interval")
    sure = f"p = {t['p']:.3g}, Holm-adjusted {t['p_adjusted']:.3g}"
    if t["better"] != "none":
        return (f"{name}: {who}: {t['better']} better by {amount(t['measure'], t['quantity'], abs(effect))} "
                f"({interval_text} for conventional minus compressed; {sure})")
    return (f"{name}: {who}: no difference shown (conventional minus compressed "
            f"{amount(t['measure'], t['quantity'], effect)}, {interval_text}; {sure})")


def far_target_lines(rows):
    groups = participant_summaries([r for r in rows if r["task"] == FAR_TASK], lambda r: r["quantity"])
    lines = []
    for quantity in QUANTITIES:
        parts = []
        for measure in MEASURES:
            by_participant = groups.get((quantity, measure), {})
            values = [d["compressed"] for d in by_participant.values() if "compressed" in d]
            if values:
                mean, low, high = interval(values)
                span = "" if low is None else (f" (95 % interval {amount(measure, quantity, low)} to "
                                               f"{amount(measure, quantity, high)})")
                parts.append(f"{measure} {amount(measure, quantity, mean)}{span}")
        if parts:
            lines.append(f"  {quantity}: {len(values)} participants, means over participants: " + "; ".join(parts))
    if lines:
        lines.insert(0, "Far targets, on the compressed design alone (described, not compared):")
    return lines


def conclusions(tests):
    lines = []
    for quantity in QUANTITIES:
        own = [t for t in tests if t["quantity"] == quantity]
        found = [f"{t['better']} on {t['task']} {t['measure']}" for t in own if t["better"] != "none"]
        if not own:
            continue
        if all(t["p"] is None for t in own):
            lines.append(f"  {quantity}: cannot tell: too few participants with both designs for any test")
        elif found:
            lines.append(f"  {quantity}: " + "; ".join(found) + "; no other difference shown")
        else:
            lines.append(f"  {quantity}: no difference shown")
    return lines


def write_text(rows_out, tests, planned, far, warned, path):
    lines = [f"{'design':<13}{'task':<11}{'quantity':<10}{'trials':>7}{'median s':>10}{'mean |err|':>12}"
             f"{'gross':>7}{'correct':>9}"]
    for r in rows_out:
        lines.append(f"{r['design']:<13}{r['task']:<11}{r['quantity']:<10}{r['trials']:>7}"
                     f"{text(r['median_time_s'], 3) or '-':>10}{text(r['mean_abs_error'], 2) or '-':>12}"
                     f"{r['gross_errors']:>7}{text(r['correct_pct'], 1) + ' %':>9}")
    lines += ["", f"Compressed against conventional, per quantity and task: Wilcoxon signed-rank test on each "
                  f"participant's summary (median time, median |error|, share correct), Hodges-Lehmann estimate, "
                  f"Holm's adjustment over the {sum(t['p'] is not None for t in tests)} tests; a design is named "
                  f"better where the adjusted p < {LEVEL}:"]
    lines += ["  " + statement(t) for t in tests]
    lines += ["", "Which design is better:"] + conclusions(tests)
    if far:
        lines += [""] + far
    if planned:
        lines += ["", f"Participants needed for {100 * POWER:.0f} % power at p < {planned[0]['level']:.3g} (0.05 over the "
                      f"{len(tests)} tests), simulated from the spread of the participants at hand:"]
        for p in planned:
            name = f"{p['quantity']} {p['task']} {p['measure']}"
            size = amount(p["measure"], p["quantity"], p["diff"])
            if not p["enough"]:
                lines.append(f"  {name}: a difference of {size}: cannot plan: the logs give no spread "
                             "(fewer than 2 participants with both designs, or no variation)")
            elif p["needed"] is None:
                lines.append(f"  {name}: a difference of {size}: more than {POWER_SIZES[-1]} participants")
            else:
                lines.append(f"  {name}: a difference of {size}: {p['needed']} participants "
                             f"(spread of {p['from_participants']})")
    if warned:
        lines += ["", "Warnings:"] + ["  " + w for w in warned]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def write_power(planned, path):
    write_csv(path, ["quantity", "task", "measure", "difference", "level", "participants_needed"],
              [[p["quantity"], p["task"], p["measure"], figure(p["diff"]), figure(p["level"]),
                "" if p["needed"] is None else p["needed"]] for p in planned])


# --- Plots --------------------------------------------------------------------------------------

COLOURS = {"compressed": "#3b6ea8", "conventional": "#b0703c"}
LABELS = {"time_s": "answer time (s)", "abs_error": "|error| ({unit})", "correct": "proportion correct"}


def pyplot():
    import matplotlib
    matplotlib.use("Agg")
    # The same picture from the same figures: fixed font, size and hash salt, no time stamp.
    matplotlib.rcParams.update({"font.family": "DejaVu Sans", "svg.hashsalt": "orvale", "font.size": 8,
                                "figure.dpi": 100})
    import matplotlib.pyplot as plt
    return plt


def error_bars(cells):
    return [[c["mean"] - (c["ci_low"] if c["ci_low"] is not None else c["mean"]) for c in cells],
            [(c["ci_high"] if c["ci_high"] is not None else c["mean"]) - c["mean"] for c in cells]]


def draw(figs, x_key, positions, title, path, bars):
    plt = pyplot()
    fig, axes = plt.subplots(len(MEASURES), len(QUANTITIES), figsize=(7.6, 6.4), squeeze=False)
    for column, quantity in enumerate(QUANTITIES):
        for row, measure in enumerate(MEASURES):
            ax = axes[row][column]
            for offset, design in zip((-0.2, 0.2), DESIGNS):
                cells = [f for f in figs if (f["quantity"], f["measure"], f["design"]) == (quantity, measure, design)
                         and f[x_key] in positions]
                xs = [positions[f[x_key]] + (offset if bars else offset / 2) for f in cells]
                ys = [f["mean"] for f in cells]
                if bars:
                    ax.bar(xs, ys, width=0.4, yerr=error_bars(cells), capsize=3, color=COLOURS[design], label=design)
                else:
                    ax.errorbar(xs, ys, yerr=error_bars(cells), capsize=3, marker="o", color=COLOURS[design],
                                label=design)
            ax.set_ylabel(LABELS[measure].format(unit=UNITS[(measure, quantity)]))
            if bars:
                ax.set_xticks(range(len(positions)), list(positions))
            else:
                ax.set_xlabel("block")
            if row == 0:
                ax.set_title(quantity)
    axes[0][0].legend(loc="best")
    fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(path, format="png", metadata={"Software": None})
    plt.close(fig)


def plot(figs, path):
    present = [t for t in PAIRED_TASKS if any(f["task"] == t for f in figs)]
    draw(figs, "task", {t: i for i, t in enumerate(present)},
         "Means over participants with 95 % confidence intervals", path, bars=True)


def plot_learning(figs, path):
    blocks = sorted({f["block"] for f in figs})
    draw(figs, "block", {b: b for b in blocks}, "By block: means over participants with 95 % intervals", path,
         bars=False)


# --- The command --------------------------------------------------------------------------------

def report(rows, out, power, warn, warned):
    os.makedirs(out, exist_ok=True)
    rows_out = table(rows)
    tests = compare(rows)
    planned = plan(tests, power, warn)
    figs, blocks = figures(rows), learning(rows)
    write_table(rows_out, os.path.join(out, "report.csv"))
    write_tests(tests, os.path.join(out, "tests.csv"))
    write_described(figs, ("quantity", "task"), os.path.join(out, "figures.csv"))
    write_described(blocks, ("quantity", "block"), os.path.join(out, "learning.csv"))
    if planned:
        write_power(planned, os.path.join(out, "power.csv"))
    write_text(rows_out, tests, planned, far_target_lines(rows), warned, os.path.join(out, "report.txt"))
    plot(figs, os.path.join(out, "report.png"))
    plot_learning(blocks, os.path.join(out, "learning.png"))


def main(argv):
    parser = argparse.ArgumentParser(prog=PROG, description="Report of orvale --experiment logs.")
    parser.add_argument("--out", default="report", help="directory for the report (default: report)")
    parser.add_argument("--power", action="append", default=[], metavar="MEASURE=DIFF",
                        help="participants needed to find DIFF (in the measure's unit); MEASURE is time_s, "
                             "abs_error or correct, optionally as QUANTITY.MEASURE or QUANTITY.TASK.MEASURE")
    parser.add_argument("logs", nargs="+", help="CSV logs of orvale --experiment")
    args = parser.parse_args(argv)
    warned = []

    def warn(message):
        warned.append(message)
        print(f"{PROG}: warning: {message}", file=sys.stderr)

    try:
        require_libraries()
        power = parse_power(args.power)
        rows = read_logs(args.logs, warn)
        if not rows:
            raise LogError("no trials but practice in the logs")
        report(rows, args.out, power, warn, warned)
    except LogError as error:
        print(f"{PROG}: {error}", file=sys.stderr)
        return 2
    except OSError as error:
        print(f"{PROG}: {error.filename or args.out}: {error.strerror}", file=sys.stderr)
        return 2
    with open(os.path.join(args.out, "report.txt"), encoding="utf-8") as f:
        sys.stdout.write(f.read())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
