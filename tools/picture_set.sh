#!/bin/sh
# Renders a wide, fixed set of window pictures with the given snapshot program and prints one
# checksum line per picture, so two builds can be compared: picture_set.sh A > a; ... ; diff a b
# (presets x scroll positions x tick counts). The checksum is of the pixels (ImageMagick's
# signature), so two encodings of one picture agree.
set -e
snapshot=${1:?usage: picture_set.sh SNAPSHOT-PROGRAM}
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for preset in none reset stress; do
    for scroll in -,-,-,- 0,0,0,0 200,200,200,200 100,37,163,5 150,120,60,190 57,3,199,100 -,180,-,20; do
        for ticks in 0 1 7 50 251 1000 3000; do
            "$snapshot" --preset $preset --scroll $scroll --ticks $ticks --out "$out/p.png" "$@"
            echo "$preset $scroll $ticks $(identify -format '%#' "$out/p.png")"
        done
    done
done
