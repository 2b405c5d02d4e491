#!/usr/bin/env bash
# One private X server per set-up, shared by that set-up's scenarios (CTest fixtures start
# and stop it): a depth and, for "openbox", a window manager.
#
#   xserver.sh start|stop SETUP DIR      SETUP: nowm | openbox | depth16 | depth30 | depth8
#
# start leaves DIR/server.env (SETUP, DEPTH, WM, DISPLAY and the process ids) for e2e_app.sh.
set -u
action=${1:?start or stop}
setup=${2:?setup}
dir=${3:?directory}
env_file=$dir/server.env

fail() { printf 'FAIL [xserver %s]: %s\n' "$setup" "$*" >&2; exit 1; }

case $setup in
    nowm) depth=24 wm=none ;;
    openbox) depth=24 wm=openbox ;;
    depth16) depth=16 wm=none ;;
    depth30) depth=30 wm=none ;;
    depth8) depth=8 wm=none ;;
    *) fail "unknown set-up" ;;
esac

stop() {
    [ -f "$env_file" ] || return 0
    local pid
    for pid in $(sed -n 's/^\(WM_PID\|XVFB_PID\)=//p' "$env_file"); do
        kill -TERM "$pid" 2>/dev/null
    done
    rm -f "$env_file"
}

start() {
    local tool i xvfb_pid wm_pid=
    for tool in Xvfb xdotool import compare convert xwininfo xprop; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (make test installs it)"
    done
    [ "$wm" = none ] || command -v "$wm" >/dev/null 2>&1 || fail "$wm is not installed (make test installs it)"
    stop
    mkdir -p "$dir"
    : >"$dir/display"
    # Detached, so that this test ends while the server lives on for the scenarios. A server
    # left with no client resets itself, and a program connecting meanwhile is turned away;
    # between two scenarios nobody is connected, so it must not (a desktop's never does).
    setsid Xvfb -displayfd 3 -screen 0 "1024x900x$depth" -nolisten tcp -noreset 3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for i in $(seq 100); do
        grep -q '^[0-9]' "$dir/display" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")"
        sleep 0.1
    done
    grep -q '^[0-9]' "$dir/display" || fail "Xvfb gave no display number in 10 s"
    local display=":$(head -n 1 "$dir/display")"
    if [ "$wm" = openbox ]; then
        DISPLAY=$display setsid openbox --sm-disable </dev/null >"$dir/wm.log" 2>&1 &
        wm_pid=$!
        # Ready once it announces itself on the root window.
        for i in $(seq 100); do
            DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(tail -n 3 "$dir/wm.log")"
            sleep 0.1
        done
    fi
    printf 'SETUP=%s\nDEPTH=%s\nWM=%s\nDISPLAY=%s\nXVFB_PID=%s\nWM_PID=%s\n' \
        "$setup" "$depth" "$wm" "$display" "$xvfb_pid" "$wm_pid" >"$env_file"
    echo "set-up $setup: Xvfb depth $depth on $display, window manager: $wm"
}

case $action in
    start) start ;;
    stop) stop ;;
    *) fail "unknown action $action" ;;
esac
