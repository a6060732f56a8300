#!/usr/bin/env bash
# Starts the program against a simulated device (a recorder, a Q1/Q2
# tracking unit with --type Q1 or Q2, or a PX1 unit with --type px1) on a
# pseudo-terminal, with scratch settings in a temporary folder (COM1 mapped
# to the simulator, Port=1, or 8001 for the PX1 port; download and WAV
# folders inside it). Options are passed to the
# simulator (see: build/tests/sim/corvane2-recorder-sim --help). Everything
# is removed again when the program ends. CORVANE_BUILD_DIR names another
# build folder than build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"
simulator="$build/tests/sim/corvane2-recorder-sim"
program="$build/corvane2"

if [[ ! -x "$simulator" || ! -x "$program" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" corvane2 corvane2-recorder-sim >/dev/null

scratch="$(mktemp -d "${TMPDIR:-/tmp}/corvane2-sim.XXXXXX")"
sim_pid=""
cleanup() {
    if [[ -n "$sim_pid" ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$scratch/config/corvane2" "$scratch/downloads" "$scratch/wav" "$scratch/work"
"$simulator" --settings "$scratch/config/corvane2/Corvane2.ini" \
    --download-folder "$scratch/downloads" --wav-folder "$scratch/wav" "$@" >"$scratch/sim.out" &
sim_pid=$!

# The simulator prints its device path once the settings are written.
for _ in $(seq 1 100); do
    [[ -s "$scratch/sim.out" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "the simulator did not start" >&2; exit 1; }
    sleep 0.1
done
device="$(head -n 1 "$scratch/sim.out")"
[[ -n "$device" ]] || { echo "the simulator gave no device" >&2; exit 1; }
echo "simulated device on $device (COM1); files under $scratch"

cd "$scratch/work"
XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" "$program"
