#!/bin/sh
# Whole-process speed of a headless Arcade round with the built-in player: simulated seconds
# per wall second, from process start to exit, median of 5 runs.
# Usage: bench/round_process.sh [build folder] [seconds]
set -eu
build=${1:-build-rel}
seconds=${2:-70}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
rates=""
for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$build/pomvander" --headless --scene ArcadeModeScene --autoplay --seed 7 --seconds "$seconds" \
        --data-dir "$data" --report "$data/report.json" >/dev/null 2>&1
    end=$(date +%s%N)
    wall_ms=$(( (end - start) / 1000000 ))
    rates="$rates $(( seconds * 1000 / (wall_ms > 0 ? wall_ms : 1) ))"
done
median=$(echo "$rates" | tr ' ' '\n' | grep . | sort -n | sed -n 3p)
echo "Arcade round of ${seconds} s with autoplay: simulated seconds per wall second:$rates (median $median)"
