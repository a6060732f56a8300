// The real main window downloading from the simulated recorder on a
// pseudo-terminal mapped as COM 1, on the virtual clock: the IX2 chains and
// download logs it leaves on disk, with and without transfer faults, and the
// WAV files the automatic conversion makes of them.
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/transfer/ReceiveMode.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/CommsLogDlg.h"
#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "recorder/dialogs/DnlOptionsDlg.h"
#include "recorder/dialogs/InterruptDLNoticeDlg.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/app/MainWindowTimers.h"
#include "controls/RecordingListCtrl.h"
#include "tests/recordings/fixtures/PageFixtures.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::Clock;
namespace fs = std::filesystem;

constexpr size_t kPage = 528;
constexpr uint32_t kPagesPerSegmentOf1MiB = 1980;
const std::string kRecorderId = "V3-01234";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string PageBytes(const recordings::RecordingPage& page) {
    return std::string(reinterpret_cast<const char*>(page.data()), page.size());
}

// The data chunk of a PCM WAV file.
std::string WavData(const std::string& path) {
    const std::string file = ReadFile(path);
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return {};
    size_t at = 12;
    while (at + 8 <= file.size()) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        if (file.compare(at, 4, "data") == 0) return file.substr(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

sim::SimRecording Recording(uint16_t number, uint32_t rate, int bits, int channels, uint32_t pages, uint32_t seed) {
    sim::SimRecording r;
    r.number = number;
    r.sampleRate = rate;
    r.bits = bits;
    r.channels = channels;
    r.pages = pages;
    r.seed = seed;
    r.day = 10 + number;
    return r;
}

class DownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        downloadFolder = root + "/dl";
        waveFolder = root + "/wav";
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        config.recorderId = kRecorderId;
        config.serial = 4321;
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
        }
        if (runner) runner->Stop();
    }

    // The simulator on its pseudo-terminal, the settings and the window.
    void Start(const std::string& extraOptions = "") {
        // The simulator's own time-outs run on real time: the test moves the
        // program's clock on by leaps.
        const auto start = std::chrono::steady_clock::now();
        sim = std::make_unique<sim::RecorderSim>(config, CORVANE_GUARD_TOKEN_TEXT, [start] {
            return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
        });
        runner = std::make_unique<sim::PtyDeviceRunner>(*sim);
        ASSERT_TRUE(runner->Start());
        // A key given in extraOptions replaces the default one.
        std::string options = "Port=1\nBaud=921600\nCommsOverride=1\nDownloadFolder=" + downloadFolder +
                              "\nDecryptFolder=" + waveFolder + "\nProfileIni=\nAcceleration=32\nIM2CutSize=1\n";
        if (extraOptions.find("AutoDecrypt=") == std::string::npos) options += "AutoDecrypt=1\n";
        std::ofstream(platform::ProfilePath()) << "[Options]\n" << options << extraOptions;
        platform::SetProfilePath(platform::ProfilePath());
        ASSERT_TRUE(platform::MapComPort(1, runner->DevicePath()));
        runner->SetPathListener([](const std::string& path) { platform::MapComPort(1, path); });
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
    }

    // Something the simulator or the window did since the last look.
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

    // Opens the link and walks the identification chain until the listing
    // shows every recording.
    void Connect() {
        const size_t rows = config.recordings.size();
        ASSERT_TRUE(Drive([&] {
            return wnd->IsLinkOpen() && wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending() && List() &&
                   static_cast<size_t>(List()->GetItemCount()) == rows;
        })) << Dialogue() << " open " << wnd->IsLinkOpen() << " chain " << wnd->Recorder().ChainComplete() << " now "
                        << Clock().NowMs() << " rows " << (List() ? List()->GetItemCount() : -1) << "\n"
                        << CommsLogText() << " reconnect " << Clock().IsTimerSet(&wnd->Link(), TimerReconnect) << " asked "
                        << testsupport::Prompt().History().size()
                        << (testsupport::Prompt().History().empty() ? "" : testsupport::Prompt().History()[0].text);
    }

    void Select(const std::vector<int>& rows) {
        for (int i = 0; i < List()->GetItemCount(); ++i) List()->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (int row : rows) List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }

    // The download button pressed.
    void PressDownload() { ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD)); }
    // The download pressed, and the recorder hangs up once this page has gone out.
    bool DownloadUntilHangUp(uint32_t afterPage) {
        sim::DownloadFaults faults;
        faults.hangUpAfterPage = afterPage;
        sim->SetFaults(faults);
        return testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD) && Drive([&] { return !wnd->IsLinkOpen(); });
    }

    std::string Base(uint16_t number) const {
        return downloadFolder + "/Default." + kRecorderId + "." + std::to_string(number);
    }
    std::string Segment(uint16_t number, unsigned segment) const {
        char tail[16];
        std::snprintf(tail, sizeof tail, ".%03u.ix2", segment);
        return Base(number) + tail;
    }
    std::string Piece(uint16_t number, unsigned segment) const {
        char tail[24];
        std::snprintf(tail, sizeof tail, ".p%03u.00.wav", segment);
        return waveFolder + "/Default." + kRecorderId + "." + std::to_string(number) + tail;
    }

    size_t IndexOf(uint16_t number) const {
        for (size_t i = 0; i < config.recordings.size(); ++i)
            if (config.recordings[i].number == number) return i;
        return 0;
    }

    bool Idle() const {
        return !wnd->Recorder().IsDownloadRunning() && wnd->Recorder().ReceiveMode() == ReceiveMode::LineMode && wnd->IsConverting() == 0 &&
               !sim->TransferActive();
    }

    // Downloaded and converted: every segment's first WAV piece is there.
    bool Converted(const std::vector<uint16_t>& numbers) {
        if (!Idle()) return false;
        for (uint16_t n : numbers) {
            const uint32_t pages = config.recordings[IndexOf(n)].pages;
            for (unsigned s = 1; s <= (pages + kPagesPerSegmentOf1MiB - 1) / kPagesPerSegmentOf1MiB; ++s)
                if (!fs::exists(Piece(n, s))) return false;
        }
        return true;
    }

    // The chain as the writer must leave it: per segment 128 zero bytes, the
    // segment's last audio page, the recording's first and last page, then
    // its audio pages, all as the recorder sent them. `bad` pages carry the
    // simulator's corruption.
    void ExpectChainOnDisk(uint16_t number, const std::vector<uint32_t>& bad = {}) {
        const auto& pages = sim->Fixture(IndexOf(number)).pages;
        std::vector<recordings::RecordingPage> sent = pages;
        for (uint32_t b : bad) sent[b][100] ^= 0x5A;
        const size_t total = sent.size();
        unsigned segment = 1;
        for (size_t first = 0; first < total; first += kPagesPerSegmentOf1MiB, ++segment) {
            const size_t count = std::min<size_t>(kPagesPerSegmentOf1MiB, total - first);
            std::string expected(128, '\0');
            expected += PageBytes(sent[first + count - 1]);
            expected += PageBytes(sent[0]);
            expected += PageBytes(sent[total - 1]);
            for (size_t i = first; i < first + count; ++i) expected += PageBytes(sent[i]);
            const std::string actual = ReadFile(Segment(number, segment));
            ASSERT_EQ(actual.size(), expected.size()) << Segment(number, segment);
            if (actual != expected) {
                size_t at = 0;
                while (actual[at] == expected[at]) ++at;
                FAIL() << Segment(number, segment) << " differs at byte " << at << " (page "
                       << (at < 128 ? -1 : static_cast<long>((at - 128) / kPage)) << ")";
            }
        }
        EXPECT_FALSE(fs::exists(Segment(number, segment))) << "spare segment " << segment;
    }

    // The WAV pieces of every segment hold the recording's PCM, page for
    // page; the pages in `skip` are left out of the comparison.
    void ExpectWavMatchesPcm(uint16_t number, const std::vector<uint32_t>& skip = {}) {
        const auto& fixture = sim->Fixture(IndexOf(number));
        const size_t total = fixture.pages.size();
        const size_t perPage = fixture.pcm.size() / total;
        ASSERT_GT(perPage, 0u);
        std::string pcm;
        for (unsigned s = 1; s <= (total + kPagesPerSegmentOf1MiB - 1) / kPagesPerSegmentOf1MiB; ++s) {
            ASSERT_TRUE(fs::exists(Piece(number, s))) << Piece(number, s);
            pcm += WavData(Piece(number, s));
        }
        const std::string expected(fixture.pcm.begin(), fixture.pcm.end());
        ASSERT_EQ(pcm.size(), expected.size());
        for (size_t p = 0; p < total; ++p) {
            if (std::find(skip.begin(), skip.end(), p) != skip.end()) continue;
            ASSERT_EQ(pcm.compare(p * perPage, perPage, expected, p * perPage, perPage), 0) << "page " << p;
        }
    }

    std::string CommsLogText() const { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); }

    std::string Dialogue() const {
        std::string out;
        for (const auto& l : sim->Dialogue()) out += l + "\n";
        return out;
    }

    std::string Log(uint16_t number) const { return ReadFile(Base(number) + ".txt"); }

    static std::string S(int id) { return platform::LoadResString(id); }

    // The log of a recording downloaded in one go without bad pages.
    void ExpectCleanLog(uint16_t number) {
        const std::string log = Log(number);
        const uint32_t pages = config.recordings[IndexOf(number)].pages;
        EXPECT_EQ(log.rfind(S(ids::IDS_REPORT_RULE) + "\r\n" + S(ids::IDS_DOWNLOAD_LOG) + "\r\n\r\n", 0), 0u) << log;
        EXPECT_NE(log.find(S(ids::IDS_REPORT_RECORDER) + ": " + kRecorderId + "\r\n" + S(ids::IDS_REPORT_RECORDING_NUMBER) + ": " + std::to_string(number) + "\r\n"),
                  std::string::npos)
            << log;
        std::string segments;
        for (unsigned s = 1; s <= (pages + kPagesPerSegmentOf1MiB - 1) / kPagesPerSegmentOf1MiB; ++s)
            segments += S(ids::IDS_SEGMENT_FILE) + ": " + fs::path(Segment(number, s)).filename().string() + "\r\n";
        EXPECT_NE(log.find(S(ids::IDS_DOWNLOAD_LOG_RULE) + "\r\n" + segments + S(ids::IDS_DOWNLOAD_COMPLETE) + ".\r\n\r\n" + S(ids::IDS_REPORT_RULE) + "\r\n" + S(ids::IDS_REPORT_END) +
                           "\r\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find(S(ids::IDS_BAD_PAGE_ACCEPTED)), std::string::npos) << log;
        EXPECT_EQ(log.find(S(ids::IDS_BAD_PAGE_IDENTICAL)), std::string::npos) << log;
        EXPECT_EQ(log.find(S(ids::IDS_TRANSFER_ENDED_EARLY)), std::string::npos) << log;
    }

    // Blocks the simulator sent, as "<first>-<last>" page indexes.
    std::vector<std::string> Blocks() const {
        std::vector<std::string> out;
        for (const auto& e : sim->Transcript())
            if (e.kind == sim::TranscriptEntry::Kind::Block) out.push_back(e.text);
        return out;
    }
    int Pulls(char b) const {
        int n = 0;
        for (const auto& e : sim->Transcript())
            n += e.kind == sim::TranscriptEntry::Kind::PullByte && e.text == std::string(1, b);
        return n;
    }

    std::string root, downloadFolder, waveFolder;
    sim::RecorderSimConfig config;
    std::unique_ptr<sim::RecorderSim> sim;
    std::unique_ptr<sim::PtyDeviceRunner> runner;
    CCorvane2Dlg* wnd = nullptr;

private:
    size_t m_lastActivity = 0;
};

TEST_F(DownloadWindowTest, TwoSelectedRecordingsDownloadByteExactAndConvertToTheirPcm) {
    // Recording 1 spans two segments of 1 MiB; recording 3 is listed with
    // its first page address, which every request adds.
    config.recordings = {Recording(1, 8000, 8, 1, 2000, 11), Recording(2, 8000, 8, 1, 40, 12),
                         Recording(3, 16000, 16, 2, 75, 13)};
    config.recordings[2].listWithAddress = true;
    config.recordings[2].name = "Lobby";
    config.recordings[2].firstPageAddress = 700000;
    Start();
    Connect();
    Select({0, 2});
    sim->ClearTranscript();
    PressDownload();
    ASSERT_TRUE(Drive([&] { return Converted({1, 3}); }, 60));

    ExpectChainOnDisk(1);
    ExpectChainOnDisk(3);
    EXPECT_FALSE(fs::exists(Segment(2, 1)));
    ExpectCleanLog(1);
    ExpectCleanLog(3);
    EXPECT_EQ(List()->GetRecording(0)->pagesDownloaded, 2000);
    EXPECT_EQ(List()->GetRecording(2)->pagesDownloaded, 75);
    EXPECT_EQ(List()->GetRecording(1)->pagesDownloaded, 0);

    // Recording 3's requests carry its addresses; its range comes in
    // blocks of the Acceleration.
    const std::vector<std::string> lines = sim->HostLines();
    const std::vector<std::string> want3 = {"$V2,DNL,3,700074,700074,1", "$V2,DNL,3,700000,700000,1",
                                            "$V2,DNL,3,700074,700074,1", "$V2,DNL,3,700000,700074,32"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), want3.begin(), want3.end()), lines.end());
    // The second segment of recording 1 starts with its own index pages.
    const std::vector<std::string> segment2 = {"$V2,DNL,1,1999,1999,1", "$V2,DNL,1,0,0,1", "$V2,DNL,1,1999,1999,1",
                                               "$V2,DNL,1,1980,1999,32"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), segment2.begin(), segment2.end()), lines.end());
    EXPECT_EQ(Pulls('R'), 0);
    EXPECT_EQ(Pulls('C'), 0);

    ExpectWavMatchesPcm(1);
    ExpectWavMatchesPcm(3);
    EXPECT_TRUE(testsupport::SaveScreenshot(wnd, "download-finished.png"));
}

// With automatic conversion the next recording is asked for only once the
// last one is converted; at the end the last recording is open and its
// waveform can be used.
TEST_F(DownloadWindowTest, AutomaticConversionRunsBeforeTheNextRecordingAndTheLastOneIsOpen) {
    config.recordings = {Recording(1, 8000, 8, 1, 90, 41), Recording(2, 8000, 8, 1, 60, 42)};
    Start();
    Connect();
    Select({0, 1});
    PressDownload();
    ASSERT_TRUE(Drive([&] { return Converted({1, 2}); }));
    testsupport::PumpEvents();
    const std::string log = CommsLogText();
    const size_t converted = log.find("(" + Segment(1, 1) + ") " + S(ids::IDS_CONVERSION_COMPLETE));
    const size_t second = log.find("<< $V2,DNL,2,");
    ASSERT_NE(converted, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    EXPECT_LT(converted, second);
    EXPECT_TRUE(wnd->IsPlaybackOpen());
    EXPECT_EQ(wnd->PlaybackFileText(), Segment(2, 1));
    EXPECT_TRUE(wnd->FindWindow(ids::IDC_WAVEFORM)->IsEnabled());
    ExpectChainOnDisk(1);
    ExpectChainOnDisk(2);
}

TEST_F(DownloadWindowTest, PageCorruptedOnceIsRepeatedAndTheChainStaysExact) {
    config.recordings = {Recording(1, 8000, 8, 1, 120, 21), Recording(2, 8000, 16, 1, 90, 22)};
    Start();
    Connect();
    Select({0, 1});
    sim::DownloadFaults faults;
    faults.corruptPageOnce = 45;
    sim->SetFaults(faults);
    sim->ClearTranscript();
    PressDownload();
    ASSERT_TRUE(Drive([&] { return Converted({1, 2}); }));

    EXPECT_EQ(Pulls('R'), 1);
    ExpectChainOnDisk(1);
    ExpectChainOnDisk(2);
    ExpectCleanLog(1);
    ExpectCleanLog(2);
    EXPECT_EQ(List()->GetRecording(0)->badPages, 0);
    ExpectWavMatchesPcm(1);
    ExpectWavMatchesPcm(2);
}

TEST_F(DownloadWindowTest, PageCorruptedAlwaysIsTakenAtTheLimitWithItsBadPageLine) {
    config.recordings = {Recording(1, 8000, 8, 1, 100, 31), Recording(2, 8000, 8, 1, 50, 32)};
    Start();
    Connect();
    Select({0, 1});
    sim::DownloadFaults faults;
    faults.corruptPageAlways = 70;
    sim->SetFaults(faults);
    sim->ClearTranscript();
    PressDownload();
    ASSERT_TRUE(Drive([&] { return Converted({1, 2}); }));

    // Ten identical bad copies after the first: taken at the twelfth
    // reception, and the recorder's bad-block report is asked for.
    EXPECT_EQ(Pulls('R'), 11);
    ExpectChainOnDisk(1, {70});
    ExpectChainOnDisk(2);
    const std::string log = Log(1);
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s: %s %s: %05u %s: %d\r\n", S(ids::IDS_BAD_PAGE_IDENTICAL).c_str(), S(ids::IDS_DOWNLOAD_RECORDER).c_str(),
                  kRecorderId.c_str(), S(ids::IDS_RECORDING_WORD).c_str(), 1u, S(ids::IDS_PAGE_WORD).c_str(), 70);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(log.find(S(ids::IDS_DOWNLOAD_COMPLETE) + ".\r\n"), std::string::npos) << log;
    EXPECT_EQ(List()->GetRecording(0)->badPages, 1);
    ExpectCleanLog(2);
    // The report is asked for once the download session has ended, after
    // the last conversion.
    EXPECT_TRUE(Drive([&] {
        const auto l = sim->HostLines();
        return std::count(l.begin(), l.end(), "$V2,BAD") > 0;
    }, 5));
    const auto lines = sim->HostLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$V2,BAD"), 1);
    // The conversion reports the damaged page and keeps every other one.
    ExpectWavMatchesPcm(1, {70});
    ExpectWavMatchesPcm(2);
}

TEST_F(DownloadWindowTest, LostPullByteBringsNoDuplicateBlock) {
    config.recordings = {Recording(1, 8000, 8, 1, 160, 41), Recording(2, 8000, 8, 1, 20, 42)};
    Start();
    Connect();
    Select({0, 1});
    sim::DownloadFaults faults;
    // Blocks count from the first of recording 1: three single pages, then
    // the range; the 'N' for the range's third block is lost.
    faults.losePullForBlock = 5;
    sim->SetFaults(faults);
    sim->ClearTranscript();
    PressDownload();
    ASSERT_TRUE(Drive([&] { return Converted({1, 2}); }));

    // The time-out's 'R' brings the previous block again, which is dropped.
    EXPECT_EQ(Pulls('R'), 1);
    const std::vector<std::string> blocks = Blocks();
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), "32-63"), 2);
    ExpectChainOnDisk(1);
    ExpectChainOnDisk(2);
    ExpectCleanLog(1);
    ExpectCleanLog(2);
    ExpectWavMatchesPcm(1);
    ExpectWavMatchesPcm(2);
}

TEST_F(DownloadWindowTest, ConversionCommandTurnsADownloadedSegmentIntoItsPcm) {
    config.recordings = {Recording(1, 8000, 16, 1, 60, 61)};
    Start("AutoDecrypt=0\n");
    Connect();
    Select({0});
    PressDownload();
    ASSERT_TRUE(Drive([&] { return Idle() && List()->GetRecording(0)->pagesDownloaded == 60; }));
    testsupport::PumpEvents();
    ExpectChainOnDisk(1);
    EXPECT_TRUE(fs::is_empty(waveFolder));

    const std::string wav = waveFolder + "/chosen.wav";
    testsupport::Prompt().QueuePath(Segment(1, 1));
    testsupport::Prompt().QueuePath(wav);
    wxCommandEvent convert(wxEVT_MENU, ids::ID_CONVERT);
    wnd->ProcessWindowEvent(convert);
    testsupport::PumpEvents();
    const std::string piece = waveFolder + "/chosen.00.wav";
    ASSERT_TRUE(fs::exists(piece));
    const auto& pcm = sim->Fixture(0).pcm;
    EXPECT_EQ(WavData(piece), std::string(pcm.begin(), pcm.end()));
    EXPECT_TRUE(fs::exists(waveFolder + "/chosen.00.txt"));
}

// A download cut off by a hang-up leaves the mark; the next identification
// shows the notice. Cancel keeps the mark, OK with the box ticked forgets it
// and silences the notice from then on.
TEST_F(DownloadWindowTest, InterruptedDownloadShowsTheNoticeUntilItsOK) {
    config.recordings = {Recording(1, 8000, 8, 1, 150, 51)};
    Start("Unattended=0\n");
    Connect();
    Select({0});
    ASSERT_TRUE(DownloadUntilHangUp(80));
    ASSERT_TRUE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_EQ(wnd->InterruptedNotice(), nullptr);

    auto press = [&](int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        wnd->InterruptedNotice()->GetEventHandler()->ProcessEvent(click);
        testsupport::PumpEvents();
    };
    ASSERT_TRUE(runner->ComeBack());
    Connect();
    ASSERT_NE(wnd->InterruptedNotice(), nullptr);
    ASSERT_TRUE(wnd->InterruptedNotice()->IsShown());
    press(wxID_CANCEL);
    EXPECT_FALSE(wnd->InterruptedNotice()->IsShown());
    EXPECT_TRUE(wnd->Recorder().Download().Interrupted().set);

    // The recorder comes back once more: the notice again, and OK this time.
    runner->HangUp();
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); }));
    ASSERT_TRUE(runner->ComeBack());
    Connect();
    ASSERT_NE(wnd->InterruptedNotice(), nullptr);
    ASSERT_TRUE(wnd->InterruptedNotice()->IsShown());
    auto* box = dynamic_cast<wxCheckBox*>(wnd->InterruptedNotice()->FindWindow(CDlgInterruptDLNotice::IDC_DONT_SHOW_AGAIN));
    ASSERT_NE(box, nullptr);
    box->SetValue(true);
    press(wxID_OK);
    EXPECT_FALSE(wnd->InterruptedNotice()->IsShown());
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_EQ(platform::GetProfileInt("Options", "ShowInterruptedDNLMsg", 1), 0);
}

// A hang-up with no recorder coming back: the download button is released
// and the file commands, which need no recorder, are free again.
TEST_F(DownloadWindowTest, ALostLinkReleasesTheDownloadButtonAndTheFileCommands) {
    config.recordings = {Recording(1, 8000, 8, 1, 150, 53)};
    Start("Unattended=0\nShowInterruptedDNLMsg=0\n");
    Connect();
    Select({0});
    ASSERT_TRUE(DownloadUntilHangUp(80));
    testsupport::Advance(10000);
    testsupport::PumpEvents();
    ASSERT_FALSE(wnd->IsLinkOpen());
    auto* button = dynamic_cast<wxToggleButton*>(wnd->FindWindow(ids::IDC_DOWNLOAD));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->GetValue());
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    for (int command : {57601, 32775, 32778}) EXPECT_TRUE(wnd->GetMenuBar()->IsEnabled(ids::MenuId(command))) << command;
    EXPECT_TRUE(wnd->Recorder().Download().Interrupted().set);
}

// The recorder falls silent in the middle of a transfer and answers again
// later, the link never dropping: once the cancel tries are over it is
// identified again, and the unattended resume completes the download.
TEST_F(DownloadWindowTest, ARecorderThatFellSilentIsIdentifiedAgainAndTheDownloadResumes) {
    config.recordings = {Recording(1, 8000, 8, 1, 200, 54), Recording(2, 8000, 8, 1, 30, 55)};
    Start("Unattended=1\n");
    Connect();
    Select({0, 1});
    sim::DownloadFaults faults;
    faults.silentFromBlock = 6;
    faults.silenceIgnoresCancel = true;
    sim->SetFaults(faults);
    PressDownload();
    ASSERT_TRUE(Drive([&] { return wnd->Recorder().Download().Interrupted().set; }));
    sim->SetFaults({});
    ASSERT_TRUE(Drive([&] { return Converted({1, 2}); }, 60)) << CommsLogText();
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_NE(CommsLogText().find(S(ids::IDS_DOWNLOAD_REIDENTIFY)), std::string::npos);
    ExpectChainOnDisk(1);
    ExpectChainOnDisk(2);
    ExpectWavMatchesPcm(1);
    ExpectWavMatchesPcm(2);
}

// Closing the window in the middle of a download leaves the segment file
// closed with whole pages only.
TEST_F(DownloadWindowTest, ClosingTheWindowMidDownloadKeepsWholePages) {
    config.recordings = {Recording(1, 8000, 8, 1, 400, 61)};
    Start();
    Connect();
    Select({0});
    PressDownload();
    ASSERT_TRUE(Drive([&] { return fs::exists(Segment(1, 1)) && fs::file_size(Segment(1, 1)) > 128 + 40 * kPage; }));
    wnd->Close(true);
    testsupport::PumpEvents();
    wnd = nullptr;
    const uintmax_t size = fs::file_size(Segment(1, 1));
    EXPECT_EQ((size - 128) % kPage, 0u) << size;
    EXPECT_LT(size, 128 + (3 + 400) * kPage);
}

// The recorder lists a start a second off the one in its pages: the resume
// still goes on (the pages on disk and the first resumed page decide).
TEST_F(DownloadWindowTest, ResumeGoesOnWhenTheListedStartIsASecondOff) {
    config.recordings = {Recording(1, 8000, 8, 1, 150, 51)};
    config.recordings[0].listedStartOffsetSeconds = 1;
    Start("Unattended=1\n");
    Connect();
    Select({0});
    ASSERT_TRUE(DownloadUntilHangUp(80));
    ASSERT_TRUE(wnd->Recorder().Download().Interrupted().set);
    ASSERT_TRUE(runner->ComeBack());
    ASSERT_TRUE(Drive([&] { return Converted({1}); }));
    EXPECT_EQ(CommsLogText().find("belong to another recording"), std::string::npos);
    EXPECT_NE(Log(1).find(S(ids::IDS_RESUMING_WITH_PAGES) + ": "), std::string::npos) << Log(1);
    ExpectChainOnDisk(1);
    ExpectWavMatchesPcm(1);
}

struct HangUpCase {
    const char* name;
    uint32_t hangUpAfterPage;
    bool unattended;
    std::optional<int> answer;  // the resume question's button; none: closed with Escape
};

class DownloadHangUpTest : public DownloadWindowTest, public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(DownloadHangUpTest, ResumesAfterReconnectToTheCleanChain) {
    const HangUpCase& c = GetParam();
    config.recordings = {Recording(1, 8000, 8, 1, 150, 51), Recording(2, 8000, 8, 1, 70, 52)};
    Start(c.unattended ? "Unattended=1\n" : "Unattended=0\nShowInterruptedDNLMsg=0\n");
    Connect();
    Select({0, 1});
    ASSERT_TRUE(DownloadUntilHangUp(c.hangUpAfterPage));
    EXPECT_TRUE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    // Whole pages only stay on disk.
    const uintmax_t partial = fs::file_size(Segment(1, 1));
    EXPECT_EQ(partial < 128 ? 0 : (partial - 128) % kPage, 0u);
    EXPECT_LT(partial, 128 + (3 + 150) * kPage);

    ASSERT_TRUE(runner->ComeBack());
    if (c.unattended) {
        // The identification chain ends with the resume of the selected rows.
        ASSERT_TRUE(Drive([&] { return wnd->IsLinkOpen() && wnd->Recorder().IsDownloadRunning(); }));
    } else {
        Connect();
        testsupport::Prompt().ClearHistory();
        if (c.answer) {
            const int answer = *c.answer;
            testsupport::Prompt().QueueDialog([answer] { return answer; });
        }
        PressDownload();
    }
    ASSERT_TRUE(Drive([&] { return Converted({1, 2}); }));
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    size_t questions = 0;
    for (const auto& asked : testsupport::Prompt().History())
        questions += asked.kind == platform::ScriptedPrompt::Asked::Dialog;
    EXPECT_EQ(questions, c.unattended ? 0u : 1u);

    ExpectChainOnDisk(1);
    ExpectChainOnDisk(2);
    const std::string log = Log(1);
    // Without an audio page on disk there is nothing to resume: the
    // recording starts again from its first segment's header.
    const bool afresh = c.answer == CDnlOptions::IDC_AFRESH || partial < 128 + 4 * kPage;
    EXPECT_EQ(log.find(S(ids::IDS_RESUMING_WITH_PAGES) + ": ") != std::string::npos, !afresh) << log;
    EXPECT_NE(log.find(S(ids::IDS_DOWNLOAD_COMPLETE) + ".\r\n"), std::string::npos) << log;
    if (c.answer == CDnlOptions::IDC_AFRESH) ExpectCleanLog(1);
    ExpectCleanLog(2);
    ExpectWavMatchesPcm(1);
    ExpectWavMatchesPcm(2);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadHangUpTest,
    ::testing::Values(HangUpCase{"InsideARangeBlock", 80, true, std::nullopt},
                      HangUpCase{"AfterABlockEnd", 95, true, std::nullopt},
                      HangUpCase{"AtTheFirstIndexPage", 149, true, std::nullopt},
                      HangUpCase{"QuestionResume", 80, false, CDnlOptions::IDC_RESUME},
                      HangUpCase{"QuestionAfresh", 80, false, CDnlOptions::IDC_AFRESH},
                      HangUpCase{"QuestionClosed", 80, false, std::nullopt}),
    [](const ::testing::TestParamInfo<HangUpCase>& info) { return std::string(info.param.name); });

}  // namespace
