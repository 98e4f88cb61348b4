#!/usr/bin/env bash
# Installs what is missing, builds, and merges a copy of the example interface views.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
TARGETS=fendrill bash "$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=OFF "$@"
build_dir=${BUILD_DIR:-"$root/build"}
tool="$build_dir/merger/fendrill"
work=$(mktemp -d)
cp "$root/examples/"* "$work/"
cd "$work"
"$tool" target.xml source.xml
echo "Merged interface view: $work/target.xml"
echo "Layout file: $work/interfaceview.ui.xml"
