#!/usr/bin/env bash
# Installs what is missing, builds, and merges the example interface views.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DVELMORA_BUILD_TESTS=OFF
build_dir=${BUILD_DIR:-"$root/build"}
tool="$build_dir/merger/fendrill"
if [ ! -x "$tool" ]; then
    echo "The merger tool fendrill is not built yet; the libraries were built into $build_dir."
    exit 0
fi
work=$(mktemp -d)
cp "$root/examples/"* "$work/"
cd "$work"
"$tool" "$work/target.xml" "$work/source.xml"
echo "Merged interface view: $work/target.xml"
