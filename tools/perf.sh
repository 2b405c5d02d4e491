#!/bin/bash
# Measures the running program as a person runs it: a private Xvfb, the program, Start pressed.
# Over a fixed window it reads, for the clock stopped and running, at scale 1 and 2: the
# program's CPU and the X server's CPU (from /proc/<pid>/task/*/schedstat, nanoseconds on a
# core), the frames presented per second (counted by a preloaded library), the wake-ups of the
# program (context switches of all its threads) and its resident memory; running, at Reset and
# then at Stress. In every round and at every scale it measures the floor too
# (build/orvale_perf_floor: a tick's memsets and memcpys every 20 ms, nothing else) and gives the
# program's CPU as a multiple of the floor's of the same round. The X server, the programs and
# the floor all run pinned to the same min(4, nproc) cores. Prints one table.
#
#   tools/perf.sh [PROGRAM ...]        default build/orvale; several programs are measured in
#                                      turn under the same X server, e.g. before and after
#   PERF_SECONDS=10                    length of each measuring window
#   PERF_ROUNDS=1                      rounds; programs are interleaved round by round
#   PERF_SCALES="1 2"                  device scales to measure at
#   PERF_CPUS=0-3                      the cores everything runs on (default the first min(4, nproc))
#   PERF_LIMITS=0                      1: also a window at Stress's limits (45 s after pressing
#                                      it every value rests at a limit and nothing moves)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${PERF_SECONDS:-10}
rounds=${PERF_ROUNDS:-1}
scales=${PERF_SCALES:-1 2}
settle=1.5
counter_lib=${PERF_FRAME_COUNTER:-$here/build/liborvale_frame_counter.so}
floor=${PERF_FLOOR:-$here/build/orvale_perf_floor}
cores=$(nproc)
[ "$cores" -le 4 ] || cores=4
cpus=${PERF_CPUS:-0-$((cores - 1))}
readonly caption='Quorlan Zeltra Demo v1.14'
readonly start_xy="252 401" stress_xy="372 401"
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$here/build/orvale")

fail() { echo "perf.sh: $*" >&2; exit 1; }
for tool in Xvfb xdotool taskset; do command -v "$tool" >/dev/null || fail "$tool is missing (make test installs it)"; done
[ -f "$counter_lib" ] || fail "$counter_lib is missing (build first: make build)"
[ -x "$floor" ] || fail "$floor is missing (build first: make perf builds it)"
taskset -c "$cpus" true 2>/dev/null || fail "cannot run on cores $cpus (PERF_CPUS)"
for p in "${programs[@]}"; do [ -x "$p" ] || fail "no program $p"; done

out=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$out"
}
trap cleanup EXIT

taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 1600x1700x24 -nolisten tcp -noreset 3>"$out/display" </dev/null >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    grep -q '^[0-9]' "$out/display" 2>/dev/null && break
    sleep 0.1
done
grep -q '^[0-9]' "$out/display" || fail "Xvfb gave no display number: $(tail -n 3 "$out/xvfb.log")"
export DISPLAY=":$(head -n 1 "$out/display")"

# Nanoseconds on a core, summed over every thread of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
# Context switches, voluntary and not, summed over every thread: each is a wake-up.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { printf "%.0f\n", s }'
}
rss_kb() { awk '/^VmRSS/ { print $2 }' /proc/"$1"/status; }
# Anonymous memory backed by transparent huge pages (the pixel memory asks for them).
huge_kb() { awk '/^AnonHugePages/ { s += $2 } END { printf "%d\n", s }' /proc/"$1"/smaps_rollup 2>/dev/null || echo 0; }
frames() { od -An -t u8 -N8 "$out/frames" 2>/dev/null | tr -d ' ' || echo 0; }

# One measuring window: prints "program% xserver% fps wakeups rssMB hugeMB".
measure() {
    local p0 x0 w0 f0 t0 p1 x1 w1 f1 t1
    p0=$(cpu_ns "$app_pid") x0=$(cpu_ns "$xvfb_pid") w0=$(switches "$app_pid") f0=$(frames)
    t0=$(date +%s%N)
    sleep "$seconds"
    p1=$(cpu_ns "$app_pid") x1=$(cpu_ns "$xvfb_pid") w1=$(switches "$app_pid") f1=$(frames)
    t1=$(date +%s%N)
    awk -v p="$((p1 - p0))" -v x="$((x1 - x0))" -v w="$((w1 - w0))" -v f="$((f1 - f0))" \
        -v t="$((t1 - t0))" -v r="$(rss_kb "$app_pid")" -v h="$(huge_kb "$app_pid")" \
        'BEGIN { printf "%.2f %.2f %.1f %d %.1f %.1f\n", 100 * p / t, 100 * x / t, 1e9 * f / t, w, r / 1024, h / 1024 }'
}

# Starts a program at a scale; false when it cannot show its window at that scale.
start() {  # program scale
    local args=() want=744
    [ "$2" = 1 ] || { args=(--scale "$2"); want=$((744 * $2)); }
    : >"$out/frames"
    ORVALE_FRAME_COUNTER="$out/frames" LD_PRELOAD="$counter_lib" \
        env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY taskset -c "$cpus" "$1" "${args[@]}" >"$out/app.log" 2>&1 &
    app_pid=$!
    win=$(timeout 15 xdotool search --sync --onlyvisible --name "^${caption//./\\.}\$" 2>/dev/null | head -n 1) || true
    if [ -z "$win" ]; then stop; return 1; fi
    local width
    width=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ { split($2, g, "x"); print g[1] }')
    if [ "$width" != "$want" ]; then stop; return 1; fi
    sleep "$settle"
}

# Measures the floor at a scale and keeps its CPU % for the programs of this round.
measure_floor() {  # scale
    taskset -c "$cpus" "$floor" --scale "$1" >"$out/floor.log" 2>&1 &
    app_pid=$!
    sleep "$settle"
    read -r ps xs fs ws rs hs < <(measure)
    stop
    echo "floor|$1|running|$ps|$xs|$(awk -v a="$ps" -v b="$xs" 'BEGIN { printf "%.2f", a + b }')|$fs|$ws|$rs|1.00|$hs" >>"$out/rows"
    floor_cpu=$ps
}
# A program's CPU % as a multiple of the floor's of this round.
times_floor() { awk -v p="$1" -v f="$floor_cpu" 'BEGIN { if (f > 0) printf "%.2f", p / f; else print "n/a" }'; }

stop() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

: >"$out/rows"
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
for round in $(seq "$rounds"); do
    for scale in $scales; do
        measure_floor "$scale"
        for program in "${programs[@]}"; do
            name=${program#"$here"/}
            if ! start "$program" "$scale"; then
                echo "$name|$scale|-|n/a|n/a|n/a|n/a|n/a|n/a|n/a|n/a" >>"$out/rows"
                continue
            fi
            read -r ps xs fs ws rs hs < <(measure)
            read -r sx sy <<<"$start_xy"
            xdotool mousemove --window "$win" $((sx * scale)) $((sy * scale)) click 1
            sleep "$settle"
            read -r pr xr fr wr rr hr < <(measure)
            read -r sx sy <<<"$stress_xy"
            xdotool mousemove --window "$win" $((sx * scale)) $((sy * scale)) click 1
            sleep "$settle"
            stressed=$(date +%s)
            read -r pst xst fst wst rst hst < <(measure)
            if [ "${PERF_LIMITS:-0}" = 1 ]; then
                sleep $((45 - ($(date +%s) - stressed))) 2>/dev/null || true
                read -r pl xl fl wl rl hl < <(measure)
            fi
            stop
            echo "$name|$scale|stopped|$ps|$xs|$(awk -v a="$ps" -v b="$xs" 'BEGIN { printf "%.2f", a + b }')|$fs|$ws|$rs|-|$hs" >>"$out/rows"
            echo "$name|$scale|running|$pr|$xr|$(awk -v a="$pr" -v b="$xr" 'BEGIN { printf "%.2f", a + b }')|$fr|$wr|$rr|$(times_floor "$pr")|$hr" >>"$out/rows"
            echo "$name|$scale|Stress|$pst|$xst|$(awk -v a="$pst" -v b="$xst" 'BEGIN { printf "%.2f", a + b }')|$fst|$wst|$rst|$(times_floor "$pst")|$hst" >>"$out/rows"
            [ "${PERF_LIMITS:-0}" = 1 ] &&
                echo "$name|$scale|at limits|$pl|$xl|$(awk -v a="$pl" -v b="$xl" 'BEGIN { printf "%.2f", a + b }')|$fl|$wl|$rl|-|$hl" >>"$out/rows"
        done
    done
done

# What decides whether these figures hold elsewhere: the processor, the huge-page mode the
# pixel memory meets, the frequency governor and the load the other tenants put on the machine.
governor=$(cat /sys/devices/system/cpu/cpu0/cpufreq/scaling_governor 2>/dev/null || echo "none (no cpufreq)")
echo "Machine: $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores;" \
    "transparent huge pages: $(sed 's/.*\[\(.*\)\].*/\1/' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo n/a)" \
    "(defrag $(sed 's/.*\[\(.*\)\].*/\1/' /sys/kernel/mm/transparent_hugepage/defrag 2>/dev/null || echo n/a)); governor: $governor;" \
    "load average at the start $load_start, at the end $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Measured by tools/perf.sh: ${seconds} s windows, medians of ${rounds} round(s), Xvfb 24-bit, everything on cores $cpus."
echo "floor: ${floor#"$here"/}, a full tick's memsets and memcpys (351 503 pixels times the scale squared) every 20 ms."
echo "x floor: the median of the rounds' multiples, [lowest-highest] over the rounds; every round's below the table."
echo
echo "| program | scale | clock | program CPU % | x floor | X server CPU % | together % | frames/s | wake-ups | resident MB | huge pages MB |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
# One line per program, scale and clock state, in the order first measured; each figure the
# median of its rounds ("x floor" the median of the rounds' multiples, "-" where there is none).
awk -F'|' '
    BEGIN { split("- - - %.2f %.2f %.2f %.1f %d %.1f %.2f %.1f", format, " "); split("4 10 5 6 7 8 9 11", columns, " ") }
    function sorted(list, v,    n, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n
    }
    function median(list,    n, v) {
        n = sorted(list, v)
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    function spread(list,    n, v) {
        n = sorted(list, v)
        return n > 1 ? sprintf(" [%.2f-%.2f]", v[1], v[n]) : ""
    }
    {
        key = $1 "|" $2 "|" $3
        if (!(key in seen)) { seen[key] = 1; order[++keys] = key }
        if ($10 == "") $10 = "-"
        for (c = 4; c <= 11; ++c) values[key, c] = values[key, c] " " $c
    }
    END {
        for (k = 1; k <= keys; ++k) {
            split(order[k], f, "|")
            line = "| `" f[1] "` | " f[2] " | " f[3]
            for (i = 1; i <= 8; ++i) {
                c = columns[i]
                v = values[order[k], c]
                cell = v ~ /n\/a/ ? "n/a" : v ~ /-/ ? "-" : sprintf(format[c], median(v))
                if (c == 10 && cell != "n/a" && cell != "-" && f[1] != "floor") cell = cell spread(v)
                line = line " | " cell
            }
            print line " |"
        }
        print ""
        for (k = 1; k <= keys; ++k) {
            split(order[k], f, "|")
            v = values[order[k], 10]
            if (f[1] != "floor" && v !~ /n\/a/ && v !~ /-/) print "x floor by round, `" f[1] "` scale " f[2] " " f[3] ":" v
        }
    }' "$out/rows"

# --- Wayland ------------------------------------------------------------------------------
# The first program natively under sway (headless, pixman, as in the end-to-end tests), scale
# 1: its CPU and the compositor's, frames/s, wake-ups, memory and threads, beside X11's above.
# Frames go to the program's own Wayland window in shared memory, past SDL, so the frame
# counter sees none there (frames/s n/a).
# PERF_WAYLAND=0 leaves this out.
if [ "${PERF_WAYLAND:-1}" = 1 ]; then
    wl_dir="$out/wayland"
    wl_server="$here/tests/e2e_app/server.sh"
    wl_stop() { bash "$wl_server" stop sway "$wl_dir" >/dev/null 2>&1 || true; }
    trap 'stop; wl_stop; cleanup' EXIT
    if ! bash "$wl_server" start sway "$wl_dir" >"$out/wayland.log" 2>&1; then
        echo
        echo "Wayland: not measured ($(tail -n 1 "$out/wayland.log"))"
        exit 0
    fi
    # shellcheck disable=SC1091
    . "$wl_dir/server.env"
    export XDG_RUNTIME_DIR WAYLAND_DISPLAY SWAYSOCK
    wl_program=${programs[0]}
    wl_windows() { /usr/bin/python3 "$here/tests/e2e_app/wayland_windows.py" sway 2>/dev/null; }
    : >"$out/frames"
    ORVALE_FRAME_COUNTER="$out/frames" LD_PRELOAD="$counter_lib" \
        env -u SDL_VIDEODRIVER -u DISPLAY "$wl_program" >"$out/app.log" 2>&1 &
    app_pid=$!
    wl_line=
    for _ in $(seq 150); do
        wl_line=$(wl_windows | awk -F'\t' -v t="$caption" '$1 == t { print; exit }')
        [ -n "$wl_line" ] && break
        sleep 0.1
    done
    [ -n "$wl_line" ] || fail "no window under sway: $(tail -n 3 "$out/app.log")"
    sleep "$settle"
    IFS=$'\t' read -r _ _ wx wy _ <<<"$(wl_windows | awk -F'\t' -v t="$caption" '$1 == t { print; exit }')"
    threads() { ls /proc/"$1"/task | wc -l; }
    x_server_pid=$xvfb_pid
    xvfb_pid=$COMPOSITOR_PID  # measure() reads the display server's CPU from xvfb_pid
    read -r ps xs fs ws rs _ < <(measure)
    ts=$(threads "$app_pid")
    read -r sx sy <<<"$start_xy"
    swaymsg -q seat - cursor set $((wx + sx)) $((wy + sy))
    swaymsg -q seat - cursor press button1
    swaymsg -q seat - cursor release button1
    sleep "$settle"
    read -r pr xr fr wr rr _ < <(measure)
    tr_=$(threads "$app_pid")
    stop
    xvfb_pid=$x_server_pid  # stopped at the exit, which waits for it
    echo
    echo "Wayland, \`${wl_program#"$here"/}\` under sway 1.7 (headless, pixman), scale 1, one ${seconds} s window each:"
    echo
    echo "| clock | program CPU % | compositor CPU % | together % | frames/s | wake-ups | resident MB | threads |"
    echo "|---|---|---|---|---|---|---|---|"
    awk -v a="$ps" -v b="$xs" -v f="$fs" -v w="$ws" -v r="$rs" -v t="$ts" \
        'BEGIN { printf "| stopped | %.2f | %.2f | %.2f | n/a | %d | %.1f | %d |\n", a, b, a + b, w, r, t }'
    awk -v a="$pr" -v b="$xr" -v f="$fr" -v w="$wr" -v r="$rr" -v t="$tr_" \
        'BEGIN { printf "| running | %.2f | %.2f | %.2f | n/a | %d | %.1f | %d |\n", a, b, a + b, w, r, t }'
fi
