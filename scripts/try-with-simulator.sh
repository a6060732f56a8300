#!/usr/bin/env bash
# Starts the program against a simulated device (a recorder, a Q1/Q2
# tracking unit with --type Q1 or Q2, or a PX1 unit with --type px1) on a
# pseudo-terminal, with scratch settings in a temporary folder (COM1 mapped
# to the simulator, Port=1, or 8001 for the PX1 port; download and WAV
# folders inside it). Options are passed to the
# simulator (see: build/tests/sim/corvane2-recorder-sim --help). With
# --type snf a store-and-forward receiver answers on the dual QuickUSB link
# (Port=3000): its serial line and data channel are two pseudo-terminals,
# which the program reaches through the stand-in module library of the
# build (see: build/tests/sim/corvane2-snf-sim --help). Everything
# is removed again when the program ends. CORVANE_BUILD_DIR names another
# build folder than build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"
simulator="$build/tests/sim/corvane2-recorder-sim"
program="$build/corvane2"

# --type snf: the receiver simulator and the stand-in module library.
snf=""
args=()
while [[ $# -gt 0 ]]; do
    if [[ "$1" == "--type" && "${2:-}" == "snf" ]]; then
        snf=1
        shift 2
        continue
    fi
    args+=("$1")
    shift
done
set -- ${args[@]+"${args[@]}"}
targets=(corvane2 corvane2-recorder-sim)
if [[ -n "$snf" ]]; then
    simulator="$build/tests/sim/corvane2-snf-sim"
    targets=(corvane2 corvane2-snf-sim quickusb_standin)
fi

if [[ ! -x "$simulator" || ! -x "$program" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" "${targets[@]}" >/dev/null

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
if [[ -n "$snf" ]]; then
    "$simulator" --paths "$scratch/ptys" --settings "$scratch/config/corvane2/Corvane2.ini" \
        --download-folder "$scratch/downloads" --wav-folder "$scratch/wav" "$@" >"$scratch/sim.out" &
else
    "$simulator" --settings "$scratch/config/corvane2/Corvane2.ini" \
        --download-folder "$scratch/downloads" --wav-folder "$scratch/wav" "$@" >"$scratch/sim.out" &
fi
sim_pid=$!

# The simulator prints its device path once the settings are written.
for _ in $(seq 1 100); do
    [[ -s "$scratch/sim.out" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || { echo "the simulator did not start" >&2; exit 1; }
    sleep 0.1
done
device="$(head -n 1 "$scratch/sim.out")"
[[ -n "$device" ]] || { echo "the simulator gave no device" >&2; exit 1; }

cd "$scratch/work"
if [[ -n "$snf" ]]; then
    echo "simulated receiver on $(tr '\n' ' ' <"$device")(dual QuickUSB link); files under $scratch"
    LD_LIBRARY_PATH="$build/tests/sim/quickusb-standin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        CORVANE_QUICKUSB_PTYS="$device" \
        XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" "$program"
else
    echo "simulated device on $device (COM1); files under $scratch"
    XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" "$program"
fi
