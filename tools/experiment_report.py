#!/usr/bin/python3
"""The report of reading-experiment logs (orvale --experiment): a table per design, task and
quantity, a plot of error and time per design with 95 % confidence intervals, and the paired
comparison of the designs across participants (Wilcoxon signed-rank on each participant's
medians). Practice trials are left out.

    experiment_report.py [--out DIR] LOG.csv...

writes DIR/report.csv (the table), DIR/report.txt (the table and the comparison),
DIR/figures.csv (the numbers the plot is drawn from) and DIR/report.png (the plot).
"""
import argparse
import csv
import math
import os
import statistics
import sys

DESIGNS = ("compressed", "conventional")
TASKS = ("reading", "target", "trend", "check")
QUANTITIES = ("airspeed", "altitude")
NEEDED = ("participant", "practice", "task", "design", "quantity", "correct", "abs_error", "gross_error",
          "answer_ms", "timed_out")
MAX_ROWS = 1_000_000


class LogError(Exception):
    pass


def read_logs(paths):
    rows = []
    for path in paths:
        try:
            with open(path, newline="", encoding="utf-8") as f:
                reader = csv.DictReader(f)
                missing = [c for c in NEEDED if c not in (reader.fieldnames or [])]
                if missing:
                    raise LogError(f"{path}: not an experiment log (no column {missing[0]})")
                for number, row in enumerate(reader, start=2):
                    if len(rows) >= MAX_ROWS:
                        raise LogError(f"{path}: more than {MAX_ROWS} rows")
                    rows.append(parse_row(path, number, row))
        except OSError as error:
            raise LogError(f"{path}: {error.strerror}") from error
        except (UnicodeDecodeError, csv.Error) as error:
            raise LogError(f"{path}: unreadable ({error})") from error
    return [r for r in rows if not r["practice"]]


def number(path, line, text, name):
    if text == "":
        return None
    try:
        value = float(text)
    except ValueError:
        raise LogError(f"{path}:{line}: {name} is not a number") from None
    if not math.isfinite(value):
        raise LogError(f"{path}:{line}: {name} is not a finite number")
    return value


def parse_row(path, line, row):
    if row["task"] not in TASKS or row["design"] not in DESIGNS or row["quantity"] not in QUANTITIES:
        raise LogError(f"{path}:{line}: unknown task, design or quantity")
    return {
        "participant": row["participant"],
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


def table(rows):
    out = []
    for design in DESIGNS:
        for task in TASKS:
            for quantity in QUANTITIES:
                cell = [r for r in rows if (r["design"], r["task"], r["quantity"]) == (design, task, quantity)]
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
    """Mean and the half-width of its 95 % t interval (0 for fewer than two values)."""
    from scipy import stats
    if not values:
        return None, None
    mean = statistics.fmean(values)
    if len(values) < 2:
        return mean, 0.0
    sem = stats.sem(values)
    return mean, float(sem * stats.t.ppf(0.975, len(values) - 1)) if sem > 0 else 0.0


def figures(rows):
    """Per design and quantity: the mean absolute error of reading and target trials and the
    mean answer time of every answered trial, each with its 95 % interval."""
    out = []
    for quantity in QUANTITIES:
        for design in DESIGNS:
            cell = [r for r in rows if r["design"] == design and r["quantity"] == quantity]
            if not cell:
                continue
            error, error_ci = interval([r["abs_error"] for r in cell if r["abs_error"] is not None])
            time, time_ci = interval([r["answer_ms"] / 1000 for r in cell if r["answer_ms"] is not None])
            out.append({"quantity": quantity, "design": design, "mean_abs_error": error, "error_ci": error_ci,
                        "mean_time_s": time, "time_ci": time_ci})
    return out


def paired(rows, measure):
    """Each participant's median per design, and Wilcoxon's signed-rank test across them."""
    from scipy import stats
    pairs = []
    for participant in sorted({r["participant"] for r in rows}):
        medians = []
        for design in DESIGNS:
            values = [measure(r) for r in rows if r["participant"] == participant and r["design"] == design]
            values = [v for v in values if v is not None]
            medians.append(statistics.median(values) if values else None)
        if None not in medians:
            pairs.append(medians)
    differences = [a - b for a, b in pairs]
    if sum(1 for d in differences if d != 0) < 1:
        return len(pairs), None, None
    result = stats.wilcoxon([a for a, _ in pairs], [b for _, b in pairs])
    return len(pairs), float(result.statistic), float(result.pvalue)


def text(value, digits):
    return "" if value is None else f"{value:.{digits}f}"


def write_table(rows_out, path):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["design", "task", "quantity", "trials", "median_time_s", "mean_abs_error", "gross_errors",
                    "correct_pct"])
        for r in rows_out:
            w.writerow([r["design"], r["task"], r["quantity"], r["trials"], text(r["median_time_s"], 3),
                        text(r["mean_abs_error"], 2), r["gross_errors"], text(r["correct_pct"], 1)])


def write_figures(figs, path):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["quantity", "design", "mean_abs_error", "error_ci", "mean_time_s", "time_ci"])
        for r in figs:
            w.writerow([r["quantity"], r["design"], text(r["mean_abs_error"], 3), text(r["error_ci"], 3),
                        text(r["mean_time_s"], 3), text(r["time_ci"], 3)])


def write_text(rows_out, comparisons, path):
    lines = [f"{'design':<13}{'task':<9}{'quantity':<10}{'trials':>7}{'median s':>10}{'mean |err|':>12}"
             f"{'gross':>7}{'correct':>9}"]
    for r in rows_out:
        lines.append(f"{r['design']:<13}{r['task']:<9}{r['quantity']:<10}{r['trials']:>7}"
                     f"{text(r['median_time_s'], 3) or '-':>10}{text(r['mean_abs_error'], 2) or '-':>12}"
                     f"{r['gross_errors']:>7}{text(r['correct_pct'], 1) + ' %':>9}")
    lines.append("")
    lines.append("Compressed against conventional, Wilcoxon signed-rank on each participant's medians:")
    for name, (n, statistic, p) in comparisons:
        if statistic is None:
            lines.append(f"  {name}: {n} participants, no difference to test")
        else:
            lines.append(f"  {name}: {n} participants, W = {statistic:g}, p = {p:.4f}")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def plot(figs, path):
    import matplotlib
    matplotlib.use("Agg")
    # The same picture from the same figures: fixed font, size and hash salt, no time stamp.
    matplotlib.rcParams.update({"font.family": "DejaVu Sans", "svg.hashsalt": "orvale", "font.size": 9,
                                "figure.dpi": 100})
    import matplotlib.pyplot as plt
    fig, axes = plt.subplots(2, 2, figsize=(7.2, 5.0))
    colours = {"compressed": "#3b6ea8", "conventional": "#b0703c"}
    for column, quantity in enumerate(QUANTITIES):
        cells = [f for f in figs if f["quantity"] == quantity]
        for row, (key, ci, label) in enumerate((("mean_abs_error", "error_ci",
                                                 "mean |error| (kt)" if quantity == "airspeed" else "mean |error| (ft)"),
                                                ("mean_time_s", "time_ci", "mean answer time (s)"))):
            ax = axes[row][column]
            names = [f["design"] for f in cells if f[key] is not None]
            values = [f[key] for f in cells if f[key] is not None]
            errors = [f[ci] for f in cells if f[key] is not None]
            ax.bar(names, values, yerr=errors, capsize=6, color=[colours[n] for n in names])
            ax.set_ylabel(label)
            if row == 0:
                ax.set_title(quantity)
    fig.suptitle("Reading experiment: means with 95 % confidence intervals")
    fig.tight_layout()
    fig.savefig(path, format="png", metadata={"Software": None})
    plt.close(fig)


def main(argv):
    parser = argparse.ArgumentParser(description="Report of orvale --experiment logs.")
    parser.add_argument("--out", default="report", help="directory for the report (default: report)")
    parser.add_argument("logs", nargs="+", help="CSV logs of orvale --experiment")
    args = parser.parse_args(argv)
    try:
        rows = read_logs(args.logs)
    except LogError as error:
        print(f"experiment_report: {error}", file=sys.stderr)
        return 2
    if not rows:
        print("experiment_report: no trials but practice in the logs", file=sys.stderr)
        return 2
    os.makedirs(args.out, exist_ok=True)
    rows_out = table(rows)
    figs = figures(rows)
    comparisons = [("answer time", paired(rows, lambda r: r["answer_ms"])),
                   ("absolute error", paired(rows, lambda r: r["abs_error"]))]
    write_table(rows_out, os.path.join(args.out, "report.csv"))
    write_figures(figs, os.path.join(args.out, "figures.csv"))
    write_text(rows_out, comparisons, os.path.join(args.out, "report.txt"))
    plot(figs, os.path.join(args.out, "report.png"))
    with open(os.path.join(args.out, "report.txt"), encoding="utf-8") as f:
        sys.stdout.write(f.read())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
