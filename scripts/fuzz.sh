#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded time, so
# that every test run fuzzes a little.  Usage: scripts/fuzz.sh [seconds per target]
# (default SKY_FUZZ_SECONDS, else 30).  Seeds: tests/fuzz/seeds/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${SKY_FUZZ_SECONDS:-30}}"
cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz
# UBSan's findings come with the stack that led to them; the targets are built not to recover
# from one, so the first ends the run as a crash, with its input saved.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in build-fuzz/*_fuzz; do
    name="$(basename "$target" _fuzz)"
    mkdir -p "$work/$name"
    echo "fuzzing $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
            -artifact_prefix=build-fuzz/ "$work/$name" "tests/fuzz/seeds/$name" \
            >"$work/$name.log" 2>&1; then
        cat "$work/$name.log"
        echo "fuzzing $name found a fault; the input is above" >&2
        exit 1
    fi
    tail -n 12 "$work/$name.log"
done
