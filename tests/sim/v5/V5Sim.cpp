/*
 * Answers the "$V2,RFSWITCH," lines of a simulated radio switch. TakeLine takes the keyword from
 * the third field, treats a line of three fields as a query and one of four as a setting, and
 * turns setting words into wire numbers through the two tables. Queries and settings share one
 * answer path, which reports the stored value after a change.
 */
#include "tests/sim/v5/V5Sim.h"

#include <vector>

#include "common/TextHelpers.h"

namespace sim {
namespace {

RecorderSimConfig V5Recorder() {
    RecorderSimConfig r;
    r.type = "V5RF";
    r.firmware = "V5 1.2";
    r.recorderId = "V5-00042";
    return r;
}

struct Word {
    const char* text;
    int wire;
};
constexpr Word kSwitching[] = {{"V5", 1}, {"TX", 2}, {"BOTH", 3}};
constexpr Word kFob[] = {{"DISABLED", 1}, {"ANY", 2}, {"PAIRED", 3}};

// The match is exact, including case, and out keeps its value when no word fits.
template <size_t N>
bool WireOf(const Word (&words)[N], const std::string& text, int& out) {
    for (const Word& w : words)
        if (text == w.text) {
            out = w.wire;
            return true;
        }
    return false;
}

// Ten digits fit easily into int64_t, so the limit can be checked after the loop: 2147483648 is
// read in full and then refused. A sign is not a digit, so "-1" fails.
bool PairCode(const std::string& s, int64_t& out) {
    if (s.empty() || s.size() > 10) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return out <= 2147483647;
}

}  // namespace

V5Sim::V5Sim(V5SimConfig config, std::function<uint64_t()> nowMs)
    : RecorderBackedSim(V5Recorder(), std::move(nowMs)), m_config(std::move(config)) {}

V5SimConfig V5Sim::State() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_config;
}

void V5Sim::SetState(const V5SimConfig& config) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_config = config;
}

size_t V5Sim::OwnLineStart(const std::string& text) const { return text.find("$V2,RFSWITCH,"); }

bool V5Sim::TakeLine(const std::string& line) {
    std::vector<std::string> f;
    SplitString(f, line, ',');
    if (f.size() < 3) return true;
    const std::string& kw = f[2];
    if (m_config.silent.count(kw)) return true;
    // A refused keyword gets its NAK here for queries as well as settings.
    const auto answer = [&](const std::string& value) {
        if (m_config.refused.count(kw)) {
            Reply(m_config.noise + "$V2,NAK,RFSWITCH," + kw);
            return;
        }
        Reply(m_config.noise + "$V2,ACK,RFSWITCH," + kw + (m_config.ackWithoutValue ? "" : "," + value));
    };
    const bool query = f.size() == 3;
    int wire = 0;
    int64_t code = 0;
    if (kw == "MODE" && query) {
        answer(std::to_string(m_config.mode));
    } else if (kw == "SWITCHING" && (query || (f.size() == 4 && WireOf(kSwitching, f[3], wire)))) {
        // The refusal is checked before storing too, so a refused setting leaves the state as it
        // was.
        if (!query && !m_config.refused.count(kw)) m_config.switching = wire;
        answer(std::to_string(m_config.switching));
    } else if (kw == "FOB" && (query || (f.size() == 4 && WireOf(kFob, f[3], wire)))) {
        if (!query && !m_config.refused.count(kw)) m_config.fob = wire;
        answer(std::to_string(m_config.fob));
    } else if (kw == "PAIR" && (query || (f.size() == 4 && PairCode(f[3], code)))) {
        if (!query && !m_config.refused.count(kw)) m_config.pairCode = code;
        answer(std::to_string(m_config.pairCode));
    } else {
        Reply(m_config.noise + "$V2,NAK,RFSWITCH," + kw);
    }
    return true;
}

}  // namespace sim
