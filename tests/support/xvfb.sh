# Sourced by the shell tests that need a private X server (POSIX sh).
#   wait_for COMMAND [TENTHS]   waits up to TENTHS tenths of a second (default 150) for COMMAND
#   start_xvfb DIR              starts Xvfb (1024x900, depth 24), sets xvfb_pid and exports
#                               DISPLAY; false when it gave no display number
wait_for() {
    i=0
    while ! eval "$1" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -gt "${2:-150}" ] && return 1
        sleep 0.1
    done
}

start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp -noreset 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    wait_for "test -s '$1/display'" || return 1
    DISPLAY=":$(head -n1 "$1/display")"
    export DISPLAY
}
