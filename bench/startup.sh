#!/bin/sh
# Process start to first frame of the desktop game, as the backend logs it on its first swap
# (10 ms steps), and the wall time of the whole `pomvander --frames 1` run with its exit; median
# of 9 runs under one Xvfb. A first run warms Mesa's shader cache and is not counted. Runs of
# bench/bare/first_frame (an SDL2 + GLES window with the game's attributes, one cleared frame),
# each after one of the game's, give the floor, and the ratio of the two first-frame medians is printed.
# The game reads no compose table for X's input method (it takes no typed text); a third series
# runs the bare window without it too, and the ratio to that is printed as well.
# Without a scene the game starts as a player's launch does, with the logo.
# Usage: bench/startup.sh [build folder] [scene]
set -eu
build=${1:-build-rel}
scene=${2:-}
if [ -z "${STARTUP_IN_XVFB:-}" ]; then
    STARTUP_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x720x24' "$0" "$build" $scene
fi
export ALSOFT_DRIVERS=null
if [ -n "$scene" ]; then set -- --scene "$scene"; else set --; fi
label=${scene:-launch}
"$build/pomvander" --frames 1 "$@" >/dev/null 2>&1
"$build/bench/bare_first_frame" >/dev/null 2>&1
# Game and bare runs take turns, so a change in the machine's load reaches both alike.
firsts=""
times=""
bare=""
bareNoCompose=""
for i in 1 2 3 4 5 6 7 8 9; do
    start=$(date +%s%N)
    first=$("$build/pomvander" --frames 1 "$@" 2>&1 | sed -n 's/.*first frame shown \([0-9]*\) ms.*/\1/p')
    end=$(date +%s%N)
    firsts="$firsts $first"
    times="$times $(( (end - start) / 1000000 ))"
    bare="$bare $("$build/bench/bare_first_frame" 2>&1 | sed -n 's/.*first frame shown \([0-9]*\) ms.*/\1/p')"
    bareNoCompose="$bareNoCompose $(XCOMPOSEFILE=/dev/null "$build/bench/bare_first_frame" 2>&1 | sed -n 's/.*first frame shown \([0-9]*\) ms.*/\1/p')"
done
median() { echo "$1" | tr ' ' '\n' | grep . | sort -n | sed -n 5p; }
echo "$label: first frame at ms:$firsts (median $(median "$firsts"))"
echo "$label: whole run with exit, ms:$times (median $(median "$times"))"
echo "bare SDL2 + GLES window: first frame at ms:$bare (median $(median "$bare"))"
ratio() { awk -v g="$(median "$firsts")" -v b="$(median "$1")" 'BEGIN { printf "%.2f", (b > 0 ? g / b : 0) }'; }
echo "bare window without a compose table: first frame at ms:$bareNoCompose (median $(median "$bareNoCompose"))"
echo "$label: first frame ratio to bare $(ratio "$bare")x"
echo "$label: first frame ratio to bare without a compose table $(ratio "$bareNoCompose")x"
