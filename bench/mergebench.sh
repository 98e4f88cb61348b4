#!/usr/bin/env bash
# Times the merger on synthetic pairs of N = 250 to 10,000 top-level functions, next to a
# read of both files into models and a plain XML parse of both. Run from the repository after a
# build: bash bench/mergebench.sh
# BUILD_DIR chooses the build folder; REPEAT the runs per N (the best is reported); SIZES the N.
# PAIRGEN=ivwidepairgen times the pair of two functions with N interfaces each instead.
# BEFORE=<another fendrill> times that tool too, in the same loop, and compares its written files
# with this build's byte for byte, the fresh ids of re-created connections masked; a run in which
# that tool fails is listed with its exit status instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The plain parse runs in Python and every run under /usr/bin/time: neither comes with a bare system.
bash "$root/scripts/install-deps.sh" python3 time
build_dir=$(cd "${BUILD_DIR:-"$root/build"}" && pwd)
repeat=${REPEAT:-5}
sizes=${SIZES:-"250 500 1000 2000 5000 10000"}
pairgen=${PAIRGEN:-ivpairgen}
before=${BEFORE:+$(realpath "$BEFORE")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
# The interpreter itself: a launcher script in front of it would be timed as well.
python=$(python3 -c 'import sys; print(sys.executable)')

# Processor time (user + system) of a finished /usr/bin/time -v run, in ms.
cpu_ms() {
    awk '/User time|System time/ { total += $NF } END { print int(total * 1000 + 0.5) }' "$1"
}

# Runs a fendrill in a fresh copy of the pair; prints "wall-ms cpu-ms rss-MB", leaves the copy in $3.
# With a fourth argument, a failed run prints "failed-<status>" three times instead of ending the
# script.
run_merge() {
    local tool=$1 pair=$2 run=$3 may_fail=${4:-}
    rm -rf "$run" && cp -r "$pair" "$run"
    local status=0
    (cd "$run" && /usr/bin/time -v -o "$run/time.txt" "$tool" target.xml source.xml >/dev/null 2>"$run/err.txt") \
        || status=$?
    if [ "$status" -ne 0 ]; then
        if [ -n "$may_fail" ]; then
            # /usr/bin/time reports a signal as "Command terminated by signal N".
            local signal
            signal=$(sed -n 's/.*terminated by signal \([0-9]*\).*/\1/p' "$run/time.txt")
            status=${signal:+signal-$signal}
            status=${status:-exit-$(sed -n 's/.*Exit status: \([0-9]*\).*/\1/p' "$run/time.txt")}
            echo "failed-$status failed-$status failed-$status"
            return 0
        fi
        echo "$tool failed in $pair" >&2
        cat "$run/err.txt" >&2
        exit 1
    fi
    local elapsed ms rss
    elapsed=$(grep 'Elapsed (wall clock)' "$run/time.txt" | awk '{print $NF}')
    ms=$(awk -F: '{ if (NF == 3) print int(($1 * 3600 + $2 * 60 + $3) * 1000); else print int(($1 * 60 + $2) * 1000) }' <<<"$elapsed")
    rss=$(( $(grep 'Maximum resident set size' "$run/time.txt" | awk '{print $NF}') / 1024 ))
    echo "$ms $(cpu_ms "$run/time.txt") $rss"
}

# The written files with every id that none of the inputs holds replaced by one mark.
masked() {
    "$python" - "$@" <<'EOF'
import re, sys
pair, run, name = sys.argv[1:4]
known = set()
for f in ("target.xml", "source.xml", "interfaceview.ui.xml", "source.ui.xml"):
    try:
        known.update(re.findall(r"\{[0-9a-fA-F-]{36}\}", open(f"{pair}/{f}", encoding="utf-8").read()))
    except FileNotFoundError:
        pass
text = open(f"{run}/{name}", encoding="utf-8").read()
sys.stdout.write(re.sub(r"\{[0-9a-fA-F-]{36}\}", lambda m: m.group(0) if m.group(0) in known else "{fresh}", text))
EOF
}

# The smaller of two times; a failed run ("failed-…") stands for itself.
min() {
    case "$1$2" in *failed*) echo "${2}" ;; *) if [ -z "$1" ] || [ "$2" -lt "$1" ]; then echo "$2"; else echo "$1"; fi ;; esac
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# merge: wall and processor time of the tool, and its peak memory. read: ivreadbench, the read of
# both files into models (its own wall time, and the processor time of its whole process).
# parse: xml.etree.ElementTree.parse of both files in one Python process, processor time of the
# whole process. Ratios: merge wall / read wall, merge cpu / read cpu, merge cpu / parse cpu;
# growth: merge cpu / merge cpu at the previous N. Each column the best of REPEAT runs.
header='%6s %9s %9s %9s %8s %9s %9s %9s %10s %9s %11s %7s\n'
printf "$header" N "target KB" "merge ms" "merge cpu" "RSS MB" "read ms" "read cpu" "parse cpu" "wall ratio" \
    "cpu ratio" "parse ratio" growth
before_rows=()
prev_cpu=""
prev_before=""
for n in $sizes; do
    pair="$work/pair$n"
    "$build_dir/bench/$pairgen" "$n" "$pair"
    size=$(( $(stat -c %s "$pair/target.xml") / 1024 ))
    best_merge="" best_cpu="" best_rss="" best_read="" best_read_cpu="" best_parse="" best_before="" best_before_rss=""
    for _ in $(seq "$repeat"); do
        read -r ms cpu rss < <(run_merge "$build_dir/merger/fendrill" "$pair" "$work/run$n")
        if [ -n "$before" ]; then
            read -r _ bcpu brss < <(run_merge "$before" "$pair" "$work/before$n" may-fail)
            best_before=$(min "$best_before" "$bcpu")
            best_before_rss=$(min "$best_before_rss" "$brss")
        fi
        read_ms=$(cd "$pair" && /usr/bin/time -v -o "$work/readtime.txt" "$build_dir/bench/ivreadbench" target.xml source.xml 2>/dev/null)
        (cd "$pair" && /usr/bin/time -v -o "$work/parsetime.txt" "$python" -c \
            'import sys, xml.etree.ElementTree as ET; ET.parse(sys.argv[1]); ET.parse(sys.argv[2])' target.xml source.xml)
        if [ -z "$best_merge" ] || [ "$ms" -lt "$best_merge" ]; then best_merge=$ms; fi
        best_cpu=$(min "$best_cpu" "$cpu")
        best_rss=$(min "$best_rss" "$rss")
        best_read=$(min "$best_read" "$read_ms")
        best_read_cpu=$(min "$best_read_cpu" "$(cpu_ms "$work/readtime.txt")")
        best_parse=$(min "$best_parse" "$(cpu_ms "$work/parsetime.txt")")
    done
    growth=$([ -n "$prev_cpu" ] && ratio "$best_cpu" "$prev_cpu" || echo "-")
    printf "$header" "$n" "$size" "$best_merge" "$best_cpu" "$best_rss" "$best_read" "$best_read_cpu" "$best_parse" \
        "$(ratio "$best_merge" "$best_read")" "$(ratio "$best_cpu" "$best_read_cpu")" \
        "$(ratio "$best_cpu" "$best_parse")" "$growth"
    prev_cpu=$best_cpu
    if [ -n "$before" ]; then
        same=yes bgrowth=- bparse=-
        case "$best_before" in
        failed*)
            same=-
            prev_before=""
            ;;
        *)
            for name in target.xml interfaceview.ui.xml; do
                cmp -s <(masked "$pair" "$work/run$n" "$name") <(masked "$pair" "$work/before$n" "$name") || same=no
            done
            bgrowth=$([ -n "$prev_before" ] && ratio "$best_before" "$prev_before" || echo "-")
            bparse=$(ratio "$best_before" "$best_parse")
            prev_before=$best_before
            ;;
        esac
        before_rows+=("$(printf '%6s %15s %15s %11s %7s %10s' "$n" "$best_before" "$best_before_rss" "$bparse" \
            "$bgrowth" "$same")")
    fi
done
if [ -n "$before" ]; then
    echo
    echo "BEFORE=$before, in the same runs (same files: its written files equal this build's, fresh ids masked):"
    printf '%6s %15s %15s %11s %7s %10s\n' N "merge cpu" "RSS MB" "parse ratio" growth "same files"
    printf '%s\n' "${before_rows[@]}"
fi
