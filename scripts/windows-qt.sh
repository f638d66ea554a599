#!/usr/bin/env bash
# Builds the static Qt for the Windows program from Debian's source package,
# with OpenSSL linked in (windows-openssl.sh), once, into a cache folder
# outside the checkout whose name gives both versions, and prints its prefix.
# A build is made in a scratch folder and moved into place only when it has
# installed completely, so an interrupted or failed build is never reused.
#   scripts/windows-qt.sh            build when missing, print the prefix
set -euo pipefail
source "$(dirname "$0")/windows-common.sh"

qt_version=5.15.8
openssl_prefix="$(bash "$(dirname "$0")/windows-openssl.sh")"
openssl_name="$(basename "$openssl_prefix" -mingw-w64-static)"
prefix="$cache_root/qt-$qt_version-$openssl_name-mingw-w64-static"

if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

step "installing the packages the framework build needs"
bash "$(dirname "$0")/install-deps.sh" dpkg-dev perl python3 make >&2

step "adding a deb-src entry beside the machine's apt sources"
bash "$(dirname "$0")/windows-debsrc.sh" >&2

new_scratch
step "fetching the framework's source with apt-get source"
src="$(fetch_source qtbase-opensource-src "$qt_version")"

step "configuring the static framework for MinGW-w64"
# Debian's source lacks wintab.h (tablet events) and the bundled SQLite; the
# program needs neither. OpenSSL is linked in statically, with the Windows
# libraries it calls.
mkdir "$scratch/build"
cd "$scratch/build"
logged configure.log "configure" "$src/configure" -prefix "$prefix" \
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- \
    -static -static-runtime -release -opensource -confirm-license \
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu \
    -openssl-linked OPENSSL_PREFIX="$openssl_prefix" \
    OPENSSL_LIBS="-lssl -lcrypto -lcrypt32 -lws2_32 -lgdi32 -luser32 -ladvapi32" \
    -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -qt-freetype \
    -no-feature-tabletevent -no-sql-sqlite

step "compiling the static framework"
logged make.log "compiling" make -j"${JOBS:-$(nproc)}"

step "installing the framework into the cache"
logged install.log "installing" make install INSTALL_ROOT="$scratch/root"
install_complete "$prefix"
