#pragma once
// A simulated store-and-forward receiver: the device side of the "$KSC,,"
// dialect on the serial channel and its recordings as raw 4224-byte flash
// pages on the data channel (channel 2), for tests.
//
// Lines from the host end at CR or LF; text before the first '$' is dropped
// (so stray 'c' bytes do no harm), except the one line that follows a
// script save, which carries the script with no talker. Replies end with
// CR LF and carry the serial in field 1. "$V2,PING" is answered with
// "$KSM,<serial>,DEVICE,SNF".
//
// A download ("DNL") is acknowledged, then its pages follow on channel 2,
// then "$KSM,<serial>,DNL,END". Serial and data output leave in the order
// they were made: a page is not offered before the line ahead of it was
// taken, nor a line before the pages ahead of it. During a transfer the
// host's raw bytes steer it: 'C' cancels ("...,DNL,END,CANCELLED"); 'H' and
// four bytes k (least significant first) start the request again at its
// unit first + k, from the page in which that unit begins.
//
// All members are thread-safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sim/SimulatedDevice.h"
#include "tests/sim/snf/SnfPageBuilder.h"

namespace sim {

struct SnfSimRecording {
    std::string name = "SNF01";
    int64_t number = 1;
    int64_t units = 20;  // 528-byte units
    uint32_t seed = 1;   // of the recording's test signal
};

struct SnfSimLogEntry {
    std::string date = "20240517";  // YYYYMMDD
    std::string time = "102030";    // HHMMSS
    std::string text = "Started";   // may hold commas: it then arrives split
};

struct SnfSimSlot {
    std::string state = "EMPTY";  // the state token the listing shows
    std::string ip = "0.0.0.0";
    std::string mac = "00:00:00:00:00:00";
    std::string script;  // the hex text stored
};

struct SnfReceiverSimConfig {
    std::string serial = "SNF-0042";
    // VER: main version, network address, two more version fields.
    std::string version = "2.04";
    std::string ipAddress = "192.168.1.40";
    std::string versionB = "B7";
    std::string versionC = "2011-03-04";
    int64_t freeBlocks = 262144;
    std::vector<SnfSimRecording> recordings;
    std::vector<SnfSimLogEntry> logs;
    std::vector<SnfSimSlot> slots = std::vector<SnfSimSlot>(4);
    // OFFLINE is answered "WAIT" this many times before "READY".
    int offlineWaits = 0;
    unsigned baud = 115200;
};

// Faults of downloads. Pages are counted within a recording from 0.
struct SnfDownloadFaults {
    std::optional<int64_t> losePageOnce;        // left out the first time it is due
    std::optional<int64_t> corruptPageOnce;     // an uncorrectable spare record the first time
    std::optional<int64_t> corruptPageAlways;
    std::optional<int64_t> bitErrorPage;        // one correctable bit error in record 2, every time
    std::optional<int64_t> badValuesPageOnce;   // record end and index out of range the first time
    std::optional<int64_t> shortPageOnce;       // only its first 3000 bytes go out, the first time
    // The link drops once this many pages have gone out (since the faults were set).
    std::optional<int64_t> hangUpAfterPages;
    // Each of the next `timeoutTransfers` transfers ends with
    // "DNL,END,TIMEOUT" after this many of its pages.
    std::optional<int64_t> timeoutAfterPages;
    int timeoutTransfers = 0;
    // The word after END for those ends; empty: a plain END with units missing.
    std::string timeoutWord = "TIMEOUT";
    bool ignoreDownloadRequests = false;        // no acknowledgement at all
    bool ignoreCancel = false;                  // 'C' goes unanswered
    // A bad acknowledgement: its page count field is this text.
    std::optional<std::string> ackPageCount;
};

// Faults of script saves.
struct SnfScriptFaults {
    bool silent = false;          // SAV is never answered
    bool neverEnd = false;        // the slot is named but the script never acknowledged
    std::optional<std::string> endWith;  // "SCRIPT_ERROR" or "TIMEOUT_ERROR" instead of END
};

class SnfReceiverSim : public SimulatedDevice {
public:
    explicit SnfReceiverSim(SnfReceiverSimConfig config);
    ~SnfReceiverSim() override;
    SnfReceiverSim(const SnfReceiverSim&) = delete;
    SnfReceiverSim& operator=(const SnfReceiverSim&) = delete;

    void Feed(std::string_view hostBytes) override;
    // Serial-channel bytes that are due (none while data stands ahead).
    std::string TakeOutput(size_t max = SIZE_MAX) override;
    // Channel 2: page bytes that are due (none while a line stands ahead).
    std::string TakeChannelOutput(int channel, size_t max = SIZE_MAX) override;
    bool TakeHangUp() override;
    unsigned Baud() const override;

    void SetFaults(const SnfDownloadFaults& faults);
    void SetScriptFaults(const SnfScriptFaults& faults);
    // The line goes out unasked.
    void SendUnsolicited(const std::string& line);

    // The bytes of recording i's units, back to back (made on first use).
    std::vector<uint8_t> UnitBytes(size_t i);
    // What a complete download of recording i writes: 128 zero bytes, the
    // last unit, the first, the last again, then every unit.
    std::vector<uint8_t> ExpectedSegmentFile(size_t i);
    SnfStreamLayout Layout(size_t i) const;

    SnfReceiverSimConfig Config() const;
    std::vector<SnfSimSlot> Slots() const;
    // Host lines (no line end), in order.
    std::vector<std::string> HostLines() const;
    // Requests seen: "first-last" of each DNL.
    std::vector<std::string> DownloadRequests() const;
    // Raw steering bytes seen during transfers: "C", "H", "I<k>" for an index.
    std::vector<std::string> SteeringEvents() const;
    int64_t PagesSent() const;
    void ClearTranscript();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace sim
