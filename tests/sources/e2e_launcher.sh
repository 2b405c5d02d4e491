#!/usr/bin/env bash
# The guide's FlightGear commands, as written, with the real FlightGear: the program installed
# into a throw-away prefix, then the two lines of the guide's block run as a new user would
# (a fresh HOME, no session bus, not root: the launcher runs as nobody), orvale on one X
# server and FlightGear on another. orvale's airspeed flag shows until data comes and must be
# gone within 90 s of the launcher's start, and stay gone; the system's FlightGear data is
# left as it was.
#
#   e2e_launcher.sh FG_DIR BUILD_DIR GUIDE OUT      FG_DIR as flightgear_warm.sh left it
set -u
fg_dir=${1:?FlightGear directory}
build=${2:?build directory}
guide=${3:?the guide}
out=${4:?output directory}
fail() { printf 'FAIL [orvale-fgfs e2e]: %s\n' "$*" >&2; exit 1; }
log() { printf '%s\n' "$*"; }
. "$(dirname "$0")/flightgear_lib.sh"

need_tools xdotool import compare setpriv
[ -f "$fg_dir/home/navdata_2020_3.cache" ] || fail "no warmed FG_HOME in $fg_dir (the warm-up fixture makes it)"
rm -rf "$out"
mkdir -p "$out"
chmod 755 "$out"
app_pid= fg_pid= app_xvfb= fg_xvfb=
# The new user's home and the install lie in /tmp: nobody cannot enter a checkout in a private
# folder (a home folder), where OUT is.
user_dir=$(mktemp -d /tmp/orvale-launcher-e2e.XXXXXX) || fail "cannot make a folder in /tmp"
chmod 755 "$user_dir"
cleanup() {
    [ -n "$fg_pid" ] && kill -TERM -- -"$fg_pid" 2>/dev/null
    stop_pid "$fg_pid"; stop_pid "$app_pid"; stop_pid "$fg_xvfb"; stop_pid "$app_xvfb"
    rm -rf "$user_dir"
}
trap cleanup EXIT

stage=$user_dir/stage
cmake --install "$build" --prefix "$stage" >"$out/install.log" 2>&1 || fail "cmake --install failed: $(tail -n 3 "$out/install.log")"
chmod -R a+rX "$stage"

# The block of the guide that starts with "orvale --flightgear": its lines without comments.
mapfile -t lines < <(awk '/^```sh$/ { block = 1; n = 0; next } /^```$/ { block = 0 }
                          block { sub(/[ \t]*#.*$/, ""); if (++n == 1 && $0 != "orvale --flightgear") block = 0; else print }' "$guide")
[ "${#lines[@]}" = 2 ] && [ "${lines[1]}" = orvale-fgfs ] ||
    fail "the guide's block is not 'orvale --flightgear' then 'orvale-fgfs': ${lines[*]}"
log "the guide's commands: ${lines[0]}; ${lines[1]}"

# A new user: nothing in HOME but what FlightGear's first start would build anyway (its
# navigation cache, copied so that the test does not wait half a minute for it).
home=$user_dir/home
mkdir -p "$home/.fgfs"
cp -p "$fg_dir/home/navdata_2020_3.cache" "$home/.fgfs/"
chown -R nobody:nogroup "$home"
before=$(ls -la "$FG_DATA/Protocol" | md5sum)
user_env=(env -i PATH="$stage/bin:/usr/bin:/bin:/usr/games" HOME="$home" LIBGL_ALWAYS_SOFTWARE=1)

start_xvfb "$out/app-xvfb.log"
app_xvfb=$XVFB_PID
app_display=$DISPLAY
"${user_env[@]}" DISPLAY="$app_display" bash -c "exec ${lines[0]}" >"$out/app.stdout" 2>"$out/app.stderr" &
app_pid=$!
await_program_window

# The airspeed flag of the upper tape: a black box with a red frame around the tape's middle.
flag_area=48x24+45+181
shot() { timeout 10 import -window "$win" -crop "$flag_area" +repage "$1" 2>>"$out/import.log" || fail "screenshot failed"; }
sleep 1.5
shot "$out/flagged.png"
[ "$(compare -metric AE "$out/flagged.png" "$out/flagged.png" null: 2>&1)" = 0 ] || fail "cannot compare pictures"

start_xvfb "$out/fg-xvfb.log"
fg_xvfb=$XVFB_PID
start=$SECONDS
setsid setpriv --reuid=nobody --regid=nogroup --clear-groups "${user_env[@]}" DISPLAY="$DISPLAY" \
    bash -c "exec ${lines[1]}" </dev/null >"$out/launcher.log" 2>&1 &
fg_pid=$!
export DISPLAY=$app_display
clear=0
while [ $((SECONDS - start)) -lt 90 ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "orvale exited: $(cat "$out/app.stderr")"
    kill -0 "$fg_pid" 2>/dev/null || fail "the launcher exited: $(tail -n 5 "$out/launcher.log")"
    shot "$out/now.png"
    if [ "$(compare -metric AE "$out/flagged.png" "$out/now.png" null: 2>&1)" != 0 ]; then
        clear=$((clear + 1))
        [ "$clear" = 1 ] && log "the airspeed flag went $((SECONDS - start)) s after the launcher started"
        [ "$clear" -ge 6 ] && break
    else
        [ "$clear" -gt 0 ] && fail "the flag came back: FlightGear's data did not keep flowing"
    fi
    sleep 0.5
done
[ "$clear" -ge 6 ] || fail "90 s after the launcher started orvale still shows its airspeed flag: $(tail -n 5 "$out/launcher.log")"
log "ok: data flows from the launcher's FlightGear to orvale, and keeps flowing (3 s)"
grep -q '^orvale-fgfs: running: dbus-run-session -- ' "$out/launcher.log" ||
    fail "the launcher did not say it runs fgfs with a session bus of its own: $(grep orvale-fgfs "$out/launcher.log")"
log "ok: the launcher says what it runs: $(grep -c '^orvale-fgfs:' "$out/launcher.log") lines"
[ "$(ls -la "$FG_DATA/Protocol" | md5sum)" = "$before" ] || fail "the system's Protocol folder changed"
log "ok: the system's FlightGear data is as it was"
