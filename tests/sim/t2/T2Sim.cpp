/*
 * Answers the "$T2," lines of a simulated transmitter from one configuration that serves both as
 * its live state and as its set of faults. OwnLineStart tells where such a line begins in the
 * received text, and TakeLine splits it at commas and replies by its second field. Accepted
 * settings are written back into the configuration, so later queries and State() see them.
 */
#include "tests/sim/t2/T2Sim.h"

#include <vector>

#include "common/TextHelpers.h"

namespace sim {
namespace {

RecorderSimConfig T2Recorder(const T2SimConfig& c) {
    RecorderSimConfig r;
    r.type = "T2";
    r.firmware = c.firmware;
    r.recorderId = "T2-00417";
    return r;
}

// Accepts digits alone. The limit of 12 keeps the sum well inside int64_t. On failure out may hold
// a partial value: "1e8" leaves 1.
bool WholeNumber(const std::string& s, int64_t& out) {
    if (s.empty() || s.size() > 12) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

// The base is initialised first, so T2Recorder reads the configuration before it is moved into
// m_config.
T2Sim::T2Sim(T2SimConfig config, std::function<uint64_t()> nowMs)
    : RecorderBackedSim(T2Recorder(config), std::move(nowMs)), m_config(std::move(config)) {}

T2SimConfig T2Sim::State() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_config;
}

void T2Sim::SetState(const T2SimConfig& config) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_config = config;
}

size_t T2Sim::OwnLineStart(const std::string& text) const { return text.find("$T2,"); }

bool T2Sim::TakeLine(const std::string& line) {
    std::vector<std::string> f;
    SplitString(f, line, ',');
    if (f.size() < 2) return true;
    const std::string& kind = f[1];
    // The added commas make this a whole-word search: ",FRQ,TX," contains ",TX," but not ",T,".
    if (("," + m_config.silentKinds + ",").find("," + kind + ",") != std::string::npos) return true;
    const std::string frq = std::to_string(m_config.frequencyHz) + "," + std::to_string(m_config.secondValue);
    if (kind == "TX") {
        if (m_config.refuseTx) {
            Reply("$T2,NAK,TX");
        } else if (f.size() == 2) {
            Reply(std::string("$T2,ACK,TX,ON,") + (m_config.highPower ? "HI" : "LO"));
        } else if (f.size() == 4 && f[2] == "ON" && (f[3] == "HI" || f[3] == "LO")) {
            m_config.highPower = f[3] == "HI";
            Reply("$T2,ACK,TX,ON," + f[3]);
        } else {
            // TX has no off state here, so "TX,OFF" ends up in this refusal.
            Reply("$T2,NAK,TX");
        }
    } else if (kind == "SCR") {
        if (!m_config.hasScrambler) {
            Reply("$T2,NAK,SCR");
        } else if (f.size() == 2) {
            Reply(std::string("$T2,ACK,SCR,") + (m_config.scramblerOn ? "ON" : "OFF"));
        } else if (f.size() == 3 && (f[2] == "ON" || f[2] == "OFF")) {
            m_config.scramblerOn = f[2] == "ON";
            Reply("$T2,ACK,SCR," + f[2]);
        } else {
            Reply("$T2,NAK,SCR");
        }
    } else if (kind == "FRQ") {
        int64_t hz = 0;
        if (f.size() == 2) {
            Reply("$T2,ACK,FRQ," + frq);
        } else if (f.size() == 3 && WholeNumber(f[2], hz) && hz >= m_config.lowerHz && hz <= m_config.upperHz) {
            m_config.frequencyHz = hz;
            // frq still holds the old frequency at this point, so the answer is put together anew.
            Reply("$T2,ACK,FRQ," + std::to_string(hz) + "," + std::to_string(m_config.secondValue));
        } else {
            // A refusal reports the frequency that stays in force.
            Reply("$T2,NAK,FRQ," + frq);
        }
    } else if (kind == "RANGE") {
        if (!m_config.answersRange || f.size() != 2)
            Reply("$T2,NAK,RANGE");
        else if (!m_config.rangeFields.empty())
            Reply("$T2,ACK,RANGE," + m_config.rangeFields);
        else
            Reply("$T2,ACK,RANGE," + std::to_string(m_config.lowerHz) + "," + std::to_string(m_config.upperHz));
    } else {
        Reply("$T2,NAK," + kind);
    }
    return true;
}

}  // namespace sim
