#!/usr/bin/env bash
# CPU of the running program at 50 Hz at scale 1 and scale 2 in the same run: each under its
# own Xvfb, Start pressed, then user + system time over SECONDS (default 10), both measured
# over the same interval. Prints one line per scale: percent of a core.
#
#   scale_cpu.sh PROGRAM [SECONDS]
set -u
program=${1:?usage: scale_cpu.sh PROGRAM [SECONDS]}
seconds=${2:-10}
caption='Quorlan Zeltra Demo v1.14'
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

declare -A app
for scale in 1 2; do
    Xvfb -displayfd 3 -screen 0 1600x1700x24 -nolisten tcp 3>"$work/display$scale" </dev/null >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do grep -q '^[0-9]' "$work/display$scale" && break; sleep 0.1; done
    display=":$(head -n 1 "$work/display$scale")"
    DISPLAY=$display "$program" --scale "$scale" >/dev/null 2>&1 &
    app[$scale]=$!
    pids+=($!)
    win=$(DISPLAY=$display timeout 15 xdotool search --sync --onlyvisible --name "^${caption//./\\.}\$" | head -n 1)
    sleep 0.3
    DISPLAY=$display xdotool mousemove --window "$win" $((252 * scale)) $((401 * scale)) click 1
done
sleep 1  # past the first frames
hz=$(getconf CLK_TCK)
before1=$(ticks "${app[1]}") before2=$(ticks "${app[2]}")
sleep "$seconds"
after1=$(ticks "${app[1]}") after2=$(ticks "${app[2]}")
for scale in 1 2; do
    b=before$scale a=after$scale
    echo "scale $scale: $(awk -v t=$((${!a} - ${!b})) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }') % of a core"
done
