#pragma once
// A simulated T2 transmitter: found as a recorder of type "T2" (its version
// text names the firmware), then the "$T2," lines: transmit state and
// power, scrambler, frequency with its second value, and the frequency
// limits.
#include <cstdint>
#include <functional>
#include <string>

#include "tests/sim/RecorderBackedSim.h"

namespace sim {

struct T2SimConfig {
    // The VER reply text ("<word> <version> B<build>").
    std::string firmware = "T2 1.01 B44";
    bool highPower = true;
    bool scramblerOn = false;
    bool hasScrambler = true;  // without one, SCR queries and settings are refused
    int64_t frequencyHz = 160125000;
    int64_t secondValue = 12500;  // reported with each FRQ answer
    int64_t lowerHz = 152000000;  // the transmitter refuses frequencies outside
    int64_t upperHz = 172000000;
    bool answersRange = true;     // false: "$T2,NAK,RANGE"
    // Fields 3 and 4 of the RANGE answer as sent (empty: the limits above),
    // e.g. reversed or empty limits.
    std::string rangeFields;
    bool refuseTx = false;        // "$T2,NAK,TX" to every TX line
    // Lines of these kinds ("TX", "SCR", "FRQ", "RANGE") go unanswered.
    std::string silentKinds;
};

class T2Sim : public RecorderBackedSim {
public:
    explicit T2Sim(T2SimConfig config = {}, std::function<uint64_t()> nowMs = {});

    T2SimConfig State() const;
    void SetState(const T2SimConfig& config);

protected:
    bool TakeLine(const std::string& line) override;
    size_t OwnLineStart(const std::string& text) const override;

private:
    T2SimConfig m_config;
};

}  // namespace sim
