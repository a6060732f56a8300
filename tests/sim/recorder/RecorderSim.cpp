/*
 * Simulates a recorder on a serial link in memory, so that a host can be exercised without a
 * device. Feed collects host bytes into lines ended by a carriage return, or takes single N, R and
 * C bytes as pulls during a transfer; the handlers then change the config or the transfer and
 * queue timed output segments. TakeOutput drains what the clock says has gone out by now. All
 * state sits in Impl behind one mutex, which Impl's own methods expect to be held already. Nothing
 * runs in the background: a stalled transfer is noticed only inside Feed, Tick or TakeOutput.
 */
#include "tests/sim/recorder/RecorderSim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "common/DateTime.h"
#include "platform/Clock.h"
#include "platform/LocalTime.h"

namespace sim {
namespace {

using recordings::FormatByte;
using recordings::PackedDateTime;
using recordings::RecordingPage;

// Host bytes beyond this length are dropped, and the shortened line is still handled when its
// carriage return arrives.
constexpr size_t kMaxLine = 4096;
// Largest block size that DNL and SMP accept; a bigger one is answered with NAK.
constexpr uint32_t kMaxPagesPerBlock = 256;

// Empty fields are kept, so "$V2,,A" gives four-part positions without shifting: "$V2", "" and
// "A". Even an empty line yields one empty field, so element 0 exists for every input.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// An empty string counts as not numeric, which lets callers convert after this check without a
// case for it.
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits only, at most 18 of them, so the value fits.
bool ParseUnsigned(const std::string& s, uint64_t& out) {
    if (!AllDigits(s) || s.size() > 18) return false;
    // Written only after the text has passed, so a failed parse leaves the caller's value alone.
    out = 0;
    for (char c : s) out = out * 10 + static_cast<uint64_t>(c - '0');
    return true;
}

std::string Str(uint64_t v) { return std::to_string(v); }

// Local wall clock as one number: whole days times 86400 plus the time of day. No time zone is
// involved, so OnTime can subtract two such values directly. tm_year counts from 1900 and tm_mon
// from 0, hence the corrections.
int64_t LocalSecondsNow() {
    const std::tm t = platform::LocalTimeNow();
    return DateTime::DaysFromCivil(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) * 86400 + t.tm_hour * 3600 + t.tm_min * 60 +
           t.tm_sec;
}

// A run of bytes with its own start time and speed. Both are fixed when it is queued, so a later
// change of speed does not alter what is already waiting.
struct OutSegment {
    std::string bytes;
    // Bytes already handed to the host. They stay in the string, because pacing is reckoned from
    // startMs over the whole segment.
    size_t taken = 0;
    uint64_t startMs = 0;  // nothing of it goes out before
    double bytesPerMs = 0;  // 0: all at once
    bool hangUp = false;    // the link drops once the bytes before it are out
};

enum class TransferKind { None, Download, Preview };

// One running download or preview. An assignment of a fresh Transfer is how it ends, so the
// defaults here are the idle state.
struct Transfer {
    TransferKind kind = TransferKind::None;
    size_t recording = 0;
    uint16_t number = 0;
    // Positions within the recording, counted from 0, even when the host asked by page address.
    std::vector<uint32_t> pageIndexes;
    uint32_t pagesPerBlock = 1;
    // Index into pageIndexes of the first page not yet sent, not a page number itself.
    size_t next = 0;
    // False until a first block has gone out; until then there is nothing to repeat and an R is
    // served like an N.
    bool haveLast = false;
    size_t lastPos = 0, lastCount = 0;
    // May lie in the future: it is set to the moment the queued bytes will be out, so the time a
    // block spends on the line does not count as host silence.
    uint64_t lastActivityMs = 0;
};

}  // namespace

struct RecorderSim::Impl {
    // Live state, not just the starting values: host commands change the PIN, clock offset, VOX,
    // timer slots and more in here.
    RecorderSimConfig config;
    std::string guardToken;
    // May be empty, in which case the platform clock is used.
    std::function<uint64_t()> now;

    mutable std::mutex mutex;
    std::string lineBuffer;
    unsigned baud = 115200;
    bool locked = false;
    uint32_t challengeCounter = 0;
    std::string challengeIndex;
    bool recording = false;
    int ledMode = 0;
    int resetCount = 0;
    int eraseCount = 0;
    int formatCount = 0;

    DownloadFaults faults;
    // From here down to variant, the progress of the injected faults; SetFaults restarts all of
    // it.
    bool corruptOnceDone = false;
    bool pullLostDone = false;
    bool hangUpDone = false;
    // Counts new blocks since SetFaults, across transfers. Repeats asked for with R are not
    // counted.
    uint32_t blocksSent = 0;
    uint32_t requestsSeen = 0;
    uint32_t overfullLeft = 0;
    uint32_t variant = 0;

    Transfer transfer;
    // Kept after a transfer ends, so that a repeated C can still be answered with the right kind
    // and number.
    TransferKind lastKind = TransferKind::None;
    uint16_t lastNumber = 0;

    std::deque<OutSegment> out;
    bool hangUpPending = false;
    bool heldLineFeed = false;

    std::vector<TranscriptEntry> transcript;
    std::vector<std::unique_ptr<recordings::fixtures::RecordingFixture>> fixtures;

    std::function<void(unsigned)> baudListener;
    std::vector<unsigned> baudNotices;  // told to the listener after the lock is released

    uint64_t Now() { return now ? now() : platform::NowMs(); }

    void Log(TranscriptEntry::Kind kind, std::string text) { transcript.push_back({kind, std::move(text), Now()}); }

    // The moment the last queued byte is out, and never earlier than now. Looking at the last
    // segment is enough, since each one starts no earlier than the end of the one before. At 9600
    // baud, or 0.96 bytes per ms, 10 bytes starting at 1000 need 10.4 ms, so the queue ends at
    // 1011.
    uint64_t QueueEndMs() {
        if (out.empty()) return Now();
        const OutSegment& s = out.back();
        if (s.bytesPerMs <= 0) return std::max(s.startMs, Now());
        return std::max(Now(), s.startMs + static_cast<uint64_t>(std::ceil(s.bytes.size() / s.bytesPerMs)));
    }

    // delayMs is added to the end of the queue, while notBeforeMs is an absolute time; the later
    // of the two wins.
    void Enqueue(std::string bytes, uint64_t delayMs = 0, uint64_t notBeforeMs = 0) {
        OutSegment seg;
        seg.startMs = std::max(QueueEndMs() + delayMs, notBeforeMs);
        // Ten bit times per byte, then per millisecond: 9600 baud gives 0.96. The current speed is
        // captured here, which is why OnCom replies before it switches.
        seg.bytesPerMs = config.pacing ? baud / 10.0 / 1000.0 : 0.0;
        seg.bytes = std::move(bytes);
        out.push_back(std::move(seg));
    }

    // delayMs: the line leaves that long after what is queued before it.
    void Reply(const std::string& line, uint64_t delayMs = 0) {
        // Logged when queued, so the transcript time can be earlier than the time the host reads
        // the line.
        Log(TranscriptEntry::Kind::DeviceLine, line);
        // Measured from now and not from the end of the queue, so several lines answering one
        // command share a single delay instead of adding it up line by line.
        const uint64_t late = config.replyDelayMs ? Now() + config.replyDelayMs : 0;
        if (!config.crLf) {
            Enqueue(line + "\r", delayMs, late);
        } else if (!config.lineFeedWithNextReply) {
            Enqueue(line + "\r\n", delayMs, late);
        } else {
            // The line feed goes out with the next reply, so that the host
            // reads every carriage return apart from its line feed.
            Enqueue(std::string(heldLineFeed ? "\n" : "") + line + "\r", delayMs, late);
            // Stays set from the first reply on, so only that first reply goes out without a
            // leading line feed.
            heldLineFeed = true;
        }
    }

    // The listener is not called here because the lock is held; the notice waits for Feed to
    // deliver it. Setting the speed already in use produces no notice.
    void SetBaud(unsigned b) {
        if (b == baud) return;
        baud = b;
        baudNotices.push_back(b);
    }

    // Builds the pages of a recording on first use and caches them under the same index as
    // config.recordings. Code that replaces the recordings must therefore clear fixtures too, or
    // old pages would be served. i must be a valid index. The pointers keep a returned reference
    // good when the vector grows, until fixtures is cleared.
    const recordings::fixtures::RecordingFixture& FixtureFor(size_t i) {
        if (fixtures.size() < config.recordings.size()) fixtures.resize(config.recordings.size());
        if (!fixtures[i]) {
            const SimRecording& r = config.recordings[i];
            auto recipe = recordings::fixtures::RecipeFor(FormatByte::Make(r.sampleRate, r.bits, r.channels), r.model);
            recipe.recordingNumber = r.number;
            recipe.serial = config.serial;
            recipe.startTime = PackedDateTime::Make(r.year, r.month, r.day, r.hour, r.minute, r.second);
            recipe.firstSequence = 0;
            fixtures[i] = std::make_unique<recordings::fixtures::RecordingFixture>(
                recordings::fixtures::MakeRecordingPages(recipe, r.pages, r.seed));
        }
        return *fixtures[i];
    }

    // Returns the index of the first recording with this number, or -1. With duplicate numbers the
    // later ones cannot be reached.
    int FindRecording(uint64_t number) const {
        for (size_t i = 0; i < config.recordings.size(); ++i)
            if (config.recordings[i].number == number) return static_cast<int>(i);
        return -1;
    }

    // Without a configured id the serial number stands in, padded to five digits: 42 becomes
    // "00042".
    std::string PasswordId() const {
        if (!config.passwordId.empty()) return config.passwordId;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%05u", static_cast<unsigned>(config.serial));
        return buf;
    }

    void NewChallenge() {
        // A fixed walk through the indexes: reproducible, yet never the same twice in a row.
        const uint32_t v = (1379u + challengeCounter++ * 2713u) % 10000u;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(v));
        challengeIndex = buf;
    }

    // Returns to the starting speed and lock state and drops the transfer and any half-typed line.
    // Recordings, timer mode, clock offset, faults and output already queued all survive.
    void Reset() {
        ++resetCount;
        EndTransfer();
        lineBuffer.clear();
        recording = false;
        ledMode = 0;
        // A unit whose PIN is still the default starts unlocked even when startLocked is set.
        locked = config.startLocked && config.pin != config.defaultPin;
        if (locked) NewChallenge();
        SetBaud(config.startBaud);
    }

    // Remembers what ended before wiping it. When no transfer is running the earlier memory is
    // kept, so calling this twice does no harm to it.
    void EndTransfer() {
        if (transfer.kind != TransferKind::None) {
            lastKind = transfer.kind;
            lastNumber = transfer.number;
        }
        transfer = Transfer{};
    }

    // ---- lines ----

    void OnLine(std::string line) {
        const size_t dollar = line.find('$');
        if (dollar == std::string::npos) return;  // blanks, the host's stray 'c'
        line.erase(0, dollar);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        Log(TranscriptEntry::Kind::HostLine, line);
        const std::vector<std::string> f = SplitFields(line);
        // Passing this test means the line starts with "$V2,", which FaultFor relies on when it
        // skips four characters.
        if (f[0] != "$V2" || f.size() < 2) return;

        // Reset and test mode come before every other gate, so they work while locked, in timer
        // mode and under line faults. A wrong token is met with silence.
        if (f.size() == 3 && f[2] == "RST") {
            if (f[1] == guardToken) Reset();
            return;
        }
        if (f.size() == 4 && f[2] == "TST") {
            if (f[1] == guardToken) OnTestMode(f[3]);
            return;
        }
        const std::string& cmd = f[1];
        if (LineFault* fault = FaultFor(line)) {
            // A negative count is never used up, so such a fault lasts until the list is replaced;
            // FaultFor already passes over zero.
            if (fault->times > 0) --fault->times;
            // A refused TMR also names its subcommand, as in "$V2,NAK,TMR,PGM"; other commands are
            // named alone. A fault of another kind swallows the line.
            if (fault->kind == LineFault::Kind::Nak) Reply("$V2,NAK," + cmd + (cmd == "TMR" && f.size() > 2 ? "," + f[2] : ""));
            return;
        }
        // In timer mode only PING and TMR,OFF get an answer. This is tested before the lock, so a
        // unit that is both locked and in timer mode answers TIMER.
        if (config.timerMode) {
            if (cmd == "PING")
                Reply("$V2,TIMER");
            else if (cmd == "TMR" && f.size() == 3 && f[2] == "OFF")
                OnTimer(f);
            return;
        }
        // While locked, PING is how the host learns the id and index it needs for PIN. Other
        // commands are dropped without a NAK.
        if (locked) {
            if (cmd == "PING")
                Reply("$V2,PASSWORD," + PasswordId() + "," + challengeIndex);
            else if (cmd == "PIN")
                OnPin(f);
            return;
        }
        // A command that matches nothing here gets no answer. PIN is refused because the unit is
        // already unlocked at this point. Note that FMT runs OnErase and CHK runs OnFormat.
        if (cmd == "PING") OnPing();
        else if (cmd == "COM") OnCom(f);
        else if (cmd == "HSP") OnHsp(f);
        else if (cmd == "VER") Reply("$V2,ACK,VER," + config.firmware);
        else if (cmd == "LST") OnList();
        else if (cmd == "TYP") OnType(f);
        else if (cmd == "FLASH") OnFlash();
        else if (cmd == "FREE") Reply("$V2,ACK,FREE," + Str(config.freePages) + "," + Str(config.totalPages));
        else if (cmd == "TIME") OnTime(f);
        else if (cmd == "VOX") OnVox(f);
        else if (cmd == "HOLD") OnHold(f);
        else if (cmd == "REC") OnRecord(f);
        else if (cmd == "LED") OnLed(f);
        else if (cmd == "PIN") Reply("$V2,NAK,PIN");
        else if (cmd == "PWD") OnPwd(f);
        else if (cmd == "TMR") OnTimer(f);
        else if (cmd == "DNL") OnDownloadRequest(f);
        else if (cmd == "FMT") OnErase();
        else if (cmd == "CHK") OnFormat();
        else if (cmd == "BAD") OnBadBlocks();
        else if (cmd == "SMP") OnPreviewRequest(f);
    }

    void OnPing() {
        if (!config.pingAnswer.empty()) {
            Reply(config.pingAnswer);
            return;
        }
        // Negative settings are raised to 0 first, since the cast to unsigned would turn -1 into a
        // huge number.
        std::string pong = "$V2,PONG," + Str(static_cast<uint64_t>(std::max(config.testMode, 0))) + "," +
                           Str(static_cast<uint64_t>(std::max(config.pongFlag, 0))) + "," + config.type;
        if (!config.subType.empty()) pong += "," + config.subType;
        Reply(pong);
    }

    void OnCom(const std::vector<std::string>& f) {
        uint64_t b = 0;
        // The bounds are checked before the value is narrowed to unsigned. Zero must not pass: a
        // segment speed of 0 means all at once, which would switch pacing off.
        if (f.size() != 3 || !ParseUnsigned(f[2], b) || b == 0 || b > 100000000) {
            Reply("$V2,NAK,COM");
            return;
        }
        // The acknowledgement leaves at the old speed; the switch follows it.
        Reply("$V2,ACK,COM," + Str(b));
        SetBaud(static_cast<unsigned>(b));
    }

    // Only checks and echoes the setting; nothing is stored, and transfers keep to the pages per
    // block of their own request. Sizes from 1 to 65535 pass and are echoed as typed, leading
    // zeros included.
    void OnHsp(const std::vector<std::string>& f) {
        if (f.size() == 3 && f[2] == "OFF") {
            Reply("$V2,ACK,HSP,OFF");
            return;
        }
        uint64_t size = 0;
        if (f.size() == 4 && f[2] == "ON" && ParseUnsigned(f[3], size) && size > 0 && size <= 65535) {
            Reply("$V2,ACK,HSP,ON," + f[3]);
            return;
        }
        Reply("$V2,NAK,HSP");
    }

    // A header with the count, one line per recording, then an end line. The stored recordings are
    // not touched.
    void OnList() {
        Reply("$V2,ACK,LST," + config.recorderId + "," + Str(config.recordings.size()));
        for (const SimRecording& r : config.recordings) {
            // The listed start may differ from the one in the pages.
            const DateTime listed =
                DateTime::FromSeconds(DateTime(r.year, r.month, r.day, r.hour, r.minute, r.second).ToSeconds() +
                                      r.listedStartOffsetSeconds);
            char date[16], time[16];
            std::snprintf(date, sizeof date, "%04d%02d%02d", listed.Year(), listed.Month(), listed.Day());
            std::snprintf(time, sizeof time, "%02d%02d%02d", listed.Hour(), listed.Minute(), listed.Second());
            std::string line = "$V2,MSG,LST," + Str(r.number) + "," + Str(r.sampleRate) + "," +
                               Str(static_cast<uint64_t>(r.bits)) + "," + Str(static_cast<uint64_t>(r.channels)) +
                               ",0," + date + "," + time + "," + Str(r.pages);
            // When the address is listed, OnDownloadRequest expects page addresses counted from
            // it; without it, pages count from 0.
            if (r.listWithAddress) line += "," + r.name + "," + Str(r.firstPageAddress);
            Reply(line);
        }
        Reply("$V2,MSG,LST,END");
    }

    // The command has two shapes, chosen by whether the type name contains "V2U": a single profile
    // text, or a full set of sampling values. With no arguments it is a query, and a successful
    // change ends in the same report.
    void OnType(const std::vector<std::string>& f) {
        const bool v2u = config.type.find("V2U") != std::string::npos;
        if (f.size() == 3 && v2u && !f[2].empty()) {
            config.v2uProfile = f[2];
        } else if (f.size() == 7 && !v2u) {
            // All values are checked before the first is stored, so a NAK leaves the old settings
            // complete.
            uint64_t rate = 0, bits = 0, ch = 0, gain = 0;
            if (!ParseUnsigned(f[2], rate) || !ParseUnsigned(f[3], bits) || !ParseUnsigned(f[4], ch) ||
                !ParseUnsigned(f[6], gain) || (rate != 8000 && rate != 11025 && rate != 16000 && rate != 22050) ||
                (bits != 4 && bits != 8 && bits != 16) || (ch != 1 && ch != 2) || gain > 32) {
                Reply("$V2,NAK,TYP");
                return;
            }
            config.typRate = static_cast<uint32_t>(rate);
            config.typBits = static_cast<int>(bits);
            config.typChannels = static_cast<int>(ch);
            config.typGain = static_cast<int>(gain);
        } else if (f.size() != 2) {
            Reply("$V2,NAK,TYP");
            return;
        }
        if (v2u)
            Reply("$V2,ACK,TYP," + config.v2uProfile);
        else
            Reply("$V2,ACK,TYP," + Str(config.typRate) + "," + Str(static_cast<uint64_t>(config.typBits)) + "," +
                  Str(static_cast<uint64_t>(config.typChannels)) + ",OFF," +
                  Str(static_cast<uint64_t>(config.typGain)));
    }

    void OnFlash() {
        std::string line = "$V2,ACK,FLASH";
        char buf[32];
        // Each chip adds its index in decimal and its two codes as two-digit hex: codes 1 and 171
        // on the first chip give ",0,01,AB".
        for (size_t i = 0; i < config.flashChips.size(); ++i) {
            std::snprintf(buf, sizeof buf, ",%u,%02X,%02X", static_cast<unsigned>(i), config.flashChips[i].first,
                          config.flashChips[i].second);
            line += buf;
        }
        Reply(line);
    }

    // Sets the clock when given a date and time, and reports it in either case.
    void OnTime(const std::vector<std::string>& f) {
        if (f.size() == 4) {
            const std::string& d = f[2];
            const std::string& t = f[3];
            if (d.size() != 8 || t.size() != 6 || !AllDigits(d) || !AllDigits(t)) {
                Reply("$V2,NAK,TIME");
                return;
            }
            // Lengths and digits are proven above, so none of these conversions can throw, and no
            // part can be negative.
            const int y = std::stoi(d.substr(0, 4)), mo = std::stoi(d.substr(4, 2)), da = std::stoi(d.substr(6, 2));
            const int h = std::stoi(t.substr(0, 2)), mi = std::stoi(t.substr(2, 2)), s = std::stoi(t.substr(4, 2));
            if (mo < 1 || mo > 12 || da < 1 || da > 31 || h > 23 || mi > 59 || s > 59) {
                Reply("$V2,NAK,TIME");
                return;
            }
            const int64_t wanted = DateTime::DaysFromCivil(y, mo, da) * 86400 + h * 3600 + mi * 60 + s;
            // Storing the difference lets the simulated clock keep running. If it is set to
            // 12:05:00 when the local time is 12:00:00, the offset is 300, and a minute later it
            // reports 12:06:00.
            config.clockOffsetSeconds = wanted - LocalSecondsNow();
        } else if (f.size() != 2) {
            Reply("$V2,NAK,TIME");
            return;
        }
        const int64_t clock = LocalSecondsNow() + config.clockOffsetSeconds;
        int64_t days = clock / 86400;
        int64_t secs = clock % 86400;
        // Division rounds toward zero, so a clock before day 0 leaves a negative remainder: -1
        // gives day 0 and -1 seconds, corrected here to day -1 and 86399.
        if (secs < 0) {
            secs += 86400;
            --days;
        }
        int y = 0, mo = 0, da = 0;
        DateTime::CivilFromDays(days, y, mo, da);
        char buf[48];
        std::snprintf(buf, sizeof buf, "$V2,ACK,TIME,%04d%02d%02d,%02d%02d%02d", y, mo, da, static_cast<int>(secs / 3600),
                      static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
        // The override replaces only the text of the answer; a new clock setting has already taken
        // effect.
        Reply(config.timeReplyOverride.empty() ? std::string(buf) : config.timeReplyOverride);
    }

    void OnVox(const std::vector<std::string>& f) {
        // Silence and refusal come before parsing, so in both cases the stored VOX settings stay
        // as they are.
        if (config.voxAnswer == VoxAnswer::Silent) return;
        if (config.voxAnswer == VoxAnswer::Nak) {
            Reply("$V2,NAK,VOX");
            return;
        }
        if (f.size() == 3 && f[2] == "OFF") {
            // Seconds and level are kept when VOX goes off and still appear in the report.
            config.voxOn = false;
        } else if (f.size() == 5 && f[2] == "ON") {
            // Both values are limited to 32 bits before the casts below, which would otherwise cut
            // them off silently.
            uint64_t secs = 0, level = 0;
            if (!ParseUnsigned(f[3], secs) || !ParseUnsigned(f[4], level) || secs > 0xFFFFFFFFu ||
                level > 0xFFFFFFFFu) {
                Reply("$V2,NAK,VOX");
                return;
            }
            config.voxOn = true;
            config.voxSeconds = static_cast<uint32_t>(secs);
            config.voxLevel = static_cast<uint32_t>(level);
        } else if (f.size() != 2) {
            Reply("$V2,NAK,VOX");
            return;
        }
        // Comes after the settings are stored, so the host can be told something other than what
        // Config shows.
        if (!config.voxReplyOverride.empty()) {
            Reply(config.voxReplyOverride);
            return;
        }
        Reply(std::string("$V2,ACK,VOX,") + (config.voxOn ? "ON" : "OFF") + "," + Str(config.voxSeconds) + "," +
              Str(config.voxLevel));
    }

    // ---- memory maintenance and test mode ----

    std::string BadBlockCount() const {
        // The configured text lets the end line of BAD disagree with the blocks actually listed.
        // Erase and format report the true count instead.
        return config.badBlockCountText.empty() ? Str(config.badBlocks.size()) : config.badBlockCountText;
    }

    // The recordings vanish as soon as the command is handled, although the progress lines are
    // spread out over time by the pause. When set to be silent, nothing is erased or counted.
    void OnErase() {
        if (config.eraseSilent) return;
        ++eraseCount;
        const uint64_t pause = config.maintenanceLineMs;
        Reply("$V2,ACK,FMT,START");
        for (uint32_t block : config.badBlocks) Reply("$V2,MSG,FMT,BAD," + Str(block), pause);
        Reply("$V2,MSG,FMT,END," + Str(config.badBlocks.size()), pause);
        config.recordings.clear();
        // The cache goes by index, so it must not outlive the list it was built from.
        fixtures.clear();
    }

    void OnFormat() {
        if (config.formatSilent) return;
        ++formatCount;
        const uint64_t pause = config.maintenanceLineMs;
        // At least one step, since the progress sums divide by it.
        const uint64_t steps = std::max<uint32_t>(config.formatSteps, 1);
        const uint64_t blocks = config.formatBlocks;
        Reply("$V2,ACK,CHK,START");
        // Without passes the position counts down: 1000 blocks in 4 steps give 1000, 750, 500, 250
        // and 0. With passes it counts up from 0 to 1000 in each one, with pass number and totals
        // added. Either way there is one line more than there are steps.
        if (config.formatPasses == 0) {
            for (uint64_t k = 0; k <= steps; ++k) Reply("$V2,MSG,CHK,POS," + Str(blocks - blocks * k / steps), pause);
        } else {
            for (uint64_t pass = 1; pass <= config.formatPasses; ++pass)
                for (uint64_t k = 0; k <= steps; ++k)
                    Reply("$V2,MSG,CHK,POS," + Str(pass) + "," + Str(config.formatPasses) + "," +
                              Str(blocks * k / steps) + "," + Str(blocks),
                          pause);
        }
        Reply("$V2,MSG,CHK,END," + Str(config.badBlocks.size()), pause);
        config.recordings.clear();
        fixtures.clear();
    }

    // Read-only, and unlike erase and format it leaves no pause between its lines.
    void OnBadBlocks() {
        Reply("$V2,ACK,BAD");
        for (uint32_t block : config.badBlocks) Reply("$V2,MSG,BAD," + Str(block));
        Reply("$V2,MSG,BAD,END," + BadBlockCount());
    }

    // Only steps "0" and "OFF" are answered. Both are acknowledged, but only "OFF" clears the mode
    // that PONG reports.
    void OnTestMode(const std::string& step) {
        if (step != "0" && step != "OFF") return;
        if (config.refuseTestModeExit) {
            Reply("$V2,NAK,TST," + step);
            return;
        }
        if (step == "OFF") config.testMode = 0;
        Reply("$V2,ACK,TST," + step);
    }

    // Acknowledged only for types containing Q1 or Q2, and only in the ON form. No state is kept.
    void OnHold(const std::vector<std::string>& f) {
        const bool qUnit = config.type.find("Q1") != std::string::npos || config.type.find("Q2") != std::string::npos;
        Reply(qUnit && f.size() == 3 && f[2] == "ON" ? "$V2,ACK,HOLD" : "$V2,NAK,HOLD");
    }

    // Only a flag changes; no recording is added to the list. Forms other than ON and OFF get no
    // answer.
    void OnRecord(const std::vector<std::string>& f) {
        if (f.size() == 3 && f[2] == "ON") {
            if (config.freePages == 0) {
                Reply("$V2,NAK,REC,ON");
                return;
            }
            recording = true;
            Reply("$V2,ACK,REC,ON");
        } else if (f.size() == 3 && f[2] == "OFF") {
            recording = false;
            Reply("$V2,ACK,REC,OFF");
        }
    }

    void OnLed(const std::vector<std::string>& f) {
        if (f.size() == 3 && (f[2] == "1" || f[2] == "2" || f[2] == "3")) {
            // The text is known to be a single digit from 1 to 3 here, so its first character
            // gives the whole value.
            ledMode = f[2][0] - '0';
            Reply("$V2,ACK,LED," + f[2]);
        } else {
            Reply("$V2,NAK,LED");
        }
    }

    // Checks the answer against the challenge shown by the last PING. Even with acceptAnyPin the
    // answer must be four digits.
    void OnPin(const std::vector<std::string>& f) {
        const bool wellFormed = f.size() == 3 && f[2].size() == 4 && AllDigits(f[2]);
        const bool right = wellFormed && (config.acceptAnyPin || f[2] == PinResponse(PasswordId(), challengeIndex,
                                                                                     config.pin, config.pinDigitTable));
        if (right) {
            locked = false;
            Reply("$V2,ACK,PIN");
        } else {
            // A failed try uses up the challenge. The NAK does not carry the new index, so the
            // host has to send PING again before it can answer correctly.
            NewChallenge();
            Reply("$V2,NAK,PIN");
        }
    }

    // Changes the PIN only when the old one matches and both are four digits. The lock state stays
    // as it is; the new PIN counts for later PIN answers and for the default check in Reset.
    void OnPwd(const std::vector<std::string>& f) {
        const auto isPin = [](const std::string& s) { return s.size() == 4 && AllDigits(s); };
        if (f.size() == 4 && isPin(f[2]) && isPin(f[3]) && f[2] == config.pin) {
            config.pin = f[3];
            Reply("$V2,ACK,PWD," + f[3]);
        } else {
            Reply("$V2,NAK,PWD");
        }
    }

    // Matches by prefix after "$V2,": a fault for "TMR" also catches "TMR,ON", and one for "PIN"
    // catches "PING" as well. The first entry with uses left wins. The pointer leads into
    // config.lineFaults, so it must be used before that list changes.
    LineFault* FaultFor(const std::string& line) {
        const std::string tail = line.substr(4);
        for (LineFault& fault : config.lineFaults)
            if (fault.times != 0 && tail.rfind(fault.command, 0) == 0) return &fault;
        return nullptr;
    }

    static bool ValidSlotTime(const std::string& date, const std::string& time) {
        // Lengths and digits are settled first, so the conversions below cannot throw.
        if (date.size() != 8 || time.size() != 6 || !AllDigits(date) || !AllDigits(time)) return false;
        const int mo = std::stoi(date.substr(4, 2)), da = std::stoi(date.substr(6, 2));
        const int h = std::stoi(time.substr(0, 2)), mi = std::stoi(time.substr(2, 2)), s = std::stoi(time.substr(4, 2));
        return mo >= 1 && mo <= 12 && da >= 1 && da <= 31 && h <= 23 && mi <= 59 && s <= 59;
    }

    static std::string SlotFields(const SimTimerSlot& s) {
        return Str(s.slot) + "," + s.date + "," + s.time + "," + Str(s.seconds);
    }

    // TMR turns timer mode on or off, lists the programmed slots, or writes one of them, depending
    // on the number of fields.
    void OnTimer(const std::vector<std::string>& f) {
        if (f.size() == 3 && f[2] == "ON") {
            config.timerMode = true;
            Reply("$V2,ACK,TMR,ON");
        } else if (f.size() == 3 && f[2] == "OFF") {
            config.timerMode = false;
            Reply("$V2,ACK,TMR,OFF");
        } else if (f.size() == 3 && f[2] == "PGM") {
            Reply("$V2,ACK,TMR,PGM,START");
            // A copy is sorted by slot number for the listing, which leaves the stored order
            // alone.
            std::vector<SimTimerSlot> slots = config.timerSlots;
            std::sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
            for (const SimTimerSlot& s : slots) Reply("$V2,MSG,TMR,PGM," + SlotFields(s));
            // Configured extra lines are sent word for word before the end line, so a host can be
            // shown entries that no slot holds.
            for (const std::string& extra : config.extraTimerLines) Reply(extra);
            Reply("$V2,MSG,TMR,PGM,END");
        } else if (f.size() == 7 && f[2] == "PGM") {
            uint64_t slot = 0, seconds = 0;
            if (!ParseUnsigned(f[3], slot) || slot >= config.timerSlotCount || !ValidSlotTime(f[4], f[5]) ||
                !ParseUnsigned(f[6], seconds) || seconds > 0xFFFFFFFFu) {
                Reply("$V2,NAK,TMR,PGM");
                return;
            }
            auto& slots = config.timerSlots;
            // Removing the slot first makes a write replace the earlier entry, so a slot number is
            // never stored twice by this command.
            slots.erase(std::remove_if(slots.begin(), slots.end(), [&](const auto& s) { return s.slot == slot; }),
                        slots.end());
            const SimTimerSlot stored{static_cast<unsigned>(slot), f[4], f[5], static_cast<uint32_t>(seconds)};
            // This date and time with zero seconds clears the slot: the old entry is gone and
            // nothing is stored in its place. The answer still echoes the values.
            if (!(f[4] == "20000101" && f[5] == "000000" && seconds == 0)) slots.push_back(stored);
            Reply("$V2,ACK,TMR,PGM," + SlotFields(stored));
        } else {
            Reply("$V2,NAK,TMR");
        }
    }

    // ---- transfers ----

    void OnDownloadRequest(const std::vector<std::string>& f) {
        // first and last are both included in the range.
        uint64_t number = 0, first = 0, last = 0, ppb = 0;
        const bool parsed = f.size() == 6 && ParseUnsigned(f[2], number) && ParseUnsigned(f[3], first) &&
                            ParseUnsigned(f[4], last) && ParseUnsigned(f[5], ppb);
        const int rec = parsed ? FindRecording(number) : -1;
        bool ok = rec >= 0 && first <= last && ppb >= 1 && ppb <= kMaxPagesPerBlock;
        uint64_t base = 0;
        if (ok) {
            const SimRecording& r = config.recordings[static_cast<size_t>(rec)];
            base = r.listWithAddress ? r.firstPageAddress : 0;
            // first is tested against base before the subtraction, and last is not below first, so
            // it cannot wrap. With base 5000 and 10 pages, last may be 5009 but not 5010.
            ok = first >= base && last - base < r.pages;
        }
        // A new request ends the running transfer even if the request itself is then refused.
        EndTransfer();
        // Refused is asked last, so a request that is invalid anyway does not advance its counter.
        if (!ok || Refused()) {
            Reply("$V2,NAK,DNL," + (f.size() > 2 ? f[2] : std::string()));
            return;
        }
        FixtureFor(static_cast<size_t>(rec));
        transfer.kind = TransferKind::Download;
        transfer.recording = static_cast<size_t>(rec);
        transfer.number = static_cast<uint16_t>(number);
        transfer.pagesPerBlock = static_cast<uint32_t>(ppb);
        for (uint64_t a = first; a <= last; ++a) transfer.pageIndexes.push_back(static_cast<uint32_t>(a - base));
        Acknowledge("$V2,ACK,DNL," + f[2] + "," + f[3] + "," + f[4] + "," + f[5]);
        // The pull timeout starts when the acknowledgement is out, not when it is queued.
        transfer.lastActivityMs = QueueEndMs();
    }

    void OnPreviewRequest(const std::vector<std::string>& f) {
        uint64_t number = 0, count = 0, ppb = 0;
        const bool parsed = f.size() == 5 && ParseUnsigned(f[2], number) && ParseUnsigned(f[3], count) &&
                            ParseUnsigned(f[4], ppb);
        const int rec = parsed ? FindRecording(number) : -1;
        EndTransfer();
        // As with downloads, Refused comes last so that only otherwise valid requests are counted.
        if (rec < 0 || count == 0 || ppb < 1 || ppb > kMaxPagesPerBlock || Refused()) {
            Reply("$V2,NAK,SMP," + (f.size() > 2 ? f[2] : std::string()));
            return;
        }
        const SimRecording& r = config.recordings[static_cast<size_t>(rec)];
        // No more samples than pages, so no page is picked twice. With 10 pages and a count of 4,
        // the loop below picks pages 0, 2, 5 and 7.
        count = std::min<uint64_t>(count, r.pages);
        FixtureFor(static_cast<size_t>(rec));
        transfer.kind = TransferKind::Preview;
        transfer.recording = static_cast<size_t>(rec);
        transfer.number = static_cast<uint16_t>(number);
        transfer.pagesPerBlock = static_cast<uint32_t>(ppb);
        // Pages spread evenly over the recording.
        for (uint64_t i = 0; i < count; ++i) transfer.pageIndexes.push_back(static_cast<uint32_t>(i * r.pages / count));
        // Carries the count after the limit, which can be lower than the one the host asked for.
        Acknowledge("$V2,ACK,SMP," + f[2] + "," + Str(count) + "," + f[4]);
        transfer.lastActivityMs = QueueEndMs();
    }

    // Refuses exactly one request, counted from 1: with a setting of 2 the first passes, the
    // second is refused and the third passes.
    bool Refused() { return faults.refuseRequest && ++requestsSeen == *faults.refuseRequest; }

    // A lost acknowledgement is neither queued nor logged, but the transfer has been set up and
    // the host can pull from it.
    void Acknowledge(const std::string& line) {
        if (!faults.loseAcknowledgement) Reply(line);
    }

    std::string TransferTalker() const {
        return transfer.kind == TransferKind::Preview ? "$V2,MSG,SMP," : "$V2,MSG,DNL,";
    }

    // With a setting of 3, three blocks go out before the silence begins.
    bool Silent() const { return faults.silentFromBlock && blocksSent >= *faults.silentFromBlock; }

    // N asks for the next block, R for the last one again, and C cancels. Cancel is handled before
    // the silence fault because it may be answered even during the silence.
    void OnPull(char b) {
        Log(TranscriptEntry::Kind::PullByte, std::string(1, b));
        // Refreshed by every pull, even one that then stays unanswered.
        transfer.lastActivityMs = Now();
        if (b == 'C') {
            if (Silent() && faults.silenceIgnoresCancel) return;
            Reply(TransferTalker() + "CANCEL," + Str(transfer.number));
            EndTransfer();
            return;
        }
        if (Silent()) return;
        // A repeat goes round the block counter and the late and lost-pull faults, and does not
        // move next.
        if (b == 'R' && transfer.haveLast) {
            SendBlock(transfer.lastPos, transfer.lastCount);
            return;
        }
        // All pages have been sent. Only an N brings the end line and closes the transfer, so
        // until then the last block can still be repeated.
        if (transfer.next >= transfer.pageIndexes.size()) {
            if (b == 'N') {
                Reply(TransferTalker() + "END," + Str(transfer.number));
                EndTransfer();
            }
            return;
        }
        // Swallows one pull without moving the transfer, so the next N receives the block this one
        // would have had.
        if (b == 'N' && faults.losePullForBlock && *faults.losePullForBlock == blocksSent && !pullLostDone) {
            pullLostDone = true;
            return;
        }
        // The last block may be short: 10 pages at 4 per block go out as 4, 4 and 2.
        const size_t count = std::min<size_t>(transfer.pagesPerBlock, transfer.pageIndexes.size() - transfer.next);
        transfer.haveLast = true;
        transfer.lastPos = transfer.next;
        transfer.lastCount = count;
        transfer.next += count;
        // Must be worked out before blocksSent goes up. Starting at 2 with 3 late blocks, blocks
        // 2, 3 and 4 counted from 0 are delayed. The first comparison keeps the subtraction from
        // wrapping.
        const bool late = faults.lateFromBlock && blocksSent >= *faults.lateFromBlock &&
                          blocksSent - *faults.lateFromBlock < faults.lateBlocks;
        ++blocksSent;
        SendBlock(transfer.lastPos, count, late ? faults.lateBlockMs : 0);
    }

    // Joins the pages of one block, applies the faults and queues the result. It does not move the
    // transfer forward, so OnPull can use it for new blocks and repeats alike.
    void SendBlock(size_t pos, size_t count, uint64_t delayMs = 0) {
        const auto& fx = FixtureFor(transfer.recording);
        std::string bytes;
        bytes.reserve(count * recordings::kPageSize);
        bool hangUp = false;
        for (size_t k = pos; k < pos + count; ++k) {
            const uint32_t index = transfer.pageIndexes[k];
            // A copy, so that damage done below stays out of the cached fixture and a later send
            // can be intact.
            RecordingPage page = fx.pages[index];
            bool corrupt = faults.corruptPageAlways && *faults.corruptPageAlways == index;
            if (!corrupt && faults.corruptPageOnce && *faults.corruptPageOnce == index && !corruptOnceDone) {
                corruptOnceDone = true;
                corrupt = true;
            }
            // A payload byte changed without resealing: the page check no longer holds.
            if (corrupt) page[100] ^= 0x5A;
            // The mask runs from 1 to 255 and is never 0, so it does change the byte, and it
            // differs from the mask of the previous send.
            if (faults.corruptPageVarying && *faults.corruptPageVarying == index)
                page[100] ^= static_cast<uint8_t>(1 + variant++ % 255);
            bytes.append(reinterpret_cast<const char*>(page.data()), page.size());
            if (faults.hangUpAfterPage && *faults.hangUpAfterPage == index && !hangUpDone) hangUp = true;
        }
        // First and last page index of the block. In a preview the pages between them need not all
        // have been sent.
        Log(TranscriptEntry::Kind::Block,
            Str(transfer.pageIndexes[pos]) + "-" + Str(transfer.pageIndexes[pos + count - 1]));
        if (faults.cutBlocksShort) bytes.resize(bytes.size() / 2);
        // One surplus byte per block until the count is used up, repeats included. It is added
        // after any shortening.
        if (overfullLeft > 0) {
            --overfullLeft;
            bytes.push_back('\0');
        }
        Enqueue(std::move(bytes), delayMs);
        transfer.lastActivityMs = QueueEndMs();
        // The drop is queued as a marker behind the block, so the block's bytes come first. The
        // transfer and any half-typed line end at once, as the host will have to start over.
        if (hangUp) {
            hangUpDone = true;
            OutSegment marker;
            marker.startMs = QueueEndMs();
            marker.hangUp = true;
            out.push_back(std::move(marker));
            EndTransfer();
            lineBuffer.clear();
        }
    }

    void OnByte(char b) {
        // Line feeds are ignored, so a host may end its lines with or without one.
        if (b == '\n') return;
        if (b == '\r') {
            std::string line;
            line.swap(lineBuffer);
            OnLine(std::move(line));
            return;
        }
        // These letters are pulls only at the start of a line; inside one they are ordinary text.
        // Without a transfer they are discarded rather than starting a line.
        if (lineBuffer.empty() && (b == 'N' || b == 'R' || b == 'C')) {
            if (transfer.kind != TransferKind::None) {
                OnPull(b);
                return;
            }
            // A repeated cancel after the transfer ended: the confirmation may have been lost.
            if (b == 'C' && lastKind != TransferKind::None) {
                Log(TranscriptEntry::Kind::PullByte, "C");
                Reply(std::string(lastKind == TransferKind::Preview ? "$V2,MSG,SMP," : "$V2,MSG,DNL,") + "CANCEL," +
                      Str(lastNumber));
            }
            return;
        }
        if (lineBuffer.size() < kMaxLine) lineBuffer.push_back(b);
    }

    // Ends a transfer whose host has stopped pulling. A download announces this with a TIMEOUT
    // line, a preview ends without a word. A timeout of 0 switches the check off.
    void TickLocked() {
        if (transfer.kind == TransferKind::None || config.pullTimeoutMs == 0) return;
        const uint64_t t = Now();
        // lastActivityMs can be ahead of the clock while a block is still going out; the first
        // comparison keeps the unsigned difference from wrapping.
        if (t >= transfer.lastActivityMs && t - transfer.lastActivityMs >= config.pullTimeoutMs) {
            if (transfer.kind == TransferKind::Download) Reply("$V2,MSG,DNL,TIMEOUT," + Str(transfer.number));
            EndTransfer();
        }
    }

    // Takes bytes strictly in queue order, up to max, and stops at the first segment that is not
    // due or not finished. A later segment therefore never overtakes an earlier one.
    std::string TakeLocked(size_t max) {
        std::string result;
        const uint64_t t = Now();
        while (!out.empty() && result.size() < max) {
            OutSegment& s = out.front();
            if (s.hangUp) {
                if (t < s.startMs && s.bytesPerMs > 0) break;
                // Whatever was queued behind the drop is lost with the link. Bytes gathered so far
                // in this call are still returned.
                hangUpPending = true;
                out.clear();
                break;
            }
            if (t < s.startMs) break;
            size_t ready = s.bytes.size();
            // Counted from the start of the segment: at 0.96 bytes per ms, 20 ms make 19 bytes
            // ready in a longer segment. If 10 were taken before, 9 are left for this call.
            if (s.bytesPerMs > 0) ready = std::min(ready, static_cast<size_t>((t - s.startMs) * s.bytesPerMs));
            const size_t n = std::min(ready - std::min(ready, s.taken), max - result.size());
            result.append(s.bytes, s.taken, n);
            s.taken += n;
            if (s.taken < s.bytes.size()) break;
            out.pop_front();
        }
        return result;
    }

    // Empties the list while handing it over, so each change of speed is reported once.
    std::vector<unsigned> TakeBaudNotices() {
        std::vector<unsigned> v;
        v.swap(baudNotices);
        return v;
    }
};

// Sets the same speed and lock state as Reset, but counts no reset and queues no speed notice.
RecorderSim::RecorderSim(RecorderSimConfig config, std::string guardToken, std::function<uint64_t()> nowMs)
    : m(std::make_unique<Impl>()) {
    m->config = std::move(config);
    m->guardToken = std::move(guardToken);
    m->now = std::move(nowMs);
    m->baud = m->config.startBaud;
    m->locked = m->config.startLocked && m->config.pin != m->config.defaultPin;
    if (m->locked) m->NewChallenge();
}

// Defined here, where Impl is a complete type, as unique_ptr needs in order to delete it.
RecorderSim::~RecorderSim() = default;

// The listener is copied under the lock and called after its release, so it may call back into the
// simulator without deadlock.
void RecorderSim::Feed(std::string_view hostBytes) {
    std::vector<unsigned> notices;
    std::function<void(unsigned)> listener;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        // Runs before the new bytes, so a pull that comes after the timeout finds the transfer
        // already ended.
        m->TickLocked();
        for (char b : hostBytes) m->OnByte(b);
        notices = m->TakeBaudNotices();
        listener = m->baudListener;
    }
    if (listener)
        for (unsigned b : notices) listener(b);
}

// Lets a timeout take effect when no bytes are moving in either direction.
void RecorderSim::Tick() {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->TickLocked();
}

std::string RecorderSim::TakeOutput(size_t max) {
    std::lock_guard<std::mutex> lock(m->mutex);
    // Run first, so that a TIMEOUT line due now is queued before the output is collected.
    m->TickLocked();
    return m->TakeLocked(max);
}

// Reading clears the flag, so each drop is reported once.
bool RecorderSim::TakeHangUp() {
    std::lock_guard<std::mutex> lock(m->mutex);
    const bool h = m->hangUpPending;
    m->hangUpPending = false;
    return h;
}

// Includes bytes whose time has not come yet, so this can be above zero while TakeOutput returns
// nothing.
size_t RecorderSim::PendingOutput() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    size_t n = 0;
    for (const auto& s : m->out) n += s.bytes.size() - s.taken;
    return n;
}

unsigned RecorderSim::Baud() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->baud;
}

void RecorderSim::SetBaudListener(std::function<void(unsigned)> listener) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->baudListener = std::move(listener);
}

// Restarts all fault progress, so block and request numbers count from this call. A running
// transfer goes on under the new faults.
void RecorderSim::SetFaults(const DownloadFaults& faults) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->faults = faults;
    m->corruptOnceDone = false;
    m->pullLostDone = false;
    m->hangUpDone = false;
    m->blocksSent = 0;
    m->requestsSeen = 0;
    m->overfullLeft = faults.overfullBlocks;
    m->variant = 0;
}

// The transfer must end first, because its page indexes belong to the old recordings. References
// obtained from Fixture are no longer valid afterwards.
void RecorderSim::SetRecordings(std::vector<SimRecording> recordings) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->EndTransfer();
    m->config.recordings = std::move(recordings);
    m->fixtures.clear();
}

// Goes through Reply, so the line is logged and gets the usual ending, delay and pacing. Its
// content is not checked.
void RecorderSim::SendUnsolicited(const std::string& line) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->Reply(line);
}

// Overrides the lock whatever the PIN is. Each locking draws a new challenge, even if the unit was
// locked before.
void RecorderSim::SetLocked(bool locked) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->locked = locked;
    if (locked) m->NewChallenge();
}

void RecorderSim::SetClockOffset(int64_t seconds) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->config.clockOffsetSeconds = seconds;
}

void RecorderSim::SetVoxAnswer(VoxAnswer answer) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->config.voxAnswer = answer;
}

bool RecorderSim::IsLocked() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->locked;
}

// Replaces the whole list, including what was left of the earlier counts.
void RecorderSim::SetLineFaults(std::vector<LineFault> faults) {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->config.lineFaults = std::move(faults);
}

bool RecorderSim::InTimerMode() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->config.timerMode;
}

bool RecorderSim::IsRecording() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->recording;
}

int RecorderSim::LedMode() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->ledMode;
}

// Does not check the timeout itself, so an overdue transfer still counts as active until Feed,
// Tick or TakeOutput runs.
bool RecorderSim::TransferActive() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->transfer.kind != TransferKind::None;
}

int RecorderSim::EraseCount() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->eraseCount;
}

int RecorderSim::FormatCount() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->formatCount;
}

int RecorderSim::ResetCount() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->resetCount;
}

// A copy that shows the changes made by host commands so far, not the values the simulator was
// built with.
RecorderSimConfig RecorderSim::Config() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->config;
}

// The reference outlives the lock. It holds until the recordings are replaced, erased or
// formatted, and i must be a valid index.
const recordings::fixtures::RecordingFixture& RecorderSim::Fixture(size_t i) {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->FixtureFor(i);
}

std::vector<TranscriptEntry> RecorderSim::Transcript() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->transcript;
}

// Only the text lines, host ones marked "> " and device ones "< ". Pull bytes and blocks are left
// out.
std::vector<std::string> RecorderSim::Dialogue() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    std::vector<std::string> out;
    for (const auto& e : m->transcript) {
        if (e.kind == TranscriptEntry::Kind::HostLine) out.push_back("> " + e.text);
        if (e.kind == TranscriptEntry::Kind::DeviceLine) out.push_back("< " + e.text);
    }
    return out;
}

std::vector<std::string> RecorderSim::HostLines() const {
    std::lock_guard<std::mutex> lock(m->mutex);
    std::vector<std::string> out;
    for (const auto& e : m->transcript)
        if (e.kind == TranscriptEntry::Kind::HostLine) out.push_back(e.text);
    return out;
}

void RecorderSim::ClearTranscript() {
    std::lock_guard<std::mutex> lock(m->mutex);
    m->transcript.clear();
}

std::string RecorderSim::PinResponse(const std::string& challenge, const std::string& index, const std::string& pin,
                                     const std::string& digitTable) {
    // Puts the distinct characters among the first five of the challenge in front, followed by the
    // digits still absent. "00042" gives "0421356789". Since all ten digits end up in it, it is
    // never shorter than ten.
    std::string seq;
    for (char c : challenge.substr(0, 5))
        if (seq.find(c) == std::string::npos) seq.push_back(c);
    for (char c = '0'; c <= '9'; ++c)
        if (seq.find(c) == std::string::npos) seq.push_back(c);
    std::string response;
    for (size_t i = 0; i < 4; ++i) {
        // A missing or non-numeric position counts as 0, here and for the PIN below, so short
        // input still gives four digits.
        const int d = i < index.size() && index[i] >= '0' && index[i] <= '9' ? index[i] - '0' : 0;
        const unsigned char p = static_cast<unsigned char>(seq[static_cast<size_t>(d) % seq.size()]);
        // The index digit picks a character that becomes the table row. With the sequence above, 1
        // picks '4', so row 4; a PIN digit of 7 then leads to position 47. A letter is reduced by
        // its character code, so 'A', code 65, gives row 5.
        const int row = p >= '0' && p <= '9' ? p - '0' : p % 10;
        const int col = i < pin.size() && pin[i] >= '0' && pin[i] <= '9' ? pin[i] - '0' : 0;
        const size_t at = static_cast<size_t>(row * 10 + col);
        // The position wraps round in a table shorter than 100 entries. With no table the response
        // is "0000".
        response.push_back(digitTable.empty() ? '0' : digitTable[at % digitTable.size()]);
    }
    return response;
}

}  // namespace sim
