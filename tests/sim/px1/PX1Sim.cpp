/*
 * Turns fed bytes into lines, and lines into stored settings and replies. Feed gathers a line and
 * passes it to OnLine, which splits it at commas, applies the faults, updates the config and
 * appends the answer to an output buffer that TakeOutput drains. The public methods take the mutex
 * in Impl; Impl's own functions expect it to be held and must not take it, since it is not
 * recursive.
 */
#include "tests/sim/px1/PX1Sim.h"

#include <cstdlib>
#include <mutex>

#include "common/TextHelpers.h"

namespace sim {

namespace {

// Bytes beyond this are dropped, but the line still runs on to its CR or LF.
constexpr size_t kMaxLine = 4096;

// Field numbers below count empty fields too: "$KSC,,PING" has its keyword in field 2.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> out;
    SplitString(out, line, ',');
    return out;
}

// An empty value leaves what the unit holds.
void Set(std::string& stored, const std::vector<std::string>& f, size_t i) {
    // A missing field is treated like an empty one, so a query can run through the same code as a
    // setting line and change nothing.
    if (i < f.size() && !f[i].empty())
        stored = f[i];
}

std::string Join(const std::string* values, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += (i ? "," : "") + values[i];
    return out;
}

}  // namespace

struct PX1Sim::Impl {
    mutable std::mutex mutex;
    PX1SimConfig c;
    PX1SimFaults faults;
    std::string out;
    std::string line;
    bool inLine = false;
    std::vector<std::string> hostLines;
    int formats = 0;

    void Reply(const std::string& keyword, const std::string& rest) {
        // The replacement stands for the whole line, with only CR LF added. Settings were already
        // stored by the time this is called.
        if (const auto it = faults.replaceReply.find(keyword); it != faults.replaceReply.end()) {
            out += it->second + "\r\n";
            return;
        }
        // Without further content the comma is left out too, as in "$KSA,PX1-0007,FMT".
        out += "$KSA," + c.serial + "," + keyword + (rest.empty() ? "" : "," + rest) + "\r\n";
    }

    std::string TimerReply(const std::string& how, int n) const {
        const PX1SimTimer& t = c.timers[static_cast<size_t>(n)];
        return how + "," + std::to_string(n) + "," + t.mode + "," + t.notify + "," + t.date + "," + t.time + "," +
               t.duration + "," + t.repeat + ",";
    }

    std::string TriggerReply(int n) const {
        const std::string& notify = c.triggerNotify[static_cast<size_t>(n)];
        // Whatever is stored other than OFF is reported with the fault setting's word, so a stored
        // "ON" can be answered as "SMS".
        const std::string word = notify == "OFF" ? "OFF" : faults.triggerNotifyReplyWord;
        return std::to_string(n) + "," + c.triggerMode[static_cast<size_t>(n)] + "," + word + ",,";
    }

    void OnLine(const std::string& text) {
        // Recorded before any check, so lines that stay unanswered are in the transcript as well.
        hostLines.push_back(text);
        const size_t dollar = text.find('$');
        if (dollar == std::string::npos || faults.silent)
            return;
        const std::vector<std::string> f = SplitFields(text.substr(dollar));
        if (f.size() < 3 || f[0] != "$KSC")
            return;
        // PWD stands in field 1, where other lines are empty, and is handled before ignoreFirst
        // and refuse, which therefore do not touch it. The PIN changes only if both copies agree
        // and have four characters; the reply is the same either way.
        if (f[1] == "PWD") {
            if (f.size() >= 4 && f[2] == f[3] && f[2].size() == 4)
                c.pin = f[2];
            Reply("PWD", "");
            return;
        }
        const std::string& kw = f[2];
        // An ignored line is not stored either. With a count of 2 the third line is the first to
        // be handled, and only then can refuse apply.
        if (auto it = faults.ignoreFirst.find(kw); it != faults.ignoreFirst.end() && it->second > 0) {
            --it->second;
            return;
        }
        if (faults.refuse.count(kw)) {
            out += "$KSN," + c.serial + "," + kw + "\r\n";
            return;
        }
        const bool query = f.size() == 3;
        if (kw == "PING") {
            // Written directly rather than through Reply, so replaceReply does not affect it; the
            // same holds for the "$KSN" lines.
            out += "$KSA,,PONG,PX1\r\n";
        } else if (kw == "VER") {
            Reply(kw, c.version);
        } else if (kw == "TIME") {
            if (!query) {
                // The stored form is an eight-character date, a comma and the time, so a
                // configured time must keep that shape. With "20240517,102030" held, a line giving
                // only the date 20250102 leaves "20250102,102030".
                std::string date = c.time.substr(0, 8), time = c.time.substr(9);
                Set(date, f, 3);
                Set(time, f, 4);
                c.time = date + "," + time;
            }
            Reply(kw, c.time);
        } else if (kw == "FMT") {
            // Only counted; the settings stay as they are.
            ++formats;
            Reply(kw, "");
        } else if (kw == "GEN") {
            Set(c.generalMode, f, 3);
            Set(c.generalNotify, f, 4);
            Reply(kw, c.generalMode + "," + c.generalNotify);
        } else if (kw == "TMR" && f.size() >= 5) {
            // atoi gives 0 for text that is no number, which selects timer 0. A TMR line with
            // fewer than five fields does not get here and ends in the last branch with "$KSN".
            const int n = std::atoi(f[4].c_str());
            if (n < 0 || n > 4 || (f[3] != "QRY" && f[3] != "PGM")) {
                out += "$KSN," + c.serial + ",TMR\r\n";
                return;
            }
            PX1SimTimer& t = c.timers[static_cast<size_t>(n)];
            // Only PGM stores; a QRY line leaves the timer alone even if it carries more fields.
            if (f[3] == "PGM") {
                Set(t.mode, f, 5);
                Set(t.notify, f, 6);
                Set(t.date, f, 7);
                Set(t.time, f, 8);
                Set(t.duration, f, 9);
                Set(t.repeat, f, 10);
            }
            Reply(kw, TimerReply(f[3], n));
        } else if (kw == "MOV") {
            Set(c.motionMode, f, 3);
            Set(c.motionNotify, f, 4);
            // Fields 5 and 6 are passed over on input and come back empty in the reply.
            Set(c.motionValue, f, 7);
            Reply(kw, c.motionMode + "," + c.motionNotify + ",,," + c.motionValue);
        } else if (kw == "VLT") {
            // VLT and MOV share the mode and notify words, so a change made by one shows in the
            // other's reply.
            Set(c.motionMode, f, 3);
            Set(c.motionNotify, f, 4);
            Set(c.voltageSlot, f, 7);
            Set(c.voltageValue, f, 8);
            Reply(kw, c.motionMode + "," + c.motionNotify + ",,," + c.voltageSlot + "," + c.voltageValue + ",");
        } else if (kw == "TGR" && f.size() >= 4) {
            const int n = std::atoi(f[3].c_str());
            if (n < 0 || n > 1) {
                out += "$KSN," + c.serial + ",TGR\r\n";
                return;
            }
            Set(c.triggerMode[static_cast<size_t>(n)], f, 4);
            Set(c.triggerNotify[static_cast<size_t>(n)], f, 5);
            Reply(kw, TriggerReply(n));
        } else if (kw == "FTP") {
            // Field 3 holds the first value. In "$KSC,,FTP,host,,user" the empty field 4 keeps the
            // stored port.
            for (size_t i = 0; i < c.ftp.size(); ++i)
                Set(c.ftp[i], f, 3 + i);
            Reply(kw, Join(c.ftp.data(), c.ftp.size()));
        } else if (kw == "PPP") {
            for (size_t i = 0; i < c.ppp.size(); ++i)
                Set(c.ppp[i], f, 3 + i);
            Reply(kw, Join(c.ppp.data(), c.ppp.size()));
        } else if (kw == "SEGSIZE") {
            Set(c.segmentSize, f, 3);
            Reply(kw, c.segmentSize);
        } else if (kw == "NOT") {
            for (size_t i = 0; i < c.notify.size(); ++i)
                Set(c.notify[i], f, 3 + i);
            Reply(kw, Join(c.notify.data(), c.notify.size()));
        } else {
            out += "$KSN," + c.serial + "," + kw + "\r\n";
        }
    }
};

PX1Sim::PX1Sim(PX1SimConfig config) : m(std::make_unique<Impl>()) { m->c = std::move(config); }

PX1Sim::~PX1Sim() = default;

void PX1Sim::Feed(std::string_view hostBytes) {
    std::lock_guard lock(m->mutex);
    for (const char ch : hostBytes) {
        if (ch == '\r' || ch == '\n') {
            // The LF after a CR finds no open line and does nothing, so CR LF ends one line, not
            // two.
            if (m->inLine) {
                const std::string text = m->line;
                m->line.clear();
                m->inLine = false;
                m->OnLine(text);
            }
            continue;
        }
        // Only the first '$' opens a line; a later one is kept as part of it.
        if (!m->inLine && ch != '$')
            continue;
        m->inLine = true;
        if (m->line.size() < kMaxLine)
            m->line.push_back(ch);
    }
}

std::string PX1Sim::TakeOutput(size_t max) {
    std::lock_guard lock(m->mutex);
    // A small max can cut a reply in the middle; the rest stays for the next call.
    const std::string taken = m->out.substr(0, max);
    m->out.erase(0, taken.size());
    return taken;
}

unsigned PX1Sim::Baud() const {
    std::lock_guard lock(m->mutex);
    return m->c.baud;
}

void PX1Sim::SetFaults(const PX1SimFaults& faults) {
    std::lock_guard lock(m->mutex);
    m->faults = faults;
}

PX1SimConfig PX1Sim::Config() const {
    std::lock_guard lock(m->mutex);
    return m->c;
}

std::vector<std::string> PX1Sim::HostLines() const {
    std::lock_guard lock(m->mutex);
    return m->hostLines;
}

int PX1Sim::FormatCount() const {
    std::lock_guard lock(m->mutex);
    return m->formats;
}

void PX1Sim::ClearTranscript() {
    std::lock_guard lock(m->mutex);
    // Clears the host's lines only; the format count and output not yet taken remain.
    m->hostLines.clear();
}

}  // namespace sim
