#!/usr/bin/env bash
# Runs a test program under Wine (see qtest.sh) on a display scaled to the
# given DPI (96 is 100 %, 144 is 150 %), in a copy of the prepared Wine prefix
# of its own, so that tests running beside it keep their 96 DPI.
#   dpi.sh <dpi> <program> [arguments]
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prepared Wine prefix}"
dpi=$1
shift
copy=$(mktemp -d "${WINEPREFIX%/}-dpi$dpi.XXXXXX")
cleanup() {
    WINEPREFIX="$copy" wineserver -k 2>/dev/null || true
    WINEPREFIX="$copy" wineserver -w 2>/dev/null || true
    rm -rf "$copy"
}
trap cleanup EXIT
cp -a "$WINEPREFIX/." "$copy/"
export WINEPREFIX="$copy"
"$(dirname "$0")/run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
QUORVANE_DISPLAY_DPI=$dpi "$(dirname "$0")/qtest.sh" "$@"
