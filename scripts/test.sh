#!/usr/bin/env bash
# Sets everything up, checks the sources' layout, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test; the tests that drive the workers also run
# under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
# The sanitizers' options and suppressions come with the tests from the build
# (tests/CMakeLists.txt), so a plain `ctest` in the tree runs them as this script does.
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DSKY_SANITIZE=ON
scripts/format.sh
# Every run fuzzes the input decoders a little, in a clang build of its own.
scripts/fuzz.sh
# The tests that drive the workers, again under ThreadSanitizer in a build of their own.
scripts/tsan.sh
# The test summary stays the run's closing line.
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
