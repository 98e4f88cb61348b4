#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a while on its seeds and its dictionary:
#   bash scripts/run-fuzzers.sh [build folder] [seconds per target]
# (defaults: build-fuzz, 20). The corpus grows in a scratch copy of the seeds, never in the
# source tree; a crash leaves its input in that scratch folder, which is then kept and named.
# As many targets run at once as there are cores, each on a core of its own for its time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build-fuzz}" && pwd)
seconds=${2:-20}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz.XXXXXX")
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp"

# target, dictionary, seed patterns; what it prints goes to its folder's "out"
run_target() {
    local target=$1 dict=$2
    shift 2
    local folder="$scratch/$target"
    mkdir -p "$folder/corpus"
    cp "$@" "$folder/corpus/"
    echo "== $target: $(ls "$folder/corpus" | wc -l) seeds, ${seconds} s" >"$folder/out"
    # The fuzzers change their current folder: every path given to them is absolute.
    if ! "$build_dir/fuzz/$target" -dict="$root/fuzz/$dict" -max_len=4096 -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="$folder/" "$folder/corpus" >"$folder/log" 2>&1; then
        tail -n 60 "$folder/log" >>"$folder/out"
        echo "$target failed; its input and log are in $folder" >>"$folder/out"
        return 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$folder/log" >>"$folder/out" || true
}

data="$root/tests/ivfiles/data"
targets=(ivxmlreader_fuzzer uireader_fuzzer archetypexmlreader_fuzzer)
declare -A pids
for target in "${targets[@]}"; do
    while [ "$(jobs -pr | wc -l)" -ge "$(nproc)" ]; do
        wait -n || true # each target's own status is read below
    done
    case $target in
        ivxmlreader_fuzzer) run_target "$target" ivxml.dict "$data"/iv/*.xml & ;;
        uireader_fuzzer) run_target "$target" uixml.dict "$data"/*.ui.xml "$data"/iv/*.ui.xml & ;;
        archetypexmlreader_fuzzer) run_target "$target" archetypexml.dict "$data"/archetypes/*.xml & ;;
    esac
    pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
    status=0
    wait "${pids[$target]}" || status=$?
    cat "$scratch/$target/out"
    if [ "$status" -ne 0 ]; then
        failed=1
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "Kept for the failed targets: $scratch" >&2
    exit 1
fi
rm -rf "$scratch"
