# Shared by the FlightGear scripts: a private X server, a private FG_ROOT and fgfs itself.
# Sourced; the caller defines fail().

FGFS=${FGFS:-/usr/games/fgfs}
FG_DATA=${FG_DATA:-/usr/share/games/flightgear}

need_tools() {
    local tool
    [ -x "$FGFS" ] || fail "$FGFS is not installed (make test installs flightgear)"
    [ -f "$FG_DATA/defaults.xml" ] || fail "FlightGear's data is not in $FG_DATA (make test installs flightgear)"
    for tool in Xvfb "$@"; do
        command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (make test installs it)"
    done
}

# The system's data through symlinks, plus our protocol: FlightGear reads protocols from
# $FG_ROOT/Protocol only, and the system's folder is never written.
make_fg_root() {
    local root=$1 protocol=$2 entry
    rm -rf "$root"
    mkdir -p "$root/Protocol"
    for entry in "$FG_DATA"/*; do
        [ "$(basename "$entry")" = Protocol ] || ln -s "$entry" "$root/"
    done
    for entry in "$FG_DATA"/Protocol/*; do
        ln -s "$entry" "$root/Protocol/"
    done
    cp "$protocol" "$root/Protocol/orvale.xml"
}

# Starts Xvfb on a free display; sets XVFB_PID and DISPLAY.
start_xvfb() {
    local log=$1 depth=${2:-24} displayfile i
    displayfile=$(mktemp)
    setsid Xvfb -displayfd 3 -screen 0 "1024x900x$depth" -nolisten tcp -noreset 3>"$displayfile" </dev/null >"$log" 2>&1 &
    XVFB_PID=$!
    for i in $(seq 100); do
        grep -q '^[0-9]' "$displayfile" 2>/dev/null && break
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(tail -n 3 "$log")"
        sleep 0.1
    done
    grep -q '^[0-9]' "$displayfile" || fail "Xvfb gave no display number in 10 s"
    export DISPLAY=":$(head -n 1 "$displayfile")"
    rm -f "$displayfile"
}

# fgfs in place of the shell, with the quiet options every run shares (the page's tests run it so).
exec_fgfs() {
    local root=$1 home=$2
    shift 2
    mkdir -p "$home"
    DBUS_FATAL_WARNINGS=0 FG_ROOT=$root FG_HOME=$home LIBGL_ALWAYS_SOFTWARE=1 exec "$FGFS" \
        --fg-root="$root" --allow-nasal-read="$FG_DATA" --disable-terrasync --disable-sound --disable-ai-traffic \
        --disable-real-weather-fetch --disable-splash-screen --geometry="${FG_GEOMETRY:-640x480}" "$@"
}

# fgfs in the background, in a session of its own; sets FGFS_PID.
start_fgfs() {
    local root=$1 home=$2 log=$3
    shift 3
    setsid bash -c '. "$0"; exec_fgfs "$@"' "${BASH_SOURCE[0]}" "$root" "$home" "$@" </dev/null >"$log" 2>&1 &
    FGFS_PID=$!
}

# The program's main window (sets win), while app_pid lives; its stderr is in $out/app.stderr.
await_program_window() {
    local i
    win=
    for i in $(seq 150); do
        win=$(xdotool search --onlyvisible --name '^Quorlan Zeltra Demo' 2>/dev/null | head -n 1)
        [ -n "$win" ] && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "orvale exited: $(cat "$out/app.stderr")"
        sleep 0.1
    done
    fail "no window whose title starts with Quorlan Zeltra Demo"
}

stop_pid() {
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for i in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
}

# Waits for a line with a non-zero time in FILE; false after SECONDS.
wait_for_data() {
    local file=$1 seconds=$2 pid=$3 i
    for i in $(seq $((seconds * 10))); do
        [ -f "$file" ] && grep -qE '^[0-9]*\.?[0-9]*[1-9]' <(grep -v '^#' "$file" | cut -d, -f1) && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
