// The real main window previewing a recording of the simulated recorder on a
// pseudo-terminal mapped as COM 1, on the virtual clock: the waveform
// overview it draws, a transfer that falls silent, and screenshots of the
// overview after a preview and after opening a downloaded recording.
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/transfer/ReceiveMode.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CommsLogDlg.h"
#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/transfer/PreviewTransfer.h"
#include "controls/RecordingListCtrl.h"
#include "controls/TimeLineView.h"
#include "controls/WavSampleButton.h"
#include "tests/recordings/SilentSinkFixture.h"
#include "tests/recordings/fixtures/PageFixtures.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::Clock;
using testsupport::Prompt;

// Holds the window, the simulated recorder and the settings for one test. A test with a recorder
// calls Start, Connect and PreviewFirstRow in that order and then waits with Drive. A test that
// opens a file creates the window itself and leaves sim and runner null, so the helpers that read
// sim are not for it.
class PreviewWindowTest : public ::testing::Test {
protected:
    // Prepares state only; the test itself starts the recorder and the window. The 120 pages make
    // three full blocks of 32 and a last one of 24.
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        sim::SimRecording r;
        r.number = 3;
        r.sampleRate = 8000;
        r.bits = 16;
        r.channels = 1;
        r.pages = 120;
        r.seed = 9;
        config.recordings = {r};
        Prompt().ClearHistory();
    }
    // The window closes before the runner stops, so the device is still there while the window
    // shuts down. wnd is null if the test failed before creating it.
    void TearDown() override {
        if (wnd) {
            // The rows go while the window can still take the list's events.
            if (List()) List()->DeleteAllItems();
            wnd->Hide();
            wnd->Close(true);
            // wxWidgets deletes a closed top-level window in idle time, so the events are pumped
            // and an idle pass is run here.
            testsupport::PumpEvents();
            if (wxTheApp) wxTheApp->ProcessIdle();
        }
        if (runner) runner->Stop();
    }

    // Both callers run this before they create the window. The temporary stream closes at the end
    // of its statement, so the file is complete when the path is set. Port 1 is the one Start
    // maps, and Acceleration 32 matches the last field of the preview request the first test
    // expects.
    void WriteSettings() {
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=1\nBaud=921600\nCommsOverride=1\nDownloadFolder="
                                               << root << "\nDecryptFolder=" << root
                                               << "\nProfileIni=\nAcceleration=32\n";
        platform::SetProfilePath(platform::ProfilePath());
    }

    void Start() {
        // The simulator's own time-outs run on real time; the program's clock
        // moves on by leaps.
        const auto start = std::chrono::steady_clock::now();
        // The clock captures start by value because the simulator goes on calling it after this
        // function has returned.
        sim = std::make_unique<sim::RecorderSim>(config, CORVANE_GUARD_TOKEN_TEXT, [start] {
            return static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count());
        });
        runner = std::make_unique<sim::PtyDeviceRunner>(*sim);
        ASSERT_TRUE(runner->Start());
        WriteSettings();
        // The settings name port 1, so it must lead to the pseudo-terminal before the window runs.
        ASSERT_TRUE(platform::MapComPort(1, runner->DevicePath()));
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
    }

    // Compares transcript entries plus unsent output with the sum at the last call, and stores the
    // new sum. Asking twice with no traffic between therefore gives false the second time.
    bool Moved() {
        const size_t now = sim->Transcript().size() + sim->PendingOutput();
        const bool moved = now != m_lastActivity;
        m_lastActivity = now;
        return moved;
    }

    // Serves the window until pred holds; the virtual clock goes on only
    // while the link is quiet.
    bool Drive(const std::function<bool()>& pred, int realSeconds = 30) {
        return testsupport::DriveUntil(pred, [this] { return Moved(); }, realSeconds);
    }

    CRecordingListCtrl* List() const { return wnd->RecordingList(); }
    // Null when the window has no such control or it is of another class.
    CWAVSampleButton* Waveform() const { return dynamic_cast<CWAVSampleButton*>(wnd->FindWindow(ids::IDC_WAVEFORM)); }

    // Waits until the start-up queries are over as well as the link open, because the first test
    // then clears the transcript and expects the preview request as the first host line. A row
    // count of -1 in the failure text means there is no list.
    void Connect() {
        ASSERT_TRUE(Drive([&] {
            return wnd->IsLinkOpen() && wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending() && List() &&
                   List()->GetItemCount() == static_cast<int>(config.recordings.size());
        })) << "link " << wnd->IsLinkOpen() << " chain " << wnd->Recorder().ChainComplete() << " rows "
            << (List() ? List()->GetItemCount() : -1) << "\n" << DialogueText();
    }

    // The first row focused, then the empty waveform clicked.
    void PreviewFirstRow() {
        List()->FocusRow(0);
        // The focus change is handled before the click, so the preview meets row 0 as the focused
        // one.
        testsupport::PumpEvents();
        wxCommandEvent click(wxEVT_BUTTON, ids::IDC_WAVEFORM);
        click.SetEventObject(Waveform());
        // The handler runs inside this call, so a test can check IsPreviewEngaged straight
        // afterwards.
        Waveform()->ProcessWindowEvent(click);
    }

    // The window, the simulator and the receive mode must all be back at rest. This also holds
    // before a preview begins, so it tells something only after the click has engaged one.
    bool PreviewOver() const {
        return !wnd->IsPreviewEngaged() && !sim->TransferActive() && wnd->Recorder().ReceiveMode() == ReceiveMode::LineMode;
    }

    std::string DialogueText() const {
        std::string text;
        for (const auto& line : sim->Dialogue()) text += line + "\n";
        return text;
    }

    // Line ends become CR LF, so an expected text can include the end of its line.
    std::string Log() const {
        wxString text = wnd->CommsLog()->Edit()->GetValue();
        text.Replace("\n", "\r\n");
        return text.utf8_string();
    }

    // Adds one for a pull byte equal to c and zero for other entries: N, N, R gives 2 for 'N'.
    int Pulls(char c) const {
        int n = 0;
        for (const auto& e : sim->Transcript()) n += e.kind == sim::TranscriptEntry::Kind::PullByte && e.text[0] == c;
        return n;
    }

    // Page ranges of the blocks sent, in order, such as "0-31".
    std::vector<std::string> Blocks() const {
        std::vector<std::string> blocks;
        for (const auto& e : sim->Transcript())
            if (e.kind == sim::TranscriptEntry::Kind::Block) blocks.push_back(e.text);
        return blocks;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& a : Prompt().History())
            if (a.kind == platform::ScriptedPrompt::Asked::Message) texts.push_back(a.text);
        return texts;
    }

    // The screen as the display shows it. Under GTK 3 a process reads the
    // screen once: run a test alone to get a faithful picture.
    void SaveScreenshot(const std::string& name) { EXPECT_TRUE(testsupport::SaveScreenshot(wnd, name)); }

    std::string root;
    recordings::test::SilentSinks sinks;
    sim::RecorderSimConfig config;
    std::unique_ptr<sim::RecorderSim> sim;
    // Refers to *sim, so it is declared after it and destroyed first.
    std::unique_ptr<sim::PtyDeviceRunner> runner;
    // Not deleted by the fixture: closing the window in TearDown hands it to wxWidgets to free.
    CCorvane2Dlg* wnd = nullptr;

private:
    size_t m_lastActivity = 0;
};

TEST_F(PreviewWindowTest, PreviewOfAListedRecordingDrawsItsOverview) {
    Start();
    Connect();
    sim->ClearTranscript();
    PreviewFirstRow();
    EXPECT_TRUE(wnd->IsPreviewEngaged());
    ASSERT_TRUE(Drive([&] { return PreviewOver(); }));

    const std::vector<std::string> lines = sim->HostLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "$V2,SMP,3,120,32");
    EXPECT_EQ(Blocks(), (std::vector<std::string>{"0-31", "32-63", "64-95", "96-119"}));
    // One more than the four blocks.
    EXPECT_EQ(Pulls('N'), 5);
    EXPECT_EQ(Pulls('R'), 0);
    EXPECT_EQ(Pulls('C'), 0);

    CWAVSampleButton* waveform = Waveform();
    ASSERT_TRUE(waveform->HasOverview());
    EXPECT_EQ(waveform->GetChannels(), 1);
    const recordings::WaveOverview& o = waveform->Overview();
    ASSERT_EQ(o.PointCount(), 120);
    const auto& pages = sim->Fixture(0).pages;
    for (int i = 0; i < 120; ++i) {
        // The expected values come from the program's own PageExtremes on the simulator's pages,
        // so this checks that page i arrived intact and became point i, not the extremes formula.
        const recordings::SampleExtremes e = recorder::PreviewTransfer::PageExtremes(pages[i].data(), 1);
        EXPECT_EQ(o.Min1(i), e.min1) << i;
        EXPECT_EQ(o.Max1(i), e.max1) << i;
        // Equality alone would also pass if both sides were flat.
        EXPECT_LT(o.Min1(i), o.Max1(i)) << i;
    }
    // The line end after the number keeps 3 from matching 30.
    EXPECT_NE(Log().find(" " + platform::LoadResString(ids::IDS_PREVIEW_OF_RECORDING) + ": 3\r\n"), std::string::npos);
    EXPECT_NE(Log().find(platform::LoadResString(ids::IDS_PREVIEW_COMPLETE)), std::string::npos);
    EXPECT_FALSE(wnd->Recorder().IsPreviewRunning());
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_TRUE(Messages().empty());
    // Nothing was written to disk.
    EXPECT_FALSE(wnd->IsPlaybackOpen());

    SaveScreenshot("preview-after-simulator.png");
}

TEST_F(PreviewWindowTest, SilenceMidPreviewCancelsWithAMessageAndNoInterruptedMark) {
    sim::DownloadFaults faults;
    // Blocks count from 0, so blocks 0 and 1 arrive and the third stays out: 2 * 32 = 64 pages,
    // the "64 of 120" in the message below.
    faults.silentFromBlock = 2;
    Start();
    Connect();
    // Set after Connect, so that the fault meets the preview and not the start-up dialogue.
    sim->SetFaults(faults);
    PreviewFirstRow();
    // The first R shows that the pull is already waiting in vain for the missing block.
    ASSERT_TRUE(Drive([&] { return wnd->IsPreviewEngaged() && Pulls('R') > 0; }));
    // A line cut short arrives as stray bytes inside the awaited block.
    sim->SendUnsolicited("$V2,MSG,SMP,EN");
    ASSERT_TRUE(Drive([&] { return PreviewOver(); }, 60));

    EXPECT_EQ(Blocks().size(), 2u);
    EXPECT_GE(Pulls('R'), 10);
    EXPECT_GE(Pulls('C'), 1);
    const std::vector<std::string> messages = Messages();
    // Asserted rather than expected, since messages[0] is read next.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("64 of 120"), std::string::npos) << messages[0];
    EXPECT_NE(Log().find(messages[0]), std::string::npos);
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_FALSE(wnd->Recorder().IsPreviewRunning());
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    // The 64 pages that did arrive leave no partial overview.
    EXPECT_FALSE(Waveform()->HasOverview());

    // The recorder answers again: the next preview runs to its end.
    sim->SetFaults({});
    sim->ClearTranscript();
    // Without this the message of the cancelled preview would still be counted below.
    Prompt().ClearHistory();
    PreviewFirstRow();
    ASSERT_TRUE(Drive([&] { return PreviewOver(); }));
    EXPECT_TRUE(Waveform()->HasOverview());
    EXPECT_EQ(Waveform()->Overview().PointCount(), 120);
    EXPECT_TRUE(Messages().empty());
}

// Runs without a recorder: files are written to the download folder and the first is opened for
// playback.
TEST_F(PreviewWindowTest, DownloadedRecordingShowsItsOverviewAndTimeLine) {
    WriteSettings();
    const auto rec =
        recordings::fixtures::MakeRecordingPages(recordings::FormatByte::Make(8000, 4, 1), 6, 600, 21);
    const auto chain = recordings::fixtures::MakeIx2Chain(rec.pages, 400);
    std::vector<std::string> paths;
    for (size_t i = 0; i < chain.size(); ++i) {
        char name[64];
        // Parts are numbered from 1 with three digits, so the first ends in ".001.ix2".
        std::snprintf(name, sizeof name, "/Default.V3-01234.3.%03zu.ix2", i + 1);
        paths.push_back(root + name);
        // Binary mode keeps the bytes unchanged, and the temporary stream closes with the
        // statement, so the part is complete before the window opens it.
        std::ofstream(paths.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(chain[i].data()), static_cast<std::streamsize>(chain[i].size()));
    }
    wnd = new CCorvane2Dlg;
    ASSERT_TRUE(wnd->Run(nullptr));
    testsupport::PumpEvents();
    ASSERT_TRUE(wnd->OpenForPlayback(paths[0]));
    ASSERT_TRUE(Waveform()->HasOverview());
    EXPECT_EQ(Waveform()->Overview().PointCount(), 300);
    SaveScreenshot("preview-downloaded-recording.png");
}

}  // namespace
