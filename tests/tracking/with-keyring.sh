#!/bin/sh
# Runs a test in a D-Bus session of its own with an unlocked gnome-keyring, the platform's
# credential store, inside the scratch HOME and XDG_RUNTIME_DIR of isolated-test.sh. The
# password only unlocks the scratch keyring that the daemon creates there.
set -eu
exec dbus-run-session -- sh -c '
    printf "%s" velmora-scratch-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' sh "$@"
