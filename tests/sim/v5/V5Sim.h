#pragma once
// A simulated V5 radio switch with its key fob (a recorder of type "V5RF"
// for the PONG): its mode, its switching mode, the fob's mode and the
// pairing code, each asked and set with a "$V2,RFSWITCH," line.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "tests/sim/RecorderBackedSim.h"

namespace sim {

struct V5SimConfig {
    int mode = 2;       // "$V2,ACK,RFSWITCH,MODE,<mode>": 2 the switch with its chooser
    int switching = 2;  // wire values: 1 V5, 2 TX, 3 BOTH
    int fob = 3;        // 1 DISABLED, 2 ANY, 3 PAIRED
    int64_t pairCode = 4711;
    // Acknowledgements without their value field ("$V2,ACK,RFSWITCH,FOB").
    bool ackWithoutValue = false;
    // Keywords ("SWITCHING", "PAIR", "FOB", "MODE") answered with a refusal,
    // and keywords not answered at all.
    std::set<std::string> refused;
    std::set<std::string> silent;
    std::string noise;  // put before every reply
};

class V5Sim : public RecorderBackedSim {
public:
    explicit V5Sim(V5SimConfig config = {}, std::function<uint64_t()> nowMs = {});

    V5SimConfig State() const;
    void SetState(const V5SimConfig& config);

protected:
    bool TakeLine(const std::string& line) override;
    size_t OwnLineStart(const std::string& text) const override;

private:
    V5SimConfig m_config;
};

}  // namespace sim
