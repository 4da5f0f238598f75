#!/bin/sh
# Whole-process speed of a headless Arcade round with the built-in player: simulated seconds
# per wall second, from process start to exit, median of 5 runs, beside the bare cost of a
# process that starts the same program and plays one frame (measured in the same run).
# The first launch fills the data folder's generated content and is not counted; every
# counted launch must generate nothing (its report's generated_content.generated is 0).
# Usage: bench/round_process.sh [build folder] [seconds]
set -eu
build=${1:-build-rel}
seconds=${2:-70}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
run() {
    start=$(date +%s%N)
    "$build/pomvander" --headless --scene ArcadeModeScene --autoplay --seed 7 "$@" \
        --data-dir "$data" --report "$data/report.json" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}
generated() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["generated_content"]["generated"])' "$data/report.json"; }
first_ms=$(run --seconds "$seconds")
first_generated=$(generated)
rates=""
walls=""
bare=""
again=""
for i in 1 2 3 4 5; do
    wall_ms=$(run --seconds "$seconds")
    again="$again $(generated)"
    walls="$walls $wall_ms"
    rates="$rates $(( seconds * 1000 / (wall_ms > 0 ? wall_ms : 1) ))"
    bare="$bare $(run --frames 1)"
done
median() { echo "$1" | tr ' ' '\n' | grep . | sort -n | sed -n 3p; }
echo "first launch: ${first_ms} ms, generated ${first_generated} entries"
echo "later launches generated:$again"
echo "Arcade round of ${seconds} s with autoplay: simulated seconds per wall second:$rates (median $(median "$rates"))"
echo "round wall ms:$walls (median $(median "$walls")); one-frame process ms:$bare (median $(median "$bare"))"
echo "ratio of the round to the one-frame process: $(( $(median "$walls") * 100 / ($(median "$bare") > 0 ? $(median "$bare") : 1) ))/100"
