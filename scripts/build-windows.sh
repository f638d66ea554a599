#!/usr/bin/env bash
# Builds the Windows program, VelmorTools.exe, into build-windows/src/: one
# self-contained, stripped file with a static framework (built once from
# Debian's source package, with OpenSSL linked in, and cached outside the
# checkout: see windows-qt.sh), the static C and C++ runtimes and threads, and
# its icon, version block and manifest.
#   scripts/build-windows.sh            the program only
#   scripts/build-windows.sh --tests    the program and the test suite
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-common.sh

targets=(--target VelmorTools)
[[ "${1:-}" == "--tests" ]] && targets=()

step "installing the MinGW-w64 toolchain and the build tools"
bash scripts/install-deps.sh

step "checking the tools"
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-windres cmake make; do
    command -v "$tool" >/dev/null || fail "$tool is missing"
done
qm=/usr/share/qt5/translations/qtbase_zh_CN.qm
[[ -f "$qm" ]] || fail "$qm is missing"

step "getting the static framework and the OpenSSL it links"
qt_prefix="$(bash scripts/windows-qt.sh)"
openssl_prefix="$(bash scripts/windows-openssl.sh)"

step "configuring the Windows build"
cmake -S . -B build-windows \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt_prefix;$openssl_prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_QT_ZH_CN_QM="$qm" >/dev/null

step "compiling the Windows build"
cmake --build build-windows -j"${JOBS:-$(nproc)}" "${targets[@]}"
echo "Built $PWD/build-windows/src/VelmorTools.exe"
