#!/bin/sh
# Builds the Debian package from the build tree, holds it to lintian (no errors, no tag of a
# missing hardening flag; warnings and information are shown), checks its files and runs the packaged program: --version, and a start with no
# display, which must fail with a reason on stderr. Then dpkg installs it, runs it the same way
# and removes it, in a throw-away root with a private copy of the dpkg database: the system's
# own packages, an installed orvale among them, are left as they are.
# Usage: check_deb.sh BUILD-DIR APP-ID VERSION
set -u
build=${1:?build directory}
app_id=${2:?application id}
version=${3:?version}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in cpack lintian dpkg-deb identify; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup.sh test installs it)"
done

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/orvale_*_amd64.deb 2>/dev/null)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no orvale_<version>_amd64.deb"; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Depends
# The report's libraries are suggested, never required.
suggests=$(dpkg-deb --field "$deb" Suggests)
for library in python3-numpy python3-scipy python3-matplotlib python3-statsmodels; do
    case ", $suggests," in *", $library,"*) ;; *) fail "the package does not suggest $library (Suggests: $suggests)" ;; esac
    ! dpkg-deb --field "$deb" Depends | grep -q "$library" || fail "the package requires $library"
done

lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian reports errors"
# Built with Debian's hardening flags: lintian tells a missing one only as information.
for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro; do
    ! grep -q "$tag" "$work/lintian.log" || fail "lintian: $tag: the program is not built with Debian's hardening flags"
done
echo "ok: lintian finds no hardening-no-bindnow, hardening-no-fortify-functions, hardening-no-relro"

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
for file in bin/orvale bin/orvale-report share/man/man1/orvale-report.1.gz share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
            share/icons/hicolor/16x16/apps/$app_id.png share/icons/hicolor/256x256/apps/$app_id.png \
            share/icons/hicolor/scalable/apps/$app_id.svg \
            share/doc/orvale/copyright share/doc/orvale/LICENSE share/doc/orvale/OFL-1.1.txt \
            share/doc/orvale/GUIDE.md; do
    [ -f "$root/usr/$file" ] || fail "the package holds no /usr/$file"
done
# Every picture the guide names is installed beside it.
for picture in $(grep -o '([a-z0-9-]*\.png)' "$root/usr/share/doc/orvale/GUIDE.md" | tr -d '()'); do
    [ -f "$root/usr/share/doc/orvale/$picture" ] || fail "the guide shows $picture, which is not installed beside it"
done
# Each icon is as large as its theme folder says, and rendered from the drawing: corners
# transparent, edges smoothed (a pixel-doubled icon has few colours and no alpha).
for icon in "$root"/usr/share/icons/hicolor/*/apps/"$app_id".png; do
    folder=$(basename "$(dirname "$(dirname "$icon")")")
    facts=$(identify -format '%wx%h %[opaque] %k' "$icon") || fail "$icon is no picture"
    set -- $facts
    [ "$1" = "$folder" ] || fail "$icon is $1"
    case $2 in [Ff]alse) ;; *) fail "$icon is opaque: not rendered from the SVG drawing" ;; esac
    [ "$3" -ge 24 ] || fail "$icon has $3 colours: not rendered from the SVG drawing"
done
echo "ok: icons $(ls "$root"/usr/share/icons/hicolor | tr '\n' ' ')rendered from $app_id.svg"
run_checks "$root/usr/bin/orvale"
"$root/usr/bin/orvale-report" --help | grep -q "orvale --experiment" || fail "the packaged orvale-report --help fails"
echo "ok: the packaged orvale-report runs"

# dpkg with its files under a private root and its database a copy of the system's: the
# dependencies are checked against what is installed here, and nothing outside $work changes.
# The package has no maintainer scripts; the triggers (icon cache, man-db) are the system's.
instdir=$work/instdir
admindir=$work/admindir
mkdir "$instdir"
mkdir "$admindir"
tar -C /var/lib/dpkg --exclude=./lock --exclude=./lock-frontend --exclude=./triggers/Lock -cf - . 2>"$work/copy.log" |
    tar -C "$admindir" -xf - 2>>"$work/copy.log"
[ -s "$admindir/status" ] || { cat "$work/copy.log"; fail "cannot copy the dpkg database"; }
private_dpkg() {
    PATH="$PATH:/usr/sbin:/sbin" dpkg --instdir="$instdir" --admindir="$admindir" \
        --log="$work/dpkg-history.log" --force-not-root --force-script-chrootless --no-triggers "$@"
}
system_orvale() {  # what the system has of orvale: its status, and the program's checksum
    echo "$(dpkg-query -W -f='${Status} ${Version}' orvale 2>/dev/null || echo "not installed")" \
         "$(md5sum /usr/bin/orvale 2>/dev/null | cut -d' ' -f1)"
}
before=$(system_orvale)
private_dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg cannot install the package"; }
[ "$(dpkg-query --admindir="$admindir" -W -f='${Status}' orvale)" = "install ok installed" ] ||
    fail "dpkg does not list orvale as installed in the private database"
run_checks "$instdir/usr/bin/orvale"
private_dpkg -r orvale >"$work/dpkg-remove.log" 2>&1 || { cat "$work/dpkg-remove.log"; fail "dpkg cannot remove the package"; }
[ ! -e "$instdir/usr/bin/orvale" ] || fail "$instdir/usr/bin/orvale is still there after the package was removed"
after=$(system_orvale)
[ "$after" = "$before" ] || fail "the system's orvale was '$before' and is now '$after'"
echo "ok: dpkg installed, started and removed the package in a throw-away root ($instdir, database copied"
echo "    from /var/lib/dpkg); the system's orvale is untouched: $after"
