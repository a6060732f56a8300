#pragma once
// Plays the main window's part between a Q-series session or window and a
// simulated unit in process: what the dialog sends goes to the unit, and
// the unit's lines come back one at a time, cut at CR with LF dropped, the
// "$V2," lines kept back as the main window's own. It also stands in for
// the main window's services (communications log, echo switch, polling,
// busy flag).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/StringTable.h"
#include "tests/sim/SimulatedDevice.h"
#include "tests/support/LanguageStrings.h"

namespace qseries_test {

class SimLink {
public:
    explicit SimLink(sim::SimulatedDevice& device) : m_device(device) {}

    void Send(const std::string& line) {
        sends.emplace_back(platform::NowMs(), line.substr(0, line.find_first_of("\r\n")));
        m_device.Feed(line);
    }

    // Hands each complete line the unit has sent to parse; the number handed.
    int Deliver(const std::function<int(const std::string&)>& parse) {
        m_buffer += m_device.TakeOutput();
        int handed = 0;
        for (size_t cr; (cr = m_buffer.find('\r')) != std::string::npos;) {
            std::string line = m_buffer.substr(0, cr);
            m_buffer.erase(0, cr + 1);
            std::erase(line, '\n');
            if (line.empty()) continue;
            if (line.rfind("$V2,", 0) == 0) {
                mainWindowLines.push_back(line);
                continue;
            }
            ++handed;
            if (parse(line) == 0) ++pollingResumed;
        }
        return handed;
    }

    // The lines sent, without their line ends.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : sends) out.push_back(s.second);
        return out;
    }
    // Times (ms since since) at which line went out.
    std::vector<uint64_t> SendTimes(const std::string& line, uint64_t since) const {
        std::vector<uint64_t> out;
        for (const auto& s : sends)
            if (s.second == line) out.push_back(s.first - since);
        return out;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& s : sends) n += s.second == line;
        return n;
    }
    void LogStringId(int id) { commsLog += " " + platform::LoadResString(static_cast<uint32_t>(id)) + "\r\n"; }
    bool Logged(int id) const { return LoggedCount(id) > 0; }
    size_t LoggedCount(int id) const {
        const std::string text = " " + platform::LoadResString(static_cast<uint32_t>(id)) + "\r\n";
        size_t n = 0;
        for (size_t at = commsLog.find(text); at != std::string::npos; at = commsLog.find(text, at + 1)) ++n;
        return n;
    }

    std::vector<std::pair<uint64_t, std::string>> sends;
    std::vector<std::string> mainWindowLines;
    std::string commsLog;
    bool echoSuppressed = false;
    int pollingResumed = 0;
    int resumePollingCalls = 0;
    bool busy = false;

private:
    sim::SimulatedDevice& m_device;
    std::string m_buffer;
};

// The language library's string tables of these dialogs, for texts in
// messages and the log.
inline void LoadQSeriesStrings() {
    testsupport::LoadSourceStringTables({"strings-integrations.xml", "strings-qseries.xml"});
}

}  // namespace qseries_test
