#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a while on its seeds and its dictionary:
#   bash scripts/run-fuzzers.sh [build folder] [seconds per target]
# (defaults: build-fuzz, 20). The corpus grows in a scratch copy of the seeds, never in the
# source tree; a crash leaves its input in that scratch folder, which is then kept and named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$root/build-fuzz}" && pwd)
seconds=${2:-20}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz.XXXXXX")
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp"

# target, dictionary, seed patterns
run_target() {
    local target=$1 dict=$2
    shift 2
    local folder="$scratch/$target"
    mkdir -p "$folder/corpus"
    cp "$@" "$folder/corpus/"
    echo "== $target: $(ls "$folder/corpus" | wc -l) seeds, ${seconds} s"
    # The fuzzers change their current folder: every path given to them is absolute.
    if ! "$build_dir/fuzz/$target" -dict="$root/fuzz/$dict" -max_len=4096 -max_total_time="$seconds" \
        -print_final_stats=1 -artifact_prefix="$folder/" "$folder/corpus" >"$folder/log" 2>&1; then
        tail -n 60 "$folder/log"
        echo "$target failed; its input and log are in $folder" >&2
        return 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "$folder/log" || true
}

data="$root/tests/ivfiles/data"
run_target ivxmlreader_fuzzer ivxml.dict "$data"/iv/*.xml
run_target uireader_fuzzer uixml.dict "$data"/*.ui.xml "$data"/iv/*.ui.xml
run_target archetypexmlreader_fuzzer archetypexml.dict "$data"/archetypes/*.xml
rm -rf "$scratch"
