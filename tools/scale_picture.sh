#!/bin/sh
# Makes docs/scale.png: the same part of the window (the non-linear airspeed tape's labels and readout)
# rendered by the snapshot tool at scale 1 and at scale 2, side by side.
#
#   scale_picture.sh SNAPSHOT-PROGRAM OUT.png
set -e
snapshot=${1:?usage: scale_picture.sh SNAPSHOT-PROGRAM OUT.png}
target=${2:?usage: scale_picture.sh SNAPSHOT-PROGRAM OUT.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The crop at scale 1, left top width height; scale 2 takes the same area, doubled.
x=40 y=10 w=120 h=195
for n in 1 2; do
    "$snapshot" --preset none --scale $n --out "$work/s$n.png"
    convert "$work/s$n.png" -crop "$((w * n))x$((h * n))+$((x * n))+$((y * n))" +repage "$work/c$n.png"
done
convert -background white -gravity north "$work/c1.png" -size 16x1 xc:white "$work/c2.png" +append \
    -strip "$target"
