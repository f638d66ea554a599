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

# The libraries built from Debian's source live here, outside the checkout,
# each in a folder named after what it holds and marked complete only once it
# has installed whole.
cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/quorvane"

# Prints the newest complete cache folder whose name matches the pattern.
complete_cache() {
    local found
    found=$(find "$cache_root" -mindepth 2 -maxdepth 2 -name .complete -path "$cache_root/$1/.complete" \
        -printf '%h\n' 2>/dev/null | sort -V | tail -n 1)
    [[ -n "$found" ]] && echo "$found"
}

# Makes a scratch folder for one build; it is removed however the script ends.
new_scratch() {
    mkdir -p "$cache_root"
    scratch="$(mktemp -d "$cache_root/.build.XXXXXX")"
    trap 'rm -rf "$scratch"' EXIT
}

# Fetches a source package into the scratch folder, the newest version whose
# files the archive serves (a security update can be listed before its files
# are there), and prints the unpacked folder. Only versions whose upstream
# part starts with the given prefix are taken.
fetch_source() {
    local package=$1 wanted=$2 version
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -V -r -u); do
        [[ "${version#*:}" == "$wanted"* ]] || continue
        if (cd "$scratch" && apt-get source -qq "$package=$version" >&2 2>/dev/null); then
            find "$scratch" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1
            return 0
        fi
        echo "the archive does not serve $package $version, trying an older one" >&2
    done
    fail "no version $wanted* of $package could be fetched"
}

# Shows where a step's log went wrong and keeps the log beside the cache.
failed_log() {
    local log=$1
    cp "$scratch/$log" "$cache_root/failed-$log"
    grep -E -m 20 '(error|Error [0-9]+|No such file)' "$scratch/$log" >&2 || tail -n 40 "$scratch/$log" >&2
    echo "the whole log: $cache_root/failed-$log" >&2
}

# Runs one logged build step in the scratch folder; a failure keeps its log.
logged() {
    local log=$1 what=$2
    shift 2
    "$@" >"$scratch/$log" 2>&1 || { failed_log "$log"; fail "$what failed"; }
}

# Moves what was installed under the scratch root into its cache folder,
# marked complete, and prints the folder.
install_complete() {
    local prefix=$1
    touch "$scratch/root$prefix/.complete"
    rm -rf "$prefix"
    mv "$scratch/root$prefix" "$prefix"
    rm -f "$cache_root"/failed-*.log
    echo "$prefix"
}
