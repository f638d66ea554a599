#!/usr/bin/env bash
# Installs what building, running and testing the program need, from Debian's
# packages, and any further packages named on the command line. Run as root;
# safe to run again.
set -euo pipefail

packages=(
    build-essential cmake
    qtbase5-dev qttranslations5-l10n
    xvfb xdotool xclip x11-utils imagemagick xdg-utils
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev g++-mingw-w64-x86-64-posix
    fonts-dejavu-core libx11-dev
    clang libclang-rt-14-dev
    "$@"
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
