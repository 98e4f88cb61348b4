#!/bin/sh
# Runs one test executable with a fresh home and XDG runtime folder of its own, removed
# afterwards, so that no test reads or writes the real home.
#
# VELMORA_TEST_ORDER chooses the order of the test functions when the executable (the first
# argument that is neither "sh" nor a wrapper script ending in .sh) gets no arguments of its own: "reverse" runs them in one process
# in the reverse of their written order, "alone" runs each in a process and scratch home of its
# own. Either shows a function that passes only after another one has run.
set -eu

scratch=
trap 'rm -rf "$scratch"' EXIT

run_isolated() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/velmora-test.XXXXXX")
    mkdir "$scratch/home"
    mkdir -m 700 "$scratch/runtime"
    status=0
    (
        HOME="$scratch/home"
        XDG_RUNTIME_DIR="$scratch/runtime"
        export HOME XDG_RUNTIME_DIR
        unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_CONFIG_DIRS XDG_DATA_DIRS
        "$@"
    ) || status=$?
    rm -rf "$scratch"
    scratch=
    return "$status"
}

executable=
test_arguments=0
for argument in "$@"; do
    if [ -n "$executable" ]; then
        test_arguments=$((test_arguments + 1))
        continue
    fi
    case "$argument" in
    sh | *.sh) ;;
    *) executable=$argument ;;
    esac
done

# Functions or options named on the command line are run as asked, in any order setting.
order=${VELMORA_TEST_ORDER:-}
if [ -z "$order" ] || [ "$test_arguments" -gt 0 ]; then
    run_isolated "$@"
    exit
fi
# Qt Test lists its test functions as "name()", without initTestCase and the like.
functions=$(run_isolated "$executable" -functions | sed -n 's/()$//p')
if [ -z "$functions" ]; then
    echo "isolated-test.sh: $executable lists no test functions" >&2
    exit 1
fi
case "$order" in
reverse)
    # shellcheck disable=SC2046 # one word per function name
    run_isolated "$@" $(printf '%s\n' "$functions" | tac)
    ;;
alone)
    failed=
    for function in $functions; do
        run_isolated "$@" "$function" >"${TMPDIR:-/tmp}/velmora-alone.$$" 2>&1 || {
            cat "${TMPDIR:-/tmp}/velmora-alone.$$"
            failed="$failed $function"
        }
    done
    rm -f "${TMPDIR:-/tmp}/velmora-alone.$$"
    if [ -n "$failed" ]; then
        echo "Failed alone:$failed" >&2
        exit 1
    fi
    echo "Every function of $executable passed alone"
    ;;
*)
    echo "isolated-test.sh: VELMORA_TEST_ORDER must be reverse or alone, not '$order'" >&2
    exit 2
    ;;
esac
