#!/usr/bin/env bash
# Builds the static Qt for the Windows program from Debian's source package,
# once, into a cache folder outside the checkout, and prints its prefix.
# A build is made in a scratch folder and moved into place only when it has
# installed completely, so an interrupted or failed build is never reused.
#   scripts/windows-qt.sh            build when missing, print the prefix
set -euo pipefail
source "$(dirname "$0")/windows-common.sh"

qt_version=5.15.8
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/quorvane"
prefix="$cache_root/qt-$qt_version-mingw-w64-static"

if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

step "installing the packages the framework build needs"
bash "$(dirname "$0")/install-deps.sh" dpkg-dev perl python3 make >&2

step "adding a deb-src entry beside the machine's apt sources"
bash "$(dirname "$0")/windows-debsrc.sh" >&2

mkdir -p "$cache_root"
scratch="$(mktemp -d "$cache_root/.qt-build.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# Shows where a step's log went wrong and keeps the log beside the cache.
failed_log() {
    local log=$1
    cp "$scratch/$log" "$cache_root/failed-$log"
    grep -E -m 20 '(error|Error [0-9]+|No such file)' "$scratch/$log" >&2 || tail -n 40 "$scratch/$log" >&2
    echo "the whole log: $cache_root/failed-$log" >&2
}

step "fetching the framework's source with apt-get source"
(cd "$scratch" && apt-get source -qq qtbase-opensource-src >&2)
src="$(find "$scratch" -maxdepth 1 -type d -name "qtbase-opensource-src-$qt_version*" | head -n1)"
[[ -n "$src" ]] || fail "the source package is not version $qt_version"

step "configuring the static framework for MinGW-w64"
# Debian's source lacks wintab.h (tablet events) and the bundled SQLite; the
# program needs neither.
mkdir "$scratch/build"
(cd "$scratch/build" && "$src/configure" -prefix "$prefix" \
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
    -static -static-runtime -release -opensource -confirm-license \
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-openssl \
    -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -qt-freetype \
    -no-feature-tabletevent -no-sql-sqlite >"$scratch/configure.log" 2>&1) \
    || { failed_log configure.log; fail "configure failed"; }

step "compiling the static framework"
make -C "$scratch/build" -j"${JOBS:-$(nproc)}" >"$scratch/make.log" 2>&1 \
    || { failed_log make.log; fail "compiling failed"; }

step "installing the framework into the cache"
make -C "$scratch/build" install INSTALL_ROOT="$scratch/root" >"$scratch/install.log" 2>&1 \
    || { failed_log install.log; fail "installing failed"; }
touch "$scratch/root$prefix/.complete"
rm -rf "$prefix"
mv "$scratch/root$prefix" "$prefix"
rm -f "$cache_root"/failed-*.log
echo "$prefix"
