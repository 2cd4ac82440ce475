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
WORKER_TESTS='^(SimWorker|Supervision|SupervisionSwitch|PanelShutdown)\.|NotTheSimulator|WorkerPrompt|OddFirmwareScan|Road'
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TSAN=ON >/dev/null
cmake --build build-tsan --target test_bridge_app test_e2e
reports="$(mktemp -d)"
trap 'rm -rf "$reports"' EXIT
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:log_path=$reports/race:history_size=4"
# Qt's own event loop rather than GLib's, which is not built with ThreadSanitizer either.
export QT_NO_GLIB=1 QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -R "$WORKER_TESTS" || status=1
if compgen -G "$reports/race*" >/dev/null; then
    cat "$reports"/race*
    echo "ThreadSanitizer reported the races above" >&2
    status=1
fi
exit "$status"
