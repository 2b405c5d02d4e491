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
# (with to=FILE before it, the command's stdout goes to FILE)
# STREAM stdout or stderr: the first line, and nothing on the other stream (a message on
# stderr is exactly one line). "display": without a display, libraries may speak first; one
# line of stderr must be the program's own.
row() {
    want_rc=$1 stream=$2 prefix=$3 label="$(basename "$4")"
    shift 3
    dest=${to:-$out/stdout} to=""  # sh keeps an assignment made before a function call
    : >"$out/stdout"
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" >"$dest" 2>"$out/stderr" </dev/null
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
to=/dev/full row 1 stderr 'orvale: cannot write the standard output: No space left' "$orvale" --help
to=/dev/full row 1 stderr 'orvale: cannot write the standard output: No space left' "$orvale" --version
to=/dev/full row 1 stderr "$snapshot: cannot write the standard output: No space left" "$snapshot" --help
# What came from outside is printed escaped, and a failed write says why.
row 2 stderr "$snapshot: unknown preset 'a\\x1b[31mb'"   "$snapshot" --preset "$(printf 'a\033[31mb')" --out "$out/p.png"
row 2 stderr "$snapshot: bad tick count '1\\n2'"        "$snapshot" --preset none --ticks "$(printf '1\n2')" --out "$out/p.png"
row 1 stderr "$snapshot: cannot write $out/a\\x07/p.png: No such file or directory" \
    "$snapshot" --preset none --out "$out/$(printf 'a\007')/p.png"
row 1 stderr "$snapshot: cannot write $out: is a directory" "$snapshot" --preset none --out "$out"
row 1 stderr "$snapshot: cannot write /dev/full: No space left on device" "$snapshot" --preset none --out /dev/full
# A file-size limit fails the write as a full disk does: a message, the old file whole, no
# temporary file left.
echo old >"$out/limited.png"
row 1 stderr "$snapshot: cannot write $out/limited.png: File too large" \
    sh -c 'ulimit -f 8 && exec "$@"' sh "$snapshot" --preset none --out "$out/limited.png"
[ "$(cat "$out/limited.png")" = old ] || { echo "FAIL: the limited write damaged the old file"; failures=$((failures + 1)); }
ls "$out" | grep -q '^limited\.png\.' && { echo "FAIL: the limited write left a temporary file"; failures=$((failures + 1)); }
row 2 stderr "send_close: 'abc' is not a window id"     "$send_close" abc
row 2 stderr 'usage: send_close'                        "$send_close"
: >"$out/taken.csv"
row 2 stderr "orvale: cannot create the log '$out/taken.csv'" "$orvale" --experiment --output "$out/taken.csv"
row 2 stderr "orvale: invalid exposure '9'"            "$orvale" --experiment --exposure 9
row 2 stderr 'orvale: --trials needs --experiment'     "$orvale" --trials 16
row 1 display 'orvale: cannot open a window'            "$orvale" --experiment --output "$out/never.csv"
[ -e "$out/never.csv" ] && { echo "FAIL: a session without a window left its log" >&2; failures=$((failures + 1)); }

# Every hint to --help names the option that is wrong and ends in the hint.
"$orvale" --bogus 2>&1 | grep -q "; try 'orvale --help'\$" || { echo "FAIL: the hint to --help is missing"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
