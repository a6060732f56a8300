#pragma once
// A simulated DX10 GSM module on its recorder (a recorder of type "V3C"):
// the module sleeps until a "*" wakes it, echoes that "*", stays awake for
// 20 s after each exchange, and answers "*<code>##" and "*<code>#<value>#"
// with "*DX,<code>,<value>,ACK|NAK|INV". Lines that arrive while it sleeps
// are lost.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "tests/sim/RecorderBackedSim.h"

namespace sim {

struct DX10SimConfig {
    bool startAsleep = true;
    int starsToWake = 1;       // this many "*" in a row wake it
    uint32_t echoDelayMs = 0;  // its echo follows the waking "*" after this long
    uint32_t awakeMs = 20000;
    // The settings by code; every code the module knows has one.
    std::map<int, std::string> values;
    std::set<int> silentCodes;                // never answered
    std::set<int> invalidCodes;               // writes answered INV
    std::set<int> malformedOnceCodes;         // answered once with a line of two fields
    std::map<int, std::string> statusOverrides;  // answered with this status instead
};

// The module's settings as it leaves the maker.
std::map<int, std::string> DefaultDX10Values();

class DX10Sim : public RecorderBackedSim {
public:
    explicit DX10Sim(DX10SimConfig config = {}, std::function<uint64_t()> nowMs = {});

    bool IsAwake() const;
    std::optional<std::string> Value(int code) const;
    // Codes written, in order.
    std::vector<int> Written() const;
    void SetConfig(const DX10SimConfig& config);

protected:
    bool TakeLine(const std::string& line) override;
    bool TakeByte(char c) override;
    void OnTick(uint64_t nowMs) override;
    size_t OwnLineStart(const std::string& text) const override;

private:
    DX10SimConfig m_config;
    bool m_awake = false;
    uint64_t m_awakeUntil = 0;
    int m_stars = 0;
    std::optional<uint64_t> m_echoDue;
    std::vector<int> m_written;
};

}  // namespace sim
