#!/bin/sh
# The man page formats without a single warning from man or groff.
# Usage: check_man_page.sh PAGE
command -v man >/dev/null 2>&1 || { echo "FAIL: man is not installed (scripts/setup.sh test installs it)"; exit 1; }
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "FAIL: man --warnings on $1:"; echo "$warnings"; exit 1; }
echo "ok: $1 formats without warnings"
