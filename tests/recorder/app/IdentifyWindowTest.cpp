// The real main window on the virtual clock against the recorder simulator
// served on a pseudo-terminal mapped as COM 1: link opening and polling,
// first start through the configuration dialog, the identification chain,
// the recording list, malformed input and the chain's variants.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "common/CommsLogDlg.h"
#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "platform/WxResources.h"
#include "recorder/dialogs/ConfigurationDlg.h"
#include "recorder/dialogs/RtcSyncErrorDlg.h"
#include "recorder/transfer/DownloadFiles.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/app/MainWindowTimers.h"
#include "controls/RecordingListCtrl.h"
#include "controls/TimeLineView.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/recorder/app/RecorderWindowFixture.h"
#include "tests/support/WxTestApp.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedPrompt;
using testsupport::Clock;
using testsupport::Prompt;

// Sets only the format and the length. The other fields keep the simulator's defaults, which show
// up in the list as 17 May 2024, 10:20:30, with no name or address.
sim::SimRecording Recording(uint16_t number, uint32_t rate, int bits, int channels, uint32_t pages) {
    sim::SimRecording r;
    r.number = number;
    r.sampleRate = rate;
    r.bits = bits;
    r.channels = channels;
    r.pages = pages;
    return r;
}

// Four recordings of different formats, two of them listed with a name
// and a first page address (13 fields), two without (11 fields).
sim::RecorderSimConfig FourRecordings() {
    sim::RecorderSimConfig c;
    // The formats are chosen so that each row needs its own samples-per-page figure: 8-bit mono,
    // 16-bit mono, 8-bit stereo and 4-bit mono.
    c.recordings.push_back(Recording(1, 8000, 8, 1, 1000));
    sim::SimRecording r2 = Recording(2, 16000, 16, 1, 2000);
    r2.listWithAddress = true;
    r2.name = "INTERVIEW";
    r2.firstPageAddress = 4096;
    r2.hour = 23;
    r2.minute = 5;
    r2.second = 9;
    c.recordings.push_back(r2);
    sim::SimRecording r3 = Recording(3, 11025, 8, 2, 441);
    r3.listWithAddress = true;
    r3.name = "WEEKEND";
    r3.firstPageAddress = 9000;
    r3.year = 2023;
    r3.month = 12;
    r3.day = 31;
    c.recordings.push_back(r3);
    c.recordings.push_back(Recording(4, 22050, 4, 1, 3000));
    return c;
}

class IdentifyWindowTest : public testsupport::RecorderWindowFixture {
protected:
    // The texts of the eight columns in display order, for comparing a whole row at once.
    std::vector<std::string> Row(int row) const {
        std::vector<std::string> texts;
        for (int col = 0; col < 8; ++col) texts.push_back(List()->GetItemText(row, col).utf8_string());
        return texts;
    }
    // Gives an empty string when the summary control is missing or has no row, so a comparison
    // fails instead of crashing.
    std::string Summary(int col) const {
        auto* summary = dynamic_cast<wxListCtrl*>(wnd->FindWindow(ids::IDC_SELECTION_SUMMARY));
        return summary && summary->GetItemCount() > 0 ? summary->GetItemText(0, col).utf8_string() : std::string();
    }
    void SaveScreenshot(const std::string& name) { EXPECT_TRUE(testsupport::SaveScreenshot(wnd, name)); }
};

// The identification commands in the order they must be sent. HostCommands() is compared with this
// list while pings are running too, so pings do not count as part of the chain.
const std::vector<std::string> kChain = {"$V2,VER",  "$V2,LST",  "$V2,TYP", "$V2,FLASH",
                                         "$V2,FREE", "$V2,TIME", "$V2,VOX"};

// Replies ending in CR LF, also with the LF read apart from its CR, give
// the same lines: the firmware text has no stray separator in front.
TEST_F(IdentifyWindowTest, CrLfRepliesReadAsTheirLinesWhereverTheReadsSplitThem) {
    for (bool apart : {false, true}) {
        SCOPED_TRACE(apart);
        sim::RecorderSimConfig config = FourRecordings();
        config.crLf = true;
        // When set, the LF of one reply arrives only together with the next reply, so the reader
        // meets it at the start of a fresh read.
        config.lineFeedWithNextReply = apart;
        StartConfigured(config);
        OpenAndIdentify();
        EXPECT_EQ(wnd->Recorder().FirmwareText(), config.firmware);
        EXPECT_EQ(wnd->Recorder().RecorderId(), config.recorderId);
        EXPECT_EQ(List()->GetItemCount(), 4);
        EXPECT_EQ(HostCommands(), kChain);
        // Each pass needs a new window and simulator. The SetUp after it also leaves a live
        // fixture for the framework's own TearDown once the loop has ended.
        TearDown();
        SetUp();
    }
}

TEST_F(IdentifyWindowTest, OpensPollsLogsAndIdentifiesAgainAfterTheRecorderCameBack) {
    // The configured 2000000 baud must have no effect on a plain COM port, as the checks for
    // 115200 below show.
    StartConfigured(FourRecordings(), "Baud=2000000\n");
    // The first attempt to open the link is due at 4000 ms. Stopping at 3990 proves that it does
    // not come early, and the next 10 ms bring it about.
    Clock().Advance(3990, Pump);
    EXPECT_FALSE(wnd->IsLinkOpen());
    Clock().Advance(10, Pump);
    ASSERT_TRUE(wnd->IsLinkOpen());
    ASSERT_TRUE(PumpUntil([&] { return CountHost("$V2,PING") >= 1; }));
    ASSERT_TRUE(Drive([&] { return ChainEnded(); }));

    // A plain COM port asks for no speed change: both sides stay at 115200.
    EXPECT_EQ(HostCommands(), kChain);
    int baud = 0;
    wnd->Link().Link().GetBaud(&baud);
    EXPECT_EQ(baud, 115200);
    EXPECT_EQ(recorderSim->Baud(), 115200u);
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceV3Plus);
    EXPECT_TRUE(wnd->Link().SessionEstablished());

    // Idle: a ping after every second without traffic, nothing else.
    for (int i = 0; i < 3; ++i) {
        // Counted anew in each round, so the wait below asks for exactly one more ping per second
        // of idle time.
        const int pings = CountHost("$V2,PING");
        ASSERT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerPing)) << i;
        Clock().Advance(1000, Pump);
        ASSERT_TRUE(PumpUntil([&] { return CountHost("$V2,PING") == pings + 1; })) << i;
        // The ping timer is armed again only after the exchange. Advancing the clock before that
        // would find no timer to fire and the next round would fail.
        ASSERT_TRUE(PumpUntil([&] { return Clock().IsTimerSet(&wnd->Link(), TimerPing); })) << i;
    }
    EXPECT_EQ(HostCommands(), kChain);

    // Every command line and every reply but the PONG in the log, no ping.
    for (const std::string& entry : recorderSim->Dialogue()) {
        // Drops the two-character direction mark in front of the line. The log's arrows point the
        // other way from the simulator's: a host line marked '>' is logged with "<< ", a reply
        // with ">> ".
        const std::string line = entry.substr(2);
        if (line == "$V2,PING" || line.rfind("$V2,PONG", 0) == 0) continue;
        EXPECT_TRUE(Logged((entry[0] == '>' ? "<< " : ">> ") + line + "\r\n")) << line;
    }
    EXPECT_FALSE(Logged("PING"));
    EXPECT_FALSE(Logged("PONG"));
    // The listing command is logged once, not merely at least once.
    EXPECT_EQ(CountLogged("<< $V2,LST\r\n"), 1u);

    // The recorder hangs up: the next ping fails, the session ends, the
    // link is closed and tried again every 4 s.
    runner->HangUp();
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); }, 3000));
    EXPECT_FALSE(wnd->Link().SessionEstablished());
    EXPECT_FALSE(wnd->Recorder().RecorderIdentified());
    // The due time is exact because the virtual clock stands still between the close and this
    // check.
    EXPECT_EQ(Clock().DueTime(&wnd->Link(), TimerReconnect), Clock().NowMs() + 4000);

    // Forgets the first connection, so that the lines read below belong to the second one alone.
    recorderSim->ClearTranscript();
    ASSERT_TRUE(runner->ComeBack());
    Clock().Advance(4000, Pump);
    ASSERT_TRUE(wnd->IsLinkOpen());
    ASSERT_TRUE(Drive([&] { return ChainEnded(); }));
    const std::vector<std::string> again = recorderSim->HostLines();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), "$V2,PING");
    EXPECT_EQ(HostCommands(), kChain);
    // Four rows again and not eight: the second listing replaces the first.
    EXPECT_EQ(List()->GetItemCount(), 4);
}

TEST_F(IdentifyWindowTest, FirstStartConfiguresComOneThenIdentifiesAndListsTheRecordings) {
    Serve(FourRecordings());
    // Only the device mapping is prepared here. No port is configured, which is what brings up the
    // configuration dialog.
    ASSERT_TRUE(platform::MapComPort(1, runner->DevicePath()));
    bool dialogShown = false;
    // Runs in place of the modal loop and works the dialog's real controls. Each failed step
    // returns IDCANCEL, and dialogShown tells a dialog that did not appear from one that could not
    // be filled in.
    Prompt().QueueDialog([&] {
        auto* dlg = dynamic_cast<CConfigurationDlg*>(wxWindow::FindWindowById(ids::IDD_CONFIGURATION));
        if (!dlg) return platform::IDCANCEL;
        dialogShown = true;
        auto* kind = dynamic_cast<wxChoice*>(dlg->FindWindow(ids::IDC_CFG_LINK_KIND));
        auto* second = dynamic_cast<wxChoice*>(dlg->FindWindow(ids::IDC_CFG_LINK_CHOICE));
        if (!kind || !second) return platform::IDCANCEL;
        kind->SetSelection(static_cast<int>(recorder::ConfigKind::Com));
        // Setting a wxChoice from code sends no event, so the handler for a changed kind is called
        // by hand before the second choice is used.
        dlg->OnKindChanged();
        if (!second->SetStringSelection(platform::ResString(ids::IDS_COM) + "1")) return platform::IDCANCEL;
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    wnd = new CCorvane2Dlg;
    ASSERT_TRUE(wnd->Run(nullptr));
    testsupport::PumpEvents();
    ASSERT_TRUE(dialogShown);
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Dialog), 1);
    EXPECT_EQ(wnd->Settings().port, 1);
    // The default of -1 makes a port that was not saved differ from any real port number.
    EXPECT_EQ(platform::GetProfileInt("Options", "Port", -1), 1);
    EXPECT_EQ(Clock().DueTime(&wnd->Link(), TimerReconnect), Clock().NowMs() + 4000);
    // Forgets the configuration dialog, so that the empty history below means identification
    // itself asked nothing.
    Prompt().ClearHistory();

    OpenAndIdentify();
    EXPECT_TRUE(Prompt().History().empty());
    // The chain in its order, each step once.
    std::vector<std::string> lines = recorderSim->HostLines();
    ASSERT_FALSE(lines.empty());
    // The ping is checked on its own because the chain list leaves pings out.
    EXPECT_EQ(lines.front(), "$V2,PING");
    EXPECT_EQ(HostCommands(), kChain);

    EXPECT_EQ(wnd->Recorder().RecorderId(), "V3-01234");
    auto* idText = dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_RECORDER_ID));
    ASSERT_NE(idText, nullptr);
    EXPECT_EQ(idText->GetLabel(), "V3-01234");
    auto* status = dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_STATUS));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetLabel(), platform::ResString(ids::IDS_CONNECTED));
    EXPECT_EQ(wnd->Recorder().FirmwareText(), "V3 0.018,20100301,1200");
    EXPECT_EQ(wnd->Recorder().RecorderFormat().sampleRate, 8000);
    EXPECT_EQ(wnd->Recorder().TotalEraseBlocks(), 8192u);
    EXPECT_EQ(wnd->Recorder().FreePages(), 1500000);
    EXPECT_NE(wnd->Recorder().MemoryText().find("1024 MB"), std::string::npos) << wnd->Recorder().MemoryText();

    // A V3 recorder: 8-bit WAV estimates, its family's samples per page.
    const std::string mono = platform::LoadResString(ids::IDS_MONO), stereo = platform::LoadResString(ids::IDS_STEREO);
    ASSERT_EQ(List()->GetItemCount(), 4);
    using Texts = std::vector<std::string>;
    // The lengths are pages times samples per page divided by the rate, to the nearest second:
    // 1000 * 511 / 8000 = 63.9 gives 0:01:04, and 441 * 255 / 11025 = 10.2 gives 0:00:10.
    EXPECT_EQ(Row(0), (Texts{"    1", "Fri, 17 May 2024, 10:20:30 ", "0:01:04", "0", "0", "8000", "8", mono}));
    EXPECT_EQ(Row(1), (Texts{"    2", "Fri, 17 May 2024, 23:05:09 ", "0:00:32", "0", "0", "16000", "16", mono}));
    EXPECT_EQ(Row(2), (Texts{"    3", "Sun, 31 Dec 2023, 10:20:30 ", "0:00:10", "0", "0", "11025", "8", stereo}));
    EXPECT_EQ(Row(3), (Texts{"    4", "Fri, 17 May 2024, 10:20:30 ", "0:02:19", "0", "0", "22050", "4", mono}));
    // Samples per page times channels times pages, plus 32 bytes. The second recording is listed
    // as 16-bit, yet its estimate counts one byte per sample: 256 * 2000 + 32 = 512032.
    const int64_t wav[] = {511 * 1000 + 32, 256 * 2000 + 32, 255 * 2 * 441 + 32, 1021 * 3000 + 32};
    const int64_t pages[] = {1000, 2000, 441, 3000};
    for (int row = 0; row < 4; ++row) {
        const RecordingEntry* e = List()->GetRecording(row);
        ASSERT_NE(e, nullptr) << row;
        EXPECT_EQ(e->wavSize, wav[row]) << row;
        // Each page takes 528 bytes and each file a further 1712, so the first row comes to 1000 *
        // 528 + 1712 = 529712.
        EXPECT_EQ(e->ix2Size, pages[row] * 528 + 1712) << row;
        EXPECT_EQ(e->pages, pages[row]) << row;
        // Nothing is on disk yet: every row is offered for download.
        EXPECT_TRUE(List()->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) << row;
    }
    EXPECT_STREQ(List()->GetRecording(1)->name, "INTERVIEW");
    // The address field of a 13-field line ends up here; a line of 11 fields leaves it at 0.
    EXPECT_EQ(List()->GetRecording(1)->listingValue, 4096);
    EXPECT_STREQ(List()->GetRecording(2)->name, "WEEKEND");
    EXPECT_EQ(List()->GetRecording(0)->listingValue, 0);
    EXPECT_EQ(List()->GetFocusedRow(), 0);
    // 6441 pages: 3.2 MB of IX2; 4311038 bytes of WAV: 4.1 MB.
    EXPECT_EQ(Summary(1), "IX2: 3.2 MB");
    EXPECT_EQ(Summary(2), "WAV: 4.1 MB");

    SaveScreenshot("identify-window.png");
}

// A focused row with nothing on disk shows its segment's name and spans
// the time line over the recording as listed.
TEST_F(IdentifyWindowTest, FocusedRowNotDownloadedSetsTheTimeLineFromItsStartAndLength) {
    StartConfigured(FourRecordings());
    OpenAndIdentify();
    ASSERT_EQ(List()->GetItemCount(), 4);
    List()->SetItemState(1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    // The focus event is also sent by hand, so the window's handler runs whether or not the list
    // control reports a change made from code.
    wxListEvent focused(wxEVT_LIST_ITEM_FOCUSED, List()->GetId());
    focused.m_itemIndex = 1;
    focused.SetEventObject(List());
    List()->GetEventHandler()->ProcessEvent(focused);
    testsupport::PumpEvents();
    auto* timeLine = dynamic_cast<CTimeLine*>(wnd->FindWindow(ids::IDC_TIMELINE));
    ASSERT_NE(timeLine, nullptr);
    EXPECT_TRUE(timeLine->Model().IsTimeMode());
    EXPECT_EQ(timeLine->Model().LeftText(), "23:05:09, Fri ");
    // The start plus the listed length: 23:05:09 and 32 s (2000 pages * 256 samples / 16000) give
    // 23:05:41.
    EXPECT_EQ(timeLine->Model().RightText(), "23:05:41, Fri ");
    // Row 1 holds recording number 2, hence the 2 in front of the segment number 001.
    EXPECT_NE(wnd->PlaybackFileText().find(".2.001.ix2"), std::string::npos) << wnd->PlaybackFileText();
    EXPECT_FALSE(wnd->IsPlaybackOpen());
}

TEST_F(IdentifyWindowTest, MalformedListingLinesAreRefusedAndNothingLeavesTheDownloadFolder) {
    sim::RecorderSimConfig config = FourRecordings();
    // The id becomes part of file names, so one with path separators and parent steps tests that
    // it is reduced before use.
    config.recorderId = "../../etc/V3-0/..";
    // A name holding a comma makes a 14-field line.
    config.recordings[1].name = "A,B";
    StartConfigured(config);
    OpenAndIdentify();
    const std::string id = wnd->Recorder().RecorderId();
    // The separators, the parent steps and a leading dot must be gone from the stored id itself,
    // not just from the paths built with it.
    EXPECT_EQ(id.find('/'), std::string::npos) << id;
    EXPECT_EQ(id.find(".."), std::string::npos) << id;
    EXPECT_NE(id.front(), '.') << id;
    // The 14-field line of the second recording is dropped alone; the three good lines around it
    // are kept.
    ASSERT_EQ(List()->GetItemCount(), 3);
    // The same text the window logs for a refused line, built from the language library so that
    // the count does not depend on the wording.
    const std::string refused = platform::StrPrintf(platform::LoadFormatString(ids::IDS_LIST_LINE_REFUSED, "%s", "%s").c_str(),
                                                    "Invalid Parameter(s)");
    EXPECT_EQ(CountLogged(refused), 1u);
    // The listing failed on COM 1: no speed step-down, the chain goes on.
    EXPECT_EQ(HostCommands(), kChain);
    const fs::path folder = fs::path(root + "/dl").lexically_normal();
    // Resolves ".." in the text of the path without touching the disk, then demands that the file
    // lies directly in the folder. A path such as dl/../x has another parent and fails.
    auto inFolder = [&](const std::string& path) {
        return fs::path(path).lexically_normal().parent_path() == folder;
    };
    const recorder::RecordingFileNames names =
        recorder::BuildRecordingFileNames(root + "/dl", root + "/wav", "", id, 1);
    EXPECT_TRUE(inFolder(names.base)) << names.base;
    EXPECT_TRUE(inFolder(wnd->PlaybackFileText())) << wnd->PlaybackFileText();

    // A listing the recorder sends on its own, full of faults.
    recorderSim->ClearTranscript();
    // The fields shared by most of the lines below, so that each line differs from a good one in
    // the fault its note names.
    const std::string t = ",0,20240517,102030,";
    const std::vector<std::string> bad = {
        "$V2,MSG,LST,11,8000,8,1,0,20240517,102030",                 // a field missing
        "$V2,MSG,LST,12,8000,8,1" + t + "100,NAME",                   // 12 fields
        "$V2,MSG,LST,13,8000,8,1" + t + "100,NAME,5,MORE",            // 14 fields
        "$V2,MSG,LST,x14,8000,8,1" + t + "100",                       // number not numeric
        "$V2,MSG,LST,15,8000,8,1" + t + "-100",                       // signed pages
        "$V2,MSG,LST,16,80000,8,1" + t + "100",                       // rate beyond 16 bits
        "$V2,MSG,LST,17,8000,8,1" + t + "100,NAME,0x10",              // address not decimal
        "$V2,MSG,LST,18,8000,8,1,0,2024051,102030,100",               // 7-character date
        "$V2,MSG,LST,19,8000,8,1,0,2024AB17,102030,100",              // letters in the date
        "$V2,MSG,LST,20,8000,8,1,0,18991229,235959,100",              // before the zero date
        "$V2,MSG,LST,21,8000,8,1,0,20240517,1020,100",                // short time
        "$V2,MSG,LST,,,,,,,,",                                        // empty fields
    };
    // Opens a new listing, which empties the list, and replaces the id with another one that holds
    // path steps.
    recorderSim->SendUnsolicited("$V2,ACK,LST,V3-../../x,16");
    for (const std::string& line : bad) recorderSim->SendUnsolicited(line);
    // This line is accepted although its name looks like a path. The file names checked further
    // down must stay in the folder all the same.
    recorderSim->SendUnsolicited("$V2,MSG,LST,30,8000,8,1" + t + "100,../../etc/passwd,7");
    // Day 00 is not refused: the row is shown as the first of the month, as the check of Row(1)
    // expects.
    recorderSim->SendUnsolicited("$V2,MSG,LST,31,8000,8,1,0,20240500,102030,100");
    recorderSim->SendUnsolicited("$V2,MSG,LST,32,8000,8,1" + t + "100,WEEKEND,0");
    recorderSim->SendUnsolicited("$V2,MSG,LST,END");
    // The end of the listing asks for the type again, and the chain runs on.
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,TIME") == 1 && !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    ASSERT_TRUE(wnd->IsLinkOpen());
    // One refusal from the first listing and one for each of the 12 bad lines make 13, so no line
    // is refused twice or let through.
    EXPECT_EQ(CountLogged(refused), 1u + bad.size());
    ASSERT_EQ(List()->GetItemCount(), 3);
    EXPECT_EQ(List()->GetRecording(0)->number, 30u);
    EXPECT_EQ(List()->GetRecording(1)->number, 31u);
    EXPECT_EQ(Row(1)[1], "Wed, 01 May 2024, 10:20:30 ");
    EXPECT_EQ(List()->GetRecording(2)->number, 32u);
    EXPECT_STREQ(List()->GetRecording(2)->name, "WEEKEND");
    const std::string id2 = wnd->Recorder().RecorderId();
    EXPECT_EQ(id2.find('/'), std::string::npos) << id2;
    EXPECT_EQ(id2.find(".."), std::string::npos) << id2;
    for (int row = 0; row < 3; ++row) {
        // Built from the second id and each accepted number, which are the recorder's
        // contributions to these names.
        const auto n = recorder::BuildRecordingFileNames(root + "/dl", root + "/wav", "", id2,
                                                         List()->GetRecording(row)->number);
        EXPECT_TRUE(inFolder(n.base)) << n.base;
        EXPECT_TRUE(inFolder(n.log)) << n.log;
    }
    EXPECT_TRUE(inFolder(wnd->PlaybackFileText())) << wnd->PlaybackFileText();
    // Nothing was written anywhere by the listing.
    EXPECT_TRUE(fs::is_empty(root + "/dl"));

    // Replies with fields missing or odd never stop the session.
    for (const char* line : {"$V2,ACK,LST", "$V2,ACK,LST,,", "$V2,ACK,FLASH,0,ZZ", "$V2,ACK,FREE,-1",
                             "$V2,ACK,TIME,2024", "$V2,ACK,TYP", "$V2,ACK,VER", "$V2,PONG"})
        recorderSim->SendUnsolicited(line);
    ASSERT_TRUE(PumpUntil([&] { return recorderSim->PendingOutput() == 0; }));
    // The condition cannot become true, so this simply pumps for its full limit and lets the
    // window handle what it has read. The result is of no interest.
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(wnd->IsLinkOpen());
    EXPECT_EQ(List()->GetItemCount(), 0);  // the last ACK,LST emptied the list
    // An open link alone does not prove a working session; a further ping with no reply
    // outstanding does.
    const int pings = CountHost("$V2,PING");
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,PING") > pings && !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
}

TEST_F(IdentifyWindowTest, FreeReplyWithoutTotalAndNoFlashChipsStillEndsTheChain) {
    sim::RecorderSimConfig config = FourRecordings();
    // No chips and no pages at all: the totals are zero, and the memory text must still be made
    // from them.
    config.flashChips.clear();
    config.totalPages = 0;
    config.freePages = 0;
    StartConfigured(config);
    OpenAndIdentify();
    EXPECT_EQ(HostCommands(), kChain);
    EXPECT_EQ(wnd->Recorder().FreePages(), 0);
    EXPECT_EQ(wnd->Recorder().TotalEraseBlocks(), 0u);
    EXPECT_NE(wnd->Recorder().MemoryText().find("0.0 MB"), std::string::npos) << wnd->Recorder().MemoryText();
    EXPECT_EQ(wnd->Link().Timeout(1), wnd->Link().DefaultTimeout(1));
}

// One case of the identification: a change to the simulator's configuration, and the device kind
// and command chain that must come of it.
struct Variant {
    const char* name;
    std::function<void(sim::RecorderSimConfig&)> setUp;
    int kind;
    std::vector<std::string> chain;
};

// googletest finds this by argument-dependent lookup, so it has to stay in Variant's namespace.
// Failures then show the case's name instead of the raw bytes of the struct.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// Takes over the fixture's helpers together with the parameter. The tests written for
// IdentifyWindowTest are not run again for each variant.
class IdentifyVariantTest : public IdentifyWindowTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(IdentifyVariantTest, ChainRunsToItsEnd) {
    sim::RecorderSimConfig config = FourRecordings();
    // The change has to come before StartConfigured, which hands the configuration to the
    // simulator.
    GetParam().setUp(config);
    StartConfigured(config);
    OpenAndIdentify();
    EXPECT_EQ(wnd->Link().DeviceKind(), GetParam().kind);
    EXPECT_EQ(HostCommands(), GetParam().chain);
    EXPECT_EQ(List()->GetItemCount(), 4);
    EXPECT_TRUE(wnd->Link().SessionEstablished());
    // The message is demanded for the T2 kinds and forbidden for the others, since both sides are
    // compared as booleans.
    EXPECT_EQ(Logged(" " + platform::LoadResString(ids::IDS_T2_FOUND) + "\r\n"), GetParam().kind == DeviceT2);
    // Polling goes on once the chain has ended.
    const int pings = CountHost("$V2,PING");
    // Waits until a further ping has been sent and no reply is outstanding. Comparing the commands
    // again then shows that polling did not restart the chain.
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,PING") > pings && !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    EXPECT_EQ(HostCommands(), GetParam().chain);
}

// Q1 and Q2 get one more command, HOLD,ON, between the clock and the VOX query.
const std::vector<std::string> kHoldChain = {"$V2,VER",  "$V2,LST",  "$V2,TYP",     "$V2,FLASH",
                                             "$V2,FREE", "$V2,TIME", "$V2,HOLD,ON", "$V2,VOX"};

// The kind can come from the answer to the ping or from the reply to TYP, and both ways are
// covered. A refused or unanswered VOX query must end the chain as well. The last argument turns
// the variant's name into the test's name, so names must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    IdentifyKinds, IdentifyVariantTest,
    ::testing::Values(
        Variant{"Ready", [](sim::RecorderSimConfig& c) { c.pingAnswer = "$V2,READY,0,1,V3+"; }, DeviceV3Plus, kChain},
        Variant{"T2Ready", [](sim::RecorderSimConfig& c) { c.pingAnswer = "$T2,READY,"; }, DeviceT2, kChain},
        Variant{"T2", [](sim::RecorderSimConfig& c) { c.type = "T2"; }, DeviceT2, kChain},
        Variant{"V2Plus", [](sim::RecorderSimConfig& c) { c.type = "V2+"; }, DeviceV2Plus, kChain},
        Variant{"Q1", [](sim::RecorderSimConfig& c) { c.type = "Q1"; }, DeviceQ1, kHoldChain},
        Variant{"Q2WithoutVox",
                [](sim::RecorderSimConfig& c) {
                    c.type = "Q2";
                    c.voxAnswer = sim::VoxAnswer::Nak;
                },
                DeviceQ2, kHoldChain},
        Variant{"SilentVox", [](sim::RecorderSimConfig& c) { c.voxAnswer = sim::VoxAnswer::Silent; }, DeviceV3Plus,
                kChain}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

TEST_F(IdentifyWindowTest, UnansweredVoxQueryEndsTheChainAfterItsTimeOut) {
    sim::RecorderSimConfig config = FourRecordings();
    config.voxAnswer = sim::VoxAnswer::Silent;
    StartConfigured(config);
    // The link is opened by hand here, because the test has to stop between the sending of the VOX
    // query and its time-out.
    Clock().Advance(4000, Pump);
    // ChainComplete() is already true while the VOX query is still open, so the pending flag is
    // checked separately.
    ASSERT_TRUE(Drive([&] { return wnd->Recorder().ChainComplete(); }));
    const uint64_t sent = Clock().NowMs();
    EXPECT_TRUE(wnd->Recorder().VoxQueryPending());
    EXPECT_EQ(Clock().DueTime(&wnd->Recorder(), TimerVox), sent + 3000);
    // Pings go on meanwhile; the query is given its full time.
    ASSERT_TRUE(Drive([&] { return Clock().NowMs() >= sent + 2900; }));
    EXPECT_TRUE(wnd->Recorder().VoxQueryPending());
    EXPECT_EQ(Clock().DueTime(&wnd->Recorder(), TimerVox), sent + 3000);
    ASSERT_TRUE(Drive([&] { return !wnd->Recorder().VoxQueryPending(); }));
    EXPECT_GE(Clock().NowMs(), sent + 3000);
    // The query is not repeated after the time-out; the recorder counts as having no VOX and the
    // session stays up.
    EXPECT_EQ(CountHost("$V2,VOX"), 1);
    EXPECT_FALSE(wnd->Recorder().VoxSupported());
    EXPECT_TRUE(Logged(" " + platform::LoadResString(ids::IDS_NO_VOX) + "\r\n"));
    EXPECT_TRUE(wnd->Link().SessionEstablished());
}

TEST_F(IdentifyWindowTest, V2uRecorderGreysItsMenus) {
    sim::RecorderSimConfig config = FourRecordings();
    // The type reply decides the kind, the subtype is read as a number, and the id starting with
    // V2 selects the size estimates checked at the end.
    config.type = "V2U";
    config.subType = "3";
    config.recorderId = "V2-00417";
    config.voxAnswer = sim::VoxAnswer::Nak;
    StartConfigured(config);
    OpenAndIdentify();
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceV2U);
    EXPECT_EQ(wnd->Recorder().V2USubType(), 3);
    EXPECT_EQ(wnd->Recorder().RecorderFormat().profileName, "Standard");
    for (int command : {32803, 32785, 32779, 32820}) EXPECT_FALSE(MenuEnabled(command)) << command;
    // Both positions count from zero: the second menu of the bar and its sixth item.
    wxMenu* recorderMenu = wnd->GetMenuBar()->GetMenu(1);
    EXPECT_FALSE(recorderMenu->FindItemByPosition(5)->IsEnabled());
    // A V2 id: 16-bit WAV estimates and the V2 family's samples per page.
    EXPECT_EQ(List()->GetRecording(0)->wavSize, 511 * 2 * 1000 + 32);
    EXPECT_EQ(Row(1)[2], "0:00:32");
}

class IdentifyClockTest : public IdentifyWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(IdentifyClockTest, ClockMoreThanAMinuteOffRaisesTheWarning) {
    const int offset = GetParam();
    // The limit itself is still accepted: an offset of 60 or -60 seconds raises no warning, 61 or
    // -61 does.
    const bool warned = offset > 60 || offset < -60;
    sim::RecorderSimConfig config = FourRecordings();
    config.clockOffsetSeconds = offset;
    StartConfigured(config);
    Clock().Advance(4000, Pump);
    // The cases around the limit lie one second apart, so the moment within a second at which the
    // clock is asked for could tip the result.
    AlignClockQuestionToWallSecond();
    // Stops before the chain has fully ended, while a raised warning is still on the screen to be
    // checked.
    ASSERT_TRUE(Drive([&] { return wnd->Recorder().ChainComplete(); }));
    testsupport::PumpEvents();
    EXPECT_EQ(wnd->ClockWarning() != nullptr && wnd->ClockWarning()->IsShown(), warned);
    EXPECT_EQ(Logged(" " + platform::LoadResString(ids::IDS_CLOCK_DRIFTS) + "\r\n"), warned);
    // The warning is a window of its own and not a message box, so no prompt may have been asked.
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Message), 0);
    // Left alone, the warning closes itself and the clock is read again;
    // the chain goes on to the VOX query from there.
    ASSERT_TRUE(Drive([&] { return ChainEnded(); }, 40000, 200));
    // One reading from the chain and, after a warning, a second one when it closes. The VOX query
    // still goes out only once.
    EXPECT_EQ(CountHost("$V2,TIME"), warned ? 2 : 1);
    EXPECT_EQ(CountHost("$V2,VOX"), 1);
    if (warned) {
        // The closed warning is hidden but its object still exists, so the pointer can be used
        // here.
        EXPECT_FALSE(wnd->ClockWarning()->IsShown());
    }
}

// Covers no offset, both sides of the limit in both directions, and a clock a whole hour ahead.
INSTANTIATE_TEST_SUITE_P(IdentifyOffsets, IdentifyClockTest, ::testing::Values(0, 60, -60, 61, -61, 3600));

}  // namespace
