#!/bin/sh
# A live flight into the real window, recorded, and the recording replayed: each screenshot of
# the live window (the flight moving, the flags of a silence, the flight again) is a picture the
# replay shows within a tick of the same moment of the recording.
#
#   e2e_record_replay.sh ORVALE SNAPSHOT
set -u
program=${1:?orvale} snapshot=${2:?snapshot}
for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (scripts/setup.sh test installs it)"; exit 1; }
done
out=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$out"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
wait_for() {
    i=0
    while ! eval "$1" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -gt 150 ] && return 1
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp -noreset 3>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
wait_for "test -s '$out/display'" || fail "Xvfb did not start"
DISPLAY=":$(head -n1 "$out/display")"
export DISPLAY
unset SDL_VIDEODRIVER WAYLAND_DISPLAY GDK_SCALE

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$program" --flightgear="$port" --record "$out/rec.csv" >"$out/stdout" 2>"$out/stderr" &
app_pid=$!
wait_for "xdotool search --onlyvisible --name '^Quorlan Zeltra Demo'" || fail "no window: $(cat "$out/stderr")"
win=$(xdotool search --onlyvisible --name '^Quorlan Zeltra Demo' | head -n 1)

# Ten lines a second with a silence of 1.6 s; a screenshot in each part, each noted with the
# recording's time of the line last written before it.
/usr/bin/python3 - "$port" "$win" "$out" <<'PY' || fail "the sender failed"
import socket, subprocess, sys, time
port, win, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
shots = {25: "flowing", 45: "flagged", 65: "again"}
start = time.monotonic()
for i in range(70):
    time.sleep(max(0, start + i * 0.1 - time.monotonic()))
    if not 30 <= i < 46:
        line = "%.3f,%.3f,%.2f,%.2f,0,0,0\n" % (10 + i * 0.1, 150 + 2.5 * i, 6000 - 15 * i, -900 + 20 * i)
        s.sendto(line.encode(), ("127.0.0.1", port))
    if i in shots:
        time.sleep(0.05)
        before = open(out + "/rec.csv").read().splitlines()[-1]
        subprocess.run(["import", "-window", win, "%s/%s.png" % (out, shots[i])], check=True)
        after = open(out + "/rec.csv").read().splitlines()[-1]
        with open("%s/%s.time" % (out, shots[i]), "w") as f:
            f.write("%s %s\n" % (before.split(",")[0], after.split(",")[0]))
PY
kill -TERM "$app_pid"
wait "$app_pid"
app_pid=

# The replay's tick n shows the recording's line n (the first line at 0.020 s).
for shot in flowing flagged again; do
    read -r before after <"$out/$shot.time"
    first=$(/usr/bin/python3 -c "print(round($before / 0.02) - 1)")
    last=$(/usr/bin/python3 -c "print(round($after / 0.02) + 1)")
    found=
    n=$first
    while [ "$n" -le "$last" ]; do
        "$snapshot" --preset none --replay "$out/rec.csv" --ticks "$n" --out "$out/replay.png" >/dev/null 2>&1 ||
            fail "snapshot --replay failed"
        if [ "$(compare -metric AE "$out/$shot.png" "$out/replay.png" null: 2>&1)" = 0 ]; then
            found=$n
            break
        fi
        n=$((n + 1))
    done
    [ -n "$found" ] || fail "$shot: no tick of the replay from $first to $last shows the live picture"
    echo "ok: $shot: the live picture is the replay's tick $found ($first..$last)"
done
