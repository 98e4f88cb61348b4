#!/usr/bin/env bash
# Installs what is missing, builds, and merges a copy of the example interface views.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# A folder of its own: the tests' folder, build/, keeps its tests and its build type.
build_dir=${BUILD_DIR:-"$root/build-merger"}
BUILD_DIR="$build_dir" TARGETS=fendrill bash "$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=OFF "$@"
tool="$build_dir/merger/fendrill"
work=$(mktemp -d)
cp "$root/examples/"* "$work/"
cd "$work"
"$tool" target.xml source.xml
echo "Merged interface view: $work/target.xml"
echo "Layout file: $work/interfaceview.ui.xml"
