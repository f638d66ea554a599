#!/usr/bin/env bash
# Builds the Windows program and its test suite (scripts/build-windows.sh),
# runs the suite under Wine in Xvfb, then checks the built VelmorTools.exe
# from the Linux side: what the file holds, and the program run under Wine
# against the sample catalogue. One fresh Wine prefix serves the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-common.sh

step "installing Wine, its fonts, a Chinese face, Xvfb and the Chinese locale"
bash scripts/install-deps.sh wine wine64 fonts-wine fonts-wqy-microhei locales
# Wine takes its ANSI code page from the Unix locale, which must exist.
locale -a | grep -qx 'zh_CN.utf8' || localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
command -v wine >/dev/null || fail "wine is missing"

step "building the Windows program and its tests"
bash scripts/build-windows.sh --tests

step "preparing a fresh Wine prefix"
export WINEPREFIX="$PWD/build-windows/wineprefix"
rm -rf "$WINEPREFIX"
WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
# The window asks for 微软雅黑 (Microsoft YaHei), which Windows has and Wine
# lacks: a Chinese face from Debian stands in, so that every text is drawn as
# on Windows. The names go through a UTF-8 locale.
for name in 微软雅黑 'Microsoft YaHei'; do
    LC_ALL=C.UTF-8 tests/wine/run.sh reg add 'HKCU\Software\Wine\Fonts\Replacements' \
        /v "$name" /d 'WenQuanYi Micro Hei' /f >/dev/null
done
wineserver -w

step "running the test suite under Wine"
# Wine draws through X even for programs whose windows stay off screen. Its
# server and background programs start first, apart from the tests, which
# would otherwise wait for them on their inherited output; they end before
# the display does.
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
    wineserver -p
    tests/wine/run.sh wineboot </dev/null >/dev/null 2>&1
    status=0
    ctest --test-dir build-windows --output-on-failure -j"${JOBS:-4}" || status=$?
    wineserver -k
    wineserver -w
    exit $status'

step "building the Linux checks of the Windows program"
cmake -S . -B build-windows-check -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVANE_WINDOWS_PROGRAM="$PWD/build-windows/src/VelmorTools.exe" >/dev/null
cmake --build build-windows-check -j"${JOBS:-$(nproc)}" --target tst_winerun

step "checking the Windows program from the Linux side"
ctest --test-dir build-windows-check -R '^(windows_exe|tst_winerun)$' --output-on-failure
wineserver -w
