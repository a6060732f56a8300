#pragma once
// The simulators of the device families that are found as a recorder type
// (the PONG's type text) and then speak a dialect of their own, by that
// type: "T2" the T2 transmitter, "V3C" the DX10 module on its recorder,
// "W2P" the W2 Plus receiver, "V5RF" the V5 radio switch with its key fob.
#include <memory>
#include <string>

#include "tests/sim/SimulatedDevice.h"

namespace sim {

// None for a type that is a plain recorder.
std::unique_ptr<SimulatedDevice> MakeFamilySim(const std::string& type);

}  // namespace sim
