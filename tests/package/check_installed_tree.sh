#!/bin/sh
# What an installed tree must hold beside the program for the guide's commands to work: the
# sample recordings its replays name, and the FlightGear launcher, which must find the
# protocol installed with it (a dry run builds nothing and runs nothing).
# Usage: check_installed_tree.sh PREFIX        (PREFIX as /usr of a package or a staged install)
#        check_installed_tree.sh --install BUILD-DIR   (cmake --install into a throw-away prefix first)
set -u
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "$1" = --install ]; then
    cmake --install "${2:?build directory}" --prefix "$work/usr" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log"; fail "cmake --install failed"; }
    prefix=$work/usr
else
    prefix=$1
fi
guide=$prefix/share/doc/orvale/GUIDE.md
[ -f "$guide" ] || fail "no $guide"
named=$(grep -o 'samples/[a-z0-9-]*\.csv' "$guide" | sort -u)
[ -n "$named" ] || fail "the guide names no sample recording"
for sample in $named; do
    [ -s "$prefix/share/orvale/$sample" ] || fail "the guide names $sample, which is not installed in $prefix/share/orvale/"
done
[ -f "$prefix/share/orvale/samples/README.md" ] || fail "the samples' README is not installed beside them"
echo "ok: the samples the guide names are installed: $(echo $named | tr '\n' ' ')"
launcher=$prefix/bin/orvale-fgfs
[ -x "$launcher" ] || fail "no $launcher"
[ -f "$prefix/share/man/man1/orvale-fgfs.1.gz" ] || fail "no manual page of orvale-fgfs in $prefix/share/man/man1"
out=$(HOME=$work/home FGFS=/bin/true FG_DATA=$work/fg "$launcher" --dry-run 2>&1)
case $out in *"FlightGear's data is not in $work/fg"*) ;; *) fail "the launcher without FlightGear's data: $out" ;; esac
mkdir -p "$work/fg/Protocol" && touch "$work/fg/defaults.xml"
out=$(HOME=$work/home FGFS=/bin/true FG_DATA=$work/fg "$launcher" --dry-run 2>&1) || fail "$launcher --dry-run: $out"
case $out in *"running: "*"--generic=socket,out,10,127.0.0.1,5500,udp,orvale"*) ;; *) fail "$launcher --dry-run says: $out" ;; esac
echo "ok: $launcher finds its protocol"
