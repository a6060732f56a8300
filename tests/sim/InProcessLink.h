#pragma once
// The in-process transport of a simulated device: the test plays the host,
// writing bytes to the device and reading what it sends back, with no
// device and no thread. Time is whatever clock the simulator was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/sim/SimulatedDevice.h"

namespace sim {

class InProcessLink {
public:
    explicit InProcessLink(SimulatedDevice& sim) : m_sim(sim) {}

    // Host to device; dropped while hung up.
    void Write(std::string_view bytes);
    // Device to host: the bytes ready now; empty while hung up.
    std::string Read(size_t max = SIZE_MAX);
    // Write, then Read.
    std::string Exchange(std::string_view bytes);
    // True after a hang-up fault, until Reconnect().
    bool HungUp();
    // The link is back; what the device had queued is lost.
    void Reconnect();

private:
    void CheckHangUp();
    SimulatedDevice& m_sim;
    bool m_hungUp = false;
};

// Feeds hostBytes and returns the device bytes ready afterwards.
std::string Exchange(SimulatedDevice& sim, std::string_view hostBytes);

}  // namespace sim
