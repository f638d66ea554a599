#!/usr/bin/env bash
# Makes `apt-get source` work by adding a deb-src twin of each binary source
# already configured on this machine, so that no host name is written here.
# Handles one-line .list files and deb822 .sources files; does nothing when
# the framework's source package is already known.
set -euo pipefail

if apt-cache showsrc qtbase-opensource-src 2>/dev/null | grep -q '^Package:'; then
    exit 0
fi

dir=/etc/apt/sources.list.d
out_list="$dir/quorvane-deb-src.list"
out_sources="$dir/quorvane-deb-src.sources"

list_files=()
[[ -f /etc/apt/sources.list ]] && list_files+=(/etc/apt/sources.list)
for f in "$dir"/*.list; do
    [[ -f "$f" && "$f" != "$out_list" ]] && list_files+=("$f")
done
if ((${#list_files[@]})); then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "${list_files[@]}" >"$out_list.tmp"
    mv "$out_list.tmp" "$out_list"
fi

sources_files=()
for f in "$dir"/*.sources; do
    [[ -f "$f" && "$f" != "$out_sources" ]] && sources_files+=("$f")
done
if ((${#sources_files[@]})); then
    # A stanza is kept when its Types list binary packages; its Types line
    # then names source packages instead.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         {
             n = split($0, lines, "\n"); keep = 0; out = ""
             for (i = 1; i <= n; i++) {
                 if (lines[i] ~ /^Types:/) {
                     if (lines[i] ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1
                     lines[i] = "Types: deb-src"
                 }
                 if (lines[i] !~ /^#/) out = out lines[i] "\n"
             }
             if (keep) printf "%s\n", out
         }' "${sources_files[@]}" >"$out_sources.tmp"
    mv "$out_sources.tmp" "$out_sources"
fi

apt-get update -qq
