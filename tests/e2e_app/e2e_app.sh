#!/usr/bin/env bash
# Drives the real program as a person would, on the display server that server.sh started
# in SERVER_DIR (an X server of some depth, with or without a window manager, or a Wayland
# compositor), or on one of its own: clicks and keys from xdotool on X, from sway's seat
# commands and wtype under sway, through weston's X window under weston; screenshots
# (ImageMagick's import, grim) checked at pixels the picture fixes.
#
#   e2e_app.sh SCENARIO PROGRAM SEND_CLOSE OUTPUT_DIR TWIN [SERVER_DIR [PROXY]]
#
# Which scenario runs under which set-up is the table in CMakeLists.txt. display_lost,
# scale2 and gdk_scale start an X server of their own, no_display none.
# TWIN renders the same session in the headless host; PROXY is a display that refuses its
# first connection. Keys go to whichever window has the keyboard, as a person types them.
# Exit 0 pass, 1 fail (a missing tool too). Screenshots stay in OUTPUT_DIR.
set -u

scenario=${1:?scenario}
program=${2:?program}
send_close=${3:?send_close tool}
out=${4:?output directory}
twin=${5:-}
server_dir=${6:-}
proxy=${7:-}
# The shared X server's set-up; a private one is a plain depth-24 server without a window manager.
SETUP=private BACKEND=x11 DEPTH=24 WM=none

readonly caption='Quorlan Zeltra Demo v1.14'
readonly desktop_name=org.orvale.Orvale
here=$(cd "$(dirname "$0")" && pwd)
# Sanitizer builds start, draw and exit more slowly; only the patience changes.
if [ "${ORVALE_E2E_SANITIZED:-0}" = 1 ]; then slow=3; else slow=1; fi

mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log "$out"/display

xvfb_pid=
proxy_pid=
app_pid=
watchdog_pid=

log() { printf '%s\n' "$*"; }
fail() {
    printf 'FAIL [%s]: %s\n' "$scenario" "$*" >&2
    [ -s "$out/app.stderr" ] && { echo "--- program stderr:" >&2; tail -n 20 "$out/app.stderr" >&2; }
    exit 1
}

# Runs the command every 0.1 s until it succeeds, at most TRIES times; false if it never does.
poll() {  # tries command...
    local tries=$1 i
    shift
    for i in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

stop_pid() {  # pid: TERM, a short grace, then KILL; always reaped
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    poll 20 exited "$pid"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# A scenario that fails half-way leaves the shared server as it found it: no button or key
# held, sway's output at scale 1 and its first workspace shown.
restore_server() {
    [ "$SETUP" != private ] || return 0
    case $WM in
        sway)
            swaymsg -q seat - cursor release button1 >/dev/null 2>&1
            swaymsg -q output '*' scale 1 >/dev/null 2>&1
            swaymsg -q workspace 1 >/dev/null 2>&1 ;;
        *)
            timeout 5 xdotool mouseup 1 mouseup 3 keyup Alt_L Shift_L F4 >/dev/null 2>&1 ;;
    esac
    return 0
}

cleanup() {
    stop_pid "$app_pid"
    restore_server
    stop_pid "$xvfb_pid"
    stop_pid "$proxy_pid"
    [ -n "$watchdog_pid" ] && kill "$watchdog_pid" 2>/dev/null
    return 0
}
trap cleanup EXIT
trap 'fail "interrupted (watchdog or signal)"' INT TERM HUP

# A child that has exited but is not reaped yet is a zombie: it counts as exited.
exited() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)
    [ -z "$state" ] || [ "$state" = Z ]
}

cpu_ticks() {  # pid -> user + system CPU time in clock ticks
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup.sh test installs it)"
    done
}

start_watchdog() {  # seconds: ends a stuck run through the TERM trap
    # Detached from our output, so that CTest does not wait for it, and taking its sleep
    # along when cleanup stops it.
    (
        sleep "$1" &
        sleeper=$!
        trap 'kill $sleeper 2>/dev/null; exit 0' TERM
        wait $sleeper && kill -TERM $$
    ) </dev/null >/dev/null 2>&1 &
    watchdog_pid=$!
}

screen_size=1024x900  # the scale scenario needs a screen that holds its window
program_args=()
program_env=()

start_xvfb() {
    local i
    : >"$out/display"
    Xvfb -displayfd 3 -screen 0 "${screen_size}x24" -nolisten tcp -noreset 3>"$out/display" </dev/null >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for i in $(seq 100); do
        grep -q '^[0-9]' "$out/display" 2>/dev/null && break
        exited "$xvfb_pid" && fail "Xvfb did not start: $(tail -n 3 "$out/xvfb.log")"
        sleep 0.1
    done
    grep -q '^[0-9]' "$out/display" || fail "Xvfb gave no display number in 10 s"
    export DISPLAY=":$(head -n 1 "$out/display")"
    log "Xvfb on $DISPLAY"
}

# The program as a person starts it: the set-up's display, no driver override.
start_program() {  # [display]
    if [ "$BACKEND" = wayland ]; then
        start_wayland_program
        return
    fi
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u GDK_SCALE DISPLAY="${1:-$DISPLAY}" "${program_env[@]}" "$program" "${program_args[@]}" \
        >"$out/app.stdout" 2>"$out/app.stderr" &
    app_pid=$!
    # Asked again and again rather than once with --sync: xdotool gives up on the first X
    # error, such as a window of the previous scenario vanishing while it walks the tree.
    local i
    win=""
    for i in $(seq $((150 * slow))); do
        win=$(xdotool search --onlyvisible --name "^${caption//./\\.}\$" 2>>"$out/xdotool.log" | head -n 1)
        [ -n "$win" ] && break
        exited "$app_pid" && break
        sleep 0.1
    done
    if [ -z "$win" ]; then
        exited "$app_pid" && fail "the program exited during start-up"
        fail "no visible window titled \"$caption\""
    fi
    sleep 0.2
    log "main window $win, program pid $app_pid"
}

# --- Wayland ---------------------------------------------------------------------------
# Windows are found by title in the compositor's list; win_x win_y win_w win_h is the main
# window's client area in the compositor's layout (points), point_scale device pixels a point.
point_scale=1

windows() { /usr/bin/python3 "$here/wayland_windows.py" "$WM" 2>>"$out/windows.log"; }

window_line() {  # title -> the window's line of the list, empty if it is not shown
    windows | awk -F'\t' -v t="$1" '$1 == t { print; exit }'
}

start_wayland_program() {
    # sway runs no X server: the program has Wayland only. Under weston it sees the X server
    # weston shows in too and must choose Wayland by itself.
    local -a unset_display=() leaks=()
    [ "$WM" = sway ] && unset_display=(-u DISPLAY)
    # SDL 2.26 leaves some of its Wayland objects behind at exit (with or without our
    # presenter, in libraries it has unloaded by then): the leak check stays with X11's runs.
    [ "${ORVALE_E2E_SANITIZED:-0}" = 1 ] && leaks=(ASAN_OPTIONS=detect_leaks=0)
    env -u SDL_VIDEODRIVER -u GDK_SCALE "${unset_display[@]}" "${leaks[@]}" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
        WAYLAND_DISPLAY="$WAYLAND_DISPLAY" "${program_env[@]}" "$program" "${program_args[@]}" \
        >"$out/app.stdout" 2>"$out/app.stderr" &
    app_pid=$!
    local i line=
    for i in $(seq $((150 * slow))); do
        line=$(window_line "$caption")
        [ -n "$line" ] && break
        exited "$app_pid" && break
        sleep 0.1
    done
    if [ -z "$line" ]; then
        exited "$app_pid" && fail "the program exited during start-up"
        fail "$WM shows no window titled \"$caption\""
    fi
    # The compositor may place the window after it first lists it: its place once settled.
    local settled=
    for i in $(seq $((50 * slow))); do
        sleep 0.2
        settled=$(window_line "$caption")
        [ "$settled" = "$line" ] && break
        line=$settled
    done
    [ -n "$line" ] && [ "$settled" = "$line" ] || fail "the window does not settle in one place: $line"
    IFS=$'\t' read -r _ win_app win_x win_y win_w win_h win_focused win_floating <<<"$line"
    win=$app_pid
    log "main window at $win_x,$win_y (${win_w}x${win_h} points) under $WM, program pid $app_pid"
}

# Layout coordinates of a point of the main window's client area (device pixels).
layout_x() { echo $((win_x + $1 / point_scale)); }
layout_y() { echo $((win_y + $1 / point_scale)); }

# A rectangle of the layout into name.png: grim under sway, weston's X window cut otherwise.
layout_shot() {  # name x y w h
    if [ "$WM" = sway ]; then
        timeout $((10 * slow)) grim -g "$2,$3 ${4}x$5" "$out/$1.png" 2>>"$out/grim.log" || fail "screenshot $1 failed"
    else
        timeout $((10 * slow)) import -window "$WESTON_WINDOW" "$out/$1_output.png" 2>>"$out/import.log" \
            && convert "$out/$1_output.png" -crop "${4}x$5+$2+$3" +repage "$out/$1.png" || fail "screenshot $1 failed"
    fi
}

pointer_to() {  # layout-x layout-y
    if [ "$WM" = sway ]; then
        swaymsg -q seat - cursor set "$1" "$2" || fail "cannot move the pointer"
    else
        timeout 5 xdotool mousemove --window "$WESTON_WINDOW" "$1" "$2" || fail "cannot move the pointer"
    fi
}

button() {  # press|release 1|4|5
    if [ "$WM" = sway ]; then
        swaymsg -q seat - cursor "$1" "button$2" || fail "cannot $1 button $2"
    else
        local verb=mousedown
        [ "$1" = release ] && verb=mouseup
        timeout 5 xdotool "$verb" "$2" || fail "cannot $1 button $2"
    fi
}

# Weston draws its pointer into the output: out of the window before comparing pictures.
park_pointer() {
    case $WM in
        weston) pointer_to 1020 890 ;;
        sway) pointer_to 1590 1690 ;;
        *) timeout 5 xdotool mousemove 1020 890 >/dev/null 2>&1 ;;
    esac
}

# xdotool's key names (alt+question, Escape, Prior...) as wtype types them.
wtype_key() {  # key
    local -a mods=() args=()
    local part key=${1##*+} m
    IFS='+' read -r -a parts <<<"$1"
    for part in "${parts[@]:0:${#parts[@]}-1}"; do mods+=("$part"); done
    [ "$key" = question ] && { key=slash; mods+=(shift); }
    for m in "${mods[@]}"; do args+=(-M "$m"); done
    args+=(-k "$key")
    for m in "${mods[@]}"; do args+=(-m "$m"); done
    timeout $((5 * slow)) wtype "${args[@]}" || fail "key $1 failed"
}

# --- pictures ----------------------------------------------------------------------

shot() {  # name: captures the main window's client area into $out/name.png
    if [ "$BACKEND" = wayland ]; then
        layout_shot "$1" "$win_x" "$win_y" "$win_w" "$win_h"
        return
    fi
    timeout $((10 * slow)) import -window "$win" "$out/$1.png" 2>>"$out/import.log" \
        || fail "screenshot $1 failed"
}

pixel() {  # name x y -> RRGGBB
    convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}

expect_pixel() {  # name x y RRGGBB what
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) of $1 is #$got, expected #$4"
    log "ok: $5"
}

# Number of differing pixels of two screenshots inside a rectangle.
diff_count() {  # a b x y w h
    ae_count -extract "${5}x${6}+${3}+${4}" "$out/$1.png" "$out/$2.png"
}

# Number of differing pixels as ImageMagick's compare counts them, or a failure.
ae_count() {  # compare-arguments...
    local n
    n=$(compare -metric AE "$@" null: 2>&1)
    case $n in
        ''|*[!0-9.e+]*) fail "compare $* failed: $n" ;;
    esac
    printf '%.0f\n' "$n"
}

expect_same() {  # a b x y w h what
    local n
    n=$(diff_count "$@") || exit 1
    [ "$n" -eq 0 ] || fail "$7: $n pixels differ between $1 and $2 in ${5}x${6}+${3}+${4}"
    log "ok: $7"
}

expect_differ() {  # a b x y w h what
    local n
    n=$(diff_count "$@") || exit 1
    [ "$n" -gt 0 ] || fail "$7: $1 and $2 are identical in ${5}x${6}+${3}+${4}"
    log "ok: $7 ($n pixels)"
}

# Takes screenshots until the rectangle differs from (or, with "same", equals) a reference:
# the program answers input a little later than xdotool returns.
await() {  # differ|same ref new x y w h what
    local mode=$1 ref=$2 name=$3 n i
    shift 3
    for i in $(seq $((30 * slow))); do
        shot "$name"
        n=$(diff_count "$ref" "$name" "$@") || exit 1
        if [ "$mode" = differ ] && [ "$n" -gt 0 ]; then log "ok: $5 ($n pixels)"; return 0; fi
        if [ "$mode" = same ] && [ "$n" -eq 0 ]; then log "ok: $5"; return 0; fi
        sleep 0.1
    done
    if [ "$mode" = differ ]; then fail "$5: $name did not change from $ref in ${3}x${4}+${1}+${2}"
    else fail "$5: $name still differs from $ref by $n pixels in ${3}x${4}+${1}+${2}"; fi
}

# First and last row (relative to y) in which two screenshots differ inside a rectangle.
diff_rows() {  # a b x y w h -> "first last" or "none"
    convert "$out/$1.png" "$out/$2.png" -compose difference -composite \
        -crop "${5}x${6}+${3}+${4}" +repage -colorspace gray -threshold 0 \
        -filter box -scale "1x${6}!" -depth 8 txt:- 2>/dev/null |
        awk -F'[,:]' 'NR > 1 && $0 !~ /#000000/ { if (first == "") first = $2; last = $2 }
                      END { if (first == "") print "none"; else print first, last }'
}

# --- input -------------------------------------------------------------------------

click() {  # x y (client coordinates)
    if [ "$BACKEND" = wayland ]; then
        press_at "$1" "$2" 1
        button release 1
    else
        timeout $((5 * slow)) xdotool mousemove --window "$win" "$1" "$2" click 1 \
            || fail "click at ($1, $2) failed"
    fi
    sleep 0.05
}

press_at() {  # x y button: the pointer there and the button down
    if [ "$BACKEND" = wayland ]; then
        pointer_to "$(layout_x "$1")" "$(layout_y "$2")"
        button press "$3"
    else
        timeout 5 xdotool mousemove --window "$win" "$1" "$2" mousedown "$3" || fail "press at ($1, $2) failed"
    fi
}

move_to() {  # x y: a bare pointer move
    if [ "$BACKEND" = wayland ]; then pointer_to "$(layout_x "$1")" "$(layout_y "$2")"
    else timeout 5 xdotool mousemove --window "$win" "$1" "$2" || fail "pointer move failed"; fi
}

release() {  # button
    if [ "$BACKEND" = wayland ]; then button release "$1"
    else timeout 5 xdotool mouseup "$1" || fail "release failed"; fi
}

wheel() {  # x y 4|5
    press_at "$1" "$2" "$3"
    release "$3"
}

key() {  # keysym: to whichever window has the keyboard
    if [ "$WM" = sway ]; then
        wtype_key "$1"
    else
        timeout $((5 * slow)) xdotool key --clearmodifiers "$@" || fail "key $* failed"
    fi
}

find_about() {  # -> window id of a visible "About" window, empty if none
    if [ "$BACKEND" = wayland ]; then
        window_line About | cut -f1
        return
    fi
    xdotool search --onlyvisible --name '^About$' 2>/dev/null | head -n 1
}

about_gone() { [ -z "$(find_about)" ]; }
about_shown() { [ -n "$(find_about)" ]; }

await_about_gone() {
    poll $((30 * slow)) about_gone || fail "$1: the About window is still shown"
    # A compositor hands the keyboard back to the main window a moment after the box goes.
    [ "$BACKEND" = x11 ] || sleep 0.3
}

# --- the layout of the 744 x 805 client area -----------------------------------------

readonly client_w=744 client_h=805
readonly panel_w=220 panel_h=380
# Panels: left top width height.
readonly panel0="0 0 $panel_w $panel_h"
readonly panel1="0 425 $panel_w $panel_h"
readonly panel2="524 0 $panel_w $panel_h"
readonly panel3="524 425 $panel_w $panel_h"
readonly start_xy="252 401" reset_xy="491 401" stress_xy="372 401"
readonly start_rect="200 387 105 28"
readonly accel_readout="270 770 95 18"
readonly vspeed_readout="379 770 95 18"
# Non-linear airspeed readout window (black window of the tape picture, panel rows +2).
readonly airspeed_readout="44 186 51 14"
# Value scroll bars: left top width height (right-aligned inside their 20-pixel rectangle).
readonly accel_bar="315 510 20 215"
readonly airspeed_bar="245 480 20 310"
readonly vspeed_bar="409 510 20 215"
readonly altitude_bar="479 480 20 310"

readonly grey_190=BEBEBE light_grey=E6E6E6 black=000000 brown=804000 trend_grey=808080
# Grey tape (100, 100, 95) darkened by the linear zone tint (80, 75, 75) by exclusive or.
readonly tinted_tape=342F14

# --- scenarios -----------------------------------------------------------------------

expect_client_size() {  # width height what: the main window's client area
    if [ "$BACKEND" = wayland ]; then
        local w=$((win_w * point_scale)) h=$((win_h * point_scale))
        [ "$w" -eq "$1" ] && [ "$h" -eq "$2" ] || fail "$3: the client area is ${w}x$h, not ${1}x$2"
        log "ok: $3: client area ${1}x${2}"
        return
    fi
    local geometry
    geometry=$(xwininfo -id "$win") || fail "xwininfo failed"
    grep -q "Width: $1\$" <<<"$geometry" && grep -q "Height: $2\$" <<<"$geometry" \
        || fail "$3: the client area is not ${1}x${2}: $(grep -E 'Width|Height' <<<"$geometry" | tr -s ' \n' ' ')"
    log "ok: $3: client area ${1}x${2}"
}

scenario_startup() {
    expect_client_size $client_w $client_h "start-up"
    # With no window manager the client sits where the program put it, at the top left.
    if [ "$WM" = none ]; then
        local geometry left top
        geometry=$(xwininfo -id "$win") || fail "xwininfo failed"
        left=$(awk -F: '/Absolute upper-left X/ {print $2 + 0}' <<<"$geometry")
        top=$(awk -F: '/Absolute upper-left Y/ {print $2 + 0}' <<<"$geometry")
        [ "$left" -lt 20 ] && [ "$top" -lt 40 ] || fail "the window is not at the top left: client at ($left, $top)"
        log "ok: at the top left of the screen (client at $left, $top)"
    fi
    if [ "$BACKEND" = wayland ]; then
        # The desktop entry's name is the app id, by which the desktop finds its icon.
        [ "$win_app" = "$desktop_name" ] || fail "the app id is \"$win_app\", not $desktop_name"
        log "ok: app id $desktop_name"
        if [ "$WM" = sway ]; then
            [ "$win_floating" = yes ] || fail "sway tiles the window: it does not know its size is fixed"
            log "ok: sway floats the window at its fixed size"
            [ "$win_focused" = yes ] || fail "the new window does not have the focus"
            log "ok: the window has the focus"
        fi
    elif command -v xprop >/dev/null; then
        local hints
        xprop -id "$win" WM_CLASS | grep -qF "\"$desktop_name\"" || fail "WM_CLASS is not $desktop_name: $(xprop -id "$win" WM_CLASS)"
        log "ok: WM_CLASS names $desktop_name"
        hints=$(xprop -id "$win" WM_NORMAL_HINTS)
        grep -q "minimum size: $client_w by $client_h" <<<"$hints" \
            && grep -q "maximum size: $client_w by $client_h" <<<"$hints" \
            || fail "the window can be resized: $hints"
        log "ok: fixed size (minimum = maximum)"
        xprop -id "$win" _NET_WM_ICON | grep -q 'Icon (' || fail "the window has no icon"
        log "ok: the window has an icon"
    fi

    shot start
    # The band between the halves: grey, with black lines on its second and last rows.
    expect_pixel start 10 383 "$grey_190" "band grey at the left edge"
    expect_pixel start 730 400 "$grey_190" "band grey at the right edge"
    expect_pixel start 10 381 "$black" "band line on its second row"
    expect_pixel start 730 424 "$black" "band line on its last row"
    expect_pixel start 10 380 "$grey_190" "band's first row is grey"
    expect_pixel start 230 300 "$grey_190" "centre column grey"
    # Panels: light grey background outside the tapes; only panel 2 has the brown bar.
    expect_pixel start 200 100 "$light_grey" "panel 0 background"
    expect_pixel start 10 0 "$light_grey" "panel 0 top row keeps the panel fill"
    expect_pixel start 664 375 "$brown" "brown bar under the non-linear altitude tape"
    expect_pixel start 664 800 "$light_grey" "no brown bar under the conventional altitude tape"
    # The non-linear airspeed tape: tinted linear zone beside the bands, black readout window.
    expect_pixel start 44 152 "$tinted_tape" "upper linear zone tint"
    expect_pixel start 44 240 "$tinted_tape" "lower linear zone tint"
    expect_pixel start 46 192 "$black" "airspeed readout window"
    # The trend bar of a rising speed, above the readout right of the tape; panel 1 shows
    # the same bar, because both airspeed tapes draw into one surface.
    expect_pixel start 104 152 "$trend_grey" "trend bar of the non-linear airspeed tape"
    expect_pixel start 104 $((425 + 152)) "$trend_grey" "panel 1 shows the trend bar of the shared surface"

    # Stopped clock: nothing moves, and a program with nothing to do sleeps. A quarter of a
    # core over two seconds is far above an idle loop and far below a busy one.
    local cpu_before cpu_after hz
    hz=$(getconf CLK_TCK)
    cpu_before=$(cpu_ticks "$app_pid")
    sleep 2
    cpu_after=$(cpu_ticks "$app_pid")
    [ $((cpu_after - cpu_before)) -le $((hz / 2)) ] \
        || fail "the idle program used $((cpu_after - cpu_before)) of $((2 * hz)) CPU ticks in 2 s: a busy loop"
    log "ok: idle with the clock stopped ($((cpu_after - cpu_before)) CPU ticks in 2 s)"
    shot later
    expect_same start later 0 0 $client_w $client_h "the picture is still while the clock is stopped"
    [ "$BACKEND" = x11 ] || return 0
    # The close tool reports an id that names no window, rather than claiming success.
    if "$send_close" 0x7fffff0 2>"$out/send_close.stderr"; then fail "send_close to no window exited 0"; fi
    grep -q 'no window' "$out/send_close.stderr" || fail "send_close to no window said: $(cat "$out/send_close.stderr")"
    log "ok: send_close names a missing window: $(cat "$out/send_close.stderr")"
}

scenario_clock() {
    shot before
    click $start_xy
    await differ before running0 $panel0 "Start sets the airspeed tape moving"
    await differ running0 running1 $panel0 "the non-linear airspeed tape keeps moving"
    expect_differ before running1 $start_rect "the Start button changes its text"
    sleep 0.5
    shot running2
    expect_differ running0 running2 $panel1 "the conventional airspeed tape moves"
    expect_differ running0 running2 $panel2 "the non-linear altitude tape moves"
    expect_differ running0 running2 $panel3 "the conventional altitude tape moves"
    # Ticks draw the tapes without refilling the panels: their top rows keep the fill.
    expect_pixel running2 10 0 "$light_grey" "panel 0 keeps its top row while ticking"
    expect_pixel running2 10 426 "$light_grey" "panel 1 keeps its top rows while ticking"
    click $start_xy
    await differ running2 stopping $start_rect "the button changes back when stopped"
    sleep 0.3
    shot stopped0
    sleep 0.5
    shot stopped1
    expect_same stopped0 stopped1 0 0 $client_w $client_h "the picture is still after Stop"
    expect_same before stopped1 $accel_readout "acceleration readout unchanged by the clock"
    expect_same before stopped1 $vspeed_readout "vertical speed readout unchanged by the clock"
}

# The thumb's travel between two screenshots: rows of the bar that differ.
bar_rows() {  # a b bar... : sets first and last
    local rows
    rows=$(diff_rows "$1" "$2" "${@:3}")
    [ "$rows" != none ] && [ -n "$rows" ] || fail "bar at $3,$4 did not change between $1 and $2"
    read -r first last <<<"$rows"
}

scenario_presets() {
    local rows first last
    shot before
    click $stress_xy
    await differ before stress0 $accel_readout "Stress sets the acceleration readout"
    expect_differ before stress0 $vspeed_readout "Stress sets the vertical speed readout"
    await differ stress0 stress1 $panel0 "Stress starts the clock"
    expect_differ before stress1 $start_rect "Stress turns Start into Stop"
    expect_differ before stress1 $airspeed_readout "Stress sets the airspeed readout"

    # Thumbs: acceleration and vertical speed do not move with the clock; Stress puts them
    # at the top and the bottom of their bars, the airspeed thumb near the bottom.
    bar_rows before stress1 $accel_bar
    [ "$first" -le 25 ] || fail "Stress: the acceleration thumb is not at the top (rows $first..$last)"
    log "ok: acceleration thumb at the top (rows $first..$last changed)"
    bar_rows before stress1 $vspeed_bar
    [ "$last" -ge $((215 - 26)) ] || fail "Stress: the vertical speed thumb is not at the bottom (rows $first..$last)"
    log "ok: vertical speed thumb at the bottom (rows $first..$last changed)"
    bar_rows before stress1 $airspeed_bar
    [ "$last" -ge $((310 - 40)) ] || fail "Stress: the airspeed thumb is not near the bottom (rows $first..$last)"
    log "ok: airspeed thumb near the bottom (rows $first..$last changed)"

    click $reset_xy
    await differ stress1 reset0 $accel_readout "Reset sets the acceleration readout"
    expect_same before reset0 $accel_readout "Reset brings back the start-up acceleration readout"
    expect_same before reset0 $vspeed_readout "Reset brings back the start-up vertical speed readout"
    expect_differ stress1 reset0 $airspeed_readout "Reset and Stress airspeed readouts differ"
    expect_same before reset0 $accel_bar "Reset puts the acceleration thumb back"
    expect_same before reset0 $vspeed_bar "Reset puts the vertical speed thumb back"
    await differ reset0 reset1 $panel0 "the clock keeps running after Reset"
    expect_differ before reset1 $start_rect "the button still reads Stop"
    # The linear zone tint and the readout window do not depend on the values.
    expect_pixel stress1 44 152 "$tinted_tape" "upper linear zone tint after Stress"
    expect_pixel reset1 44 240 "$tinted_tape" "lower linear zone tint after Reset"
    expect_pixel stress1 10 381 "$black" "band line after Stress"

    click $start_xy
    await differ reset1 stopping $start_rect "Start stops the clock after the presets"
}

# One bar: line up, line down, page up (shaft above the thumb), page down (below it).
# Each step shows in the quantity's readout, or, for the bars whose readouts are hidden,
# in its panel. Paging down after paging up returns the thumb to where the arrows left it,
# so the picture must be the one after the arrows. (Arrows do not always undo each other:
# the start-up -1000 fpm sits at position 103, which means -900 fpm once the bar moves.)
scroll_bar() {  # name bar-left bar-top bar-width bar-height area "other panels"
    local name=$1 left=$2 top=$3 height=$5 area=$6 other=$7
    local x=$((left + 12)) up_y=$((top + 6)) down_y=$((top + height - 7))
    local above_y=$((top + 30)) below_y=$((top + height - 30))
    local -a panels_other
    read -r -a panels_other <<<"$other"

    shot "${name}_0"
    click "$x" "$up_y"
    await differ "${name}_0" "${name}_lineup" $area "$name: the up arrow changes the value"
    click "$x" "$down_y"
    await differ "${name}_lineup" "${name}_linedown" $area "$name: the down arrow changes the value"
    click "$x" "$above_y"
    await differ "${name}_linedown" "${name}_pageup" $area "$name: the shaft above the thumb pages up"
    click "$x" "$below_y"
    await same "${name}_linedown" "${name}_pagedown" $area "$name: the shaft below the thumb pages back down"
    local p
    for p in 0 1; do
        expect_same "${name}_0" "${name}_pagedown" "${panels_other[@]:$((p * 4)):4}" \
            "$name: panel $p of the other quantities does not change"
    done
}

scenario_scroll() {
    # The visible readouts show their bars; the panels show the bars of the hidden ones.
    scroll_bar acceleration $accel_bar "$accel_readout" "$panel2 $panel3"
    scroll_bar airspeed $airspeed_bar "$panel0" "$panel2 $panel3"
    scroll_bar vertical_speed $vspeed_bar "$vspeed_readout" "$panel0 $panel1"
    scroll_bar altitude $altitude_bar "$panel2" "$panel0 $panel1"
    # The arrows of the acceleration bar do undo each other: 5 kts/sec is position 75.
    expect_same acceleration_0 acceleration_linedown $accel_readout "acceleration: the down arrow undoes the up arrow"
    expect_differ airspeed_0 airspeed_lineup $panel1 "airspeed: the conventional tape follows"
    expect_differ altitude_0 altitude_lineup $panel3 "altitude: the conventional tape follows"

    # The keyboard moves the bar that has the focus (the last one clicked), the wheel the
    # bar under the pointer.
    local accel_left accel_top vspeed_left vspeed_top rest
    read -r accel_left accel_top rest <<<"$accel_bar"
    read -r vspeed_left vspeed_top rest <<<"$vspeed_bar"
    local accel_x=$((accel_left + 12)) accel_up_y=$((accel_top + 6))
    local vspeed_x=$((vspeed_left + 12)) vspeed_y=$((vspeed_top + 60))
    shot keys_0
    click "$accel_x" "$accel_up_y"
    await differ keys_0 keys_lineup $accel_readout "keys: the up arrow gives the acceleration bar the focus"
    key Down
    await same keys_0 keys_down $accel_readout "keys: Down on the focused bar undoes the up arrow"
    key Prior
    await differ keys_down keys_pageup $accel_readout "keys: Page Up on the focused bar"
    key Next
    await same keys_0 keys_pagedown $accel_readout "keys: Page Down on the focused bar undoes Page Up"
    wheel "$vspeed_x" "$vspeed_y" 4
    await differ keys_pagedown wheel_up $vspeed_readout "wheel: up over the vertical speed bar"
    expect_same keys_pagedown wheel_up $accel_readout "wheel: the focused bar elsewhere stays"
    wheel "$vspeed_x" "$vspeed_y" 5
    await same keys_pagedown wheel_down $vspeed_readout "wheel: down undoes up"

    shot final
    expect_same acceleration_0 final $start_rect "scrolling does not start the clock"
}

await_about() {  # what -> sets about to the About window's id
    if [ "$BACKEND" = wayland ]; then
        poll $((100 * slow)) about_shown
        about=$(find_about)
    else
        about=$(timeout $((10 * slow)) xdotool search --sync --onlyvisible --name '^About$' 2>/dev/null | head -n 1)
    fi
    [ -n "$about" ] || fail "$1 opened no window titled \"About\""
    log "ok: $1 opens the About window ($about)"
}

# The About box is the last window in the compositor's list (sway lists from the bottom up)
# and has the keyboard; weston's list tells neither, nor does weston raise the main window.
about_on_top() {
    [ "$WM" = sway ] || return 0
    local last
    last=$(windows | tail -n 1)
    [ "$(cut -f1 <<<"$last")" = About ] && [ "$(cut -f7 <<<"$last")" = yes ]
}

# On Wayland the compositor places the About box: sway over the main window, near its
# centre; weston where it likes (its desktop shell places dialogs as any window).
expect_about_over_main() {
    local ax ay aw ah
    IFS=$'\t' read -r _ _ ax ay aw ah _ <<<"$(window_line About)"
    [ -n "$ah" ] || fail "the About box is not in $WM's window list"
    about_rect="$ax $ay $aw $ah"
    if [ "$WM" = weston ]; then
        log "ok: weston shows the About box at $ax,$ay"
        return
    fi
    [ "$ax" -ge "$win_x" ] && [ "$ay" -ge "$win_y" ] && [ $((ax + aw)) -le $((win_x + win_w)) ] \
        && [ $((ay + ah)) -le $((win_y + win_h)) ] || fail "the About box ($ax,$ay ${aw}x$ah) is not over the main window"
    local dx=$(((2 * ax + aw) / 2 - (2 * win_x + win_w) / 2)) dy=$(((2 * ay + ah) / 2 - (2 * win_y + win_h) / 2))
    [ "${dx#-}" -le 40 ] && [ "${dy#-}" -le 40 ] || fail "the About box is off the main window's centre by $dx,$dy"
    log "ok: the About box is over the main window, centred ($dx,$dy off)"
    about_rect="$ax $ay $aw $ah"
}

scenario_about() {
    local about about_rect=
    move_to 600 600
    key alt+question
    await_about "Alt+?"
    [ "$about" != "$win" ] || fail "the About box is not a window of its own"
    exited "$app_pid" && fail "the program exited with the About box"
    # It shows something: text and the icon are far darker than its face.
    local dark
    if [ "$BACKEND" = wayland ]; then
        expect_about_over_main
        # shellcheck disable=SC2086
        layout_shot about $about_rect
    else
        timeout 10 import -window "$about" "$out/about.png" || fail "screenshot of the About box failed"
    fi
    dark=$(convert "$out/about.png" -colorspace gray -threshold 30% -negate -format '%[fx:round(mean*w*h)]' info:)
    [ "${dark:-0}" -ge 100 ] || fail "the About box looks empty ($dark dark pixels)"
    log "ok: the About box shows text ($dark dark pixels)"
    # Modal: the main window ignores clicks meanwhile. On Wayland the box sits over Start
    # (and the compositor redraws its title bar as the focus moves): the airspeed bar's down
    # arrow, clear of the box, and the airspeed tape are what is watched there.
    shot modal_before
    if [ "$BACKEND" = wayland ]; then
        click 257 783
        sleep 0.5
        shot modal_after
        expect_same modal_before modal_after 0 0 130 380 "the main window ignores a click on a scroll arrow while the About box is open"
        # The click gave the main window the keyboard (and sway raises it over the box): the
        # program puts the box back on top with the keyboard.
        poll $((30 * slow)) about_on_top || fail "the About box is not back on top after a click on the main window"
        log "ok: the About box is back on top after a click on the main window"
    else
        click $start_xy
        sleep 0.5
        shot modal_after
        expect_same modal_before modal_after 0 0 $client_w $client_h "the main window ignores a click on Start while the About box is open"
    fi
    key Escape
    await_about_gone "Escape"
    log "ok: Escape closes the About window"

    key alt+slash
    await_about "Alt+/"
    key Return
    await_about_gone "Return"
    log "ok: Return (the default OK button) closes the About window"

    # Its close box (the window manager's close request) closes only the box.
    # (weston has no tool that sends a close request.)
    if [ "$WM" != weston ]; then
        key alt+question
        await_about "Alt+? a second time"
        send_close_to "$about"
        await_about_gone "the close box"
        sleep 0.2
        exited "$app_pid" && fail "closing the About box ended the program"
        log "ok: the About box's close box closes it and nothing else"
    fi

    # The main window answers input again once the box is gone.
    shot after_about
    click $start_xy
    await differ after_about running $start_rect "the main window takes clicks after About"
    exited "$app_pid" && fail "the program exited"
    return 0
}

# The window manager's close request: send_close on X, sway's kill (which asks the window
# to close) under sway.
send_close_to() {  # window (X id, or under sway the title)
    if [ "$WM" = sway ]; then
        local title=$1
        [ "$title" = "$win" ] && title=$caption
        swaymsg -q "[pid=$app_pid title=\"^${title//./\\.}\$\"] kill" || fail "sway cannot ask $title to close"
    else
        timeout 5 "$send_close" "$1" || fail "send_close failed"
    fi
}

close_and_expect_exit() {  # [keys]: Alt+F4 from the keyboard instead of the close request
    local started elapsed rc limit_ms=$((1000 * slow))
    if [ $# -gt 0 ]; then
        started=$(now_ms)
        key "$@"
    else
        [ -x "$send_close" ] || fail "the close tool $send_close is not built"
        started=$(now_ms)
        send_close_to "$win"
    fi
    while ! exited "$app_pid"; do
        elapsed=$(( $(now_ms) - started ))
        [ "$elapsed" -le "$limit_ms" ] || fail "the program still runs ${elapsed} ms after ${*:-the close request}"
        sleep 0.02
    done
    elapsed=$(( $(now_ms) - started ))
    wait "$app_pid"
    rc=$?
    app_pid=
    [ "$rc" -eq 0 ] || fail "exit code $rc after ${*:-the close request}, expected 0"
    log "ok: ${*:-the close request} ends the program with exit code 0 in ${elapsed} ms"
}

scenario_close() {
    close_and_expect_exit
}

close_while_running() {  # [keys]: as close_and_expect_exit, with the clock running
    shot before
    click $start_xy
    await differ before running $panel0 "the clock runs"
    close_and_expect_exit "$@"
}

scenario_close_running() { close_while_running; }
# Alt+F4 on a control that has the focus (Start, just clicked) closes the window as well.
scenario_close_alt_f4() { close_while_running alt+F4; }
# Ctrl+Q, the desktop's key to quit, wherever the keyboard is.
scenario_close_ctrl_q() { close_while_running ctrl+q; }

# A viewer in place of the desktop's: xdg-open first on the program's PATH, which writes down
# the file it was given and stays open, as a viewer does.
recording_viewer() {
    mkdir -p "$out/viewer"
    rm -f "$out/viewer/asked"
    printf '#!/bin/sh\nprintf "%%s" "$1" >"%s/viewer/asked.part" && mv "%s/viewer/asked.part" "%s/viewer/asked"\nexec sleep 5\n' \
        "$out" "$out" "$out" >"$out/viewer/xdg-open"
    chmod +x "$out/viewer/xdg-open"
    program_env=(PATH="$out/viewer:$PATH")
}

# F1 hands the guide to the viewer, and the window goes on (no box, the clock still answers).
scenario_guide_key() {
    key F1
    poll $((30 * slow)) test -e "$out/viewer/asked" || fail "F1 started no viewer"
    local asked
    asked=$(cat "$out/viewer/asked")
    [ "$asked" = "$(cd "$here/../.." && pwd -P)/docs/GUIDE.md" ] || fail "F1 gave the viewer '$asked', not the checkout's guide"
    shot before
    click $start_xy
    await differ before running $panel0 "the clock runs while the viewer is open"
    log "ok: F1 gave $asked to the viewer; the window goes on"
}

# Both pictures reduced to the precision they share with the display: 5, 6 and 5 bits of
# red, green and blue at depth 16, 8 bits otherwise (a depth-30 display holds more).
reduce_to_depth() {  # name: writes name_reduced.png
    local red_blue=65280 green=65280
    [ "$DEPTH" = 16 ] && red_blue=63488 green=64512
    convert "$out/$1.png" -depth 16 -channel R -evaluate And $red_blue -channel G -evaluate And $green \
        -channel B -evaluate And $red_blue +channel "$out/$1_reduced.png" || fail "cannot reduce $1"
}

# Takes screenshots until the screen, reduced to the depth's precision, equals the headless picture.
await_twin() {  # twin-picture screen-name what
    local i n
    reduce_to_depth "$1"
    # A compositor draws its pointer into the picture.
    [ "$BACKEND" = wayland ] && park_pointer
    for i in $(seq $((30 * slow))); do
        shot "$2"
        reduce_to_depth "$2"
        n=$(diff_count "$1_reduced" "$2_reduced" 0 0 $client_w $client_h) || exit 1
        [ "$n" -eq 0 ] && { log "ok: $3 (depth $DEPTH)"; return 0; }
        sleep 0.1
    done
    fail "$3: at depth $DEPTH, $n pixels of the screen differ from the headless picture"
}

# The same clicks in the headless host must end in the same picture: what the screen
# shows differently was lost between the program's drawing and the display.
scenario_twin() {
    [ -n "$twin" ] && [ -x "$twin" ] || fail "no headless twin program"
    local -a clicks=(327,516 257,510 421,718 491,760 257,780 327,540)
    local c
    "$twin" "$out/twin_start.png" || fail "the headless twin failed"
    await_twin twin_start screen_start "the screen shows the start-up picture as drawn"
    for c in "${clicks[@]}"; do
        click "${c%,*}" "${c#*,}"
        sleep 0.2
    done
    "$twin" "$out/twin_after.png" "${clicks[@]}" || fail "the headless twin failed"
    await_twin twin_after screen_after "the screen shows the picture after clicks on every bar"
}

# One click changes the window in places far apart: the airspeed bar's up arrow moves both
# airspeed tapes, top left and bottom left, and the thumb right of the lower one, each
# redrawn in a rectangle of its own. Every changed place must reach the screen (a host
# presenting only some of what changed shows stale pixels), as the headless twin draws it.
readonly airspeed_up_xy="257 486"
scenario_two_places() {
    [ -n "$twin" ] && [ -x "$twin" ] || fail "no headless twin program"
    local x y
    read -r x y <<<"$airspeed_up_xy"
    "$twin" "$out/twin_start.png" || fail "the headless twin failed"
    await_twin twin_start screen_start "the screen shows the start-up picture as drawn"
    click "$x" "$y"
    [ "$BACKEND" = wayland ] && park_pointer
    await differ screen_start after_top $panel0 "the airspeed arrow moves the non-linear airspeed tape (top left)"
    await differ screen_start after_bottom $panel1 "and the conventional airspeed tape (bottom left)"
    expect_same screen_start after_bottom $panel2 "the altitude tape stays"
    "$twin" "$out/twin_after.png" "$x,$y" || fail "the headless twin failed"
    await_twin twin_after screen_after "the screen shows every place the click changed, as drawn"
}

# Keys still held from the program closed before (Alt+F4 held down) do nothing in the new
# one, even once the display repeats them; only keys pressed afterwards act.
scenario_held_keys() {
    timeout 5 xdotool keydown Alt_L F4 || fail "cannot hold Alt+F4"
    start_program
    sleep 1.5  # beyond the display's key repeat delay
    exited "$app_pid" && fail "Alt+F4 held before the start ended the program"
    window_viewable "$win" || fail "the window is not shown with Alt+F4 held from before"
    timeout 5 xdotool keyup F4 Alt_L || fail "cannot release Alt+F4"
    sleep 0.3
    exited "$app_pid" && fail "releasing the keys held from before ended the program"
    log "ok: Alt+F4 held from before the start does nothing"
    close_and_expect_exit alt+F4
}

# A Wayland output of scale 2: with no --scale the program draws at the output's scale,
# sharp (its buffer at the output's scale), as the headless twin draws scale 2, and takes
# clicks at their doubled positions.
scenario_output_scale() {
    [ -n "$twin" ] && [ -x "$twin" ] || fail "no headless twin program"
    swaymsg -q output '*' scale 2 || fail "cannot set the output's scale"
    "$twin" --scale 2 "$out/twin2.png" || fail "the headless twin failed"
    point_scale=2
    start_program
    expect_client_size $((2 * client_w)) $((2 * client_h)) "output scale 2"
    local sx sy i found=
    park_pointer
    # sway reports the place of a window on a scaled output to a point or so: the picture is
    # looked for a few pixels around it.
    for i in $(seq $((30 * slow))); do
        layout_shot around $((win_x - 4)) $((win_y - 4)) $((win_w + 8)) $((win_h + 8))
        found=$(/usr/bin/python3 - "$out/around.png" "$out/twin2.png" <<'PY'
import sys
import numpy
from PIL import Image
big = numpy.asarray(Image.open(sys.argv[1]).convert("RGB"))
small = numpy.asarray(Image.open(sys.argv[2]).convert("RGB"))
h, w = small.shape[:2]
for dy in range(big.shape[0] - h + 1):
    for dx in range(big.shape[1] - w + 1):
        if numpy.array_equal(big[dy:dy + h, dx:dx + w], small):
            print(dx, dy)
            sys.exit()
PY
) || fail "cannot search the screenshot"
        [ -n "$found" ] && break
        sleep 0.1
    done
    [ -n "$found" ] || fail "output scale 2: the scale-2 picture as drawn is nowhere near the window's place"
    log "ok: output scale 2: the screen shows the scale-2 picture, pixel for pixel (at $found of the search)"
    cp "$out/twin2.png" "$out/start.png"
    read -r sx sy <<<"$start_xy"
    click $((2 * sx)) $((2 * sy))
    await differ start running 0 0 $((2 * panel_w)) $((2 * panel_h)) "Start clicked at its doubled position runs the clock"
    close_and_expect_exit
    swaymsg -q output '*' scale 1
}

# Pixels of a screenshot at scale 2 outside the text cells that are not their scale-1 pixel.
# The cells are where two scale-1 twins, with text cells filled black and white, differ.
scaled_mismatches() {  # screenshot scale1 cells_black cells_white -> count
    local s=$out/$1.png
    convert "$out/$3.png" "$out/$4.png" -compose difference -composite -threshold 0 \
        -sample 200% -negate "$out/outside.png" || fail "cannot make the cell mask"
    convert "$out/$2.png" -sample 200% "$out/outside.png" -compose multiply -composite "$out/doubled.png" \
        || fail "cannot double the scale-1 picture"
    convert "$s" "$out/outside.png" -compose multiply -composite "$out/screen_outside.png" \
        || fail "cannot mask the screenshot"
    ae_count "$out/screen_outside.png" "$out/doubled.png"
}

# `--scale 2`: a client area twice as large each way, the scale-1 picture doubled outside
# the text cells, and Start at its doubled position.
scenario_scale2() {
    [ -n "$twin" ] && [ -x "$twin" ] || fail "no headless twin program"
    local w=$((2 * client_w)) h=$((2 * client_h)) n
    expect_client_size $w $h "--scale 2"
    "$twin" "$out/one.png" && "$twin" --text-cells 000000 "$out/cells_black.png" \
        && "$twin" --text-cells FFFFFF "$out/cells_white.png" || fail "the headless twin failed"
    shot start
    n=$(scaled_mismatches start one cells_black cells_white) || exit 1
    [ "$n" -eq 0 ] || fail "$n pixels outside the text cells are not the scale-1 picture doubled"
    log "ok: outside the text cells the screen is the scale-1 picture doubled"
    "$twin" --scale 2 "$out/twin2.png" || fail "the headless twin failed"
    expect_same twin2 start 0 0 $w $h "the screen shows the scale-2 picture as drawn"
    local sx sy
    read -r sx sy <<<"$start_xy"
    click $((2 * sx)) $((2 * sy))
    await differ start running 0 0 $((2 * panel_w)) $((2 * panel_h)) "Start clicked at its doubled position runs the clock"
}

# GDK_SCALE=2 in the environment, no option: the desktop's scale is honoured.
scenario_gdk_scale() {
    expect_client_size $((2 * client_w)) $((2 * client_h)) "GDK_SCALE=2"
}

# The X server goes away under the program (a crash, the end of a remote session): the
# program must not live on invisibly. Where the loss is noticed depends on timing, so the
# round is repeated a few times.
readonly display_lost_rounds=6
scenario_display_lost() {
    local round rc
    for round in $(seq "$display_lost_rounds"); do
        [ "$round" -eq 1 ] || { start_xvfb; start_program; }
        kill -TERM "$xvfb_pid"
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
        poll $((50 * slow)) exited "$app_pid"
        exited "$app_pid" || fail "round $round: the program still runs 5 s after its display went away"
        wait "$app_pid"
        rc=$?
        app_pid=
        [ "$rc" -ne 0 ] && [ "$rc" -lt 128 ] \
            || fail "round $round: after losing the display the exit code is $rc, expected a failure code"
        log "ok: round $round: losing the display ends the program with exit code $rc"
    done
}

# Without a display, or with one that cannot be opened, the program says which, in one line
# of its own on stderr, and fails.
scenario_no_display() {
    local -a cases=("unset|(DISPLAY is not set)" ":4242|\":4242\"")
    local c value expected rc lines
    for c in "${cases[@]}"; do
        value=${c%%|*} expected=${c#*|}
        if [ "$value" = unset ]; then
            env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY timeout $((20 * slow)) "$program" \
                >"$out/app.stdout" 2>"$out/app.stderr"
        else
            env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY="$value" timeout $((20 * slow)) "$program" \
                >"$out/app.stdout" 2>"$out/app.stderr"
        fi
        rc=$?
        [ "$rc" -ne 124 ] || fail "DISPLAY $value: the program did not end within $((20 * slow)) s"
        [ "$rc" -ne 0 ] || fail "DISPLAY $value: the program exited with 0"
        [ "$rc" -lt 128 ] || fail "DISPLAY $value: the program died of signal $((rc - 128))"
        lines=$(wc -l <"$out/app.stderr")
        [ "$lines" -eq 1 ] || fail "DISPLAY $value: $lines lines on stderr, expected the program's one: $(cat "$out/app.stderr")"
        grep -q '^orvale: ' "$out/app.stderr" || fail "DISPLAY $value: stderr does not start with the program's name: $(cat "$out/app.stderr")"
        grep -qF "$expected" "$out/app.stderr" || fail "DISPLAY $value: the message does not name $expected: $(cat "$out/app.stderr")"
        log "ok: DISPLAY $value: exit code $rc, stderr: $(cat "$out/app.stderr")"
    done
}

# A display the program cannot draw on (depth 8: no window surface, no renderer) is a
# failure said on stderr, never a black window.
scenario_unsupported_depth() {
    local rc
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY timeout $((20 * slow)) "$program" >"$out/app.stdout" 2>"$out/app.stderr"
    rc=$?
    [ "$rc" -ne 124 ] || fail "at depth $DEPTH the program ran on (a window nobody can read)"
    [ "$rc" -ne 0 ] && [ "$rc" -lt 128 ] || fail "at depth $DEPTH the exit code is $rc, expected a failure code"
    grep -q "^orvale: .*display \"$DISPLAY\"" "$out/app.stderr" \
        || fail "at depth $DEPTH stderr does not say which display failed: $(cat "$out/app.stderr")"
    log "ok: depth $DEPTH: exit code $rc, stderr: $(head -n 1 "$out/app.stderr")"
}

# A display that refuses the first connection and accepts the next: the program comes up.
scenario_refused_connection() {
    [ -x "$proxy" ] || fail "no refusing display proxy"
    local number
    : >"$out/proxy_display"
    "$proxy" "/tmp/.X11-unix/X${DISPLAY#:}" "$out/proxy_display" </dev/null >"$out/proxy.log" 2>&1 &
    proxy_pid=$!
    poll 50 grep -q '^[0-9]' "$out/proxy_display"
    number=$(head -n 1 "$out/proxy_display")
    [ -n "$number" ] || fail "the proxy gave no display number"
    start_program "127.0.0.1:$number"
    log "ok: the program came up through a display that refused its first connection"
    close_and_expect_exit
}

# --- input lost in the middle of a press ------------------------------------------------

window_viewable() {
    if [ "$BACKEND" = wayland ]; then [ -n "$(window_line "$caption")" ]
    else xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; fi
}

await_viewable() {  # window what
    poll $((30 * slow)) window_viewable "$1" || fail "$2: window $1 is not shown"
    log "ok: $2"
}

has_focus() {
    if [ "$BACKEND" = wayland ]; then [ "$(window_line "$caption" | cut -f7)" = yes ]
    else [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; fi
}

# The window goes out of sight as a person makes it: unmapped with no window manager,
# minimised under one, another workspace shown under sway (which has no minimising).
hide_window() {
    if [ "$WM" = sway ]; then
        swaymsg -q workspace 2 || fail "cannot show another workspace"
        sleep 0.3
    elif [ "$WM" = none ]; then
        timeout 5 xdotool windowunmap --sync "$win" || fail "cannot unmap the window"
    else
        timeout 5 xdotool windowminimize "$win" || fail "cannot minimise the window"
        sleep 0.3
    fi
}

show_window() {
    if [ "$WM" = sway ]; then
        swaymsg -q workspace 1 || fail "cannot show the first workspace again"
    elif [ "$WM" = none ]; then
        timeout 5 xdotool windowmap --sync "$win" || fail "cannot map the window"
    else
        window_viewable "$win" || timeout 5 xdotool windowactivate "$win" >/dev/null 2>&1
    fi
    await_viewable "$win" "the window is back"
    # A window manager gives the returning window the keyboard a little later; a click
    # before that may land while it still rearranges its windows.
    [ "$WM" = none ] || poll $((30 * slow)) has_focus "$win"
    sleep 0.2
}

# A bar's thumb: the first row of the face colour in the bar's column, below the up arrow.
thumb_y() {  # screenshot bar-left bar-top bar-width bar-height -> client y
    local rows
    rows=$(convert "$out/$1.png" -crop "1x$(($5 - 34))+$(($2 + 12))+$(($3 + 17))" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[,:]' '/#F0F0F0/ { print $2; exit }')
    [ -n "$rows" ] || fail "no thumb in the bar at $2,$3 of $1"
    echo $(($3 + 17 + rows + 4))
}

# Hold a control, lose the window (and the release) meanwhile, bring it back: nothing may go
# on acting on the press, and the next click acts as usual.
#   name | clicks first (x,y ...) | press x,y ("thumb": the vertical speed thumb) | bare
#   pointer move by dy after the return | area that must look as before the press (the
#   clicks first give the control the keyboard, so that its focus look is there before too)
#   | next click x,y | that click's effect
readonly lost_release_cases=(
    "arrow|-|421,516|0|-|421,718|differ vspeed_readout"
    "thumb|-|thumb|60|vspeed_bar|600,300|same vspeed_readout"
    "push_button|252,401 252,401|252,401|0|start_rect|252,401|differ panel0"
)

scenario_lost_release() {
    local row name first press dy area next effect x y c
    for row in "${lost_release_cases[@]}"; do
        IFS='|' read -r name first press dy area next effect <<<"$row"
        if [ "$first" != - ]; then
            for c in $first; do click "${c%,*}" "${c#*,}"; done
            sleep 0.3
        fi
        # A compositor draws the pointer into the pictures: it rests outside the window
        # whenever the pictures compared are taken.
        [ "$BACKEND" = wayland ] && park_pointer
        shot "${name}_before"
        [ "$press" = thumb ] && press="421,$(thumb_y "${name}_before" $vspeed_bar)"
        x=${press%,*} y=${press#*,}
        press_at "$x" "$y" 1
        sleep 0.15
        hide_window
        release 1
        show_window
        [ "$dy" -eq 0 ] || { move_to "$x" $((y + dy)); sleep 0.2; }
        [ "$BACKEND" = wayland ] && park_pointer
        shot "${name}_back"
        sleep 2
        shot "${name}_later"
        expect_same "${name}_back" "${name}_later" 0 0 $client_w $client_h "$name: nothing moves for 2 s after the lost release"
        [ "$area" = - ] || expect_same "${name}_before" "${name}_later" ${!area} "$name: the control looks as before the press"
        click "${next%,*}" "${next#*,}"
        sleep 0.3
        local mode=${effect% *} where=${effect#* }
        await "$mode" "${name}_later" "${name}_next" ${!where} "$name: the next click acts as usual"
        # Leave the clock stopped for the next case.
        [ "$name" = push_button ] && { click $start_xy; sleep 0.3; }
    done
    return 0
}

# --- the keyboard and the window manager --------------------------------------------------

# Without a window manager nobody but the program gives the keyboard back when the About box
# closes; keys typed afterwards must still reach the main window.
scenario_about_keyboard() {
    local about
    key alt+question
    await_about "Alt+?"
    key Return
    await_about_gone "Return"
    key alt+question
    await_about "Alt+? after the box closed"
    key Escape
    await_about_gone "Escape"
    close_and_expect_exit alt+F4
}

# Once a control has the keyboard the accelerators still open the About box, and the control
# gets the keyboard back when the box closes.
scenario_accelerator_focus() {
    local about
    shot before
    click $start_xy
    click $start_xy
    key alt+slash
    await_about "Alt+/ with the Start button focused"
    key Escape
    await_about_gone "Escape"
    shot keys_0
    click 327 516
    await differ keys_0 keys_lineup $accel_readout "the acceleration bar takes a click (and the keyboard)"
    key alt+question
    await_about "Alt+? with a scroll bar focused"
    key Escape
    await_about_gone "Escape"
    key Down
    await same keys_0 keys_down $accel_readout "Down reaches the bar that had the keyboard before the box"
}

# The main window has a fixed size: the window manager is told it offers only moving and
# closing, and where it offers minimising anyway (openbox reads no hint against it), the
# window does not stay minimised. Minimised again and again, since whether the window
# manager has unmapped the window yet when the program sees it minimised varies.
scenario_fixed_window() {
    local hints
    hints=$(xprop -id "$win" _MOTIF_WM_HINTS)
    grep -q '= 0x3, 0x24, ' <<<"$hints" || fail "the main window's Motif hints allow more than moving and closing: $hints"
    log "ok: the main window offers moving and closing only"
    [ "$WM" != none ] || return 0
    hints=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
    grep -qE 'RESIZE|MAXIMIZE' <<<"$hints" && fail "the window manager offers resizing or maximising: $hints"
    log "ok: $WM offers no resizing or maximising"
    local round
    for round in $(seq 12); do
        timeout 5 xdotool windowminimize "$win" || fail "cannot minimise"
        sleep 0.1
        await_viewable "$win" "the main window does not stay minimised (time $round)"
    done
    shot after
    click $start_xy
    await differ after running $start_rect "the main window takes clicks afterwards"
}

# The About box is a dialog, transient for the main window and modal to it; minimising it
# leaves nothing open out of sight.
scenario_modal_dialog() {
    local about transient
    key alt+question
    await_about "Alt+?"
    xprop -id "$about" _NET_WM_WINDOW_TYPE | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' || fail "the About box is not a dialog"
    xprop -id "$about" _NET_WM_STATE | grep -q '_NET_WM_STATE_MODAL' || fail "the About box is not modal"
    transient=$(xprop -id "$about" WM_TRANSIENT_FOR | awk '{print $NF}')
    [ -n "$transient" ] && [ $((transient)) -eq "$win" ] || fail "the About box is not transient for the main window ($transient)"
    log "ok: the About box is a modal dialog transient for the main window"
    if [ "$WM" != none ]; then
        timeout 5 xdotool windowminimize "$about" || fail "cannot minimise the About box"
        sleep 0.3
        await_viewable "$about" "the About box does not stay minimised"
        await_viewable "$win" "nor does the main window"
    fi
    key Escape
    await_about_gone "Escape"
    shot after
    click $start_xy
    await differ after running $start_rect "the main window takes clicks after the box"
}

# --- main ----------------------------------------------------------------------------

no_main_window() {
    if [ "$BACKEND" = wayland ]; then [ -z "$(window_line "$caption")" ]
    else [ -z "$(xdotool search --name "^${caption//./\\.}\$" 2>/dev/null)" ]; fi
}

# The set-up's shared display server, once the previous scenario's windows are gone.
use_server() {
    [ -f "$server_dir/server.env" ] || fail "no display server in $server_dir (its start test did not run)"
    # shellcheck disable=SC1091
    . "$server_dir/server.env"
    if [ "$BACKEND" = wayland ]; then
        export XDG_RUNTIME_DIR WAYLAND_DISPLAY
        [ "$WM" = sway ] && export SWAYSOCK
        [ "$WM" = weston ] && export DISPLAY
        kill -0 "$COMPOSITOR_PID" 2>/dev/null || fail "the compositor of set-up $SETUP is gone"
    else
        export DISPLAY
        kill -0 "$XVFB_PID" 2>/dev/null || fail "the X server of set-up $SETUP is gone"
    fi
    poll 50 no_main_window
    park_pointer
    log "set-up $SETUP: ${WAYLAND_DISPLAY:-$DISPLAY}, depth $DEPTH, window manager $WM"
}

need_server_tools() {
    case $WM in
        sway) need_tools swaymsg grim wtype compare convert /usr/bin/python3 ;;
        weston) need_tools weston-debug xdotool import compare convert /usr/bin/python3 ;;
        *) need_tools xdotool import compare convert xwininfo xprop ;;
    esac
}

[ -x "$program" ] || fail "no program at $program"
start_watchdog $((90 * slow))
case $scenario in
    no_display)
        scenario_no_display ;;
    display_lost|scale2|gdk_scale)
        need_tools Xvfb xdotool import compare convert xwininfo
        case $scenario in
            scale2) screen_size=1600x1700 program_args=(--scale 2) ;;
            gdk_scale) screen_size=1600x1700 program_env=(GDK_SCALE=2) ;;
        esac
        start_xvfb
        start_program
        "scenario_$scenario" ;;
    unsupported_depth)
        need_tools xdotool
        use_server
        scenario_unsupported_depth ;;
    refused_connection)
        need_tools xdotool
        use_server
        scenario_refused_connection ;;
    held_keys|output_scale)
        use_server
        need_server_tools
        "scenario_$scenario" ;;
    startup|clock|presets|scroll|about|close|close_running|close_alt_f4|close_ctrl_q|guide_key|twin|two_places|lost_release|about_keyboard|accelerator_focus|fixed_window|modal_dialog)
        use_server
        need_server_tools
        [ "$scenario" = guide_key ] && recording_viewer
        start_program
        "scenario_$scenario"
        if [ -n "$app_pid" ]; then
            exited "$app_pid" && fail "the program exited on its own"
        fi
        ;;
    *)
        fail "unknown scenario" ;;
esac
log "PASS [$scenario]"
exit 0
