#!/bin/sh
# The windowed Arcade round's frame against a bare GL program drawing the same frames, on Mesa
# llvmpipe under Xvfb at 1280x720. A first run of the game records its frames
# (POMVANDER_DRAW_LIST); then game runs (bench_render_frame, BM_ArcadeRoundFrame, no recording)
# and bare replays of the recording (bench/bare/round_frame.cpp) take turns, so both see the same
# load on a shared machine. Prints each run's median frame, the median and spread of those, and
# the ratio of the two medians. Usage: bench/round_frame.sh [build folder] [runs] (build-rel, 5)
set -eu
build=${1:-build-rel}
runs=${2:-5}
if [ -z "${ROUND_FRAME_IN_XVFB:-}" ]; then
    ROUND_FRAME_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x720x24' "$0" "$build" "$runs"
fi
export ALSOFT_DRIVERS=null
list=$(mktemp /tmp/pomvander-round-frame-XXXXXX)
trap 'rm -f "$list"' EXIT
game_run() {
    "$build/bench/bench_render_frame" --benchmark_filter=ArcadeRoundFrame --benchmark_format=csv 2>/dev/null |
        awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next } /ArcadeRoundFrame/ { printf "%s %s %s %s", $col["\"median_ms\""], $col["\"p90_ms\""], $col["\"allocs_per_frame\""], $col["\"uploads_in_play\""] }'
}
POMVANDER_DRAW_LIST="$list" game_run >/dev/null
"$build/bench/bare_round_frame" "$list" 1 >/dev/null
game=""
bare=""
for i in $(seq "$runs"); do
    set -- $(game_run)
    game="$game $1"
    echo "game run $i: median frame $1 ms, p90 $2 ms, allocations per frame $3, uploads in play $4"
    b=$("$build/bench/bare_round_frame" "$list" 1 | sed -n 's/^bare median frame ms: //p')
    bare="$bare $b"
    echo "bare run $i: median frame $b ms"
done
stats() { echo "$1" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { printf "median %.3f, min %.3f, max %.3f", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
med() { echo "$1" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "game frame ms:$game ($(stats "$game"))"
echo "bare GL frame ms:$bare ($(stats "$bare"))"
echo "round frame ratio to bare $(awk -v g="$(med "$game")" -v b="$(med "$bare")" 'BEGIN { printf "%.2f", (b > 0 ? g / b : 0) }')x"
