// Playback in the real main window: a local recording and a WAV file on the
// silent sink, with the waveform overview and the time line drawn.
#include "recorder/app/MainWindowPlayback.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <fstream>

#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "recorder/app/Corvane2App.h"
#include "recorder/app/MainWindowTimers.h"
#include "controls/TimeLineView.h"
#include "recordings/WaveHeader.h"
#include "controls/WavSampleButton.h"
#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/SilentSinkFixture.h"
#include "tests/recordings/fixtures/PageFixtures.h"
#include "tests/support/WxTestApp.h"

namespace {

using namespace recordings;
using namespace recordings::fixtures;
using testsupport::Clock;
using testsupport::Prompt;

// The settings, a recording on disk and a running window are ready before a test body starts.
// Sound goes to silent sinks that PlayFor moves on in step with the virtual clock, so how far a
// playback has come depends on that loop. The sinks are a member: they exist before SetUp creates
// the window and are destroyed after TearDown has closed it.
class MainWindowPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when SetProfilePath reads it. ProfileIni is present but empty because a start without
        // that key asks for a profile file.
        std::ofstream(platform::ProfilePath())
            << "[Options]\nPort=1\nDownloadFolder=" << root << "\nDecryptFolder=" << root << "\nProfileIni=\n";
        platform::SetProfilePath(platform::ProfilePath());
        // 8 kHz 16-bit mono, 300 pages (about 38 s), in one segment.
        rec = MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 300, 21);
        segment = root + "/Site7.AB123.7.001.ix2";
        test::WriteBytes(segment, MakeIx2Segment(rec.pages, 0, 300));
        // A plain pointer without a delete: wxWidgets destroys a top-level window itself after
        // Close.
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
        // Drops what the start may have asked, so a test counts its own prompts from zero.
        Prompt().ClearHistory();
    }
    void TearDown() override {
        if (wnd) {
            // Off the display at once; the frame itself goes on the next idle.
            wnd->Hide();
            // The true takes away the right to veto, so a window that is still playing cannot
            // refuse to close.
            wnd->Close(true);
            testsupport::PumpEvents();
            if (wxTheApp) wxTheApp->ProcessIdle();
        }
    }
    // Null when the control is missing or of another class; the first test asserts on it before
    // using it.
    CWAVSampleButton* Waveform() const {
        return dynamic_cast<CWAVSampleButton*>(wnd->FindWindow(ids::IDC_WAVEFORM));
    }
    CTimeLine* TimeLine() const { return dynamic_cast<CTimeLine*>(wnd->FindWindow(ids::IDC_TIMELINE)); }
    // A missing control counts as disabled, so a false result alone does not prove that the
    // control exists.
    bool Enabled(int id) const {
        wxWindow* w = wnd->FindWindow(id);
        return w && w->IsEnabled();
    }
    // Sends the button's event straight to its handlers, from where a command event travels up to
    // the window. It returns after the handlers have run, and it does not look at whether the
    // button is enabled, which the tests check separately.
    void Click(int id) {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(wnd->FindWindow(id));
        wnd->FindWindow(id)->ProcessWindowEvent(e);
    }
    // Plays ms on the sink and lets the playback tick run.
    void PlayFor(uint32_t ms) {
        // Goes in steps of 100 ms, so 250 would play 300. The sink runs before the clock, and a
        // tick falling due in a step finds that step's sound already played. The last sink is
        // looked up again in each step, since a new one may have been opened, and without a sink
        // the clock still advances.
        for (uint32_t t = 0; t < ms; t += 100) {
            if (platform::WaveOutSilent* sink = sinks.Last()) sink->Run(100);
            wxMilliSleep(2);
            testsupport::Advance(100);
        }
    }
    void SaveScreenshot(const std::string& name) { EXPECT_TRUE(testsupport::SaveScreenshot(wnd, name)); }

    std::string root;
    std::string segment;
    RecordingFixture rec;
    test::SilentSinks sinks;
    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(MainWindowPlaybackTest, OpenedRecordingShowsItsOverviewAndPlaysToTheEnd) {
    // The answer has to be queued before the click, because the file question is asked and
    // answered while Click runs.
    Prompt().QueuePath(segment);
    Click(ids::IDC_OPEN_FILE);
    ASSERT_TRUE(wnd->IsPlaybackOpen());
    EXPECT_TRUE(wnd->PlaysRecording());
    EXPECT_EQ(PagesToMs(300, rec.header.format), wnd->PlaybackLengthMs());
    auto* file = dynamic_cast<wxTextCtrl*>(wnd->FindWindow(ids::IDC_PLAYBACK_FILE));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(wxString::FromUTF8(segment), file->GetValue());
    ASSERT_EQ(1u, Prompt().History().size());
    // A find result of 0 means that the caption begins with the recordings filter, so that filter
    // is listed first.
    EXPECT_EQ(0u, Prompt().History()[0].caption.find(platform::LoadResString(ids::IDS_FILTER_RECORDINGS) + " (*.ix2;*.im2)"));
    ASSERT_NE(nullptr, Waveform());
    EXPECT_TRUE(Waveform()->HasOverview());
    EXPECT_EQ(1, Waveform()->GetChannels());
    EXPECT_EQ(300, Waveform()->Overview().PointCount());
    EXPECT_TRUE(TimeLine()->Model().IsTimeMode());
    // Whole seconds: the division drops the part below one second.
    EXPECT_EQ(PagesToMs(300, rec.header.format) / 1000, TimeLine()->Model().SpanSeconds());
    EXPECT_TRUE(Enabled(ids::IDC_PLAY));
    EXPECT_FALSE(Enabled(ids::IDC_PAUSE));
    EXPECT_FALSE(Enabled(ids::IDC_STOP));

    Click(ids::IDC_PLAY);
    EXPECT_TRUE(wnd->IsPlaying());
    EXPECT_TRUE(Clock().IsTimerSet(wnd, TimerPlayback));
    EXPECT_FALSE(Enabled(ids::IDC_PLAY));
    EXPECT_TRUE(Enabled(ids::IDC_PAUSE));
    EXPECT_FALSE(Enabled(ids::IDC_OPEN_FILE));
    // 12 of about 38 s puts the cursor near a third of the overview's width.
    PlayFor(12000);
    EXPECT_GT(Waveform()->GetCursorX(), 100);
    SaveScreenshot("playback-window.png");

    // A click in the middle while playing seeks to half the length.
    const int half = Waveform()->GetOverviewWidth() / 2;
    wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
    down.SetPosition(wxPoint(half, 20));
    up.SetPosition(wxPoint(half, 20));
    Waveform()->ProcessWindowEvent(down);
    Waveform()->ProcessWindowEvent(up);
    EXPECT_EQ(half, Waveform()->GetCursorX());
    EXPECT_TRUE(wnd->IsPlaying());
    // Kept for later: this position decides at which page the sound heard after the seek must
    // begin. The 300 ms leave room for the rounding between pixels and time.
    const int64_t position = wnd->Playback()->player.GetPlayPositionMs();
    EXPECT_NEAR(static_cast<double>(wnd->PlaybackLengthMs()) / 2, static_cast<double>(position), 300.0);
    // Forgets the sound from before the seek. It must stand between the seek and the next PlayFor,
    // or the comparison below would also see the first 12 s.
    sinks.Last()->ClearPlayed();

    // About 19 s are left after the seek, so 25 s run past the end and the window has to stop by
    // itself.
    PlayFor(25000);
    EXPECT_FALSE(wnd->IsPlaying());
    EXPECT_FALSE(Clock().IsTimerSet(wnd, TimerPlayback));
    EXPECT_TRUE(Enabled(ids::IDC_PLAY));
    EXPECT_TRUE(Enabled(ids::IDC_OPEN_FILE));
    // What was heard after the seek is the recording's second half.
    const std::vector<uint8_t> heard = sinks.Last()->Played();
    // Bytes of sound per page. If the position falls on page 150 of 300, the heard data must be
    // the last 150 pages, starting at byte 150 * per.
    const std::size_t per = rec.pcm.size() / rec.pages.size();
    const std::size_t page = static_cast<std::size_t>(MsToPage(position, rec.header.format));
    // The sizes must agree before std::equal runs, since it reads as many bytes from the recording
    // as were heard.
    ASSERT_EQ(rec.pcm.size() - page * per, heard.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), rec.pcm.begin() + static_cast<std::ptrdiff_t>(page * per)));

    wnd->ClosePlayback();
    EXPECT_FALSE(wnd->IsPlaybackOpen());
    EXPECT_FALSE(Waveform()->HasOverview());
    EXPECT_EQ("", file->GetValue());
    EXPECT_FALSE(Enabled(ids::IDC_PLAY));
}

TEST_F(MainWindowPlaybackTest, WavFilePlaysPausesAndStops) {
    std::vector<uint8_t> data(32000);
    // Only the high byte of each little-endian sample is set, giving 0x4000 or 0xC000, that is
    // 16384 or -16384. The sign changes every 64 bytes, or 32 samples, which makes a square wave
    // of 125 Hz at 8 kHz.
    for (std::size_t i = 0; i < data.size(); i += 2) data[i + 1] = static_cast<uint8_t>((i / 64) % 2 ? 0x40 : 0xC0);
    // 32000 bytes are 16000 samples, or 2 s. The RIFF size of 32036 is the data plus the 36 header
    // bytes that follow the size field.
    const WaveHeaderBytes h = BuildWaveHeader({8000, 16, 1}, 32036, 32000);
    std::vector<uint8_t> bytes(h.size() + data.size());
    std::copy(h.begin(), h.end(), bytes.begin());
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(h.size()));
    const std::string path = root + "/take.wav";
    test::WriteBytes(path, bytes);

    ASSERT_TRUE(wnd->OpenForPlayback(path));
    EXPECT_FALSE(wnd->PlaysRecording());
    EXPECT_EQ(2000u, wnd->PlaybackLengthMs());
    EXPECT_FALSE(TimeLine()->Model().IsTimeMode());
    EXPECT_EQ("0:00:02", TimeLine()->Model().RightText());
    wnd->OnPlay();
    PlayFor(500);
    wnd->OnPause();
    EXPECT_FALSE(wnd->IsPlaying());
    EXPECT_TRUE(Enabled(ids::IDC_PLAY));
    EXPECT_TRUE(Enabled(ids::IDC_STOP));
    wnd->OnPlay();
    // 1.5 s are left after the pause, so 3 s reach the end.
    PlayFor(3000);
    EXPECT_FALSE(wnd->IsPlaying());
    // The sink was not cleared, so equality with the whole file shows that the pause neither lost
    // nor repeated a sample.
    EXPECT_EQ(data, sinks.Last()->Played());
    EXPECT_EQ("0:00:00", TimeLine()->Model().CentreText());

    // Not a WAV file, or an extension of no player: nothing opens.
    test::WriteBytes(root + "/bad.wav", std::vector<uint8_t>(64, 'x'));
    // The good file is closed first, so the state checked below comes from the two refused files.
    wnd->ClosePlayback();
    EXPECT_FALSE(wnd->OpenForPlayback(root + "/bad.wav"));
    EXPECT_FALSE(wnd->OpenForPlayback(root + "/notes.txt"));
    EXPECT_FALSE(wnd->IsPlaybackOpen());
    EXPECT_FALSE(Enabled(ids::IDC_PLAY));

    // The file dialog lists WAV files first after a WAV was chosen.
    Prompt().QueuePath(path);
    // This call takes the queued path and makes a WAV the last file chosen. The second call is
    // made just for the caption of its question.
    wnd->OnFileOpen();
    Prompt().ClearHistory();
    wnd->OnFileOpen();
    ASSERT_EQ(1u, Prompt().History().size());
    EXPECT_EQ(0u, Prompt().History()[0].caption.find(platform::LoadResString(ids::IDS_FILTER_WAV) + " (*.wav)"));
}

// The conversion command opens its first piece for playback; the
// enhancement closes the file it is about to rewrite and opens its result.
TEST_F(MainWindowPlaybackTest, ConversionAndEnhancementOpenTheirResult) {
    // The answers are used in the order queued: the recording to convert, then the name of the
    // result, from which the numbered piece name is made.
    Prompt().QueuePath(segment);
    Prompt().QueuePath(root + "/converted.wav");
    wxCommandEvent convert(wxEVT_MENU, ids::ID_CONVERT);
    wnd->ProcessWindowEvent(convert);
    testsupport::PumpEvents();
    const std::string piece = root + "/converted.00.wav";
    ASSERT_TRUE(wnd->IsPlaybackOpen());
    EXPECT_EQ(wnd->PlaybackFileText(), piece);
    EXPECT_FALSE(wnd->PlaysRecording());

    // The WAV now playing is the output of the enhancement.
    std::vector<uint8_t> data(16000);
    for (std::size_t i = 0; i < data.size(); i += 2) data[i + 1] = static_cast<uint8_t>(i % 7);
    // 16000 bytes are 1 s of sound. The length of 1000 ms checked at the end therefore tells the
    // enhanced file from the converted piece that had the same name before.
    const WaveHeaderBytes h = BuildWaveHeader({8000, 16, 1}, 16036, 16000);
    std::vector<uint8_t> bytes(h.begin(), h.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    test::WriteBytes(root + "/in.wav", bytes);
    ASSERT_TRUE(wnd->OpenForPlayback(piece));
    // The piece is playing when it is chosen as the output, so the enhancement has to let go of a
    // file in use.
    wnd->OnPlay();
    PlayFor(200);
    // Queued in the order of the questions: input file, settings dialog, output file.
    Prompt().QueuePath(root + "/in.wav");
    Prompt().QueueDialog([] { return wxID_OK; });
    Prompt().QueuePath(piece);
    wxCommandEvent enhance(wxEVT_MENU, ids::ID_ENHANCE);
    wnd->ProcessWindowEvent(enhance);
    testsupport::PumpEvents();
    ASSERT_TRUE(wnd->IsPlaybackOpen());
    EXPECT_FALSE(wnd->IsPlaying());
    EXPECT_EQ(wnd->PlaybackFileText(), piece);
    EXPECT_EQ(wnd->PlaybackLengthMs(), 1000u);
}

// Closing the window tells the long work that pumps events (conversions,
// enhancements, overviews) to stop at its next pump; a new window runs again.
TEST_F(MainWindowPlaybackTest, ClosingTheWindowStopsWorkThatPumpsEvents) {
    EXPECT_TRUE(CCorvane2App::PumpPendingMessage());
    wnd->Shutdown(true);
    // Checked between Shutdown and Close, so it is the shutdown that stops the pump, before the
    // window is gone.
    EXPECT_FALSE(CCorvane2App::PumpPendingMessage());
    wnd->Close(true);
    testsupport::PumpEvents();
    wnd = new CCorvane2Dlg;
    // Asked before Run: creating the new window is enough to let events be pumped again. TearDown
    // closes this second window, as wnd now points to it.
    EXPECT_TRUE(CCorvane2App::PumpPendingMessage());
    ASSERT_TRUE(wnd->Run(nullptr));
}

}  // namespace
