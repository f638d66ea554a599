#!/usr/bin/env bash
# Writes the seed inputs of one fuzz target into a corpus directory: for each
# length at which a fixed buffer of the program ends (the 255-byte name, the
# 1000-byte URL, the 1024-byte read-error text with its 81 fixed bytes), an
# input whose variable part has that many bytes.
#   fuzz/seeds.sh <target> <corpus-dir>
set -euo pipefail
target="$1"
out="$2"
lengths=(254 255 256 942 943 999 1000 1001 1023 1024)

# N copies of one text.
repeat() { local i; for ((i = 0; i < $2; ++i)); do printf '%s' "$1"; done; }
# put <file> <printf arguments...>: one seed input.
put() { local file="$1"; shift; printf "$@" >"$out/$file"; }

seeds() { # seeds <length>
    local n="$1"
    case "$target" in
    fuzz_filename)
        put "name-$n" 'http://h/%s' "$(repeat n "$n")"
        # The whole URL n bytes long: "http://h/" + directory + "/a.xml".
        put "url-$n" 'http://h/%s/a.xml' "$(repeat d $((n - 15)))" ;;
    fuzz_stringtoint)
        put "digits-$n" ' -%s' "$(repeat 7 "$n")" ;;
    fuzz_readerror)
        put "path-$n" '/tmp/zelk12345.tmp/Data/%s' "$(repeat x $((n - 24)))" ;;
    fuzz_config)
        put "config-$n" '[menu]\n1=%s\n2="Lumia, Series"\n3=PHOENIX\n[1]\nURL1=http://h/%s\nNEEDVERIFY=1\n[2]\nURL1=http://h/dir/\nNEEDVERIFY=2147483648\n[3]\nURL1=http://h/..\nNEEDVERIFY=-1\n' \
            "$(repeat N "$n")" "$(repeat u "$n")" ;;
    fuzz_xml)
        put "values-$n" '<?xml version="1.0"?>\n<f><m value="%s"><v value="v1"><l value="http://h/%s"/></v></m><!-- c --><m value="m2"/></f>\n' \
            "$(repeat m "$n")" "$(repeat l "$n")"
        # Nesting just below, at and above the depth bound of 256 levels.
        if ((n < 300)); then
            put "depth-$((n + 1))" '%s%s' "$(repeat '<a>' $((n + 1)))" "$(repeat '</a>' $((n + 1)))"
            put "entity-$n" '<!DOCTYPE f [<!ENTITY e "%s">]><f><m value="&e;&amp;&#x41;"/></f>' "$(repeat e "$n")"
            # An entity referenced again and again, in a value and in text,
            # directly and through a parameter entity: expanded, each outgrows
            # its input.
            put "references-$n" '<!DOCTYPE f [<!ENTITY e "%s">]><f><m value="%s"/>%s</f>' \
                "$(repeat e 16)" "$(repeat '&e;' "$n")" "$(repeat '&e;' "$n")"
            put "parameter-$n" '<!DOCTYPE f [<!ENTITY %% p "<!ENTITY e \x27%s\x27>"> %%p;]><f>%s</f>' \
                "$(repeat e 16)" "$(repeat '&e;' "$n")"
        fi
        # Oddities the document reader takes, before nesting and an entity
        # that it must not be handed.
        put "latin1-$n" '<f><m value="caf\xe9"/>%s</f>' "$(repeat '<a/>' $((n / 8)))"
        put "oddities-$n" '<?xml version="1.1" encoding="no-such"?><!DOCTYPE f [<!ENTITY e "\xe9%s">]><f a="1" a="2">&nbsp;\x01&e;%s</f>' \
            "$(repeat e "$n")" "$(repeat '<a>' $((n / 4)))" ;;
    fuzz_openurl)
        put "link-$n" 'https://example.com/%s' "$(repeat p $((n - 20)))" ;;
    *)
        echo "no seeds for $target" >&2
        exit 1 ;;
    esac
}

mkdir -p "$out"
for n in "${lengths[@]}"; do
    seeds "$n"
done
