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

expected=(
    '"IDI_ICON1" 14 /* RT_GROUP_ICON */'
    '"\060\060\000\000", 1, 32,'
    'FILEVERSION 2, 1, 1, 0'
    'PRODUCTVERSION 2, 1, 1, 0'
    'VALUE "CompanyName", "Ostrand"'
    'VALUE "LegalTrademarks", "Ostrand"'
    'VALUE "ProductName", "Quorvane"'
    'VALUE "FileDescription", "Quorvane"'
    'VALUE "OriginalFilename", "VelmorTools.exe"'
    'VALUE "InternalName", "VelmorTools.exe"'
    'VALUE "FileVersion", "2.0.0.0"'
    'VALUE "ProductVersion", ""'
    '1 24 /* RT_MANIFEST */'
    'requestedExecutionLevel level=""asInvoker""'
    'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""'
)
failed=0
for line in "${expected[@]}"; do
    if ! grep -qF -- "$line" "$scratch/VelmorTools.dump.rc"; then
        echo "missing from the compiled resources: $line"
        failed=1
    fi
done
exit $failed
