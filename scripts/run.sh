#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job on its built-in defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=OFF
exec build/bridge/skybridge "$@"
