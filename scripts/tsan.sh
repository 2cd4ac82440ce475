#!/usr/bin/env bash
# Builds what the tests that drive the workers need with ThreadSanitizer, in a tree of its own,
# and runs those tests: the simulator and panel supervision workers, the worker prompts, the
# shutdown with running workers, and the end-to-end roads (skybridge as its own process, built
# the same way; the firmware road also runs fwloader, installed with skybridge into a program
# folder from this tree).  A race reported by a test program or by a program it started fails
# the run.
# Usage: scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
WORKER_TESTS='^(SimWorker|PassWait|Supervision|SupervisionSwitch|PanelShutdown)\.|NotTheSimulator|BrokenSessions|WorkerPrompt|OddFirmwareScan|Road'
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TSAN=ON >/dev/null
cmake --build build-tsan --target test_bridge_app test_e2e
# The tests come with ThreadSanitizer's options and suppressions from the build, and with a
# check that fails the run on any report, from a test or a program it started, shown in full
# (tests/CMakeLists.txt); a plain `ctest` in the tree does the same.
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -R "$WORKER_TESTS"
