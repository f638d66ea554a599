#!/usr/bin/env bash
# Installs the dependencies, builds, starts the sample configuration service
# and runs the program against it.
#   With a display ($DISPLAY set): the program opens in a window; the run ends
#   when you close it.
#   Without one: the program runs under Xvfb; a screenshot of its main window
#   is written to build/quorvane-main-window.png, then the program is closed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build -j"$(nproc)" --target VelmorTools quorvane-sample-service closewindow

program=build/src/VelmorTools
screenshot=build/quorvane-main-window.png
pids=()
runtime_dir=
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if [[ -n "$runtime_dir" ]]; then
        rm -rf "$runtime_dir"
    fi
}
trap cleanup EXIT

# Polls `condition` (a command) every 0.1 s for up to `seconds`.
wait_for() {
    local seconds=$1
    shift
    for ((i = 0; i < seconds * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

service_log=build/sample-service.log
build/sample/service/quorvane-sample-service >"$service_log" 2>&1 &
pids+=($!)
if ! wait_for 10 grep -q 'Sample configuration service on' "$service_log"; then
    echo "The sample service did not start:" >&2
    cat "$service_log" >&2
    exit 1
fi
cat "$service_log"

if [[ -n "${DISPLAY:-}" ]]; then
    "$program"
    exit
fi

# No display: an Xvfb of our own, at 96 DPI (100 % display scaling). It picks
# a free display number and writes it to descriptor 3.
display_file=build/xvfb.display
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$display_file" 2>/dev/null &
pids+=($!)
wait_for 10 test -s "$display_file" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$display_file")"
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    # Qt wants a private runtime directory; mktemp makes one of mode 0700.
    runtime_dir=$(mktemp -d)
    export XDG_RUNTIME_DIR=$runtime_dir
fi

"$program" &
program_pid=$!
main_window() { xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1; }
has_main_window() { [[ -n "$(main_window)" ]]; }
if ! wait_for 60 has_main_window; then
    echo "The main window did not appear" >&2
    kill "$program_pid" 2>/dev/null || true
    exit 1
fi
window=$(main_window)
sleep 1 # let the window finish painting
import -window "$window" "$screenshot"
echo "Screenshot of the main window: $screenshot"

# Close it as a window manager's close button would, so that the program
# removes its working directory and ends normally.
build/tests/closewindow "$window"
status=0
wait "$program_pid" || status=$?
echo "The program ended with exit code $status"
exit "$status"
