#!/bin/sh
# The command lines of the program and its tools, as a table: what is run, the exit code, the
# stream that must carry the first line, and how that line begins. No display is needed: every
# row ends before a window would open.
#
#   command_line.sh ORVALE SNAPSHOT SEND_CLOSE
set -u
orvale=${1:?orvale} snapshot=${2:?snapshot} send_close=${3:?send_close}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0

# row EXIT STREAM FIRST-LINE-PREFIX COMMAND...
# STREAM stdout or stderr: the first line, and nothing on the other stream (a message on
# stderr is exactly one line). "display": without a display, libraries may speak first; one
# line of stderr must be the program's own.
row() {
    want_rc=$1 stream=$2 prefix=$3 label="$(basename "$4")"
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" >"$out/stdout" 2>"$out/stderr" </dev/null
    rc=$?
    shift
    label="$label $*"
    problem=""
    [ "$rc" -eq "$want_rc" ] || problem="exit $rc, expected $want_rc"
    if [ "$stream" = display ]; then
        first=$(grep -m 1 "^$prefix" "$out/stderr")
        [ -n "$first" ] || problem="$problem; no line of stderr begins '$prefix'"
        stream=stderr
    else
        other=stderr
        [ "$stream" = stderr ] && other=stdout
        first=$(head -n 1 "$out/$stream")
        case $first in
            "$prefix"*) ;;
            *) problem="$problem; first line of $stream is '$first', expected '$prefix...'" ;;
        esac
        [ "$stream" = stderr ] && [ "$(wc -l <"$out/stderr")" -ne 1 ] && problem="$problem; stderr is not one line"
        [ -s "$out/$other" ] && problem="$problem; unexpected $other: $(head -n 1 "$out/$other")"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL: $label: ${problem#; }"
        failures=$((failures + 1))
    else
        echo "ok: $label -> $rc, $stream: $first"
    fi
}

row 0 stdout 'Usage: orvale [OPTION]...'                "$orvale" --help
row 0 stdout 'Usage: orvale [OPTION]...'                "$orvale" -h
row 0 stdout 'orvale 1.'                                "$orvale" --version
row 0 stdout 'Usage: orvale [OPTION]...'                "$orvale" --scale 2 --help
row 2 stderr "orvale: unknown option '--bogus'"         "$orvale" --bogus
row 2 stderr "orvale: unknown option '-x'"              "$orvale" -x
row 2 stderr "orvale: invalid scale '5'"                "$orvale" --scale 5
row 2 stderr "orvale: invalid scale '0'"                "$orvale" --scale=0
row 2 stderr "orvale: invalid scale '2.5'"              "$orvale" --scale 2.5
row 2 stderr "orvale: option '--scale' needs a value"   "$orvale" --scale
row 2 stderr "orvale: option '--help=x' takes no value" "$orvale" --help=x
row 2 stderr "orvale: unexpected argument 'fly'"        "$orvale" fly
row 1 display 'orvale: cannot open a window'            "$orvale" --scale 2
row 1 display 'orvale: cannot open a window'            "$orvale"
row 0 stdout 'usage: '                                  "$snapshot" --help
row 2 stderr "$snapshot: bad scale '9'"                 "$snapshot" --preset none --scale 9 --out "$out/p.png"
row 2 stderr "send_close: 'abc' is not a window id"     "$send_close" abc
row 2 stderr 'usage: send_close'                        "$send_close"
: >"$out/taken.csv"
row 2 stderr "orvale: cannot create $out/taken.csv: File exists" "$orvale" --experiment --output "$out/taken.csv"
row 2 stderr "orvale: cannot create $out/no/such/dir.csv: No such file or directory" "$orvale" --experiment --output "$out/no/such/dir.csv"
row 2 stderr "orvale: invalid exposure '9'"            "$orvale" --experiment --exposure 9
row 2 stderr 'orvale: --trials needs --experiment'     "$orvale" --trials 16
row 1 display 'orvale: cannot open a window'            "$orvale" --experiment --output "$out/never.csv"
[ -e "$out/never.csv" ] && { echo "FAIL: a session without a window left its log" >&2; failures=$((failures + 1)); }

# Every hint to --help names the option that is wrong and ends in the hint.
"$orvale" --bogus 2>&1 | grep -q "; try 'orvale --help'\$" || { echo "FAIL: the hint to --help is missing"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
