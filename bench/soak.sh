#!/bin/sh
# Soak: N autoplayed rounds, Classic, Arcade and Relax in turn, J processes at a time, all sharing
# one data folder (so the preference store and the save file see concurrent games). Reports the
# rounds that crashed or exited non-zero, every error line, and the peak memory of any round.
# Usage: bench/soak.sh [build folder] [rounds] [parallel jobs] [seconds per round]
set -eu
build=${1:-build-rel}
rounds=${2:-30}
jobs=${3:-6}
seconds=${4:-100}
[ -x "$build/pomvander" ] || { echo "soak: no $build/pomvander; build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "soak: needs GNU time (apt-get install time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"

run_round() {
    i=$1
    case $((i % 3)) in 0) mode=Classic ;; 1) mode=Arcade ;; *) mode=Relax ;; esac
    /usr/bin/time -f "%M" -o "$work/$i.rss" \
        "$build/pomvander" --headless --autoplay --scene "${mode}ModeScene" --autoplay-mode "$mode" --seed "$i" \
        --seconds "$seconds" --data-dir "$work/data" --report "$work/$i.json" >"$work/$i.out" 2>"$work/$i.err" || true
    # GNU time writes "Command exited with non-zero status N" or "Command terminated by signal N" first.
    if grep -q "^Command" "$work/$i.rss"; then
        echo "round $i ($mode, seed $i): $(grep '^Command' "$work/$i.rss")" >>"$work/failed"
    fi
}

start=$(date +%s)
i=0
while [ "$i" -lt "$rounds" ]; do
    batch=0
    while [ "$batch" -lt "$jobs" ] && [ "$i" -lt "$rounds" ]; do
        run_round "$i" &
        i=$((i + 1))
        batch=$((batch + 1))
    done
    wait
done
end=$(date +%s)

peak=0
for f in "$work"/*.rss; do
    kb=$(tail -n 1 "$f")
    [ "$kb" -gt "$peak" ] && peak=$kb
done
errors=$(cat "$work"/*.err | grep -ci 'error' || true)
failed=0
[ -f "$work/failed" ] && failed=$(wc -l <"$work/failed")
echo "soak: $rounds rounds ($jobs at a time, ${seconds} s each) in $((end - start)) s wall"
echo "soak: crashed or failed rounds: $failed"
[ -f "$work/failed" ] && cat "$work/failed"
echo "soak: error lines: $errors"
[ "$errors" -gt 0 ] && cat "$work"/*.err | grep -i 'error' | sort | uniq -c | sort -rn | head -20
echo "soak: peak memory of a round: $((peak / 1024)) MiB"
[ "$failed" -eq 0 ] && [ "$errors" -eq 0 ]
