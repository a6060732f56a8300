#pragma once
// A simulated W2 Plus receiver with its second unit (a recorder of type
// "W2P" for the PONG): channel with its signal level, low-noise amplifier,
// LED, two tones, and the second unit's signal quality.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tests/sim/RecorderBackedSim.h"

namespace sim {

struct W2PlusSimConfig {
    int channel = 2;   // 0..5 on the wire (1..6 in the dialog)
    int level = 3;     // -1 (searching) .. 5
    bool lna = false;
    bool led = true;
    bool tone1 = false;
    bool tone2 = true;
    int quality = 67;  // 0..100
    bool silent = false;  // answers nothing: the link is lost
    // Text put before every reply (noise on the line).
    std::string noise;
    // Keyword -> the fields after it, sent instead of the real ones (e.g.
    // {"RSQ", "abc"} or {"CHN", "x,y"}).
    std::map<std::string, std::string> garbage;
};

class W2PlusSim : public RecorderBackedSim {
public:
    explicit W2PlusSim(W2PlusSimConfig config = {}, std::function<uint64_t()> nowMs = {});

    W2PlusSimConfig State() const;
    void SetState(const W2PlusSimConfig& config);

protected:
    bool TakeLine(const std::string& line) override;
    size_t OwnLineStart(const std::string& text) const override;

private:
    void Answer(char unit, const std::string& keyword, const std::string& fields);
    void Refuse(char unit, const std::string& keyword);

    W2PlusSimConfig m_config;
};

}  // namespace sim
