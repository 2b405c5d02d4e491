#!/usr/bin/env bash
# orvale-fgfs's choices, from its dry runs (nothing is built or run): the output and port, the
# rendering, the place, the session bus, and what it refuses.
#
#   launcher_test.sh LAUNCHER
set -u
launcher=${1:?orvale-fgfs}
fail() { printf 'FAIL [orvale-fgfs]: %s\n' "$*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fg/Protocol" && touch "$work/fg/defaults.xml"

# expect "what" "environment" "arguments" "must contain" "must not contain" [exit status]
expect() {
    local what=$1 environment=$2 arguments=$3 want=$4 unwanted=$5 status=${6:-0} out rc
    out=$(eval "env -i PATH=/usr/bin:/bin HOME=$work/home FGFS=/bin/true FG_DATA=$work/fg $environment \
          bash $launcher --dry-run $arguments" 2>&1)
    rc=$?
    [ "$rc" = "$status" ] || fail "$what: exit $rc, not $status: $out"
    [[ $out == *"$want"* ]] || fail "$what: no '$want' in: $out"
    [ -z "$unwanted" ] || [[ $out != *"$unwanted"* ]] || fail "$what: '$unwanted' in: $out"
    printf 'ok: %s\n' "$what"
}

running='orvale-fgfs: running: '
expect "the output orvale listens to" "" "" "--generic=socket,out,10,127.0.0.1,5500,udp,orvale" ""
expect "another port" "" "--port=5501" "--generic=socket,out,10,127.0.0.1,5501,udp,orvale" ",5500,"
expect "a port with leading zeros" "" "--port=05502" "127.0.0.1,5502,udp" ""
expect "light rendering" "" "" "--prop:/sim/rendering/draw-mask/terrain=false" ""
expect "full rendering" "" "--full-rendering" "$running" "draw-mask"
expect "Honolulu by default" "" "" "--airport=PHNL" ""
expect "an airport given" "" "--airport=BIKF" "--airport=BIKF" "PHNL"
expect "a position given" "" "--lat=64 --lon=-22" "--lat=64" "PHNL"
expect "options after ours" "" "--aircraft=ufo" "udp,orvale --aircraft=ufo" ""
expect "a session bus of its own" "" "" "${running}dbus-run-session -- /bin/true --fg-root=$work/home/.cache/orvale/flightgear-root" ""
expect "the session bus there is" "DBUS_SESSION_BUS_ADDRESS=unix:path=/x" "" "${running}/bin/true" "dbus-run-session"
expect "the cache folder" "XDG_CACHE_HOME=$work/cache" "" "--fg-root=$work/cache/orvale/flightgear-root" ""
expect "the first start's wait" "" "" "navigation cache" ""
expect "a bad port" "" "--port=0" "invalid port '0'" "$running" 2
expect "a port too large" "" "--port=65536" "invalid port '65536'" "$running" 2
expect "a port without =" "" "--port 5500" "--port needs its value" "$running" 2
expect "no FlightGear" "FGFS=$work/none" "" "FlightGear is not installed" "$running" 2
expect "no FlightGear data" "FG_DATA=$work/none" "" "FlightGear's data is not in $work/none" "$running" 2
expect "its help" "" "--help" "Usage: orvale-fgfs" "$running"
