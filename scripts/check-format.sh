#!/usr/bin/env bash
# Checks that every C++ file of the project is laid out as .clang-format says; prints what
# differs and fails if anything does. CLANG_FORMAT chooses the program (clang-format-19 by
# default: another version lays out a few lines differently).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
clang_format=${CLANG_FORMAT:-clang-format-19}
if ! command -v "$clang_format" >/dev/null 2>&1; then
    echo "$clang_format is not installed (Debian 12: apt-get install clang-format-19)" >&2
    exit 2
fi
cd "$root"
if ! git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -n 50 -P "$(nproc)" "$clang_format" --dry-run --Werror --style=file; then
    echo "Lay the files out with: git ls-files -z -- '*.cpp' '*.h' | xargs -0 $clang_format -i --style=file" >&2
    exit 1
fi
