#pragma once
// A simulated recorder: the device side of the "$V2," dialect, for tests and
// for trying the program without a device. It consumes the bytes the host
// writes and produces the bytes the recorder would send back; the transports
// (tests/sim/SimulatedDevice.h) carry them in-process or over a pseudo-terminal.
//
// Lines from the host end at CR (LF is dropped, text before the first '$' is
// dropped, so the host's stray 'c' bytes do no harm); a reply is produced only
// once its whole line has arrived. Replies end with CR (or CR LF). During a page
// transfer the single bytes 'N', 'R' and 'C' pull, repeat and cancel blocks.
//
// All members are thread-safe: a runner thread may feed the simulator while
// a test reads its transcript or changes its faults.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recordings/RecordingPage.h"
#include "tests/recordings/fixtures/PageFixtures.h"
#include "tests/sim/SimulatedDevice.h"

namespace sim {

// One recording held by the simulated recorder.
struct SimRecording {
    uint16_t number = 1;
    uint32_t sampleRate = 8000;  // 8000, 11025, 16000 or 22050
    int bits = 8;                // 4, 8 or 16
    int channels = 1;            // 1 or 2
    int year = 2024, month = 5, day = 17, hour = 10, minute = 20, second = 30;
    uint32_t pages = 32;
    // A 13-field listing line carries the name and the first page address;
    // without it the line has 11 fields and page addresses are page indexes.
    bool listWithAddress = false;
    std::string name;
    uint32_t firstPageAddress = 0;
    uint8_t model = 4;   // model code in the page trailers
    // The listing names a start this many seconds from the pages' own.
    int64_t listedStartOffsetSeconds = 0;
    uint32_t seed = 1;   // seed of the test signal in the pages
};

// How the recorder answers "$V2,VOX".
enum class VoxAnswer { Ack, Nak, Silent };

// One slot of the recorder's timer programme, as the wire carries it.
struct SimTimerSlot {
    unsigned slot = 0;
    std::string date = "20240517";  // YYYYMMDD
    std::string time = "100000";    // HHMMSS
    uint32_t seconds = 0;
    friend bool operator==(const SimTimerSlot&, const SimTimerSlot&) = default;
};

// A command the recorder leaves unanswered or refuses: host lines whose text
// after "$V2," begins with command ("TMR,PGM,", "TYP,", "PWD", ...). times: how
// many such lines it hits (-1: all).
struct LineFault {
    enum class Kind { Silent, Nak };
    std::string command;
    Kind kind = Kind::Silent;
    int times = -1;
};

struct RecorderSimConfig {
    // PONG: "$V2,PONG,<testMode>,<pongFlag>,<type>[,<subType>]".
    std::string type = "V3+";
    std::string subType;
    int testMode = 0;
    int pongFlag = 1;
    // When set, PING is answered with this line instead of the PONG
    // (e.g. "$V2,READY,0,1,V3+" or "$T2,READY,").
    std::string pingAnswer;
    // VER reply text after "$V2,ACK,VER,".
    std::string firmware = "V3 0.018,20100301,1200";
    // ACK,LST field 3.
    std::string recorderId = "V3-01234";
    uint16_t serial = 1234;  // serial in the page trailers
    std::vector<SimRecording> recordings;

    // TYP: "$V2,ACK,TYP,<rate>,<bits>,<ch>,OFF,<gain>"; V2U: "$V2,ACK,TYP,<profile>".
    uint32_t typRate = 8000;
    int typBits = 8;
    int typChannels = 1;
    int typGain = 0;
    std::string v2uProfile = "Standard";

    // FLASH chips as (device code, maker code).
    std::vector<std::pair<uint8_t, uint8_t>> flashChips{{0xDC, 0xEC}, {0xDC, 0xEC}};
    uint32_t freePages = 1500000;
    uint64_t totalPages = 2097152;

    // The recorder's clock is the host's local time plus this many seconds.
    int64_t clockOffsetSeconds = 0;

    VoxAnswer voxAnswer = VoxAnswer::Ack;
    bool voxOn = false;
    uint32_t voxSeconds = 60;
    uint32_t voxLevel = 10;
    // When set, the line that answers every VOX line (a reply with fields
    // missing, say); the VOX settings still change.
    std::string voxReplyOverride;
    // When set, the line that answers every TIME line (an impossible date,
    // say); a TIME line that sets the clock still sets it.
    std::string timeReplyOverride;

    // Erase ("$V2,FMT"): START, a BAD line per bad block found, END with the
    // count; the recordings are gone. Low-level format ("$V2,CHK"): START,
    // progress lines, END with the count of bad blocks; the recordings are
    // gone. Silent: the line goes unanswered.
    bool eraseSilent = false;
    bool formatSilent = false;
    // The blocks the recorder has marked bad (the bad-block report, and
    // those an erase or format finds).
    std::vector<uint32_t> badBlocks{17, 933};
    // The count field of "$V2,MSG,BAD,END"; empty: the number of bad blocks.
    std::string badBlockCountText;
    // Format progress: with passes 0 the short form ("POS,<blocks left>",
    // counting down from formatBlocks), else the long form
    // ("POS,<pass>,<passes>,<done>,<blocks>") for each pass; formatSteps
    // lines a pass.
    uint32_t formatPasses = 0;
    uint32_t formatSteps = 4;
    uint32_t formatBlocks = 3000;
    // The time between two lines of an erase or format (on the simulator's
    // time source); 0 sends them together.
    uint32_t maintenanceLineMs = 0;

    // Test mode ("$V2,<token>,TST,0" then "TST,OFF"): acknowledged, and the
    // next PONG says normal mode; or refused with "$V2,NAK,TST,".
    bool refuseTestModeExit = false;
    // "$V2,HOLD,ON" is acknowledged by Q1 and Q2 types, refused by others.

    // PIN lock: a locked recorder answers PING with
    // "$V2,PASSWORD,<passwordId>,<challenge index>" until a right PIN response.
    bool startLocked = false;
    std::string pin = "6193";
    std::string defaultPin = "6193";
    // Empty: the serial as five digits.
    std::string passwordId;
    // Row-major digits of the PIN digit table (row = ordering character,
    // column = PIN digit); shorter tables wrap.
    std::string pinDigitTable = "0123456789";
    // Accept any four-digit response (for trying the program by hand).
    bool acceptAnyPin = false;

    // Timer programme: "$V2,TMR,PGM" lists these (in slot order) and then
    // extraTimerLines as they stand; a set line for slot 0 to timerSlotCount - 1
    // stores a slot, its clearing form (20000101,000000,0) removes it.
    std::vector<SimTimerSlot> timerSlots;
    unsigned timerSlotCount = 19;
    std::vector<std::string> extraTimerLines;
    // In timer mode PING is answered with "$V2,TIMER" and only "$V2,TMR,OFF" is taken.
    bool timerMode = false;

    // Commands unanswered or refused.
    std::vector<LineFault> lineFaults;

    // The speed the recorder starts at and returns to on reset.
    unsigned startBaud = 115200;
    // Outgoing bytes leave at baud/10 bytes per second instead of at once.
    bool pacing = false;
    // Replies end with CR LF instead of CR; the LF of each reply may be held
    // back and sent in front of the next reply.
    bool crLf = false;
    bool lineFeedWithNextReply = false;
    // Without a pull byte for this long a transfer ends with
    // "$V2,MSG,DNL,TIMEOUT,"; 0 never.
    uint32_t pullTimeoutMs = 30000;
    // Every reply line leaves at least this long after the line it answers
    // (a recorder that answers late).
    uint32_t replyDelayMs = 0;
};

// Faults of page transfers (downloads and previews). Page indexes count from
// 0 within a recording; blocks count every block first sent for an 'N' since
// the faults were set (repeats are not counted).
struct DownloadFaults {
    std::optional<uint32_t> corruptPageOnce;     // bad check bytes the first time it is sent
    std::optional<uint32_t> corruptPageAlways;   // bad check bytes every time
    std::optional<uint32_t> corruptPageVarying;  // bad check bytes every time, bad differently each time
    std::optional<uint32_t> losePullForBlock;    // the 'N' that would send this block is ignored, once
    std::optional<uint32_t> silentFromBlock;     // no block from this one on
    bool silenceIgnoresCancel = false;           // while silent, 'C' goes unanswered too
    std::optional<uint32_t> hangUpAfterPage;     // the link hangs up once this page has gone out
    std::optional<uint32_t> refuseRequest;       // this request (1-based, downloads and previews) gets NAK
    bool loseAcknowledgement = false;            // transfers start, but their ACK line is lost
    uint32_t overfullBlocks = 0;                 // so many blocks sent ('N' or 'R') carry a byte too many
    bool cutBlocksShort = false;                 // every block sent stops after half its bytes
    std::optional<uint32_t> lateFromBlock;       // this block and lateBlocks - 1 after it leave late, once each
    uint32_t lateBlocks = 1;
    uint32_t lateBlockMs = 0;                    // how long after their pull byte
};

struct TranscriptEntry {
    enum class Kind { HostLine, DeviceLine, PullByte, Block };
    Kind kind;
    std::string text;  // a line without its CR; the pull byte; "<first>-<last>" page indexes of a block
    uint64_t atMs;
};

class RecorderSim : public SimulatedDevice {
public:
    // guardToken: the token the reset line "$V2,<token>,RST" must carry.
    // nowMs: the time source (pull time-outs, pacing); empty uses platform::NowMs.
    RecorderSim(RecorderSimConfig config, std::string guardToken, std::function<uint64_t()> nowMs = {});
    ~RecorderSim() override;
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    // Bytes from the host, in any chunking.
    void Feed(std::string_view hostBytes) override;
    // Runs the time-outs (the pull time-out); Feed and TakeOutput call it too.
    void Tick() override;
    // Device bytes ready to go out now (with pacing: those whose time has
    // come), at most max.
    std::string TakeOutput(size_t max = SIZE_MAX) override;
    // True once when a hang-up fault was reached (the transport drops the link).
    bool TakeHangUp() override;
    // Bytes queued, ready or not.
    size_t PendingOutput() const;

    // The recorder's line speed: changes after the COM acknowledgement was queued.
    unsigned Baud() const override;
    // Called (on the feeding thread, without the simulator's lock) whenever
    // the speed changes.
    void SetBaudListener(std::function<void(unsigned)> listener) override;

    void SetFaults(const DownloadFaults& faults);
    // Replaces the recordings the recorder holds (their pages are made anew).
    void SetRecordings(std::vector<SimRecording> recordings);
    // The recorder sends this line unasked (e.g. "$V2,MSG,BUSY", "$V2,TIMER").
    void SendUnsolicited(const std::string& line);
    void SetLocked(bool locked);
    // The recorder's clock from now on: the host's local time plus seconds.
    void SetClockOffset(int64_t seconds);
    void SetVoxAnswer(VoxAnswer answer);
    bool IsLocked() const;
    void SetLineFaults(std::vector<LineFault> faults);
    bool InTimerMode() const;
    bool IsRecording() const;
    int LedMode() const;
    bool TransferActive() const;
    // Erases and formats started ("$V2,FMT" and "$V2,CHK" answered).
    int EraseCount() const;
    int FormatCount() const;
    // Resets counted by "$V2,<token>,RST" with the right token.
    int ResetCount() const;

    // The configuration as it stands (TIME, TYP, VOX, PWD and TMR change it).
    RecorderSimConfig Config() const;
    // The pages of recording i of the configuration (made on first use).
    const recordings::fixtures::RecordingFixture& Fixture(size_t i);

    std::vector<TranscriptEntry> Transcript() const;
    // Host lines and device lines only, in order, prefixed "> " (host) and "< " (device).
    std::vector<std::string> Dialogue() const;
    std::vector<std::string> HostLines() const;
    void ClearTranscript();

    // The response a recorder expects to a challenge: challenge text (the
    // password id), four-digit index, four-digit PIN, with this table.
    static std::string PinResponse(const std::string& challenge, const std::string& index, const std::string& pin,
                                   const std::string& digitTable);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace sim
