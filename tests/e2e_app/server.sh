#!/usr/bin/env bash
# One private display server per set-up, shared by that set-up's scenarios (CTest fixtures
# start and stop it): an X server of some depth, with or without a window manager, or a
# Wayland compositor (sway headless; weston inside an X server, where SDL draws the title bar).
#
#   server.sh start|stop SETUP DIR   SETUP: nowm | openbox | depth16 | depth30 | depth8 | sway | weston
#
# start leaves DIR/server.env (SETUP, BACKEND, DEPTH, WM, the display's variables and the
# process ids) for e2e_app.sh.
set -u
action=${1:?start or stop}
setup=${2:?setup}
dir=${3:?directory}
env_file=$dir/server.env
here=$(cd "$(dirname "$0")" && pwd)

# What a start that fails half-way has started is stopped again.
started=()
fail() {
    printf 'FAIL [server %s]: %s\n' "$setup" "$*" >&2
    [ ${#started[@]} -eq 0 ] || kill -TERM "${started[@]}" 2>/dev/null
    exit 1
}

case $setup in
    nowm) depth=24 wm=none ;;
    openbox) depth=24 wm=openbox ;;
    depth16) depth=16 wm=none ;;
    depth30) depth=30 wm=none ;;
    depth8) depth=8 wm=none ;;
    sway | weston) depth=24 wm=$setup ;;
    *) fail "unknown set-up" ;;
esac
backend=x11
case $setup in sway | weston) backend=wayland ;; esac

need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (make test installs it)"
    done
}

stop() {
    local pid
    if [ -f "$env_file" ]; then
        for pid in $(sed -n 's/^\(POINTER_PID\|WM_PID\|COMPOSITOR_PID\|XVFB_PID\)=//p' "$env_file"); do
            kill -TERM "$pid" 2>/dev/null
        done
        rm -f "$env_file"
    fi
    if [ -f "$dir/run_dir" ]; then
        rm -rf "$(cat "$dir/run_dir")"
        rm -f "$dir/run_dir"
    fi
}

# Xvfb detached, so that this test ends while the server lives on for the scenarios. A
# server left with no client resets itself, and a program connecting meanwhile is turned
# away; between two scenarios nobody is connected, so it must not (a desktop's never does).
start_xvfb() {  # geometry -> xvfb_pid, display
    local i
    : >"$dir/display"
    setsid Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$dir/display" </dev/null >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    started+=("$xvfb_pid")
    for i in $(seq 100); do
        grep -q '^[0-9]' "$dir/display" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$dir/xvfb.log")"
        sleep 0.1
    done
    grep -q '^[0-9]' "$dir/display" || fail "Xvfb gave no display number in 10 s"
    display=":$(head -n 1 "$dir/display")"
}

start_x11() {
    local i wm_pid=
    need Xvfb xdotool import compare convert xwininfo xprop
    [ "$wm" = none ] || need "$wm"
    start_xvfb "1024x900x$depth"
    if [ "$wm" = openbox ]; then
        DISPLAY=$display setsid openbox --sm-disable </dev/null >"$dir/wm.log" 2>&1 &
        wm_pid=$!
        started+=("$wm_pid")
        # Ready once it announces itself on the root window.
        for i in $(seq 100); do
            DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            kill -0 "$wm_pid" 2>/dev/null || fail "openbox did not start: $(tail -n 3 "$dir/wm.log")"
            sleep 0.1
        done
    fi
    printf 'SETUP=%s\nBACKEND=x11\nDEPTH=%s\nWM=%s\nDISPLAY=%s\nXVFB_PID=%s\nWM_PID=%s\n' \
        "$setup" "$depth" "$wm" "$display" "$xvfb_pid" "$wm_pid" >"$env_file"
    echo "set-up $setup: Xvfb depth $depth on $display, window manager: $wm"
}

# The runtime folder of a compositor, private to the user it runs as. It lies in /tmp, not
# under DIR: the checkout may be in a folder that only its owner may enter (a home folder),
# and sway, run as nobody when we are root, must reach its folder and its configuration.
runtime_dir() {  # owner-uid -> run (the folder; also written to DIR/run_dir for stop)
    run=$(mktemp -d "${TMPDIR:-/tmp}/orvale-e2e-$setup.XXXXXX") || fail "cannot make a runtime folder"
    echo "$run" >"$dir/run_dir"
    chmod 700 "$run"
    [ "$1" = "$(id -u)" ] || chown "$1:$1" "$run"
}

await_socket() {  # pid log -> socket (the compositor's WAYLAND_DISPLAY)
    local i
    socket=
    for i in $(seq 150); do
        socket=$(find "$run" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' 2>/dev/null | head -n 1)
        [ -n "$socket" ] && return 0
        kill -0 "$1" 2>/dev/null || fail "the compositor did not start: $(tail -n 3 "$2")"
        sleep 0.1
    done
    fail "the compositor opened no Wayland socket in 15 s: $(tail -n 3 "$2")"
}

# sway refuses to run as root: as root it runs as nobody, whose socket root's clients reach.
start_sway() {
    local user=(env) uid pid i swaysock pointer_pid
    need sway swaymsg grim wtype compare convert /usr/bin/python3
    uid=$(id -u)
    if [ "$uid" = 0 ]; then
        need setpriv
        uid=65534
        user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    runtime_dir "$uid"
    # Large enough for the doubled window of the output-scale scenario.
    printf 'xwayland disable\noutput HEADLESS-1 resolution 1600x1700\nfocus_follows_mouse no\n' >"$run/sway.conf"
    chmod 644 "$run/sway.conf"
    XDG_RUNTIME_DIR=$run WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        setsid "${user[@]}" sway -c "$run/sway.conf" </dev/null >"$dir/sway.log" 2>&1 &
    pid=$!
    started+=("$pid")
    await_socket "$pid" "$dir/sway.log"
    for i in $(seq 100); do
        swaysock=$(find "$run" -maxdepth 1 -type s -name 'sway-ipc.*' | head -n 1)
        [ -n "$swaysock" ] && SWAYSOCK=$swaysock swaymsg -t get_version >/dev/null 2>&1 && break
        sleep 0.1
    done
    [ -n "$swaysock" ] || fail "sway opened no IPC socket"
    # A headless seat has no pointer and no keyboard: virtual ones stand in for them.
    : >"$dir/pointer.log"
    XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=$socket setsid /usr/bin/python3 "$here/virtual_input.py" \
        </dev/null >"$dir/pointer.log" 2>&1 &
    pointer_pid=$!
    started+=("$pointer_pid")
    for i in $(seq 100); do
        grep -q ready "$dir/pointer.log" && break
        kill -0 "$pointer_pid" 2>/dev/null || fail "no virtual input devices: $(cat "$dir/pointer.log")"
        sleep 0.1
    done
    grep -q ready "$dir/pointer.log" || fail "the virtual input devices did not come up"
    printf 'SETUP=%s\nBACKEND=wayland\nDEPTH=24\nWM=sway\nXDG_RUNTIME_DIR=%s\nWAYLAND_DISPLAY=%s\nSWAYSOCK=%s\nCOMPOSITOR_PID=%s\nPOINTER_PID=%s\n' \
        "$setup" "$run" "$socket" "$swaysock" "$pid" "$pointer_pid" >"$env_file"
    echo "set-up $setup: sway (headless) on $socket"
}

# weston's X11 back end shows its output as one X window; the pointer and the keyboard reach
# it through that window, and so do screenshots. It follows the X pointer by its motion from
# where the pointer entered the window: a pointer already inside when the window appears has
# no entry, and weston's own pointer then lags the X pointer by wherever it started. So the
# screen is larger than the output and the pointer waits outside it until the first move in.
start_weston() {
    local pid i xwin
    need Xvfb weston weston-debug xdotool import compare convert /usr/bin/python3
    start_xvfb 1100x1000x24
    DISPLAY=$display xdotool mousemove 1090 990 || fail "cannot move the X pointer out of weston's way"
    runtime_dir "$(id -u)"
    # No screen lock, windows shown at once (no fading in while the scenario looks), and no
    # on-screen keyboard between the keys and the program.
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n[input-method]\npath=\n' >"$dir/weston.ini"
    DISPLAY=$display XDG_RUNTIME_DIR=$run setsid weston --config="$dir/weston.ini" --debug --idle-time=0 \
        --backend=x11-backend.so --use-pixman --width=1024 --height=900 --socket=wayland-e2e \
        </dev/null >"$dir/weston.log" 2>&1 &
    pid=$!
    started+=("$pid")
    await_socket "$pid" "$dir/weston.log"
    for i in $(seq 100); do
        xwin=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null | awk '/"Weston Compositor/ { print $1; exit }')
        [ -n "$xwin" ] && break
        sleep 0.1
    done
    [ -n "$xwin" ] || fail "weston shows no X window"
    printf 'SETUP=%s\nBACKEND=wayland\nDEPTH=24\nWM=weston\nDISPLAY=%s\nXDG_RUNTIME_DIR=%s\nWAYLAND_DISPLAY=%s\nWESTON_WINDOW=%s\nXVFB_PID=%s\nCOMPOSITOR_PID=%s\n' \
        "$setup" "$display" "$run" "$socket" "$xwin" "$xvfb_pid" "$pid" >"$env_file"
    echo "set-up $setup: weston (X11 back end) on $socket inside Xvfb $display"
}

start() {
    stop
    mkdir -p "$dir"
    case $setup in
        sway) start_sway ;;
        weston) start_weston ;;
        *) start_x11 ;;
    esac
}

case $action in
    start) start ;;
    stop) stop ;;
    *) fail "unknown action $action" ;;
esac
