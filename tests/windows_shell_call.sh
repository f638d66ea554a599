#!/usr/bin/env bash
# Compiles the link opener as the Windows build does, with the MinGW compiler
# and Windows' headers, so that the shell call is compiled here too, and
# checks that it is the shell, not the framework, that opens links there, and
# that the shell gets the fully encoded URL.
# Debian's framework headers serve, as the code uses nothing platform-built.
#   windows_shell_call.sh <source dir> <framework include dirs...>
set -euo pipefail
source_dir=$1
shift
includes=()
for dir in "$@"; do
    includes+=(-I "$dir")
done

compile=(x86_64-w64-mingw32-g++-posix -std=c++17 -DQT_NO_CAST_TO_ASCII -DQT_NO_URL_CAST_FROM_STRING
         "${includes[@]}" -I "$source_dir" "$source_dir/app/openurl.cpp")
# -Wno-attributes: the framework's Linux export macros do not match Windows'
# import declarations; that concerns its headers, not our code.
"${compile[@]}" -fsyntax-only -Wall -Wextra -Wpedantic -Wshadow -Werror -Wno-attributes

# Without line markers and with white space folded, a call reads as one line.
preprocessed=$("${compile[@]}" -E -P | tr -s ' \n\t' ' ')
grep -q 'ShellExecuteW(nullptr, nullptr, wide.c_str(), nullptr, nullptr, 1)' <<<"$preprocessed" \
    || { echo "the Windows build does not call ShellExecuteW with SW_SHOWNORMAL"; exit 1; }
grep -q 'wide = url.toString(QUrl::FullyEncoded).toStdWString()' <<<"$preprocessed" \
    || { echo "the Windows build does not hand the shell the fully encoded URL"; exit 1; }
if grep -q 'QDesktopServices::openUrl' <<<"$preprocessed"; then
    echo "the Windows build still opens links through the framework"
    exit 1
fi
echo "openurl.cpp compiles for Windows and calls ShellExecuteW"
