#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job on its built-in defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=OFF
# Without a display the window runs offscreen; SIGINT (Ctrl-C) closes it cleanly.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
exec build/bridge/skybridge "$@"
