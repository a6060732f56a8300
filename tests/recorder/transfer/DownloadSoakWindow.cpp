// The download soak: the real main window on the virtual clock downloads
// from the simulated recorder, over an in-process serial link, session after
// session, each under faults drawn at random from the simulator's set (bad
// pages once, always and varying, lost pulls, late blocks, silence, hang-ups
// with a reconnection, refused requests, lost acknowledgements, the
// recorder's own time-out, overfull and short blocks), with Acceleration and
// cut sizes drawn too. After each session every chain on disk must be the
// simulator's pages as far as it goes, whole once the unattended resume is
// over, or the program must have said why not; nothing may be written
// outside the session's folders.
//
//   download_soak [--sessions N] [--seed S] [--verbose]
// Session k runs with the seed S + k (S is 1 unless given), so a failing
// session is replayed with --seed <its seed> --sessions 1. --verbose names
// every session, with the log of those that left a recording incomplete.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/CommsLogDlg.h"
#include "controls/RecordingListCtrl.h"
#include "language/ids.h"
#include "links/TransportFactory.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/transfer/DownloadPlan.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/Ix2File.h"
#include "tests/sim/SimSerialLink.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/support/WxTestApp.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Clock;

// The figure 1712 used further down is 128 + 3 * 528, the header and three index pages, so it
// depends on this page size.
constexpr size_t kPage = recordings::kPageSize;
// The id and the prefix go into the pattern of VerifyFolders unescaped, so they must hold no
// character that is special in a regular expression. They must also survive the program's file
// naming unchanged, or Base would look for the wrong files.
const std::string kRecorderId = "V3-04711";
const std::string kPrefix = "Soak";

struct Options {
    int sessions = 20;
    uint32_t seed = 1;
    bool verbose = false;
};
Options g_options;

// The fault kinds a session draws from.
enum class Fault {
    // The order is shared with the table in FaultName. None has to stay first, because the draw of
    // a second fault starts at 1 to leave it out.
    None, CorruptOnce, CorruptAlways, CorruptVarying, LosePull, Silence, HangUp, Refuse, LoseAck,
    RecorderTimeout, Overfull, CutShort, Late,
};
const char* FaultName(Fault f) {
    static const char* names[] = {"none",       "corrupt-once", "corrupt-always", "corrupt-varying",
                                  "lose-pull",  "silence",      "hang-up",        "refuse",
                                  "lose-ack",   "recorder-timeout", "overfull",   "cut-short",
                                  "late"};
    return names[static_cast<int>(f)];
}
// Must equal the number of enumerators: a larger value would draw a fault without a name and read
// past the table.
constexpr int kFaultKinds = 13;

// One object gathers the figures of all sessions. A recording that passes its check is counted
// either as complete or as toldWhy; one that fails is counted in recordings alone.
struct Counts {
    std::map<std::string, int> faults;
    // Recordings left incomplete (with the reason said) by the faults of their session.
    std::map<std::string, int> incomplete;
    int recordings = 0, complete = 0, toldWhy = 0, resumed = 0;
    int64_t pages = 0, badPagesLogged = 0;
};

// A file that can't be opened reads as empty, so a recording without a download log simply has no
// bad pages to excuse.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string PageText(const recordings::RecordingPage& p) { return std::string(reinterpret_cast<const char*>(p.data()), p.size()); }

// One run of the program against one simulated recorder, used once: Run draws the set-up, starts
// the window, waits for the list, downloads and checks the disk. All draws come from one generator
// in a fixed order, so adding or moving a draw changes what every later draw gives for the same
// seed. The destructor takes the window and the simulator down, which has to happen before the
// next session sets up the same process-wide hooks.
class Session {
public:
    Session(uint32_t seed, Counts& counts) : m_seed(seed), m_rng(seed), m_counts(counts) {}
    ~Session() { Finish(); }

    // Empty when the session held; else what went wrong.
    std::string Run() {
        Prepare();
        if (!Start()) return Failure("the window did not start");
        if (!Drive([&] { return Listed(); }, 600000)) return Failure("the recorder was not listed");
        SelectAll();
        // Faults are set only once the recordings are listed, so they strike the download and not
        // the listing.
        m_sim->ClearTranscript();
        m_sim->SetFaults(m_faults);
        m_downloadStartMs = Clock().NowMs();
        if (!testsupport::PressToggleButton(m_wnd, ids::IDC_DOWNLOAD)) return Failure("no download button");
        // An hour of virtual time is the limit. The settled state must hold for 20 seconds without
        // a break, so that a short idle spell between two attempts isn't taken for the end.
        if (!Drive([&] { return Settled(); }, 3600000, 20000)) return Failure("the download did not settle");
        std::string failure = Verify();
        // A session that held leaves nothing behind; a failed one its folders.
        m_keepFolders = !failure.empty();
        return failure;
    }

private:
    // Both ends are included, so a table of five entries is drawn with 0 to 4.
    uint32_t Draw(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(m_rng); }
    bool Chance(int percent) { return Draw(1, 100) <= static_cast<uint32_t>(percent); }

    // Draws the recorder, its recordings and the faults, after giving the session fresh folders.
    // The recordings have to exist before the faults, since a faulty page is drawn from the length
    // of the first one. It must all be done before Start, which builds the simulator from
    // m_config.
    void Prepare() {
        m_root = testsupport::FreshUserFolders();
        fs::create_directories(m_root + "/dl");
        fs::create_directories(m_root + "/wav");
        fs::create_directories(m_root + "/start");
        // The communications log goes to the folder the program starts in.
        fs::current_path(m_root + "/start");
        // Sessions share one process, so what an earlier window left in these two places is
        // cleared first.
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();

        static const int32_t kAccelerations[] = {8, 16, 32, 128, 224};
        m_acceleration = kAccelerations[Draw(0, 4)];
        // A long recording forces the 1 MiB cut, which allows 1980 pages to a segment, so its 1990
        // to 2300 pages take two segments. The others have at most 400 pages and stay in one
        // segment even with the cut.
        const bool longOne = Chance(15);
        m_cutMiB = longOne || Chance(30) ? 1 : 0;
        m_config.recorderId = kRecorderId;
        m_config.serial = static_cast<uint16_t>(Draw(1, 60000));
        m_config.pullTimeoutMs = 30000;
        const uint32_t count = Draw(1, 3);
        for (uint32_t i = 0; i < count; ++i) {
            sim::SimRecording r;
            // Gives 1 or 11, 2 or 12, 3 or 13, so numbers never repeat in a session. Recording 1
            // can meet 12 or 13, which tests that a number is matched whole.
            r.number = static_cast<uint16_t>(i + 1 + Draw(0, 1) * 10);
            r.pages = longOne && i == 0 ? Draw(1990, 2300) : Draw(12, 400);
            static const uint32_t kRates[] = {8000, 11025, 16000, 22050};
            r.sampleRate = kRates[Draw(0, 3)];
            static const int kBits[] = {4, 8, 8, 16};
            r.bits = kBits[Draw(0, 3)];
            r.channels = Chance(25) ? 2 : 1;
            r.day = static_cast<int>(Draw(1, 28));
            r.listWithAddress = Chance(40);
            if (r.listWithAddress) {
                r.firstPageAddress = Draw(0, 900000);
                r.name = "S" + std::to_string(m_seed % 1000);
            }
            r.seed = Draw(1, 1000000);
            m_config.recordings.push_back(r);
        }
        DrawFaults();
    }
    // A page index; the simulator's faults meet it in every recording that has it.
    uint32_t SomePage() { return Draw(0, m_config.recordings[0].pages - 1); }
    uint32_t SomeBlock() { return Draw(0, 12); }

    // Notes the kind and sets only what that kind needs. Silence and CutShort share m_liftAfterMs,
    // and LosePull and RecorderTimeout share losePullForBlock, so if both of a pair are drawn the
    // later draw decides.
    void DrawFault(Fault f) {
        m_kinds.push_back(f);
        switch (f) {
            case Fault::None: break;
            case Fault::CorruptOnce: m_faults.corruptPageOnce = SomePage(); break;
            case Fault::CorruptAlways: m_faults.corruptPageAlways = SomePage(); break;
            case Fault::CorruptVarying: m_faults.corruptPageVarying = SomePage(); break;
            case Fault::LosePull: m_faults.losePullForBlock = SomeBlock(); break;
            case Fault::Silence:
                m_faults.silentFromBlock = SomeBlock();
                m_faults.silenceIgnoresCancel = Chance(50);
                m_liftAfterMs = Draw(5000, 80000);
                break;
            case Fault::HangUp:
                m_faults.hangUpAfterPage = SomePage();
                m_replugAfterMs = Draw(500, 25000);
                break;
            case Fault::Refuse: m_faults.refuseRequest = Draw(1, 6); break;
            case Fault::LoseAck: m_faults.loseAcknowledgement = true; break;
            case Fault::RecorderTimeout:
                // Shorter than the program's own wait, as BlockTimeoutMs gives 2950 ms even for a
                // single page at 115200, so the recorder is the first to give up.
                m_config.pullTimeoutMs = 1500;
                m_faults.losePullForBlock = SomeBlock();
                break;
            case Fault::Overfull: m_faults.overfullBlocks = Draw(1, 3); break;
            case Fault::CutShort:
                // A stretch of a bad line, not a recorder that is broken for good.
                m_faults.cutBlocksShort = true;
                m_liftAfterMs = Draw(2000, 60000);
                break;
            case Fault::Late:
                // Late by less than a block time-out, by several, or by more
                // than the time-outs the program waits through.
                m_faults.lateFromBlock = SomeBlock();
                m_faults.lateBlocks = Draw(1, 4);
                m_faults.lateBlockMs = Draw(200, 35000);
                break;
        }
    }
    void DrawFaults() {
        // The first draw may be None and a second fault can still follow it, which Kinds then
        // shows as, for example, none+late.
        DrawFault(static_cast<Fault>(Draw(0, kFaultKinds - 1)));
        if (Chance(30)) {
            Fault second = static_cast<Fault>(Draw(1, kFaultKinds - 1));
            // Two faults of one kind share their setting.
            if (second != m_kinds[0]) DrawFault(second);
        }
        for (Fault f : m_kinds) ++m_counts.faults[FaultName(f)];
    }
    bool Has(Fault f) const { return std::find(m_kinds.begin(), m_kinds.end(), f) != m_kinds.end(); }

    // The link opener, the port list and the profile must be in place before the window runs.
    // Recorder and program read the same virtual clock, so their time-outs keep their true
    // relation. Unattended=1 with the notice off lets an interrupted download go on with nobody
    // there to answer.
    bool Start() {
        m_sim = std::make_unique<sim::RecorderSim>(m_config, CORVANE_GUARD_TOKEN_TEXT, [] { return Clock().NowMs(); });
        m_plug = std::make_unique<sim::SimSerialPlug>(*m_sim);
        SetTransportOpener(LinkKind::Com, [this](const TransportRequest& r) { return m_plug->Open(r); });
        // An empty port list keeps the serial ports of the machine running the test out of the
        // session.
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
        // The stream is a temporary that closes at the end of this statement, so the profile is
        // complete on disk before its path is set and the window starts.
        std::ofstream(platform::ProfilePath())
            << "[Options]\nPort=1\nBaud=115200\nCommsOverride=1\nDownloadFolder=" << m_root
            << "/dl\nDecryptFolder=" << m_root << "/wav\nProfileIni=\nAcceleration=" << m_acceleration
            << "\nIM2CutSize=" << m_cutMiB << "\nAutoDecrypt=0\nUnattended=1\nShowInterruptedDNLMsg=0\n[MainWindow]\n"
            << "FilePrefix=" << kPrefix << "\n";
        platform::SetProfilePath(platform::ProfilePath());
        m_wnd = new CCorvane2Dlg;
        if (!m_wnd->Run(nullptr)) return false;
        testsupport::PumpEvents();
        return true;
    }

    // The window goes first, while its link and the simulator still exist. The opener holds this
    // session's pointer and is removed before the plug, and the plug goes before the simulator it
    // refers to. Also runs when Start failed or never came, so it copes with members that were not
    // set.
    void Finish() {
        if (m_wnd) {
            m_wnd->Close(true);
            testsupport::PumpEvents();
            m_wnd = nullptr;
        }
        SetTransportOpener(LinkKind::Com, {});
        platform::SetPortDiscovery({});
        m_plug.reset();
        m_sim.reset();
        std::error_code ec;
        // Leaves the start folder before the tree around it is removed. The error codes keep a
        // failure here from throwing out of the destructor.
        fs::current_path(fs::temp_directory_path(), ec);
        if (!m_keepFolders && !m_root.empty()) fs::remove_all(m_root, ec);
    }

    // The faults that end by themselves in the real world end here too.
    void Tend() {
        const uint64_t now = Clock().NowMs();
        // A zero m_unpluggedAtMs means that no hang-up is being timed, so each one is counted
        // once. With a delay of 2000 and the loss seen at 10000, the plug returns on the first
        // turn at or after 12000.
        if (!m_plug->Plugged()) {
            if (m_unpluggedAtMs == 0) {
                m_unpluggedAtMs = now;
                ++m_hangUps;
            }
            if (now - m_unpluggedAtMs >= m_replugAfterMs) {
                m_plug->Replug();
                m_unpluggedAtMs = 0;
            }
        }
        // Runs once, as the time is set to 0, which is also what Settled waits for. Only silence
        // and short blocks are taken out; the other faults drawn for the session stay set.
        if (m_liftAfterMs && m_downloadStartMs && now - m_downloadStartMs >= m_liftAfterMs) {
            m_liftAfterMs = 0;
            sim::DownloadFaults lifted = m_faults;
            lifted.silentFromBlock.reset();
            lifted.cutBlocksShort = false;
            m_sim->SetFaults(lifted);
        }
    }

    // Serves the window until pred holds (for holdMs of virtual time when
    // given); false after limitMs of virtual time.
    bool Drive(const std::function<bool()>& pred, uint64_t limitMs, uint64_t holdMs = 0) {
        const uint64_t end = Clock().NowMs() + limitMs;
        uint64_t heldSince = 0;
        while (Clock().NowMs() < end) {
            testsupport::PumpEvents(1);
            Tend();
            const bool moved = m_plug->Serve();
            if (pred()) {
                if (holdMs == 0) return true;
                if (heldSince == 0) heldSince = Clock().NowMs();
                if (Clock().NowMs() - heldSince >= holdMs) return true;
            } else {
                heldSince = 0;
            }
            // Virtual time is moved on from here only when no data moved and no window work is
            // waiting, so a slow machine doesn't cause time-outs by itself.
            if (!moved && !platform::WaitForUiWork(0)) Clock().Advance(50, [] { testsupport::PumpEvents(1); });
        }
        return false;
    }

    CRecordingListCtrl* List() const { return m_wnd->RecordingList(); }
    // The row count must match as well, because the link can be open before the list is filled.
    // The list is tested for null before it is asked for its count.
    bool Listed() const {
        return m_wnd->IsLinkOpen() && m_wnd->Recorder().ChainComplete() && !m_wnd->Recorder().VoxQueryPending() &&
               List() && static_cast<size_t>(List()->GetItemCount()) == m_config.recordings.size();
    }
    // Both sides must be idle, the program and the simulator, with the plug in. A silence or bad
    // stretch still to be lifted also holds this back, even if the download is already done.
    bool Settled() const {
        const recorder::RecorderSession& r = m_wnd->Recorder();
        return m_plug->Plugged() && m_wnd->IsLinkOpen() && r.ChainComplete() && !r.IsDownloadRunning() &&
               r.ReceiveMode() == ReceiveMode::LineMode && !r.CancelInProgress() && !m_sim->TransferActive() &&
               m_liftAfterMs == 0;
    }
    void SelectAll() {
        for (int i = 0; i < List()->GetItemCount(); ++i) List()->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    std::string CommsLog() const { return m_wnd->CommsLog()->Edit()->GetValue().utf8_string(); }
    static std::string S(int id) { return platform::LoadResString(id); }

    // Also the key under which incomplete recordings are counted. It keeps the order of the draw,
    // so the same two faults drawn the other way round make a second entry.
    std::string Kinds() const {
        std::string kinds;
        for (Fault f : m_kinds) kinds += std::string(kinds.empty() ? "" : "+") + FaultName(f);
        return kinds;
    }

    // The folders do stay, because m_keepFolders starts as true and is cleared only after Verify
    // has passed.
    std::string Failure(const std::string& what) const { return Described(what + " (its folders stay in " + m_root + ")"); }

    // The session's draw, what is said of it, and the end of its communications log.
    std::string Described(const std::string& what) const {
        std::string text = "session seed " + std::to_string(m_seed) + " (" + Kinds() + ", Acceleration " +
                           std::to_string(m_acceleration) + ", IM2CutSize " + std::to_string(m_cutMiB) + "): " + what;
        if (m_wnd && m_wnd->CommsLog()) {
            const std::string log = CommsLog();
            text += "\n--- communications log (end)\n" + log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
        }
        return text;
    }

    // Has to agree with the name the program builds, for example Soak.V3-04711.12, to which
    // segment numbers or .txt are added.
    std::string Base(const sim::SimRecording& r) const {
        return m_root + "/dl/" + kPrefix + "." + kRecorderId + "." + std::to_string(r.number);
    }

    // Page addresses the download log names as bad pages taken.
    std::set<int64_t> LoggedBadPages(const std::string& log) const {
        std::set<int64_t> pages;
        const std::string marker = S(ids::IDS_PAGE_WORD) + ": ";
        for (size_t at = 0; (at = log.find(S(ids::IDS_DOWNLOAD_RECORDER) + ": ", at)) != std::string::npos; ++at) {
            const size_t page = log.find(marker, at);
            const size_t end = log.find('\n', at);
            if (page == std::string::npos || page > end) continue;
            pages.insert(std::strtoll(log.c_str() + page + marker.size(), nullptr, 10));
        }
        return pages;
    }

    // Why a recording stayed incomplete, as the program says it in the
    // communications log after it last began to download the recording.
    bool ToldWhy(const std::string& comms, uint32_t number) const {
        const std::string begins = " " + S(ids::IDS_DOWNLOADING_RECORDING) + ": ";
        const std::string mine = begins + std::to_string(number);
        size_t from = std::string::npos;
        for (size_t at = comms.find(mine); at != std::string::npos; at = comms.find(mine, at + 1)) {
            // The number must end the line, or a search for recording 1 would also stop at
            // recording 12.
            const char next = at + mine.size() < comms.size() ? comms[at + mine.size()] : '\n';
            if (next == '\r' || next == '\n') from = at;
        }
        if (from == std::string::npos) return false;
        const size_t to = comms.find(begins, from + mine.size());
        const std::string attempt = comms.substr(from, to == std::string::npos ? std::string::npos : to - from);
        for (int id : {ids::IDS_DOWNLOAD_REFUSED, ids::IDS_DOWNLOAD_STOPPED_AT_PAGE, ids::IDS_TRANSFER_ENDED_EARLY,
                       ids::IDS_TRANSFER_STOPPED, ids::IDS_SEGMENT_OPEN_FAILED, ids::IDS_DOWNLOAD_RECORDER_TIMED_OUT})
            if (attempt.find(S(id)) != std::string::npos) return true;
        return false;
    }

    // Builds each segment as it should be and compares it with the disk, returning an empty string
    // if the recording is whole or rightly incomplete. A segment may end early, but only at a page
    // boundary and only if no other follows.
    std::string VerifyRecording(size_t index, const std::string& comms) {
        const sim::SimRecording& r = m_config.recordings[index];
        const auto& pages = m_sim->Fixture(index).pages;
        const size_t total = pages.size();
        // Without a cut the whole recording is one segment, which also keeps the division below
        // from dividing by 0.
        const size_t perSegment = m_cutMiB ? recorder::PagesPerSegment(m_cutMiB) : total;
        const std::string base = Base(r);
        const std::string log = ReadFile(base + ".txt");
        const std::set<int64_t> bad = LoggedBadPages(log);
        m_counts.badPagesLogged += static_cast<int64_t>(bad.size());
        ++m_counts.recordings;
        size_t pagesOnDisk = 0;
        bool complete = true;
        // Rounds up: 2100 pages at 1980 to a segment give 4079 / 1980 = 2. The loop goes one
        // further, to find a file that should not exist.
        const size_t segments = (total + perSegment - 1) / perSegment;
        for (size_t s = 1; s <= segments + 1; ++s) {
            const std::string path = recordings::SegmentFileName(base, static_cast<uint32_t>(s));
            if (!fs::exists(path)) {
                if (s <= segments) complete = false;
                break;
            }
            if (s > segments) return "recording " + std::to_string(r.number) + ": a spare segment " + path;
            const std::string actual = ReadFile(path);
            // Opened, but the recorder sent none of its pages.
            if (actual.empty() && !fs::exists(recordings::SegmentFileName(base, static_cast<uint32_t>(s + 1)))) {
                complete = false;
                break;
            }
            // The last segment takes what is left: with 2100 pages, segment 2 starts at page 1980
            // and holds 120.
            const size_t first = (s - 1) * perSegment, count = std::min(perSegment, total - first);
            std::string expected(128, '\0');
            // The index pages stand in the order they are requested: the segment's last page, the
            // recording's first, the recording's last.
            expected += PageText(pages[first + count - 1]) + PageText(pages[0]) + PageText(pages[total - 1]);
            for (size_t i = first; i < first + count; ++i) expected += PageText(pages[i]);
            if (actual.size() < 128 || (actual.size() - 128) % kPage != 0)
                return path + " holds a partial page (" + std::to_string(actual.size()) + " bytes)";
            if (actual.size() > expected.size()) return path + " is longer than the recording's segment";
            // Steps through 0, 128, 656, 1184, 1712 and on, so the header is compared as one piece
            // and each page as another, and a difference can be tied to one page.
            for (size_t at = 0; at < actual.size(); at += (at == 0 ? 128 : kPage)) {
                const size_t n = at == 0 ? 128 : kPage;
                if (actual.compare(at, n, expected, at, n) == 0) continue;
                // A page the log names as taken bad may differ, and so may its
                // copy among the index pages (the segment's last page, the
                // recording's first and last); nothing else may.
                const int64_t indexCopyOf[] = {-1, static_cast<int64_t>(first + count - 1), 0,
                                               static_cast<int64_t>(total - 1)};
                // Offsets 128, 656 and 1184 pick entries 1, 2 and 3, and from 1712 on the audio
                // pages count up from the segment's first. The header maps to -1, so a difference
                // there is never excused.
                const int64_t page = at < 1712 ? indexCopyOf[at == 0 ? 0 : 1 + (at - 128) / kPage]
                                               : static_cast<int64_t>(first + (at - 1712) / kPage);
                // The log names page addresses on the recorder, so the index within the recording
                // is shifted by its first address.
                if (page >= 0 && bad.count(int64_t{r.firstPageAddress} + page)) continue;
                return path + " differs from the recorder's pages at byte " + std::to_string(at) + " (" +
                       (at < 1712 ? "index " : "") + (page >= 0 ? "page " + std::to_string(page) : "header") + ")";
            }
            // Index pages don't count as audio. The size test also keeps the unsigned subtraction
            // from wrapping when the file stops within them.
            const size_t audio = actual.size() >= 1712 ? (actual.size() - 1712) / kPage : 0;
            pagesOnDisk += audio;
            if (actual.size() < expected.size()) {
                complete = false;
                // Only the last segment on disk may end early.
                if (fs::exists(recordings::SegmentFileName(base, static_cast<uint32_t>(s + 1))))
                    return path + " ends early but a segment follows it";
                break;
            }
        }
        m_counts.pages += static_cast<int64_t>(pagesOnDisk);
        if (complete) {
            ++m_counts.complete;
            return {};
        }
        // Being incomplete is accepted only with a reason in the log; without one the session
        // fails.
        if (ToldWhy(comms, r.number)) {
            ++m_counts.toldWhy;
            ++m_incomplete;
            ++m_counts.incomplete[Kinds()];
            return {};
        }
        return "recording " + std::to_string(r.number) + " has " + std::to_string(pagesOnDisk) + " of " +
               std::to_string(total) + " pages on disk and the program said nothing of why";
    }

    // Every file under the session's root lies where the program may write.
    std::string VerifyFolders() const {
        // Accepts Soak.V3-04711.12.001.ix2 and Soak.V3-04711.12.txt, but no other form of name.
        // Nothing is accepted under wav, as the profile sets AutoDecrypt=0.
        const std::regex download("^" + kPrefix + "\\." + kRecorderId + "\\.[0-9]+(\\.[0-9]{3}\\.ix2|\\.txt)$");
        for (const auto& e : fs::recursive_directory_iterator(m_root)) {
            if (!e.is_regular_file()) continue;
            const std::string rel = fs::relative(e.path(), m_root).string();
            const std::string name = e.path().filename().string();
            // A file directly in the root has no slash, so top becomes its own name and it is
            // reported.
            const std::string top = rel.substr(0, rel.find('/'));
            if (top == "config" || top == "state") continue;
            if (top == "dl" && std::regex_match(name, download)) continue;
            if (top == "start" && name.rfind("Corvane2.", 0) == 0) continue;
            return "a file outside the folders: " + rel;
        }
        return {};
    }

    // Runs while the window is still open, because the communications log is read from its text
    // control. The first recording or file that fails ends the check.
    std::string Verify() {
        // Counts sessions with a hang-up that was seen, or with silence or short blocks drawn,
        // whether or not these met a transfer.
        if (m_hangUps > 0 || Has(Fault::Silence) || Has(Fault::CutShort)) ++m_counts.resumed;
        const std::string comms = CommsLog();
        for (size_t i = 0; i < m_config.recordings.size(); ++i)
            if (std::string why = VerifyRecording(i, comms); !why.empty()) return Failure(why);
        if (std::string why = VerifyFolders(); !why.empty()) return Failure(why);
        // Verbose: a line a session, with the log of one that left a recording incomplete.
        if (g_options.verbose)
            std::printf("session seed %u (%s): held, %d of %zu recordings incomplete with the reason said\n%s", m_seed,
                        Kinds().c_str(), m_incomplete, m_config.recordings.size(),
                        m_incomplete ? (Described("the log") + "\n").c_str() : "");
        return {};
    }

    uint32_t m_seed;
    std::mt19937 m_rng;
    Counts& m_counts;
    std::string m_root;
    // True from the start, so that any early return from Run leaves the folders to be looked at.
    bool m_keepFolders = true;
    int m_incomplete = 0;
    int32_t m_acceleration = 32;
    int m_cutMiB = 0;
    sim::RecorderSimConfig m_config;
    sim::DownloadFaults m_faults;
    std::vector<Fault> m_kinds;
    uint64_t m_replugAfterMs = 2000;
    uint64_t m_unpluggedAtMs = 0;
    // Silence and short blocks end this long after the download began.
    uint64_t m_liftAfterMs = 0;
    uint64_t m_downloadStartMs = 0;
    int m_hangUps = 0;
    std::unique_ptr<sim::RecorderSim> m_sim;
    std::unique_ptr<sim::SimSerialPlug> m_plug;
    // Not deleted here: Finish closes the window and lets the pending events run, then drops the
    // pointer.
    CCorvane2Dlg* m_wnd = nullptr;
};

// Runs the sessions one after another and prints the totals even if some failed. Five failures end
// the run early, since each brings up to 6000 characters of log.
TEST(DownloadSoak, EverySessionLeavesTheRecordersPagesOrSaysWhyNot) {
    Counts counts;
    int failed = 0, run = 0;
    for (int k = 0; k < g_options.sessions; ++k, ++run) {
        const uint32_t seed = g_options.seed + static_cast<uint32_t>(k);
        std::string failure;
        {
            // The inner block destroys the session, window and all, before the next one is made.
            // The failure text is a copy and outlives it.
            Session session(seed, counts);
            failure = session.Run();
        }
        if (!failure.empty()) {
            ++failed;
            ADD_FAILURE() << failure;
            if (failed >= 5) {
                // The break skips the loop's own increment, so the session that just failed is
                // counted here.
                ++run;
                break;
            }
        }
    }
    std::printf("download soak: %d sessions held of %d run; %d recordings, %d complete, %d incomplete with the "
                "reason said; %lld pages compared, %lld bad pages taken and logged; %d sessions with a recovery\n",
                run - failed, run, counts.recordings, counts.complete, counts.toldWhy,
                static_cast<long long>(counts.pages), static_cast<long long>(counts.badPagesLogged), counts.resumed);
    std::printf("faults drawn:");
    for (const auto& [name, n] : counts.faults) std::printf(" %s %d", name.c_str(), n);
    std::printf("\nrecordings left incomplete, by the faults of their session:");
    for (const auto& [name, n] : counts.incomplete) std::printf(" %s %d", name.c_str(), n);
    std::printf("\n");
    EXPECT_EQ(failed, 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest has already removed its own flags from argv, so what is left must be one of the
    // three options. A --sessions or --seed without a value after it ends in the usage text too.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sessions" && i + 1 < argc) g_options.sessions = std::atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) g_options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--verbose") g_options.verbose = true;
        else {
            std::fprintf(stderr, "usage: %s [--sessions N] [--seed S] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
