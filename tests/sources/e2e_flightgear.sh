#!/usr/bin/env bash
# The real FlightGear flies fixed values into the real program: fgfs under one Xvfb sends
# 120 kt, 5000 ft and -500 ft/min over UDP with the shipped protocol to orvale under another;
# within 30 s of fgfs's first sample with a running simulation, the window must equal the
# headless picture of exactly those values with acceleration 0.
#
#   e2e_flightgear.sh FG_DIR ORVALE SNAPSHOT OUT     FG_DIR as flightgear_warm.sh left it
set -u
fg_dir=${1:?FlightGear directory}
program=${2:?orvale}
snapshot=${3:?snapshot}
out=${4:?output directory}
fail() { printf 'FAIL [flightgear e2e]: %s\n' "$*" >&2; exit 1; }
log() { printf '%s\n' "$*"; }
. "$(dirname "$0")/flightgear_lib.sh"

need_tools xdotool import compare
[ -d "$fg_dir/root/Protocol" ] || fail "no FG_ROOT in $fg_dir (the warm-up fixture builds it)"
rm -rf "$out"
mkdir -p "$out"
app_pid= fg_pid= app_xvfb= fg_xvfb=
cleanup() { stop_pid "$fg_pid"; stop_pid "$app_pid"; stop_pid "$fg_xvfb"; stop_pid "$app_xvfb"; }
trap cleanup EXIT

"$snapshot" --preset none --values 120,5000,-500,0 --out "$out/expected.png" || fail "snapshot failed"

# A port nobody uses now; orvale fails clearly should it be taken meanwhile.
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Separate screens: fgfs's window would otherwise cover parts of orvale's.
start_xvfb "$out/app-xvfb.log"
app_xvfb=$XVFB_PID
app_display=$DISPLAY
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u GDK_SCALE "$program" --flightgear="$port" \
    >"$out/app.stdout" 2>"$out/app.stderr" &
app_pid=$!
await_program_window
title=$(xdotool getwindowname "$win")
case $title in
    *"FlightGear, 127.0.0.1:$port") log "ok: the title names the source: $title" ;;
    *) fail "the title does not name the source: $title" ;;
esac

start_xvfb "$out/fg-xvfb.log"
fg_xvfb=$XVFB_PID
start=$SECONDS
# The file shows when fgfs sends its first sample of a running simulation.
start_fgfs "$fg_dir/root" "$fg_dir/home" "$out/fgfs.log" --aircraft=ufo --fdm=null --airport=KSFO --in-air \
    --altitude=5000 --vc=120 --roc=-500 \
    --generic=socket,out,10,127.0.0.1,"$port",udp,orvale --generic=file,out,10,"$out/sent.csv",orvale
fg_pid=$FGFS_PID
wait_for_data "$out/sent.csv" 90 "$fg_pid" || fail "fgfs sent no flight data in 90 s: $(tail -n 3 "$out/fgfs.log")"
log "fgfs's first sample after $((SECONDS - start)) s"

export DISPLAY=$app_display
first=$SECONDS
n=unknown
while [ $((SECONDS - first)) -lt 30 ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "orvale exited: $(cat "$out/app.stderr")"
    timeout 10 import -window "$win" "$out/screen.png" 2>>"$out/import.log" || fail "screenshot failed"
    n=$(compare -metric AE "$out/expected.png" "$out/screen.png" null: 2>&1)
    case $n in
        0) log "ok: the window shows 120 kt, 5000 ft, -500 ft/min $((SECONDS - first)) s after the first sample"
           grep -v '^#' "$out/sent.csv" | tail -n 1 | sed 's/^/last line sent: /'
           exit 0 ;;
    esac
    sleep 0.5
done
fail "30 s after the first sample the window still differs from the headless picture ($n pixels); last line sent: $(tail -n 1 "$out/sent.csv")"
