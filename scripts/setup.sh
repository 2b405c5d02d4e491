#!/bin/sh
# Installs the Debian packages one purpose needs:
#   setup.sh run      building and running the program (the default)
#   setup.sh package  that, and building the Debian package
#   setup.sh web      that the site's server (make web-serve) needs to relay a live flight
#   setup.sh report   the experiment's report (tools/experiment_report.py): Python and its libraries
#   setup.sh test     everything the tests need (a superset of the others)
# As root it installs what is missing; any other user is told the exact command.
# The lists hold one package a line.
set -e

run_packages="
cmake
ninja-build
g++
pkg-config
libsdl2-dev
libfreetype-dev
libpng-dev
libx11-dev
libwayland-dev
wayland-protocols
libxkbcommon-dev
libdecor-0-dev
fonts-liberation2
"

web_packages="
nodejs
node-ws
"

package_packages="
dpkg-dev
file
librsvg2-bin
"

report_packages="
python3
python3-scipy
python3-matplotlib
python3-statsmodels
"

test_packages="
libgtest-dev
libgmock-dev
libbenchmark-dev
xvfb
xauth
xdotool
imagemagick
x11-utils
openbox
valgrind
emscripten
nodejs
chromium
libwebp-dev
lintian
desktop-file-utils
appstream
man-db
flightgear
sway
grim
wtype
weston
libdecor-0-plugin-1-cairo
librsvg2-bin
python3-xlib
python3-pil
python3-numpy
python3-dbus
dbus-daemon
libglib2.0-bin
node-ws
"
# Installed without what they recommend: GNOME's compositor would bring the whole desktop
# (its display manager, settings, mail and calendar services) that the tests never start.
test_packages_alone="
gnome-shell
"

case "${1:-run}" in
    run) wanted=$run_packages ;;
    package) wanted="$run_packages $package_packages" ;;
    web) wanted=$web_packages ;;
    report) wanted=$report_packages ;;
    test) wanted="$run_packages $package_packages $report_packages $test_packages" alone=$test_packages_alone ;;
    *) echo "usage: $0 [run|package|web|report|test]" >&2; exit 2 ;;
esac
# npm comes with some Node.js builds (which conflict with Debian's npm) and is its own package otherwise.
if [ "${1:-run}" = test ] && ! command -v npm >/dev/null 2>&1; then
    wanted="$wanted npm"
fi

absent() {  # packages... -> those not installed
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$p"
    done
}
# shellcheck disable=SC2086
missing=$(absent $wanted)
# shellcheck disable=SC2086
missing_alone=$(absent ${alone:-})
[ -z "$missing$missing_alone" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages:$missing$missing_alone"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -q
    [ -z "$missing" ] || apt-get -o DPkg::Lock::Timeout=600 install -y -q $missing
    [ -z "$missing_alone" ] || apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $missing_alone
else
    echo "Missing Debian packages:$missing$missing_alone" >&2
    echo "Install them with:" >&2
    [ -z "$missing" ] || echo "    sudo apt-get install -y$missing" >&2
    [ -z "$missing_alone" ] || echo "    sudo apt-get install -y --no-install-recommends$missing_alone" >&2
    exit 1
fi
