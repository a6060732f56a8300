#pragma once
// A simulated PX1 unit: the device side of its "$KSC,," dialect on a COM
// port, for tests. "$KSC,,PING" is answered "$KSA,,PONG,PX1"; a query
// ("$KSC,,GEN", "$KSC,,TMR,QRY,2", ...) with the setting as the unit holds
// it; a setting line ("$KSC,,GEN,UPL,SMS", ...) is stored, empty values
// leaving the stored ones, and acknowledged with the setting as it then
// stands. Lines end at CR or LF; text before the first '$' is dropped.
// Replies end with CR LF.
//
// All members are thread-safe.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sim/SimulatedDevice.h"

namespace sim {

struct PX1SimTimer {
    std::string mode = "OFF", notify = "OFF", date = "20240101", time = "080000", duration = "0", repeat = "0";
};

struct PX1SimConfig {
    std::string serial = "PX1-0007";
    std::string version = "PX1 1.12";
    std::string time = "20240517,102030";
    std::string generalMode = "OFF", generalNotify = "OFF";
    std::array<PX1SimTimer, 5> timers{};
    std::string motionMode = "OFF", motionNotify = "OFF", motionValue = "30";
    std::string voltageSlot = "OFF", voltageValue = "135";  // tenths of a volt
    std::array<std::string, 2> triggerMode{"OFF", "OFF"};
    std::array<std::string, 2> triggerNotify{"OFF", "OFF"};
    // FTP values 1-5, PPP values 1-3, the segment size, NOT values 1-6.
    std::array<std::string, 5> ftp{"ftp.example.org", "21", "px1user", "secret-ftp", "/upload"};
    std::array<std::string, 3> ppp{"internet", "pppuser", "secret-ppp"};
    std::string segmentSize = "10";
    std::array<std::string, 6> notify{"+447700900123", "OFF", "a", "b", "c", "d"};
    std::string pin = "6193";
    unsigned baud = 115200;
};

struct PX1SimFaults {
    bool silent = false;                      // nothing is answered
    std::set<std::string> refuse;             // keywords answered "$KSN,<serial>,<keyword>"
    std::map<std::string, int> ignoreFirst;   // keyword -> that many of its lines go unanswered
    // The trigger's notify word in replies: "ON" as written, or "SMS".
    std::string triggerNotifyReplyWord = "ON";
    // Keyword -> a reply line sent instead of the right one ("$KSA,..." with garbage numbers).
    std::map<std::string, std::string> replaceReply;
};

class PX1Sim : public SimulatedDevice {
public:
    explicit PX1Sim(PX1SimConfig config);
    ~PX1Sim() override;
    PX1Sim(const PX1Sim&) = delete;
    PX1Sim& operator=(const PX1Sim&) = delete;

    void Feed(std::string_view hostBytes) override;
    std::string TakeOutput(size_t max = SIZE_MAX) override;
    unsigned Baud() const override;

    void SetFaults(const PX1SimFaults& faults);
    PX1SimConfig Config() const;
    std::vector<std::string> HostLines() const;
    int FormatCount() const;
    void ClearTranscript();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace sim
