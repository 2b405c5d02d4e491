#!/bin/sh
# The real program with a live source under Xvfb: the title a window manager reads, and the
# ends a user or a system gives it. SIGTERM and SIGINT end it in order (the malformed count
# said, the recording ending with a whole line, the shell's exit code for the signal), and a
# file-size limit stops the recording with a message instead of killing the program.
#
#   flight_data_end.sh ORVALE
set -u
program=${1:?orvale}
for tool in Xvfb xdotool xprop; do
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
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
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
wait_for "test -s '$out/display'" || { echo "FAIL: Xvfb did not start"; exit 1; }
DISPLAY=":$(head -n1 "$out/display")"
export DISPLAY
unset SDL_VIDEODRIVER WAYLAND_DISPLAY

free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Ten lines a second to the port, one of them garbled, for as long as given.
send_lines() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import socket, sys, time
port, seconds = int(sys.argv[1]), float(sys.argv[2])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(int(seconds * 10)):
    line = "%.3f,%.3f,5000.00,-500.00,0,0,0\n" % (10 + i * 0.1, 120 + i * 0.1)
    s.sendto((line if i != 3 else "12.5,abc,5000\n").encode(), ("127.0.0.1", port))
    time.sleep(0.1)
PY
}

# run SIGNAL EXIT-CODE [LIMIT-KB]: a live flight recorded, ended by the signal.
run() {
    signal=$1 want=$2 limit=${3:-unlimited}
    port=$(free_port)
    rm -f "$out/rec.csv"
    (ulimit -f "$limit" 2>/dev/null || ulimit -f "$((limit * 2))"; exec "$program" --flightgear="$port" --record "$out/rec.csv") \
        >"$out/stdout" 2>"$out/stderr" &
    app_pid=$!
    wait_for "xdotool search --onlyvisible --name '^Quorlan Zeltra Demo'" || { fail "$signal: no window: $(cat "$out/stderr")"; return; }
    win=$(xdotool search --onlyvisible --name '^Quorlan Zeltra Demo' | head -n 1)
    if [ "$signal" = TERM ]; then
        want_title="Quorlan Zeltra Demo v1.14 — FlightGear, 127.0.0.1:$port"
        for property in _NET_WM_NAME WM_NAME; do
            got=$(xprop -id "$win" "$property")
            case $got in
                *"\"$want_title\"") echo "ok: $property reads $want_title" ;;
                *) fail "$property: $got" ;;
            esac
        done
    fi
    send_lines "$port" 2
    kill -"$signal" "$app_pid"
    # A background job of a script ignores SIGINT unless the program takes it itself.
    wait_for "! kill -0 $app_pid" || { fail "SIG$signal did not end the program"; kill -KILL "$app_pid"; }
    wait "$app_pid"
    rc=$?
    app_pid=
    [ "$rc" -eq "$want" ] && echo "ok: SIG$signal ends with $rc" || fail "SIG$signal: exit $rc, expected $want; $(cat "$out/stderr")"
    grep -q "orvale: 1 malformed lines or packets from FlightGear, 127.0.0.1:$port were dropped" "$out/stderr" ||
        fail "SIG$signal: no malformed count: $(cat "$out/stderr")"
    [ "$(tail -c 1 "$out/rec.csv" | od -An -c | tr -d ' ')" = '\n' ] || fail "SIG$signal: the recording ends torn"
    torn=$(grep -v '^#' "$out/rec.csv" | awk -F, 'NF != 8' | head -n 1)
    [ -z "$torn" ] || fail "SIG$signal: a line of the recording is not whole: $torn"
    lines=$(grep -cv '^#' "$out/rec.csv")
    [ "$limit" != unlimited ] || [ "$lines" -gt 50 ] || fail "SIG$signal: only $lines lines recorded"
}

run TERM 143
run INT 130
# A 4 KiB file-size limit: the recording stops at its last whole line with one message, and
# the program runs on to the signal.
run TERM 143 4
[ "$(grep -c 'File too large' "$out/stderr")" -eq 1 ] || fail "file-size limit: $(cat "$out/stderr")"
size=$(wc -c <"$out/rec.csv")
[ "$size" -le 4096 ] || fail "file-size limit: the recording holds $size bytes"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
