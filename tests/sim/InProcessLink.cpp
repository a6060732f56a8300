/*
 * Carries bytes between a test and a simulator; each call first collects a pending hang-up into
 * m_hungUp, which blocks both directions until Reconnect() clears it.
 */
#include "tests/sim/InProcessLink.h"

namespace sim {

void InProcessLink::CheckHangUp() {
    if (m_sim.TakeHangUp()) m_hungUp = true;
}

void InProcessLink::Write(std::string_view bytes) {
    CheckHangUp();
    if (!m_hungUp) m_sim.Feed(bytes);
}

std::string InProcessLink::Read(size_t max) {
    CheckHangUp();
    if (m_hungUp) return {};
    std::string out = m_sim.TakeOutput(max);
    // A hang-up that comes with these bytes blocks the next call; the bytes themselves are still
    // delivered.
    CheckHangUp();
    return out;
}

std::string InProcessLink::Exchange(std::string_view bytes) {
    Write(bytes);
    return Read();
}

bool InProcessLink::HungUp() {
    CheckHangUp();
    return m_hungUp;
}

void InProcessLink::Reconnect() {
    m_sim.TakeOutput();
    m_sim.TakeHangUp();
    m_hungUp = false;
}

std::string Exchange(SimulatedDevice& sim, std::string_view hostBytes) {
    sim.Feed(hostBytes);
    return sim.TakeOutput();
}

}  // namespace sim
