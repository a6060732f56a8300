/*
 * Plays the device side of a line protocol with paged downloads, and can be told to misbehave.
 * Feed turns host bytes into command lines or, while a transfer runs, into single steering bytes;
 * the handlers append replies and pages to one queue, and Take hands that queue out by channel in
 * strict order. A whole download is queued at once, so cancelling or restarting it means removing
 * its chunks from the queue. The public methods take the mutex and the Impl methods expect it
 * held; since it isn't recursive, Impl code must not call back into the public ones.
 */
#include "tests/sim/snf/SnfReceiverSim.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "common/TextHelpers.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace sim {

namespace {

// Bytes of a line beyond this length are dropped, and the shortened line is still handled.
constexpr size_t kMaxLine = 8192;

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> out;
    SplitString(out, line, ',');
    return out;
}

// Accepts digits alone, so a result is never negative. Eighteen digits fit in an int64_t, which
// keeps std::stoll from throwing; on failure out is left as it was.
bool ParseWhole(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::stoll(text);
    return true;
}

// Wants upper-case digits in groups of four. A text that passes has at least four characters,
// which OnScript needs before it looks at the first and last four.
bool IsHexScript(const std::string& text) {
    return !text.empty() && text.size() % 4 == 0 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// One piece of output. It may leave in several parts, with taken counting the bytes already handed
// out.
struct Chunk {
    int channel = 0;        // 0 serial, 2 data
    std::string bytes;
    size_t taken = 0;
    bool ofTransfer = false;  // dropped when the transfer is cancelled or started again
    bool page = false;
};

// The download in progress, with first and last both included. While awaitingIndex is set, index
// collects the four bytes that follow an 'H'.
struct Transfer {
    bool active = false;
    size_t recording = 0;
    int64_t first = 0, last = 0;
    bool awaitingIndex = false;
    std::string index;
};

}  // namespace

struct SnfReceiverSim::Impl {
    mutable std::mutex mutex;
    SnfReceiverSimConfig config;
    SnfDownloadFaults faults;
    SnfScriptFaults scriptFaults;
    // Both channels share this queue, so a line queued ahead of a page has to be taken before the
    // page can be.
    std::deque<Chunk> out;
    std::string line;
    bool inLine = false;
    bool awaitingScript = false;
    // The slot a SAV has reserved for the script line to come, or -1.
    int awaitingSlot = -1;
    Transfer transfer;
    // Generated unit bytes, keyed by the index in config.recordings, so they must be cleared
    // whenever that list is.
    std::map<size_t, std::vector<uint8_t>> units;
    // Loaded once in the constructor and used up by the first OFFLINE; later ones get READY at
    // once.
    int offlineWaitsLeft = 0;
    int64_t pagesTaken = 0;
    // Counts pages as they are queued, so pages dropped later by a cancel or restart are included.
    int64_t pagesSent = 0;
    // While this is set Take returns nothing more; TakeHangUp clears it.
    bool hangUp = false;
    std::vector<std::string> hostLines, requests, steering;

    void Say(const std::string& text) { out.push_back({0, text + "\r\n", 0, false, false}); }
    void Reply(char type, const std::string& rest) {
        Say(std::string("$KS") + type + "," + config.serial + "," + rest);
    }

    // Makes the bytes on first use and keeps them, so the pages sent and the expected file come
    // from the same data. The index must be valid. The reference survives later insertions into
    // the map, but not an ERASE.
    const std::vector<uint8_t>& Units(size_t i) {
        auto it = units.find(i);
        if (it == units.end()) {
            const SnfSimRecording& r = config.recordings[i];
            recordings::fixtures::RecordingRecipe recipe =
                recordings::fixtures::RecipeFor(recordings::FormatByte{}, 4);
            recipe.recordingNumber = static_cast<uint16_t>(r.number);
            const auto fixture =
                recordings::fixtures::MakeRecordingPages(recipe, static_cast<uint32_t>(r.units), r.seed);
            it = units.emplace(i, recordings::fixtures::Concatenate(fixture.pages)).first;
        }
        return it->second;
    }

    SnfStreamLayout LayoutOf(size_t i) const { return SnfStreamLayout{config.recordings[i].units}; }

    // Removes the acknowledgement, pages and end line of a download, even a page that is partly
    // taken. Ordinary replies stay queued.
    void DropTransferOutput() {
        std::erase_if(out, [](const Chunk& c) { return c.ofTransfer; });
    }

    // Queues the pages from the one where fromUnit starts to the one where the last unit ends,
    // then the end line. OnDownload calls it for the request and Steer for each restart. Faults
    // named "once" are reset as they strike, so a repeated request gets that page intact.
    void QueuePages(int64_t fromUnit) {
        const SnfStreamLayout layout = LayoutOf(transfer.recording);
        const std::vector<uint8_t>& bytes = Units(transfer.recording);
        const int64_t firstPage = layout.PageOfUnitStart(fromUnit);
        const int64_t lastPage = layout.PageOfUnitEnd(transfer.last);
        int64_t queued = 0;
        bool timedOut = false;
        for (int64_t p = firstPage; p <= lastPage; ++p) {
            // The limit is tested before a page is queued, and lost pages don't count towards it.
            // With a limit of 2, a two-page transfer ends normally and a three-page one is cut
            // after its second page.
            if (faults.timeoutTransfers > 0 && faults.timeoutAfterPages && queued >= *faults.timeoutAfterPages) {
                timedOut = true;
                break;
            }
            if (faults.losePageOnce && *faults.losePageOnce == p) {
                faults.losePageOnce.reset();
                // The page is left out without a trace on the line; the sequence words of the
                // pages around it show the gap.
                continue;
            }
            SnfSimPage page = layout.Page(p, bytes);
            if ((faults.corruptPageOnce && *faults.corruptPageOnce == p) ||
                (faults.corruptPageAlways && *faults.corruptPageAlways == p)) {
                if (faults.corruptPageOnce && *faults.corruptPageOnce == p)
                    faults.corruptPageOnce.reset();
                // Two bits of the same word change and the record isn't resealed, so its check
                // value no longer fits. The bitErrorPage case below flips a single bit.
                FlipBit(page, SpareWordOffset(0, 0), 0);
                FlipBit(page, SpareWordOffset(0, 0), 1);
            }
            if (faults.bitErrorPage && *faults.bitErrorPage == p)
                FlipBit(page, SpareWordOffset(2, 0), 3);
            if (faults.badValuesPageOnce && *faults.badValuesPageOnce == p) {
                faults.badValuesPageOnce.reset();
                // Record end beyond the data part, sequence 0.
                page[static_cast<size_t>(SpareWordOffset(2, 0))] = 0;
                page[static_cast<size_t>(SpareWordOffset(2, 0)) + 1] = 0;
                page[static_cast<size_t>(SpareWordOffset(2, 2))] = 0xFF;
                page[static_cast<size_t>(SpareWordOffset(2, 2)) + 1] = 0xFF;
                // With a fresh check value the record passes the check, so the receiver of the
                // page has to notice the impossible values themselves.
                ResealSpareRecord(page, 2);
            }
            std::string bytes(page.begin(), page.end());
            if (faults.shortPageOnce && *faults.shortPageOnce == p) {
                faults.shortPageOnce.reset();
                // Cuts into the data part, so all four spare records, which start at 4096, are
                // missing.
                bytes.resize(3000);
            }
            out.push_back({2, std::move(bytes), 0, true, true});
            ++queued;
            ++pagesSent;
        }
        const std::string word = timedOut && !faults.timeoutWord.empty() ? "," + faults.timeoutWord : "";
        Chunk end{0, "$KSM," + config.serial + ",DNL,END" + word + "\r\n", 0, true, false};
        if (timedOut)
            --faults.timeoutTransfers;
        out.push_back(std::move(end));
        // A timed-out transfer is over as soon as it is queued, so later steering bytes are
        // ignored. A normal one stays active until Take has handed out its end line.
        if (timedOut)
            transfer = {};
    }

    // Handles one host byte during an active transfer: part of an index, 'C' to cancel or 'H' to
    // halt. Other bytes have no effect.
    void Steer(unsigned char b) {
        if (transfer.awaitingIndex) {
            transfer.index.push_back(static_cast<char>(b));
            if (transfer.index.size() < 4)
                return;
            uint32_t k = 0;
            // The index arrives low byte first: 05 01 00 00 gives 0x105, which is 261.
            for (int i = 3; i >= 0; --i)
                k = (k << 8) | static_cast<unsigned char>(transfer.index[static_cast<size_t>(i)]);
            steering.push_back("I" + std::to_string(k));
            transfer.awaitingIndex = false;
            transfer.index.clear();
            // The index counts from the first unit of the request, not of the recording. For a
            // request 10-20, index 3 resumes at unit 13, while 11 gives 21, past the end, and is
            // answered with the end line alone.
            const int64_t from = transfer.first + k;
            if (from > transfer.last) {
                out.push_back({0, "$KSM," + config.serial + ",DNL,END\r\n", 0, true, false});
                transfer = {};
            } else {
                QueuePages(from);
            }
            return;
        }
        if (b == 'C') {
            steering.push_back("C");
            // The cancel is recorded but the queue stays as it is, so pages keep coming.
            if (faults.ignoreCancel)
                return;
            DropTransferOutput();
            transfer = {};
            // Sent as an ordinary reply, so a download requested right afterwards doesn't drop it
            // from the queue.
            Reply('M', "DNL,END,CANCELLED");
        } else if (b == 'H') {
            steering.push_back("H");
            DropTransferOutput();
            // Nothing more is queued until the index is complete; the range of the request is kept
            // for the restart.
            transfer.awaitingIndex = true;
            transfer.index.clear();
        }
    }

    void OnLine(const std::string& text) {
        hostLines.push_back(text);
        if (awaitingScript) {
            // The wait lasts for one line. A line with a '$' is handled as a command instead of a
            // script.
            awaitingScript = false;
            if (text.find('$') == std::string::npos) {
                OnScript(text);
                return;
            }
        }
        const size_t dollar = text.find('$');
        if (dollar == std::string::npos)
            return;
        const std::string line = text.substr(dollar);
        if (line == "$V2,PING" || line.rfind("$V2,PING,", 0) == 0) {
            Reply('M', "DEVICE,SNF");
            return;
        }
        const std::vector<std::string> f = SplitFields(line);
        if (f.size() < 3 || f[0] != "$KSC")
            return;
        const std::string& kw = f[2];
        if (kw == "OFFLINE") {
            // The remaining waits are all queued at once, ahead of READY.
            for (; offlineWaitsLeft > 0; --offlineWaitsLeft)
                Reply('A', "OFFLINE,WAIT");
            Reply('M', "OFFLINE,READY");
        } else if (kw == "VER") {
            Reply('A', "VER," + config.version + "," + config.ipAddress + "," + config.versionB + "," + config.versionC);
        } else if (kw == "FREE") {
            Reply('A', "FREE," + std::to_string(config.freeBlocks));
        } else if (kw == "LST") {
            Reply('A', "LST,START");
            for (const SnfSimRecording& r : config.recordings)
                Reply('M', "LST," + r.name + "," + std::to_string(r.number) + "," + std::to_string(r.units));
            Reply('M', "LST,END");
        } else if (kw == "LOG" && f.size() >= 4 && f[3] == "PRINT") {
            Reply('A', "LOG,PRINT,START");
            for (const SnfSimLogEntry& e : config.logs)
                Reply('M', "LOG,PRINT,ENTRY," + e.date + "," + e.time + "," + e.text);
            Reply('M', "LOG,PRINT,END");
        } else if (kw == "LOG" && f.size() >= 4 && f[3] == "DEL") {
            config.logs.clear();
            Reply('A', "LOG,DEL");
        } else if (kw == "ERASE") {
            Reply('A', "ERASE,START");
            Reply('M', "ERASE,50");
            config.recordings.clear();
            units.clear();
            Reply('M', "ERASE,END");
        } else if (kw == "SCRIPT" && f.size() >= 4) {
            OnScriptCommand(f);
        } else if (kw == "DNL") {
            OnDownload(f);
        } else {
            Reply('N', kw);
        }
    }

    // The caller has checked that f has at least four fields. Whatever matches no branch, such as
    // a bad slot number, ends in the refusal at the bottom.
    void OnScriptCommand(const std::vector<std::string>& f) {
        const std::string& sub = f[3];
        if (sub == "LST") {
            // The count of slots; the host counts the used ones off.
            Reply('A', "SCRIPT,LST,START," + std::to_string(config.slots.size()));
            for (size_t i = 0; i < config.slots.size(); ++i) {
                const SnfSimSlot& s = config.slots[i];
                Reply('M', "SCRIPT,LST," + std::to_string(i) + "," + s.state + "," + s.ip + "," + s.mac);
            }
            Reply('M', "SCRIPT,LST,END");
            return;
        }
        int64_t slot = -1;
        if ((sub == "RES" || sub == "DEL") && f.size() >= 5 && ParseWhole(f[4], slot) &&
            slot < static_cast<int64_t>(config.slots.size())) {
            SnfSimSlot& s = config.slots[static_cast<size_t>(slot)];
            if (sub == "RES") {
                // An empty slot stays empty, yet the command is still acknowledged.
                if (s.state != "EMPTY")
                    s.state = "NOT_EXEC";
            } else {
                s = SnfSimSlot{};
            }
            Reply('A', "SCRIPT," + sub + "," + f[4]);
            return;
        }
        if (sub == "SAV" && f.size() >= 7) {
            if (scriptFaults.silent)
                return;
            // The first empty slot is used; -1 means that all are taken.
            int free = -1;
            for (size_t i = 0; i < config.slots.size() && free < 0; ++i)
                if (config.slots[i].state == "EMPTY")
                    free = static_cast<int>(i);
            if (free < 0) {
                Reply('M', "SCRIPT,SAV,SCRIPT_ERROR");
                return;
            }
            // Only the addresses are stored here. The state stays EMPTY until OnScript accepts the
            // script, so a SAV repeated before that picks the same slot again.
            config.slots[static_cast<size_t>(free)].ip = f[5];
            config.slots[static_cast<size_t>(free)].mac = f[6];
            awaitingScript = true;
            awaitingSlot = free;
            Reply('A', "SCRIPT,SAV," + std::to_string(free) + "," + f[5] + "," + f[6]);
            return;
        }
        Reply('N', "SCRIPT");
    }

    // Finishes a SAV with the line that followed it. With neverEnd set there is no answer and the
    // slot stays reserved.
    void OnScript(const std::string& text) {
        if (scriptFaults.neverEnd || awaitingSlot < 0)
            return;
        SnfSimSlot& slot = config.slots[static_cast<size_t>(awaitingSlot)];
        awaitingSlot = -1;
        // Tested before the script itself, so even a valid script is answered with the chosen word
        // and its slot is reset.
        if (scriptFaults.endWith) {
            slot = SnfSimSlot{};
            Reply('M', "SCRIPT,SAV," + *scriptFaults.endWith);
            return;
        }
        // "000100FF" is the shortest script that passes; "0001" alone fails because its last four
        // digits aren't 00FF.
        if (!IsHexScript(text) || text.substr(0, 4) != "0001" || text.substr(text.size() - 4) != "00FF") {
            slot = SnfSimSlot{};
            Reply('M', "SCRIPT,SAV,SCRIPT_ERROR");
            return;
        }
        slot.script = text;
        slot.state = "NOT_EXEC";
        Reply('M', "SCRIPT,SAV,END");
    }

    // Every check comes before the running transfer is touched, so a refused request leaves that
    // transfer going.
    void OnDownload(const std::vector<std::string>& f) {
        if (faults.ignoreDownloadRequests)
            return;
        int64_t number = 0, first = 0, last = 0;
        if (f.size() < 7 || !ParseWhole(f[4], number) || !ParseWhole(f[5], first) || !ParseWhole(f[6], last)) {
            Reply('N', "DNL");
            return;
        }
        // The list's size stands for not found. If name and number occur twice, the later entry
        // wins.
        size_t index = config.recordings.size();
        for (size_t i = 0; i < config.recordings.size(); ++i)
            if (config.recordings[i].name == f[3] && config.recordings[i].number == number)
                index = i;
        // Units count from 0, so a recording of 10 units takes a last of 9 at most.
        if (index == config.recordings.size() || first > last || last >= config.recordings[index].units) {
            Reply('N', "DNL");
            return;
        }
        requests.push_back(std::to_string(first) + "-" + std::to_string(last));
        DropTransferOutput();
        transfer = {};
        transfer.active = true;
        transfer.recording = index;
        transfer.first = first;
        transfer.last = last;
        const SnfStreamLayout layout = LayoutOf(index);
        // Units can straddle pages: unit 7 covers stream bytes 3760 to 4287, so a request for it
        // alone counts pages 0 and 1, which makes 2.
        const int64_t pages = layout.PageOfUnitEnd(last) - layout.PageOfUnitStart(first) + 1;
        // The fault changes just the announced count; the pages queued stay the same.
        const std::string count = faults.ackPageCount ? *faults.ackPageCount : std::to_string(pages);
        out.push_back({0,
                       "$KSA," + config.serial + ",DNL," + f[3] + "," + f[4] + "," + f[5] + "," + f[6] + "," + count +
                           "\r\n",
                       0, true, false});
        // Comes last because a timeout inside it clears the transfer set up above.
        QueuePages(first);
    }

    // Collects up to max bytes from the front of the queue and stops at the first chunk of the
    // other channel. Neighbouring chunks are joined: after a page cut to 3000 bytes, a call for
    // 4224 also takes 1224 bytes of the next page.
    std::string Take(int channel, size_t max) {
        std::string result;
        while (!out.empty() && out.front().channel == channel && result.size() < max && !hangUp) {
            Chunk& c = out.front();
            const size_t n = std::min(max - result.size(), c.bytes.size() - c.taken);
            result.append(c.bytes, c.taken, n);
            c.taken += n;
            if (c.taken < c.bytes.size())
                break;
            // Both facts are read before pop_front, which destroys the chunk c refers to.
            const bool wasPage = c.page;
            // Only an end line queued as transfer output counts, so the CANCELLED reply can't end
            // a download started after it.
            const bool transferEnd = c.ofTransfer && c.channel == 0 && c.bytes.find(",DNL,END") != std::string::npos;
            out.pop_front();
            if (transferEnd)
                transfer = {};
            // Pages count once they are wholly taken, and only while this fault is set.
            if (wasPage && faults.hangUpAfterPages && ++pagesTaken >= *faults.hangUpAfterPages) {
                faults.hangUpAfterPages.reset();
                hangUp = true;
                // The rest of the queue and any half-received host line go down with the link; the
                // bytes already in result are still returned.
                out.clear();
                transfer = {};
                line.clear();
                inLine = false;
            }
        }
        return result;
    }
};

SnfReceiverSim::SnfReceiverSim(SnfReceiverSimConfig config) : m(std::make_unique<Impl>()) {
    m->config = std::move(config);
    // Read from the member, since the parameter has been moved from.
    m->offlineWaitsLeft = m->config.offlineWaits;
}

SnfReceiverSim::~SnfReceiverSim() = default;

// The line state lives in the members, so a line or an index may be split over several calls.
void SnfReceiverSim::Feed(std::string_view hostBytes) {
    std::lock_guard lock(m->mutex);
    for (const char ch : hostBytes) {
        const auto b = static_cast<unsigned char>(ch);
        // During a transfer the host's bytes outside a line steer it; the
        // four index bytes may take any value.
        if (m->transfer.active && (m->transfer.awaitingIndex || (!m->inLine && b != '$'))) {
            // Except within an index, a '$' still opens a command line, so a new request can
            // replace a running download; inside that line 'C' and 'H' are plain text.
            m->Steer(b);
            continue;
        }
        if (b == '\r' || b == '\n') {
            // Skips empty lines, so the pair "\r\n" ends one line and not two.
            if (m->inLine || !m->line.empty()) {
                const std::string text = m->line;
                // The line state is reset before the line is handled. If the line starts a
                // download, the next byte of this same call already counts as steering.
                m->line.clear();
                m->inLine = false;
                m->OnLine(text);
            }
            continue;
        }
        // A script line carries no '$', so while one is awaited any byte may open a line.
        if (!m->inLine && b != '$' && !m->awaitingScript)
            continue;  // stray bytes between lines
        m->inLine = true;
        if (m->line.size() < kMaxLine)
            m->line.push_back(static_cast<char>(b));
    }
}

std::string SnfReceiverSim::TakeOutput(size_t max) {
    std::lock_guard lock(m->mutex);
    return m->Take(0, max);
}

std::string SnfReceiverSim::TakeChannelOutput(int channel, size_t max) {
    std::lock_guard lock(m->mutex);
    return channel == 2 ? m->Take(2, max) : std::string();
}

// Reports a hang-up once and lets output flow again.
bool SnfReceiverSim::TakeHangUp() {
    std::lock_guard lock(m->mutex);
    const bool h = m->hangUp;
    m->hangUp = false;
    return h;
}

unsigned SnfReceiverSim::Baud() const {
    std::lock_guard lock(m->mutex);
    return m->config.baud;
}

// Replaces all download faults, including counters partly used up, and restarts the page count for
// the hang-up.
void SnfReceiverSim::SetFaults(const SnfDownloadFaults& faults) {
    std::lock_guard lock(m->mutex);
    m->faults = faults;
    m->pagesTaken = 0;
}

void SnfReceiverSim::SetScriptFaults(const SnfScriptFaults& faults) {
    std::lock_guard lock(m->mutex);
    m->scriptFaults = faults;
}

// Joins the end of the queue as an ordinary line, so cancelling a download doesn't remove it.
void SnfReceiverSim::SendUnsolicited(const std::string& line) {
    std::lock_guard lock(m->mutex);
    m->Say(line);
}

std::vector<uint8_t> SnfReceiverSim::UnitBytes(size_t i) {
    std::lock_guard lock(m->mutex);
    return m->Units(i);
}

// Gives 128 zero bytes, then the last, first and last unit again, then all units in order. Ten
// units make 128 + 3 * 528 + 10 * 528 = 6992 bytes. The recording needs at least one unit, as n -
// 1 would wrap at zero.
std::vector<uint8_t> SnfReceiverSim::ExpectedSegmentFile(size_t i) {
    std::lock_guard lock(m->mutex);
    const std::vector<uint8_t>& units = m->Units(i);
    const size_t n = units.size() / kSnfSimUnitSize;
    std::vector<uint8_t> file(128, 0);
    auto unit = [&](size_t k) { return units.begin() + static_cast<std::ptrdiff_t>(k * kSnfSimUnitSize); };
    for (size_t k : {n - 1, size_t{0}, n - 1})
        file.insert(file.end(), unit(k), unit(k) + kSnfSimUnitSize);
    file.insert(file.end(), units.begin(), units.end());
    return file;
}

SnfStreamLayout SnfReceiverSim::Layout(size_t i) const {
    std::lock_guard lock(m->mutex);
    return m->LayoutOf(i);
}

// A copy of the present state, with the effects of ERASE, LOG DEL and the script commands in it.
SnfReceiverSimConfig SnfReceiverSim::Config() const {
    std::lock_guard lock(m->mutex);
    return m->config;
}

std::vector<SnfSimSlot> SnfReceiverSim::Slots() const {
    std::lock_guard lock(m->mutex);
    return m->config.slots;
}

std::vector<std::string> SnfReceiverSim::HostLines() const {
    std::lock_guard lock(m->mutex);
    return m->hostLines;
}

std::vector<std::string> SnfReceiverSim::DownloadRequests() const {
    std::lock_guard lock(m->mutex);
    return m->requests;
}

std::vector<std::string> SnfReceiverSim::SteeringEvents() const {
    std::lock_guard lock(m->mutex);
    return m->steering;
}

int64_t SnfReceiverSim::PagesSent() const {
    std::lock_guard lock(m->mutex);
    return m->pagesSent;
}

// Empties the three records of host activity; the queue, the faults and the page count carry on.
void SnfReceiverSim::ClearTranscript() {
    std::lock_guard lock(m->mutex);
    m->hostLines.clear();
    m->requests.clear();
    m->steering.clear();
}

}  // namespace sim
