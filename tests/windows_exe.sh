#!/usr/bin/env bash
# Reads the built Windows program back: its icon group, version block and
# manifest as Windows shows them, a GUI program, one self-contained file
# that needs no DLL but Windows' own, and stripped of symbols and debug data.
#   windows_exe.sh <VelmorTools.exe> <scratch dir>
set -euo pipefail
exe=$1
scratch=$2
mkdir -p "$scratch"

x86_64-w64-mingw32-windres -i "$exe" -O rc >"$scratch/VelmorTools.dump.rc"
source "$(dirname "$0")/windows_resource_fields.sh"
failed=0
check_resource_fields "$scratch/VelmorTools.dump.rc" || failed=1

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
if ! grep -q '^Subsystem[[:space:]].*(Windows GUI)' <<<"$headers"; then
    echo "not a GUI program: $(grep '^Subsystem' <<<"$headers")"
    failed=1
fi
# Windows' own libraries; a framework, C or C++ runtime or threads DLL would
# have to ship beside the file.
windows_dlls='^(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comdlg32|winspool|uuid|imm32|winmm|ws2_32|mpr|userenv|version|netapi32|iphlpapi|dnsapi|crypt32|secur32|dwmapi|uxtheme|shlwapi|wtsapi32|msvcrt|setupapi|bcrypt|rpcrt4|comctl32|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'
while read -r dll; do
    if ! grep -qiE "$windows_dlls" <<<"$dll"; then
        echo "needs a DLL that is not Windows' own: $dll"
        failed=1
    fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
# A release build carries no symbol table and no debugging sections.
if x86_64-w64-mingw32-objdump -h "$exe" | grep -q '[[:space:]]\.debug_'; then
    echo "carries debugging sections: $(x86_64-w64-mingw32-objdump -h "$exe" | grep -o '\.debug_[a-z_]*' | tr '\n' ' ')"
    failed=1
fi
if ! x86_64-w64-mingw32-objdump -t "$exe" | grep -qx 'no symbols'; then
    echo "carries a symbol table"
    failed=1
fi
exit $failed
