#!/usr/bin/env bash
# Compiles the Windows resource script with the MinGW resource compiler, then
# reads the compiled resources back and checks what Windows will show.
#   windows_resources.sh <resources dir> <scratch dir>
set -euo pipefail
resources=$1
scratch=$2
mkdir -p "$scratch"

# Debian ships the MinGW headers without a MinGW compiler, so the host's
# preprocessor reads them as a Windows compiler would.
mingw_include=/usr/x86_64-w64-mingw32/include
x86_64-w64-mingw32-windres \
    --preprocessor=cpp --preprocessor-arg=-DRC_INVOKED \
    --preprocessor-arg=-D_WIN32 --preprocessor-arg=-D_WIN64 \
    -I "$mingw_include" -I "$resources" \
    -i "$resources/VelmorTools.rc" -o "$scratch/VelmorTools.res" -O coff
x86_64-w64-mingw32-windres -J coff -i "$scratch/VelmorTools.res" -O rc > "$scratch/VelmorTools.dump.rc"

source "$(dirname "$0")/windows_resource_fields.sh"
check_resource_fields "$scratch/VelmorTools.dump.rc"
