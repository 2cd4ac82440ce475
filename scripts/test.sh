#!/usr/bin/env bash
# Sets everything up, checks the sources' layout, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; the tests that drive the workers also run
# under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DSKY_SANITIZE=ON
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
scripts/format.sh
# Every run fuzzes the input decoders a little, in a clang build of its own.
scripts/fuzz.sh
# The tests that drive the workers, again under ThreadSanitizer in a build of their own.
scripts/tsan.sh
# The test summary stays the run's closing line.
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
