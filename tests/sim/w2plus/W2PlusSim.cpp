/*
 * Plays a receiver and its second unit, addressed by "$KRC," and "$KPC," lines. TakeLine reads the
 * unit from the third character of the first field and the keyword from the third field, then
 * replies through Answer or Refuse. Both put the configured noise in front, and Answer can swap
 * the real fields for garbage. Settings change the stored configuration, which later queries
 * report.
 */
#include "tests/sim/w2plus/W2PlusSim.h"

#include <vector>

#include "common/TextHelpers.h"

namespace sim {
namespace {

RecorderSimConfig W2PRecorder() {
    RecorderSimConfig r;
    r.type = "W2P";
    r.firmware = "W2P 2.03";
    r.recorderId = "W2-00311";
    return r;
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// out is written only for a valid word, so callers may pass the live setting directly.
bool OnOffField(const std::string& f, bool& out) {
    if (f != "ON" && f != "OFF") return false;
    out = f == "ON";
    return true;
}

}  // namespace

W2PlusSim::W2PlusSim(W2PlusSimConfig config, std::function<uint64_t()> nowMs)
    : RecorderBackedSim(W2PRecorder(), std::move(nowMs)), m_config(std::move(config)) {}

W2PlusSimConfig W2PlusSim::State() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_config;
}

void W2PlusSim::SetState(const W2PlusSimConfig& config) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_config = config;
}

size_t W2PlusSim::OwnLineStart(const std::string& text) const {
    const size_t r = text.find("$KRC,");
    return r != std::string::npos ? r : text.find("$KPC,");
}

void W2PlusSim::Answer(char unit, const std::string& keyword, const std::string& fields) {
    // Garbage is looked up by keyword without the unit, so an entry for VER replaces the answer of
    // both units. It alters just the reply: a setting sent along is still stored.
    const auto g = m_config.garbage.find(keyword);
    const std::string sent = g != m_config.garbage.end() ? g->second : fields;
    Reply(m_config.noise + "$K" + unit + "A,," + keyword + (sent.empty() ? "" : "," + sent));
}

void W2PlusSim::Refuse(char unit, const std::string& keyword) {
    Reply(m_config.noise + "$K" + unit + "N,," + keyword);
}

bool W2PlusSim::TakeLine(const std::string& line) {
    if (m_config.silent) return true;
    std::vector<std::string> f;
    SplitString(f, line, ',');
    if (f.size() < 3) return true;
    // This relies on the line starting at the position OwnLineStart found, where the first field
    // is "$KRC" or "$KPC".
    const char unit = f[0][2];
    const std::string& kw = f[2];
    const bool query = f.size() == 3;
    if (unit == 'P') {
        if (kw == "VER" && query) Answer('P', "VER", "KP 1.4");
        else if (kw == "RSQ" && query) Answer('P', "RSQ", std::to_string(m_config.quality));
        else Refuse('P', kw);
        return true;
    }
    const std::string channel = std::to_string(m_config.channel) + "," + std::to_string(m_config.level);
    if (kw == "VER" && query) {
        Answer('R', "VER", "W2P 2.03");
    } else if (kw == "CHN") {
        if (query) {
            Answer('R', "CHN", channel);
        } else if (f.size() == 4 && f[3].size() == 1 && f[3][0] >= '0' && f[3][0] <= '5') {
            m_config.channel = f[3][0] - '0';
            Answer('R', "CHN", std::to_string(m_config.channel) + "," + std::to_string(m_config.level));
        } else {
            Refuse('R', kw);
        }
    } else if (kw == "LNA" || kw == "LED") {
        // value refers to the stored setting itself, so OnOffField changes it while the condition
        // is evaluated.
        bool& value = kw == "LNA" ? m_config.lna : m_config.led;
        if (query || (f.size() == 4 && OnOffField(f[3], value)))
            Answer('R', kw, OnOff(value));
        else
            Refuse('R', kw);
    } else if (kw == "TON") {
        // Both tones are parsed into copies and stored together, so "TON,ON,XX" changes neither. A
        // query writes the same values back.
        bool t1 = m_config.tone1, t2 = m_config.tone2;
        if (query || (f.size() == 5 && OnOffField(f[3], t1) && OnOffField(f[4], t2))) {
            m_config.tone1 = t1;
            m_config.tone2 = t2;
            Answer('R', "TON", std::string(OnOff(t1)) + "," + OnOff(t2));
        } else {
            Refuse('R', kw);
        }
    } else {
        Refuse('R', kw);
    }
    return true;
}

}  // namespace sim
