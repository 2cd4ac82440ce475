#!/usr/bin/env bash
# Sets everything up, builds, installs the program folder into a temporary folder of this run
# and runs the main job on it: the simulator stand-in flying a stock aircraft, the panel
# emulator on a pseudo-terminal linked as COM3, and skybridge started in its program folder
# between them (on the display when there is one, else offscreen).  Shows the panel's display
# lines as the bridge drives them.  Ctrl-C stops it all; a bridge that ends by itself before
# that stops it all too, and the run fails with its exit status shown.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKY_TESTS=OFF

build=$root/build
scenario=${SKY_SCENARIO:-$root/tools/simulator/scenarios/stock-a20n-2024.json}
run=$(mktemp -d "${TMPDIR:-/tmp}/skybridge-run.XXXXXX")
pids=()

# How long each process of the run gets to end once asked, above all the bridge to darken the
# panel (a few lines on the serial line, well under a second): room for a loaded machine, yet a
# bridge that hangs holds the terminal only briefly before it is killed.
grace_tenths=50

stop() {
    # A Ctrl-C pressed again (or a TERM) while stopping must not cut the stop short, which would
    # leave processes and the run's folder behind.
    trap '' INT TERM
    trap - EXIT
    # One after the other, skybridge first, so that it darkens the panel while the emulator
    # still listens; one that does not end in time is killed, so that the rest still ends.
    local pid tenths
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        tenths=$grace_tenths
        while kill -0 "$pid" 2>/dev/null && ((tenths-- > 0)); do sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$run"
}
trap 'stop; echo "run.sh: stopped"; exit 0' INT TERM
trap stop EXIT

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
# The bridge allows one instance per desktop session, found through a lock and a socket in
# XDG_RUNTIME_DIR; a private one of this run lets it run beside a bridge the user already has
# open.  The display's and the session bus's sockets, found in the desktop's XDG_RUNTIME_DIR
# when named without a path, are named with theirs so that the bridge still reaches them.
session=$run/session
mkdir -m 700 "$session"
if [ -n "${XDG_RUNTIME_DIR:-}" ]; then
    if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ]; then
        export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
    fi
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then
        export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    fi
fi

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
# Ctrl-C reaches neither the emulator (a session of its own) nor its lines (sed ignores it):
# they go on until the bridge has darkened the panel.  The line filter is this script's own
# child, so that the stop waits for it too; it ignores the stop's TERM and ends once the
# emulator is gone and its last lines are shown.
exec {lines}> >(trap '' INT TERM && exec sed -u 's/^/panel: /')
pids=($! "${pids[@]}")
setsid "$build/tools/panel_emulator/panel-emulator" --com 3 </dev/null >&"$lines" &
pids=($! "${pids[@]}")
exec {lines}>&-
# The pseudo-terminal is linked once the emulator runs.
for _ in $(seq 100); do [ -e "$SKYBRIDGE_PORTS/COM3" ] && break; sleep 0.05; done
(cd "$program" && XDG_RUNTIME_DIR=$session exec ./skybridge) &
pids=($! "${pids[@]}")

echo "run.sh: skybridge runs in $program (log: $program/Velmora/Velmora_log.txt); Ctrl-C stops"
# Ctrl-C ends the run in its trap; getting past this wait means the bridge ended by itself.
status=0
wait "${pids[0]}" || status=$?
why="exit status $status"
if ((status == 255)); then
    why+=", i.e. -1: another skybridge holds this session"
elif ((status > 128)) && signal=$(kill -l "$status" 2>/dev/null); then
    why+=", killed by SIG$signal"
fi
echo "run.sh: skybridge ended before Ctrl-C ($why); stopping the rest" >&2
exit 1
