#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, and those named as arguments;
# does nothing when all are present.
set -euo pipefail

packages=(
    cmake ninja-build g++ fonts-dejavu-core dbus
    qtbase5-dev libqt5websockets5-dev libgrantlee5-dev
    qtkeychain-qt5-dev gnome-keyring libsecret-1-0
    libqt5svg5 clang-format-19
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
