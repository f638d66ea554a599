#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix prepared for this test run
# (WINEPREFIX), quietly, and gives back its exit code.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prepared Wine prefix}"
export WINEDEBUG=-all
# No installer dialogs for Wine's .NET and HTML engines, which nothing here uses.
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
