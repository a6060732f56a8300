#pragma once
// The in-process transport of a simulated recorder: the test plays the host,
// writing bytes to the recorder and reading what it sends back, with no
// device and no thread. Time is whatever clock the simulator was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/sim/RecorderSim.h"

namespace sim {

class InProcessLink {
public:
    explicit InProcessLink(RecorderSim& sim) : m_sim(sim) {}

    // Host to recorder; dropped while hung up.
    void Write(std::string_view bytes);
    // Recorder to host: the bytes ready now; empty while hung up.
    std::string Read(size_t max = SIZE_MAX);
    // Write, then Read.
    std::string Exchange(std::string_view bytes);
    // True after a hang-up fault, until Reconnect().
    bool HungUp();
    // The link is back; what the recorder had queued is lost.
    void Reconnect();

private:
    void CheckHangUp();
    RecorderSim& m_sim;
    bool m_hungUp = false;
};

// Feeds hostBytes and returns the device bytes ready afterwards.
std::string Exchange(RecorderSim& sim, std::string_view hostBytes);

}  // namespace sim
