#!/bin/sh
# Builds the Debian package from the build tree, holds it to lintian (no errors; warnings are
# shown), checks its files and runs the packaged program: --version, and a start with no
# display, which must fail with a reason on stderr. As root the package is also installed
# with apt-get, run the same way and removed.
# Usage: check_deb.sh BUILD-DIR APP-ID VERSION
set -u
build=${1:?build directory}
app_id=${2:?application id}
version=${3:?version}
work=$(mktemp -d)
installed=
cleanup() {
    [ -n "$installed" ] && apt-get remove -y -q -o DPkg::Lock::Timeout=600 orvale >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack lintian dpkg-deb identify; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup.sh test installs it)"
done

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/orvale_*_amd64.deb 2>/dev/null)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no orvale_<version>_amd64.deb"; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Depends

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian reports errors"

# The packaged program, run where it is installed: --version names the version and the font
# licence; with no display it must say so and fail.
run_checks() {  # program
    out=$("$1" --version) || fail "$1 --version exits $?"
    case $out in
        "orvale $version"*"Open Font License"*) echo "ok: $1 --version: $out" ;;
        *) fail "$1 --version says '$out', expected orvale $version and the font licence" ;;
    esac
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1" 2>&1 >/dev/null)
    rc=$?
    [ "$rc" -ne 0 ] || fail "$1 exits 0 with no display"
    case $err in
        *display*) ;;
        *) fail "$1 with no display says on stderr: '$err', nothing of the display" ;;
    esac
    echo "ok: $1 with no display: exit $rc: $err"
}

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb cannot unpack the package"
for file in bin/orvale share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
            share/icons/hicolor/16x16/apps/$app_id.png share/icons/hicolor/256x256/apps/$app_id.png \
            share/doc/orvale/copyright share/doc/orvale/LICENSE share/doc/orvale/OFL-1.1.txt; do
    [ -f "$root/usr/$file" ] || fail "the package holds no /usr/$file"
done
# Each icon is as large as its theme folder says.
for icon in "$root"/usr/share/icons/hicolor/*/apps/"$app_id".png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    size=$(identify -format '%wx%h' "$icon") || fail "$icon is no picture"
    [ "$size" = "$folder" ] || fail "$icon is $size"
done
run_checks "$root/usr/bin/orvale"

[ "$(id -u)" -eq 0 ] || { echo "not root: the package was unpacked and run, not installed"; exit 0; }
# One install at a time on a shared machine; apt waits for another holder of the dpkg lock.
exec 9>/tmp/orvale-package-test.lock
flock 9
installed=1
apt-get install -y -q -o DPkg::Lock::Timeout=600 "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
run_checks /usr/bin/orvale
installed=
apt-get remove -y -q -o DPkg::Lock::Timeout=600 orvale >"$work/apt-remove.log" 2>&1 || { cat "$work/apt-remove.log"; fail "apt-get remove failed"; }
[ ! -e /usr/bin/orvale ] || fail "/usr/bin/orvale is still there after the package was removed"
echo "ok: installed with apt-get, started, removed"
