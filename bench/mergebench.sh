#!/usr/bin/env bash
# Times the merger on synthetic pairs of N = 250, 500, 1000, 2000 top-level functions, next to a
# plain read of both files. Run from the repository after a build: bash bench/mergebench.sh
# (BUILD_DIR chooses the build folder; REPEAT the runs per N, the best is reported).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$root/build"}
repeat=${REPEAT:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

printf '%6s %10s %10s %12s %12s %8s\n' N "target KB" "merge ms" "peak RSS MB" "read ms" ratio
for n in 250 500 1000 2000; do
    pair="$work/pair$n"
    "$build_dir/bench/ivpairgen" "$n" "$pair"
    size=$(( $(stat -c %s "$pair/target.xml") / 1024 ))
    best_merge=""
    best_rss=""
    best_read=""
    for _ in $(seq "$repeat"); do
        run="$work/run$n"
        rm -rf "$run" && cp -r "$pair" "$run"
        (cd "$run" && /usr/bin/time -v -o "$run/time.txt" "$build_dir/merger/fendrill" target.xml source.xml >/dev/null 2>"$run/err.txt") \
            || { echo "fendrill failed for N=$n"; cat "$run/err.txt"; exit 1; }
        elapsed=$(grep 'Elapsed (wall clock)' "$run/time.txt" | awk '{print $NF}')
        ms=$(awk -F: '{ if (NF == 3) print int(($1 * 3600 + $2 * 60 + $3) * 1000); else print int(($1 * 60 + $2) * 1000) }' <<<"$elapsed")
        rss=$(( $(grep 'Maximum resident set size' "$run/time.txt" | awk '{print $NF}') / 1024 ))
        read_ms=$(cd "$pair" && "$build_dir/bench/ivreadbench" target.xml source.xml 2>/dev/null)
        if [ -z "$best_merge" ] || [ "$ms" -lt "$best_merge" ]; then best_merge=$ms; best_rss=$rss; fi
        if [ -z "$best_read" ] || [ "$read_ms" -lt "$best_read" ]; then best_read=$read_ms; fi
    done
    ratio=$(awk -v a="$best_merge" -v b="$best_read" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf '%6s %10s %10s %12s %12s %8s\n' "$n" "$size" "$best_merge" "$best_rss" "$best_read" "$ratio"
done
