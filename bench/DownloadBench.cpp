// Whole-program download rate: the real main window on the real clock (wx
// timers, real sleeps in the paced command writes) downloads one recording
// from the simulated recorder on a pseudo-terminal that sends at baud/10
// bytes per second. For each speed and Acceleration it prints the audio
// range's payload rate as a share of baud/10 and the fixed cost of a
// segment (its three index-page requests and the request of its range).
//
// Usage (under a display, e.g. xvfb-run):
//   download_bench            990 pages (about 0.5 MiB) at 115200 and 7920
//                             pages (4 segments, about 4 MiB) at 921600, each
//                             with Acceleration 8, 32 and 224 (about 5 minutes)
//   download_bench --full     1980 pages (about 1 MiB) at 115200 (about 7 minutes)
//   download_bench <baud> <pages> <acceleration>...   one speed, one size
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/UiQueue.h"
#include "platform/WxClock.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/FamilyRegistry.h"
#include "controls/RecordingListCtrl.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bytes counted for each page in the rates and in the time limit: 990 pages are 522,720 bytes.
constexpr uint32_t kPage = 528;
// The common zero of all times here. The simulator is given NowMs as its clock, so the times in
// its transcript can be subtracted from those of the button press.
const Clock::time_point g_start = Clock::now();

uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
}

// One turn of the event loop by hand, since no main loop runs: first the calls queued for this
// thread, then pending and native events, then idle work. Whoever waits for the window must keep
// calling it, or the window's timers and the download stand still.
void ServeWindow() {
    platform::DrainUiQueue();
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
    platform::WaitForUiWork(1);
}

// The condition is tested after each turn and once more when the time is up, so a change in the
// very last turn still counts. The time is looked at only between turns; a turn that sleeps can
// overrun it.
template <typename Pred>
bool ServeUntil(Pred pred, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        ServeWindow();
        if (pred()) return true;
    }
    return pred();
}

// Gives each run a fresh home, named by process and run number, and points the environment there,
// so the user's own settings are neither read nor changed. The "etc" folder is not created, which
// leaves no system-wide configuration to find. Must come before the window is made.
std::string UserFolders(int run) {
    const fs::path root = fs::temp_directory_path() / ("corvane-dnlbench-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(run));
    fs::remove_all(root);
    fs::create_directories(root / "config" / "corvane2");
    fs::create_directories(root / "state");
    fs::create_directories(root / "dl");
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
    platform::SetProfilePath((root / "config" / "corvane2" / "Corvane2.ini").string());
    return root.string();
}

struct Result {
    bool ok = false;
    double efficiency = 0;    // range payload rate / (baud / 10)
    double fixedSeconds = 0;  // per segment
    unsigned segments = 0;
    double totalSeconds = 0;
};

Result Run(int index, unsigned baud, uint32_t pages, int acceleration) {
    Result result;
    const std::string root = UserFolders(index);
    sim::RecorderSimConfig config;
    config.recorderId = "V3-00042";
    config.startBaud = baud;
    config.pacing = true;
    sim::SimRecording rec;
    rec.number = 1;
    rec.pages = pages;
    config.recordings = {rec};
    sim::RecorderSim recorder(config, CORVANE_GUARD_TOKEN_TEXT, NowMs);
    recorder.Fixture(0);  // made now, not inside the first request
    // Declared after the recorder it serves, so it is destroyed first.
    sim::PtyDeviceRunner runner(recorder);
    if (!runner.Start()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return result;
    }
    // The stream is a temporary: the file is flushed and closed at the end of this statement,
    // before the window reads it.
    std::ofstream(platform::ProfilePath()) << "[Options]\nPort=1\nCommsOverride=1\nBaud=" << baud
                                           << "\nDownloadFolder=" << root << "/dl\nDecryptFolder=" << root
                                           << "/dl\nProfileIni=\nAcceleration=" << acceleration
                                           << "\nIM2CutSize=1\nAutoDecrypt=0\n";
    platform::SetProfilePath(platform::ProfilePath());
    // Port 1 of the profile above becomes the pseudo-terminal, so the mapping has to exist before
    // the window opens its port.
    platform::MapComPort(1, runner.DevicePath());

    auto* wnd = new CCorvane2Dlg;
    if (!wnd->Run(nullptr)) return result;
    // Waits until the link is open, the queries made on connecting are over and the one recording
    // is listed; otherwise their traffic would fall into the measured time.
    const bool connected = ServeUntil(
        [&] {
            return wnd->IsLinkOpen() && wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending() && wnd->RecordingList() &&
                   wnd->RecordingList()->GetItemCount() == 1;
        },
        30);
    if (!connected) {
        std::fprintf(stderr, "the window did not connect\n");
    } else {
        wnd->RecordingList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Lets the window take in the selection before the button acts on it.
        ServeWindow();
        auto* button = dynamic_cast<wxToggleButton*>(wnd->FindWindow(ids::IDC_DOWNLOAD));
        // Drops the lines of the connection, so that the evaluation below sees the download alone.
        recorder.ClearTranscript();
        const uint64_t pressed = NowMs();
        // SetValue changes the button without sending an event, so the press is built by hand and
        // handled before ProcessEvent returns.
        button->SetValue(true);
        wxCommandEvent press(wxEVT_TOGGLEBUTTON, ids::IDC_DOWNLOAD);
        press.SetEventObject(button);
        press.SetInt(1);
        button->GetEventHandler()->ProcessEvent(press);
        // Half a minute plus three times the raw sending time: 990 pages at 115200 baud need 45.4
        // s at 11,520 bytes per second, so the limit is about 166 s.
        const double limit = 30.0 + 3.0 * pages * kPage / (baud / 10.0);
        // Right after the press the download may not be running yet, which looks the same as
        // finished; the 100 ms keep the wait from ending before it has begun.
        const bool done = ServeUntil(
            [&] { return !wnd->Recorder().IsDownloadRunning() && !recorder.TransferActive() && NowMs() > pressed + 100; }, limit);
        const uint64_t finished = NowMs();
        const RecordingEntry* entry = wnd->RecordingList()->GetRecording(0);
        if (!done || !entry || entry->pagesDownloaded != pages) {
            std::fprintf(stderr, "download incomplete (%lld of %u pages)\n",
                         entry ? static_cast<long long>(entry->pagesDownloaded) : -1LL, pages);
        } else {
            // Segment k: from the end of the previous range (the button for
            // the first) to the acknowledgement of its range request is the
            // fixed cost; from there to the range's end line the pages flow.
            uint64_t segmentStart = pressed, rangeAck = 0;
            bool rangeRequested = false;
            double rangeMs = 0, fixedMs = 0;
            uint64_t rangePages = 0;
            uint64_t first = 0, last = 0;
            for (const sim::TranscriptEntry& e : recorder.Transcript()) {
                using Kind = sim::TranscriptEntry::Kind;
                if (e.kind == Kind::HostLine && e.text.rfind("$V2,DNL,", 0) == 0) {
                    unsigned n = 0, ppb = 0;
                    unsigned long long a = 0, b = 0;
                    // Requests for a single page with a last field of 1 are taken for index pages
                    // and passed over, unless the recording itself has one page. With 990 pages,
                    // "100,100,1" is skipped and "100,1089,8" starts a range.
                    if (std::sscanf(e.text.c_str(), "$V2,DNL,%u,%llu,%llu,%u", &n, &a, &b, &ppb) == 4 &&
                        (a != b || ppb != 1 || pages == 1)) {
                        rangeRequested = true;
                        first = a;
                        last = b;
                    }
                } else if (e.kind == Kind::DeviceLine && rangeRequested && e.text.rfind("$V2,ACK,DNL,", 0) == 0) {
                    rangeAck = e.atMs;
                    // Covers everything since the previous range ended, so the index-page requests
                    // are included along with the request of the range itself.
                    fixedMs += static_cast<double>(rangeAck - segmentStart);
                } else if (e.kind == Kind::DeviceLine && rangeRequested && rangeAck != 0 &&
                           e.text.rfind("$V2,MSG,DNL,END,", 0) == 0) {
                    rangeMs += static_cast<double>(e.atMs - rangeAck);
                    // Both ends belong to the range: 100 to 1089 is 990 pages.
                    rangePages += last - first + 1;
                    ++result.segments;
                    // The end of this range starts the fixed cost of the next segment. Clearing
                    // the flag and the time makes the acknowledgements and end lines of the next
                    // index pages pass unnoticed until a range is requested again.
                    segmentStart = e.atMs;
                    rangeRequested = false;
                    rangeAck = 0;
                }
            }
            if (result.segments > 0 && rangeMs > 0) {
                result.ok = true;
                // 522,720 bytes in 50 s are 10,454 bytes per second, and against 11,520 raw that
                // is 0.908.
                result.efficiency = rangePages * kPage / (rangeMs / 1000.0) / (baud / 10.0);
                result.fixedSeconds = fixedMs / 1000.0 / result.segments;
                result.totalSeconds = static_cast<double>(finished - pressed) / 1000.0;
            }
        }
    }
    // The forced close cannot be refused. wxWidgets puts off destroying a top-level window until
    // later idle work, so some turns follow while the simulated device is still there.
    wnd->Close(true);
    for (int i = 0; i < 20; ++i) ServeWindow();
    runner.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    struct Case {
        unsigned baud;
        uint32_t pages;
        std::vector<int> accelerations;
    };
    std::vector<Case> cases = {{115200, 990, {8, 32, 224}}, {921600, 7920, {8, 32, 224}}};
    if (argc > 1 && std::string(argv[1]) == "--full") {
        // Only the slower case grows; the one at 921600 baud runs as usual.
        cases[0].pages = 1980;
    } else if (argc >= 4) {
        Case c{static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)),
               static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)),
               {}};
        for (int i = 3; i < argc; ++i) c.accelerations.push_back(std::atoi(argv[i]));
        cases = {c};
    }

    int wxArgc = 1;
    char name[] = "download_bench";
    char* wxArgv[] = {name, nullptr};
    recorder::RegisterAllFamilies(recorder::Families());
    // wxWidgets takes ownership of the application object and deletes it in wxEntryCleanup. It is
    // set by hand because this program has its own main.
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    platform::MarkUiThread();
    // The window's timers are the toolkit's: they run only under an active loop.
    wxGUIEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    auto* clock = new platform::WxClock;
    platform::SetClock(clock);
    // No question may wait for a person: every box takes its first button.
    platform::ScriptedPrompt prompt;
    platform::SetPrompt(&prompt);
    platform::SetUiWakeup([] { wxWakeUpIdle(); });
    std::string why;
    if (!platform::LoadLanguageLibrary(std::string(CORVANE_BUILD_DIR) + "/english.xrs", &why)) {
        std::fprintf(stderr, "language library: %s\n", why.c_str());
        return 1;
    }

    std::printf("%8s %6s %5s %10s %12s %9s %9s\n", "baud", "pages", "acc", "range/raw", "fixed s/seg", "segments",
                "total s");
    int index = 0;
    bool allOk = true;
    for (const Case& c : cases) {
        for (int acc : c.accelerations) {
            // The index goes up with every run, so no two runs share a folder.
            const Result r = Run(++index, c.baud, c.pages, acc);
            // A failed run gets its own line and spoils the exit status, but the others still run.
            allOk &= r.ok;
            if (r.ok)
                std::printf("%8u %6u %5d %10.3f %12.2f %9u %9.1f\n", c.baud, c.pages, acc, r.efficiency,
                            r.fixedSeconds, r.segments, r.totalSeconds);
            else
                std::printf("%8u %6u %5d %10s\n", c.baud, c.pages, acc, "failed");
            // A run can take minutes, and output sent to a file or pipe would otherwise stay in
            // the buffer until the end.
            std::fflush(stdout);
        }
    }
    // The prompt and the clock are withdrawn before they cease to exist, and the loop is no longer
    // the active one when the toolkit shuts down.
    platform::SetPrompt(nullptr);
    platform::SetClock(nullptr);
    delete clock;
    wxEventLoopBase::SetActive(nullptr);
    wxEntryCleanup();
    return allOk ? 0 : 1;
}
