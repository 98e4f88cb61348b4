#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build_dir=${BUILD_DIR:-"$root/build"}
# A new build folder gets light optimisation without debug information: about half the compile
# time of an optimised build with debug information, and the libraries' own asserts stay on.
# A build type given on the command line, or an existing folder, keeps its own.
build_type=()
if [ ! -f "$build_dir/CMakeCache.txt" ] && [[ " $* " != *" -DCMAKE_BUILD_TYPE="* ]]; then
    build_type=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1)
fi
bash "$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON "${build_type[@]}" "$@"
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure --no-tests=error -j"$(nproc)"
