#!/bin/sh
# Runs one test executable with a fresh home and XDG runtime folder of its own, removed
# afterwards, so that no test reads or writes the real home.
set -eu
scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/home"
mkdir -m 700 "$scratch/runtime"
HOME="$scratch/home"
XDG_RUNTIME_DIR="$scratch/runtime"
export HOME XDG_RUNTIME_DIR
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_CONFIG_DIRS XDG_DATA_DIRS
"$@"
