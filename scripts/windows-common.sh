# Shared by the Windows build scripts: each step announces itself, and a
# failure names the step it stopped in.
current_step="starting"

step() {
    current_step="$1"
    echo "== $1" >&2
}

fail() {
    echo "FAILED while $current_step: $1" >&2
    exit 1
}

trap 'echo "FAILED while $current_step (exit $?)" >&2' ERR
