#!/usr/bin/env bash
# Times the merger on synthetic pairs of N = 250, 500, 1000, 2000 top-level functions, next to a
# plain read of both files. Run from the repository after a build: bash bench/mergebench.sh
# (BUILD_DIR chooses the build folder; REPEAT the runs per N, the best is reported; SIZES the N).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$root/build"}
repeat=${REPEAT:-3}
sizes=${SIZES:-"250 500 1000 2000"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

# merge: wall and CPU (user + system) time of the tool, and its peak memory; read: the plain
# read of both files into models, in-process, and the CPU time of that whole process. Ratios:
# merge wall / in-process read, and merge CPU / read process CPU. The best of REPEAT runs.
printf '%6s %9s %9s %9s %8s %9s %9s %10s %9s\n' N "target KB" "merge ms" "merge cpu" "RSS MB" "read ms" "read cpu" "wall ratio" "cpu ratio"
for n in $sizes; do
    pair="$work/pair$n"
    "$build_dir/bench/ivpairgen" "$n" "$pair"
    size=$(( $(stat -c %s "$pair/target.xml") / 1024 ))
    best_merge=""
    best_cpu=""
    best_rss=""
    best_read=""
    best_read_cpu=""
    for _ in $(seq "$repeat"); do
        run="$work/run$n"
        rm -rf "$run" && cp -r "$pair" "$run"
        (cd "$run" && /usr/bin/time -v -o "$run/time.txt" "$build_dir/merger/fendrill" target.xml source.xml >/dev/null 2>"$run/err.txt") \
            || { echo "fendrill failed for N=$n"; cat "$run/err.txt"; exit 1; }
        elapsed=$(grep 'Elapsed (wall clock)' "$run/time.txt" | awk '{print $NF}')
        ms=$(awk -F: '{ if (NF == 3) print int(($1 * 3600 + $2 * 60 + $3) * 1000); else print int(($1 * 60 + $2) * 1000) }' <<<"$elapsed")
        rss=$(( $(grep 'Maximum resident set size' "$run/time.txt" | awk '{print $NF}') / 1024 ))
        cpu=$(awk '/User time|System time/ { total += $NF } END { print int(total * 1000) }' "$run/time.txt")
        read_ms=$(cd "$pair" && /usr/bin/time -v -o "$run/readtime.txt" "$build_dir/bench/ivreadbench" target.xml source.xml 2>/dev/null)
        read_cpu=$(awk '/User time|System time/ { total += $NF } END { print int(total * 1000) }' "$run/readtime.txt")
        if [ -z "$best_merge" ] || [ "$ms" -lt "$best_merge" ]; then best_merge=$ms; best_rss=$rss; fi
        if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu=$cpu; fi
        if [ -z "$best_read" ] || [ "$read_ms" -lt "$best_read" ]; then best_read=$read_ms; fi
        if [ -z "$best_read_cpu" ] || [ "$read_cpu" -lt "$best_read_cpu" ]; then best_read_cpu=$read_cpu; fi
    done
    ratio=$(awk -v a="$best_merge" -v b="$best_read" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    cpu_ratio=$(awk -v a="$best_cpu" -v b="$best_read_cpu" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf '%6s %9s %9s %9s %8s %9s %9s %10s %9s\n' "$n" "$size" "$best_merge" "$best_cpu" "$best_rss" "$best_read" \
        "$best_read_cpu" "$ratio" "$cpu_ratio"
done
