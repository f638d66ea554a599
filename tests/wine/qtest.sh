#!/usr/bin/env bash
# Runs a test program under Wine (see run.sh) and prints its log. A Windows
# test started without a console window sends its log to the debugger, not
# to standard output, so the log goes through a file.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Drive Z: is the Unix root.
"$(dirname "$0")/run.sh" "$@" -o "Z:$log,txt"
status=$?
cat "$log"
exit $status
