#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=ON "$@"
build_dir=${BUILD_DIR:-"$root/build"}
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure --no-tests=error -j"$(nproc)"
