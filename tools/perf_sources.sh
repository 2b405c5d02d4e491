#!/bin/bash
# What flight data costs the running program, under a private Xvfb: the program replaying a
# made-up flight (no socket), receiving the same flight from FlightGear's protocol at 60
# datagrams a second, and listening with nothing arriving, beside the program with no source
# and its clock running. Configurations are interleaved round by round; medians are printed.
#
#   tools/perf_sources.sh [PROGRAM]    default build/orvale
#   PERF_SECONDS=10 PERF_ROUNDS=3      length of each window, rounds
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$here/build/orvale}
seconds=${PERF_SECONDS:-10}
rounds=${PERF_ROUNDS:-3}
rate=60
settle=2
readonly start_xy="252 401"
# The program and the X server share the cores make perf measures on.
cores=$(($(nproc) < 4 ? $(nproc) : 4))
pin=(taskset -c "0-$((cores - 1))")
sender_pin=("${pin[@]}")
[ "$(nproc)" -gt "$cores" ] && sender_pin=(taskset -c "$cores-$(($(nproc) - 1))")

fail() { echo "perf_sources.sh: $*" >&2; exit 1; }
for tool in Xvfb xdotool taskset; do command -v "$tool" >/dev/null || fail "$tool is missing (make test installs it)"; done
[ -x "$program" ] || fail "no program $program"

out=$(mktemp -d)
xvfb_pid="" app_pid="" sender_pid=""
cleanup() {
    for p in $sender_pid $app_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

"${pin[@]}" Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp -noreset 3>"$out/display" </dev/null \
    >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q '^[0-9]' "$out/display" 2>/dev/null && break
    sleep 0.1
done
grep -q '^[0-9]' "$out/display" || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n 1 "$out/display")"

# The flight the sender sends, as a recording: the replay draws the same pictures, no socket.
/usr/bin/python3 - "$out/flight.csv" "$rate" $((seconds * 3 + 10)) <<'PY'
import sys
path, rate, seconds = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
with open(path, "w") as f:
    for i in range(int(rate * seconds)):
        t = 1.0 + i / rate
        f.write("%.3f,%.2f,%.1f,%.1f,%.2f,%.1f,%.1f\n" % (
            t, 120 + 5 * (t % 20), 5000 - 8.33 * t, -500, 120, 5000 - 8.33 * t, -500))
PY

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { printf "%.0f\n", s }'; }

measure() {  # prints "cpu% wakeups/s"
    local p0 w0 t0 p1 w1 t1
    p0=$(cpu_ns "$app_pid") w0=$(switches "$app_pid") t0=$(date +%s%N)
    sleep "$seconds"
    p1=$(cpu_ns "$app_pid") w1=$(switches "$app_pid") t1=$(date +%s%N)
    awk -v p="$((p1 - p0))" -v w="$((w1 - w0))" -v t="$((t1 - t0))" \
        'BEGIN { printf "%.3f %.1f\n", 100 * p / t, 1e9 * w / t }'
}

free_port() { /usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

start() {  # arguments of the program
    "${pin[@]}" "$program" "$@" >"$out/app.log" 2>&1 &
    app_pid=$!
    win=$(timeout 15 xdotool search --sync --onlyvisible --name '^Quorlan Zeltra Demo' 2>/dev/null | head -n 1) || true
    [ -n "$win" ] || fail "the program showed no window: $(cat "$out/app.log")"
}

stop() {
    for p in $sender_pid $app_pid; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    sender_pid="" app_pid=""
}

: >"$out/rows"
for round in $(seq "$rounds"); do
    start
    read -r sx sy <<<"$start_xy"
    xdotool mousemove --window "$win" "$sx" "$sy" click 1
    sleep "$settle"
    echo "no source, clock running|$(measure)" >>"$out/rows"
    stop

    start --replay "$out/flight.csv"
    sleep "$settle"
    echo "replay of the same flight|$(measure)" >>"$out/rows"
    stop

    port=$(free_port)
    start --flightgear="$port"
    # The sender stands for a simulator on another machine: off the measured cores where there are others.
    "${sender_pin[@]}" "$here/tools/send_flight.py" --port "$port" --rate "$rate" --seconds $((seconds * 3)) &
    sender_pid=$!
    sleep "$settle"
    echo "FlightGear at $rate datagrams/s|$(measure)" >>"$out/rows"
    stop

    port=$(free_port)
    start --flightgear="$port"
    sleep "$settle"
    echo "FlightGear, nothing arriving|$(measure)" >>"$out/rows"
    stop
done

echo "Measured by tools/perf_sources.sh: ${seconds} s windows, medians of ${rounds} round(s), $cores cores."
echo
echo "| configuration | program CPU % | wake-ups/s |"
echo "|---|---|---|"
awk -F'|' '
    function median(list,    n, v, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    {
        split($2, m, " ")
        if (!($1 in cpu)) order[++n] = $1
        cpu[$1] = cpu[$1] " " m[1]; wake[$1] = wake[$1] " " m[2]
    }
    END { for (k = 1; k <= n; ++k) printf "| %s | %.3f | %.1f |\n", order[k], median(cpu[order[k]]), median(wake[order[k]]) }' "$out/rows"
