#!/usr/bin/env bash
# Sets everything up, builds, installs the program folder into a temporary folder of this run
# and runs the main job on it: the simulator stand-in flying a stock aircraft, the panel
# emulator on a pseudo-terminal linked as COM3, and skybridge started in its program folder
# between them (on the display when there is one, else offscreen).  Shows the panel's display
# lines as the bridge drives them.  Ctrl-C stops it all.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=OFF

build=$root/build
scenario=${SKY_SCENARIO:-$root/tools/simulator/scenarios/stock-a20n-2024.json}
run=$(mktemp -d "${TMPDIR:-/tmp}/skybridge-run.XXXXXX")
pids=()

stop() {
    trap - INT TERM EXIT
    # skybridge first, so that it darkens the panel while the emulator still listens.
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$run"
    echo "run.sh: stopped"
}
trap stop INT TERM EXIT

# The program folder as a user gets it, laid out by the build's own install.
program=$run/skybridge
cmake --install "$build" --prefix "$program" >/dev/null

# Everything of this run stays in its folder: ports, simulator configuration, settings, log.
export SKYBRIDGE_PORTS=$run/ports
export APPDATA=$run/appdata
mkdir -p "$SKYBRIDGE_PORTS" "$APPDATA"
# Started in its folder, the bridge keeps its settings and log in the folder's "Velmora". The
# saved Community folders already hold the companion add-on, so it opens on its main page;
# the add-on folder comes from the program folder.
addon=$(ls -d "$program/Velmora/"*/ | head -n 1)
for edition in 2020 2024; do
    mkdir -p "$run/community$edition"
    cp -r "$addon" "$run/community$edition/"
done
printf '%s' "$run/community2020" >"$program/Velmora/path.txt"
printf '%s' "$run/community2024" >"$program/Velmora/path2024.txt"
printf '0' >"$program/Velmora/expedstatus.txt"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then export QT_QPA_PLATFORM=offscreen; fi

# The stand-in listens on a free loopback port and prints it with "ready"; the bridge finds it
# through the SimConnect.cfg in its working directory (the program folder), as it finds a
# simulator elsewhere.
"$build/tools/simulator/sim-standin" --port 0 "$scenario" </dev/null >"$run/standin.out" &
pids=($! "${pids[@]}")
port=""
for _ in $(seq 200); do
    port=$(sed -n 's/^ready \([0-9]*\)$/\1/p' "$run/standin.out")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "run.sh: the simulator stand-in did not start" >&2; exit 1; }
printf '[SimConnect]\nProtocol=IPv4\nAddress=127.0.0.1\nPort=%s\n' "$port" >"$program/SimConnect.cfg"
"$build/tools/panel_emulator/panel-emulator" --com 3 </dev/null > >(sed -u 's/^/panel: /') &
pids=($! "${pids[@]}")
# The pseudo-terminal is linked once the emulator runs.
for _ in $(seq 100); do [ -e "$SKYBRIDGE_PORTS/COM3" ] && break; sleep 0.05; done
(cd "$program" && exec ./skybridge) &
pids=($! "${pids[@]}")

echo "run.sh: skybridge runs in $program (log: $program/Velmora/Velmora_log.txt); Ctrl-C stops"
wait "${pids[0]}" || true
