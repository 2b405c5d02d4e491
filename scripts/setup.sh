#!/bin/sh
# Installs the Debian packages one purpose needs:
#   setup.sh run      building and running the program (the default)
#   setup.sh package  that, and building the Debian package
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
fonts-liberation2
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
"

case "${1:-run}" in
    run) wanted=$run_packages ;;
    package) wanted="$run_packages $package_packages" ;;
    report) wanted=$report_packages ;;
    test) wanted="$run_packages $package_packages $report_packages $test_packages" ;;
    *) echo "usage: $0 [run|package|report|test]" >&2; exit 2 ;;
esac
# npm comes with some Node.js builds (which conflict with Debian's npm) and is its own package otherwise.
if [ "${1:-run}" = test ] && ! command -v npm >/dev/null 2>&1; then
    wanted="$wanted npm"
fi

missing=""
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -q
    apt-get -o DPkg::Lock::Timeout=600 install -y -q $missing
else
    echo "Missing Debian packages:$missing" >&2
    echo "Install them with:" >&2
    echo "    sudo apt-get install -y$missing" >&2
    exit 1
fi
