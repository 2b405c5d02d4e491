#!/bin/sh
# With no display the demo must fail clearly: a non-zero exit code and a reason on stderr.
# Usage: no_display.sh <widget_demo>
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1" 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] || { echo "FAIL: exit code 0 without a display"; exit 1; }
[ -n "$err" ] || { echo "FAIL: nothing on stderr"; exit 1; }
echo "ok: exit $status: $err"
