#!/bin/sh
# Smoke test of the SDL2 host under Xvfb: the demo's window appears with the right client
# size, a click reaches its button, and a window manager's close request ends it with 0.
# Usage: widget_demo_smoke.sh <widget_demo> <send_close>
demo=$1
send_close=$2
for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (scripts/setup.sh test installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
demo_pid=
cleanup() {
    [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../support/xvfb.sh"
fail() {
    echo "FAIL: $*"
    echo "--- demo stdout"; cat "$work/out" 2>/dev/null
    echo "--- demo stderr"; cat "$work/err" 2>/dev/null
    exit 1
}

start_xvfb "$work" || fail "Xvfb did not start"
unset SDL_VIDEODRIVER

"$demo" >"$work/out" 2>"$work/err" &
demo_pid=$!
wait_for "grep -q ready '$work/out'" || fail "the demo did not get ready"
wait_for "xdotool search --name 'orvale widget demo'" || fail "no window titled 'orvale widget demo'"
window=$(xdotool search --name 'orvale widget demo' | head -n1)

# A 400 x 300 window with a 3-pixel frame and a 19-pixel caption has a 394 x 275 client area.
info=$(xwininfo -id "$window")
width=$(echo "$info" | sed -n 's/^ *Width: *//p')
height=$(echo "$info" | sed -n 's/^ *Height: *//p')
[ "$width" = 394 ] && [ "$height" = 275 ] || fail "client size ${width}x${height}, expected 394x275"

sleep 0.3
xdotool mousemove --window "$window" 70 35 click 1
wait_for "grep -q 'click 1' '$work/out'" || fail "the click did not reach the button"
xdotool mousemove --window "$window" 310 30 click 1
wait_for "grep -q '^scroll 0 49' '$work/out'" || fail "the up arrow did not scroll"

"$send_close" "$window" || fail "send_close failed"
i=0
while kill -0 "$demo_pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 100 ] && fail "the demo did not exit after the close request"
    sleep 0.1
done
wait "$demo_pid"
status=$?
demo_pid=
grep -q '^close' "$work/out" || fail "the close request did not arrive as WM_CLOSE"
[ "$status" = 0 ] || fail "exit code $status"
echo "ok"
