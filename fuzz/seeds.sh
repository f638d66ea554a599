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
    fuzz_plainini)
        put "escapes-$n" '[menu]\n1="%s, b" ; c\n2=\\x41\\101\\t\\"q\\"\\\n  x\n[%%General]\n%%U0041%%2F=%s\n[General]\nk=a,b , "c,d"\n' \
            "$(repeat N "$n")" "$(repeat v "$n")" ;;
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
        put "link-$n" 'https://example.com/%s' "$(repeat p $((n - 20)))"
        # Near misses: another scheme, a control character, an empty host,
        # a non-ASCII letter in the scheme.
        if ((n == lengths[0])); then
            put file-scheme 'file:///etc/passwd'
            put other-scheme 'FTP://example.com/a'
            put control-character 'HTTPS://example.com/a\x01b'
            put empty-host 'http://user@:80/a'
            put long-s-scheme 'http\xc5\xbf://example.com/'
        fi ;;
    *)
        echo "no seeds for $target" >&2
        exit 1 ;;
    esac
}

# Values that QSettings' own INI format decodes as typed values: each of these
# aborted every start (bad_alloc, or a stack overflow for the nested lists).
typed_values() {
    put "variant-name" '[menu]\n1="@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"\n[1]\nURL1=http://h/a.xml\n'
    put "variant-url" '[menu]\n1=PHOENIX\n[1]\nURL1="@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"\n'
    put "variant-needverify" '[menu]\n1=PHOENIX\n[1]\nURL1=http://h/a.xml\nNEEDVERIFY="@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"\n'
    put "variant-quoted" '[menu]\n1=@Var"iant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"\n'
    put "variant-escaped" '[menu]\n1=\\x40Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n'
    # 100,000 levels, in raw bytes to stay below libFuzzer's 1 MB input bound.
    put "variant-nested" '[menu]\n1=@Variant(%b)\n' "$(repeat '\0\0\0\t\0\0\0\01' 100000)"
    put "typed-others" '[menu]\n1=@ByteArray(a)\n2=@Invalid()\n3=@Rect(1 2 3 4)\n4=@@x\n5=@String(b), @Variant()\n'
}

mkdir -p "$out"
for n in "${lengths[@]}"; do
    seeds "$n"
done
if [[ $target == fuzz_config ]]; then
    typed_values
fi
