#!/usr/bin/env bash
# Builds the private FG_ROOT and warms the FG_HOME the FlightGear tests share: a fresh
# FG_HOME makes fgfs build its navigation cache (about 30 s), a warmed one starts in seconds.
#
#   flightgear_warm.sh DIR PROTOCOL_XML      leaves DIR/root and DIR/home
set -u
dir=${1:?directory}
protocol=${2:?protocol file}
fail() { printf 'FAIL [flightgear warm-up]: %s\n' "$*" >&2; exit 1; }
. "$(dirname "$0")/flightgear_lib.sh"

need_tools
mkdir -p "$dir"
make_fg_root "$dir/root" "$protocol"
XVFB_PID= FGFS_PID=
trap 'stop_pid "$FGFS_PID"; stop_pid "$XVFB_PID"' EXIT
start_xvfb "$dir/warm-xvfb.log"
rm -f "$dir/warm.csv"
start=$SECONDS
start_fgfs "$dir/root" "$dir/home" "$dir/warm-fgfs.log" --aircraft=ufo --fdm=null --airport=KSFO --in-air \
    --altitude=5000 --vc=120 --generic=file,out,10,"$dir/warm.csv",orvale
wait_for_data "$dir/warm.csv" 120 "$FGFS_PID" ||
    fail "fgfs sent no flight data in 120 s: $(tail -n 3 "$dir/warm-fgfs.log")"
echo "FlightGear ready: first data after $((SECONDS - start)) s"
