#!/usr/bin/env bash
# Builds OpenSSL 3.0 for MinGW-w64 from Debian's source package, as static
# libraries, once, into a cache folder beside the framework's, and prints its
# prefix. The framework links it in, so that the Windows program speaks https
# without any DLL beside it. Like the framework, a build is moved into place
# only when it has installed completely.
set -euo pipefail
source "$(dirname "$0")/windows-common.sh"

if complete_cache 'openssl-3.0.*-mingw-w64-static'; then
    exit 0
fi

step "installing the packages the OpenSSL build needs"
bash "$(dirname "$0")/install-deps.sh" dpkg-dev perl make >&2

step "adding a deb-src entry beside the machine's apt sources"
bash "$(dirname "$0")/windows-debsrc.sh" >&2

new_scratch
step "fetching OpenSSL's source with apt-get source"
src="$(fetch_source openssl 3.0.)"
prefix="$cache_root/$(basename "$src")-mingw-w64-static"

step "configuring OpenSSL for MinGW-w64"
mkdir "$scratch/build"
cd "$scratch/build"
logged configure.log "configure" "$src/Configure" mingw64 no-shared no-tests \
    --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefix" --libdir=lib

step "compiling OpenSSL"
logged make.log "compiling" make -j"${JOBS:-$(nproc)}" build_libs

step "installing OpenSSL into the cache"
logged install.log "installing" make install_dev DESTDIR="$scratch/root"
install_complete "$prefix"
