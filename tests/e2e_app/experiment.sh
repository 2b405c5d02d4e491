#!/usr/bin/env bash
# The real program's reading experiment under a private X server, answered by keys as a
# person types them (xdotool, to whichever window has the keyboard): it writes a log of the
# trials answered, the same rows whatever the display (tests/web compares the browser's).
#
#   experiment.sh PROGRAM OUTPUT_DIR none|openbox [full]
#
# With "full" the program runs under a 1 KiB file-size limit, as on a full disk: its log
# keeps whole rows only, no rescue file can take them all, and at the end every row goes to
# the standard error.
#
# After each onset the participant types "1", Enter, Up, y, Enter: one of them answers
# whichever task the trial is, the last Enter goes on after a practice trial's feedback, the
# rest fall into the next gap, which takes no keys; so the rows depend only on the seed.
# Escape asks, y ends the session. Exit 0 pass, 1 fail (a missing tool too).
set -u
program=${1:?program} out=${2:?output directory} wm=${3:?none or openbox} full=${4:-}
readonly seed=5 trials_answered=7
mkdir -p "$out"
rm -f "$out"/*.csv "$out"/*.log
xvfb_pid= app_pid= wm_pid=

fail() {
    printf 'FAIL [experiment %s]: %s\n' "$wm" "$*" >&2
    [ -s "$out/app.stderr" ] && { echo "--- program stderr:" >&2; tail -n 5 "$out/app.stderr" >&2; }
    exit 1
}
stop() { [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null; return 0; }
trap 'stop "$app_pid"; stop "$wm_pid"; stop "$xvfb_pid"' EXIT

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh test installs it)"
done
[ "$wm" = none ] || command -v "$wm" >/dev/null || fail "$wm is not installed (scripts/setup.sh test installs it)"

: >"$out/display"
Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp -noreset 3>"$out/display" </dev/null >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do grep -q '^[0-9]' "$out/display" && break; sleep 0.1; done
grep -q '^[0-9]' "$out/display" || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n 1 "$out/display")"
if [ "$wm" != none ]; then
    "$wm" >"$out/wm.log" 2>&1 &
    wm_pid=$!
    sleep 1
fi

log="$out/desktop.csv"
# The standard error through a pipe, which the file-size limit does not reach.
(
    [ -z "$full" ] || ulimit -f 1
    exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u GDK_SCALE TMPDIR="$out" "$program" --experiment \
        --participant D1 --seed $seed --trials 16 --output "$log" >"$out/app.stdout"
) 2> >(cat >"$out/app.stderr") &
app_pid=$!
win=
for _ in $(seq 150); do
    win=$(xdotool search --onlyvisible --name '^Quorlan Zeltra' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || fail "no window in 15 s"
sleep 0.5
key() { timeout 5 xdotool key --clearmodifiers "$@" || fail "key $* failed"; }

key Return Return Return  # the three pages of instructions
for _ in $(seq $trials_answered); do
    sleep 1.2  # the 0.7 s gap, then the stimulus
    key 1 Return Up y Return
done
sleep 1.2
key Escape
sleep 0.3
kill -0 "$app_pid" 2>/dev/null || fail "the program ended at Escape"
key y
sleep 0.5
key Return  # the end screen: Enter closes the window
for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end after the end screen"
wait "$app_pid"
rc=$?
app_pid=
sleep 0.3  # the pipe's last lines
if [ -n "$full" ]; then
    [ "$rc" -eq 1 ] || fail "exit status $rc after a refused write, expected 1"
    grep -q "cannot write $log: File too large" "$out/app.stderr" || fail "the refused write was not reported"
    # The log holds whole rows, and every row is on the standard error.
    [ "$(tail -c 1 "$log" | od -An -c | tr -d ' ')" = '\n' ] || fail "the log ends in a torn row"
    sed -n '/its rows follow$/,$p' "$out/app.stderr" | tail -n +2 >"$out/rows.csv"
    rows=$(($(wc -l <"$out/rows.csv") - 1))
    [ "$rows" -eq "$trials_answered" ] || fail "$rows rows on the standard error, expected $trials_answered"
    head -c "$(wc -c <"$log")" "$out/rows.csv" | cmp -s - "$log" || fail "the log is not the first rows"
    echo "experiment ($wm, full): $rows rows on the standard error, the log cut to whole rows"
    exit 0
fi
[ "$rc" -eq 0 ] || fail "exit status $rc"
grep -q "the experiment's log is $log" "$out/app.stderr" || fail "the program did not say where the log is"
[ -f "$log" ] || fail "no log at $log"
rows=$(($(wc -l <"$log") - 1))
[ "$rows" -eq "$trials_answered" ] || fail "$rows rows in the log, expected $trials_answered"
# Every trial answered in time, with the response its task takes from the burst.
/usr/bin/python3 - "$log" <<'PY' || fail "rows not answered as typed"
import csv, sys
bad = False
for n, row in enumerate(csv.DictReader(open(sys.argv[1], newline="")), 1):
    want = {"trend": "rising", "check": "yes", "band": "yes"}.get(row["task"], "1")
    if row["response"] != want or row["timed_out"] != "0" or not row["answer_ms"] or not row["design_order"]:
        print(f"row {n}: {row}")
        bad = True
sys.exit(bad)
PY
echo "experiment ($wm): $rows rows in $log"
