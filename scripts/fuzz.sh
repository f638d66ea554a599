#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang with ASan + UBSan) and runs each
# for a fixed short time, starting from seeds at the lengths of the program's
# fixed buffers. Exits non-zero when a target breaks; the input that broke it
# is left in build-fuzz/artifacts/<target>/.
#   scripts/fuzz.sh                 every target, FUZZ_SECONDS (20) each
#   scripts/fuzz.sh fuzz_filename   only the targets named
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build=build-fuzz

bash scripts/install-deps.sh
cmake -S fuzz -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

targets=("$@")
if ((${#targets[@]} == 0)); then
    # Every target the build defines, as its configuration listed them.
    mapfile -t targets <"$build/fuzz-targets.txt"
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# QSettings keeps every INI file it has read in a process-wide cache, so each
# input of the configuration targets looks like a leak and costs a full leak
# scan (a tenth of the speed). The reader's own leaks are caught by the
# sanitizer test build. Both start from a dictionary of INI syntax and typed
# values; the family-file target from one of XML's entity syntax.
declare -A options=([fuzz_config]="-detect_leaks=0 -dict=fuzz/ini.dict"
                    [fuzz_plainini]="-detect_leaks=0 -dict=fuzz/ini.dict"
                    [fuzz_xml]="-dict=fuzz/xml.dict")

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    bash fuzz/seeds.sh "$target" "$corpus"
    echo "== $target: ${seconds} s"
    if ! QT_QPA_PLATFORM=offscreen \
        LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
            -print_final_stats=1 ${options[$target]:-} -artifact_prefix="$artifacts/" "$corpus" >"$build/$target.log" 2>&1; then
        tail -n 40 "$build/$target.log"
        failed+=("$target")
    else
        grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units)' "$build/$target.log" || true
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing broke: ${failed[*]}" >&2
    exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran ${seconds} s each without a fault"
