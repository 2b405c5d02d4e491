#!/usr/bin/env bash
# A replay steered by its keys in the real program under X, as a person types them: Alt+S
# stops it, Home, ] and [ move it, and each time the window shows the picture the snapshot
# tool makes of that moment (--replay FILE --at SECONDS); + and - change its speed, which the
# title shows while it is not 1x.
#
#   e2e_replay_keys.sh ORVALE SNAPSHOT RECORDING OUT
set -u
program=${1:?orvale}
snapshot=${2:?snapshot}
recording=${3:?recording}
out=${4:?output directory}
fail() { printf 'FAIL [replay keys e2e]: %s\n' "$*" >&2; exit 1; }
log() { printf '%s\n' "$*"; }
. "$(dirname "$0")/flightgear_lib.sh"

for tool in Xvfb xdotool import compare; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (make test installs it)"
done
rm -rf "$out"
mkdir -p "$out"
app_pid= xvfb=
trap 'stop_pid "$app_pid"; stop_pid "$xvfb"' EXIT

for at in 0 10 20; do
    "$snapshot" --replay "$recording" --at "$at" --out "$out/at_$at.png" || fail "snapshot --at $at failed"
done
start_xvfb "$out/xvfb.log"
xvfb=$XVFB_PID
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u GDK_SCALE "$program" --replay "$recording" \
    >"$out/app.stdout" 2>"$out/app.stderr" &
app_pid=$!
win=
for i in $(seq 150); do
    win=$(xdotool search --onlyvisible --name '^Quorlan Zeltra Demo v1\.14 .* replay of ' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "orvale exited: $(cat "$out/app.stderr")"
    sleep 0.1
done
[ -n "$win" ] || fail "no window titled as a replay"
title=$(xdotool getwindowname "$win")
# No window manager: the keyboard goes where the pointer is, so it rests on the centre column.
xdotool mousemove --window "$win" 372 60

key() { timeout 5 xdotool key --clearmodifiers "$@" || fail "key $* failed"; }
# Waits until the window's tapes (the four panels, 220 pixels wide at both sides) equal the
# picture of that moment; the Start button between them reads Start here, Stop there.
await_moment() {  # seconds what
    local i n= left right
    for i in $(seq 50); do
        timeout 10 import -window "$win" "$out/screen.png" 2>>"$out/import.log" || fail "screenshot failed"
        left=$(compare -metric AE -extract 220x805+0+0 "$out/at_$1.png" "$out/screen.png" null: 2>&1)
        right=$(compare -metric AE -extract 220x805+524+0 "$out/at_$1.png" "$out/screen.png" null: 2>&1)
        n="$left + $right"
        [ "$n" = "0 + 0" ] && { log "ok: $2 shows the moment $1 s into the recording"; return 0; }
        sleep 0.1
    done
    cp "$out/screen.png" "$out/wrong_$1.png"
    fail "$2: the window differs from the picture $1 s into the recording in $n pixels"
}
await_title() {  # suffix what
    local i now=
    for i in $(seq 50); do
        now=$(xdotool getwindowname "$win")
        [ "$now" = "$title$1" ] && { log "ok: $2: the title is '$now'"; return 0; }
        sleep 0.1
    done
    fail "$2: the title is '$now', not '$title$1'"
}

key alt+s
sleep 0.3
key Home
await_moment 0 "Alt+S, then Home"
key bracketright
await_moment 10 "]"
key bracketright
await_moment 20 "] again"
key bracketleft
await_moment 10 "["
key plus
await_title " at 2×" "+"
key plus
await_title " at 4×" "+ again"
key minus
key minus
key minus
await_title " at ½×" "- three times"
key plus
await_title "" "+ back to 1x"
kill -0 "$app_pid" 2>/dev/null || fail "orvale exited: $(cat "$out/app.stderr")"
