// The receiver's control window against the simulated receiver, through a
// stand-in main window on the virtual clock: reading the receiver fills the
// pages, the start-up queue paces, resends and gives up, downloads write the
// receiver's recordings byte for byte (also after an interruption and past
// bad pages), and the logs page saves and erases the receiver's log.
#include <gtest/gtest.h>
#include <wx/notebook.h>

#include "controls/RookTabCtrl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/ProgressDlg.h"
#include "language/ids.h"
#include "tests/storeforward/receiver/SnfWindowRig.h"

// Faults are named by designated initializers; the others stay unset.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;
using snf_test::ReadFile;
using snf_test::SnfWindowRig;
using testsupport::Clock;

const std::vector<std::string> kQueries = {"$KSC,,OFFLINE", "$KSC,,SCRIPT,LST", "$KSC,,LOG,PRINT",
                                           "$KSC,,LST",     "$KSC,,VER",        "$KSC,,FREE"};

sim::SnfReceiverSimConfig Receiver(std::vector<sim::SnfSimRecording> recordings = {{"SNF01", 4, 20, 1}}) {
    sim::SnfReceiverSimConfig c;
    c.recordings = std::move(recordings);
    c.logs = {{"20240229", "235959", "Upload failed, code 5"}, {"20240301", "000102", "Started"}};
    c.offlineWaits = 1;
    return c;
}

std::string Cell(CSnfListCtrl* list, long row, int column) { return list->GetItemText(row, column).utf8_string(); }

size_t Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

class SnfControlDlgTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::Prompt().ClearHistory(); }
};

TEST_F(SnfControlDlgTest, ReadingTheReceiverFillsEveryPageAndShowsTheWindow) {
    SnfWindowRig rig(Receiver({{"SNF01", 4, 20, 1}, {"SNF02", 5, 30, 2}}));
    EXPECT_FALSE(rig.dlg->IsShown());
    ASSERT_EQ(rig.dlg->TabControl()->GetPageCount(), 4u);
    EXPECT_EQ(rig.dlg->TabControl()->GetPageText(0), "Scripts");
    EXPECT_EQ(rig.dlg->TabControl()->GetPageText(1), "Downloads");
    EXPECT_EQ(rig.dlg->TabControl()->GetPageText(2), "Logs");
    EXPECT_EQ(rig.dlg->TabControl()->GetPageText(3), "Information");

    const uint64_t start = Clock().NowMs();
    rig.dlg->ReadDevice();
    EXPECT_TRUE(rig.dlg->ProgressWindow()->IsShown());
    EXPECT_EQ(rig.dlg->ProgressWindow()->GetText(), platform::LoadResString(ids::IDS_INTEG_READING));
    rig.Run(1600);
    ASSERT_TRUE(!rig.dlg->Queue().IsRunning() && rig.dlg->IsShown());

    // One send of each query, each 250 ms after the answer to the one before.
    ASSERT_EQ(rig.main.Sent(), kQueries);
    for (size_t i = 0; i < kQueries.size(); ++i) EXPECT_EQ(rig.main.sent[i].first - start, 250 * (i + 1)) << i;
    EXPECT_EQ(rig.main.replyTimerRequests, 0);
    EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
    EXPECT_EQ(rig.dlg->ProgressWindow()->GetPercent(), 100);
    EXPECT_GE(rig.main.resumePollingCalls, 1);
    EXPECT_TRUE(rig.notConsumed.empty());

    CSnfListCtrl* rows = rig.Recordings();
    ASSERT_EQ(rows->GetItemCount(), 2);
    EXPECT_EQ(Cell(rows, 1, 0), "SNF02");
    EXPECT_EQ(Cell(rows, 1, 1), "5");
    EXPECT_EQ(Cell(rows, 1, 2), "0");
    EXPECT_EQ(Cell(rows, 1, 3), "30");
    EXPECT_FALSE(rig.Downloads()->DownloadButton()->IsEnabled()) << "nothing selected yet";
    rig.SelectRow(0);
    EXPECT_TRUE(rig.Downloads()->DownloadButton()->IsEnabled());

    ASSERT_EQ(rig.LogRows()->GetItemCount(), 2);
    EXPECT_EQ(rig.LogRows()->RowTexts(0),
              (std::vector<std::string>{"Thu, 29 Feb 2024", "23:59:59", "Upload failed, code 5"}));
    EXPECT_EQ(rig.LogRows()->RowTexts(1), (std::vector<std::string>{"Fri, 01 Mar 2024", "00:01:02", "Started"}));

    ASSERT_EQ(rig.dlg->InfoPage()->TopicList()->GetCount(), 3u);
    EXPECT_EQ(rig.dlg->InfoPage()->TopicList()->GetSelection(), 0);
    EXPECT_EQ(rig.dlg->InfoPage()->TextBox()->GetValue(),
              "Firmware version is:\n\nMain: 2.04 (B7, 2011-03-04)\nIP: 192.168.1.40\n");
    EXPECT_EQ(rig.TopicText(1), "Amount of free memory:\n\n1024 MB (Approx)");
    EXPECT_EQ(rig.TopicText(2), "Serial number is: \n\nSNF-0042");
    rig.dlg->TabControl()->SetSelection(1);
    testsupport::SaveScreenshot(rig.dlg, "snf-control-downloads.png");
    rig.dlg->TabControl()->SetSelection(3);
    testsupport::SaveScreenshot(rig.dlg, "snf-control-information.png");
}

TEST_F(SnfControlDlgTest, AnUnansweredQueryGoesOutFiveTimesThenTheNextFollowsAtOnce) {
    SnfWindowRig rig(Receiver());
    rig.main.swallow = [](const std::string& line) { return line == "$KSC,,VER"; };
    rig.dlg->ReadDevice();
    rig.Run(30000);
    ASSERT_TRUE(rig.dlg->IsShown());
    const std::vector<uint64_t> ver = rig.main.SendTimes("$KSC,,VER");
    ASSERT_EQ(ver.size(), 5u);
    for (size_t i = 1; i < ver.size(); ++i) EXPECT_EQ(ver[i] - ver[i - 1], 5000u);
    EXPECT_EQ(rig.main.SendTimes("$KSC,,FREE"), (std::vector<uint64_t>{ver.back() + 5000}));
    EXPECT_EQ(std::count(rig.main.loggedIds.begin(), rig.main.loggedIds.end(), ids::IDS_INTEG_COMMAND_GIVEN_UP), 1);
    // The page keeps its cleared text; the rest of the reading came.
    EXPECT_EQ(rig.dlg->InfoPage()->TextBox()->GetValue(), "Firmware version is:\n\nunknown");
    EXPECT_EQ(rig.TopicText(1), "Amount of free memory:\n\n1024 MB (Approx)");
}

TEST_F(SnfControlDlgTest, CancelEndsTheRunAtTheNextSendAndShowsTheWindow) {
    SnfWindowRig rig(Receiver());
    rig.main.swallow = [](const std::string& line) { return line == "$KSC,,LST"; };
    rig.dlg->ReadDevice();
    ASSERT_TRUE(rig.Drive([&] { return !rig.main.SendTimes("$KSC,,LST").empty(); }));
    wxWindow* cancel = rig.dlg->ProgressWindow()->FindWindow(CProgressDlg::IDC_PROGRESS_CANCEL);
    ASSERT_NE(cancel, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, CProgressDlg::IDC_PROGRESS_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(rig.Drive([&] { return rig.dlg->IsShown(); }));
    EXPECT_EQ(rig.main.SendTimes("$KSC,,LST").size(), 1u);
    EXPECT_TRUE(rig.main.SendTimes("$KSC,,VER").empty());
    EXPECT_EQ(rig.main.loggedIds, (std::vector<int>{ids::IDS_INTEG_CANCELLED}));
    EXPECT_FALSE(rig.dlg->ProgressWindow()->m_Cancelled);
    EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
}

// Lines handed in by hand while the receiver hears nothing: which replies
// answer the pending query, which only restart its time-out.
TEST_F(SnfControlDlgTest, RepliesDriveTheQueueByTheirRouteResult) {
    SnfWindowRig rig(Receiver());
    rig.main.swallow = [](const std::string&) { return true; };
    rig.dlg->ReadDevice();
    rig.Run(250);
    const uint64_t offline = Clock().NowMs();
    ASSERT_EQ(rig.main.SendTimes("$KSC,,OFFLINE"), (std::vector<uint64_t>{offline}));

    rig.Run(4000);
    EXPECT_TRUE(rig.dlg->ParseReply("junk$KSA,SNF-7,OFFLINE,WAIT"));
    rig.Run(4999);
    EXPECT_EQ(rig.main.SendTimes("$KSC,,OFFLINE").size(), 1u) << "WAIT restarts the time-out";
    rig.Run(1);
    EXPECT_EQ(rig.main.SendTimes("$KSC,,OFFLINE"), (std::vector<uint64_t>{offline, offline + 9000}));
    EXPECT_TRUE(rig.dlg->ParseReply("$KSM,SNF-8,OFFLINE,READY"));
    rig.Run(250);
    EXPECT_EQ(rig.main.Sent().back(), "$KSC,,SCRIPT,LST");
    EXPECT_EQ(rig.TopicText(2), "Serial number is: \n\nSNF-7") << "the first line's serial stays";

    // A refusal, another talker and short lines answer nothing.
    EXPECT_TRUE(rig.dlg->ParseReply("$KSN,SNF-7,SCRIPT,LST"));
    EXPECT_FALSE(rig.dlg->ParseReply("$V2,ACK,LST,3"));
    EXPECT_FALSE(rig.dlg->ParseReply("$KSA,SNF-7"));
    EXPECT_FALSE(rig.dlg->ParseReply("$KS,SNF-7,LST"));
    EXPECT_TRUE(rig.dlg->ParseReply("$KSA,SNF-7,SCRIPT,LST,START,4"));
    EXPECT_TRUE(rig.dlg->ParseReply("$KSM,SNF-7,SCRIPT,LST,END"));
    rig.Run(250);
    EXPECT_EQ(rig.main.Sent().back(), "$KSC,,LOG,PRINT");
    EXPECT_TRUE(rig.dlg->ParseReply("$KSM,SNF-7,LOG,PRINT,END"));
    rig.Run(250);
    EXPECT_TRUE(rig.dlg->ParseReply("$KSM,SNF-7,LST,END"));
    rig.Run(250);
    ASSERT_EQ(rig.main.Sent().back(), "$KSC,,VER");

    // VER with six fields is taken but reaches nothing; a listing line
    // while VER is pending restarts VER's time-out.
    const uint64_t ver = Clock().NowMs();
    rig.Run(3000);
    EXPECT_TRUE(rig.dlg->ParseReply("$KSA,SNF-7,VER,1,2,3"));
    EXPECT_TRUE(rig.dlg->ParseReply("$KSM,SNF-7,LST,X,1,10"));
    rig.Run(4999);
    EXPECT_EQ(rig.main.SendTimes("$KSC,,VER"), (std::vector<uint64_t>{ver}));
    rig.Run(1);
    EXPECT_EQ(rig.main.SendTimes("$KSC,,VER").size(), 2u);
    EXPECT_TRUE(rig.dlg->ParseReply("$KSA,SNF-7,VER,1,2,3,4"));
    rig.Run(250);
    EXPECT_EQ(rig.main.Sent().back(), "$KSC,,FREE");
    EXPECT_TRUE(rig.dlg->ParseReply("$KSA,SNF-7,FREE,255"));
    rig.Run(10);
    EXPECT_TRUE(rig.dlg->IsShown());
    EXPECT_EQ(rig.Recordings()->GetItemCount(), 1) << "a listing line adds its row whenever it comes";
    EXPECT_EQ(rig.TopicText(0), "Firmware version is:\n\nMain: 1 (3, 4)\nIP: 2\n");
    EXPECT_EQ(rig.TopicText(1), "Amount of free memory:\n\n0 MB (Approx)");

    // With the queue idle, replies still reach the pages and nothing is sent.
    const size_t sends = rig.main.sent.size();
    EXPECT_TRUE(rig.dlg->ParseReply("$KSA,SNF-7,FREE,256"));
    rig.Run(6000);
    EXPECT_EQ(rig.main.sent.size(), sends);
    EXPECT_EQ(rig.TopicText(1), "Amount of free memory:\n\n1 MB (Approx)");
}

TEST_F(SnfControlDlgTest, ThreeRecordingsDownloadByteForByteAndOpenInThePlayer) {
    SnfWindowRig rig(Receiver({{"SNF01", 4, 20, 1}, {"SNF02", 5, 1, 2}, {"SNF03", 6, 90, 3}}));
    ASSERT_TRUE(rig.ReadAndWait());
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(rig.DownloadAndWait(row));
        EXPECT_EQ(ReadFile(rig.SegmentPath(static_cast<size_t>(row))),
                  rig.receiver.ExpectedSegmentFile(static_cast<size_t>(row)));
        EXPECT_EQ(Cell(rig.Recordings(), row, 2), "100");
        EXPECT_FALSE(rig.Recordings()->GetItemState(row, wxLIST_STATE_SELECTED)) << "a complete row is deselected";
        EXPECT_EQ(rig.main.opened.back(), rig.SegmentPath(static_cast<size_t>(row)));
    }
    EXPECT_EQ(rig.main.opened.size(), 3u);
    EXPECT_EQ(rig.SegmentPath(2), rig.folder.Path() + "/Default.SNF03.6.001.ix2");
    EXPECT_GE(rig.main.playbackCloses, 3);
    EXPECT_FALSE(rig.main.binaryExpected);
    EXPECT_TRUE(rig.main.serialPolling);
    EXPECT_EQ(rig.main.readSize, 4224u);
    EXPECT_EQ(rig.main.log.find("Cancelling"), std::string::npos) << rig.main.log;
}

// The link drops with most of a recording on disk; once the receiver is
// read again the row shows its share and the download goes on after the
// units on disk (an end test that counted the units on disk as written for
// the request would stop at once, reporting success with nothing written).
TEST_F(SnfControlDlgTest, AnInterruptedDownloadResumedPastHalfEndsCompleteAndByteIdentical) {
    constexpr int64_t kUnits = 200;
    SnfWindowRig rig(Receiver({{"SNF01", 4, kUnits, 9}}));
    ASSERT_TRUE(rig.ReadAndWait());
    rig.readsPerPump = 1;
    rig.receiver.SetFaults({.hangUpAfterPages = 22});
    rig.Download(0);
    ASSERT_TRUE(rig.Drive([&] { return rig.main.hungUp; }));
    EXPECT_TRUE(rig.Downloaded());
    EXPECT_FALSE(rig.dlg->IsBusy());
    const int64_t onDisk = (static_cast<int64_t>(fs::file_size(rig.SegmentPath(0))) - 1712) / 528;
    ASSERT_GT(onDisk, kUnits / 2);
    ASSERT_LT(onDisk, kUnits);

    rig.Reconnect();
    rig.readsPerPump = 0;
    rig.receiver.ClearTranscript();
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_EQ(Cell(rig.Recordings(), 0, 2), std::to_string(onDisk * 100 / kUnits));
    ASSERT_TRUE(rig.DownloadAndWait(0));
    EXPECT_EQ(rig.receiver.DownloadRequests().front(), std::to_string(onDisk) + "-" + std::to_string(kUnits - 1));
    EXPECT_EQ(ReadFile(rig.SegmentPath(0)), rig.receiver.ExpectedSegmentFile(0));
    EXPECT_EQ(Cell(rig.Recordings(), 0, 2), "100");
    EXPECT_EQ(rig.main.opened, (std::vector<std::string>{rig.SegmentPath(0)}));
}

// A single flipped bit in a page's spare record is corrected on the fly; two
// flipped bits make the page bad and it is asked for again.
TEST_F(SnfControlDlgTest, BitErrorsInTheSpareRecordsAreCorrectedOrTheirPageAskedForAgain) {
    SnfWindowRig rig(Receiver({{"SNF01", 4, 60, 5}}));
    ASSERT_TRUE(rig.ReadAndWait());
    rig.receiver.SetFaults({.bitErrorPage = 1});
    ASSERT_TRUE(rig.DownloadAndWait(0));
    EXPECT_EQ(ReadFile(rig.SegmentPath(0)), rig.receiver.ExpectedSegmentFile(0));
    EXPECT_EQ(Count(rig.receiver.SteeringEvents(), "H"), 0u);

    fs::remove(rig.SegmentPath(0));
    ASSERT_TRUE(rig.ReadAndWait());
    rig.receiver.ClearTranscript();
    rig.receiver.SetFaults({.corruptPageOnce = 3, .bitErrorPage = 1});
    ASSERT_TRUE(rig.DownloadAndWait(0));
    EXPECT_EQ(ReadFile(rig.SegmentPath(0)), rig.receiver.ExpectedSegmentFile(0));
    EXPECT_EQ(Count(rig.receiver.SteeringEvents(), "H"), 1u);
    EXPECT_EQ(rig.main.log.find("bad block"), std::string::npos);
}

TEST_F(SnfControlDlgTest, TheLogsPageSavesTheExactBytesAndErasesTheReceiverLog) {
    SnfWindowRig rig(Receiver());
    ASSERT_TRUE(rig.ReadAndWait());
    CPageLogs* logs = rig.dlg->LogsPage();
    const std::string path = rig.folder.Path() + "/receiver.sfl";
    testsupport::Prompt().QueuePath(path);
    rig.Press(logs, ids::IDC_SNF_LOG_SAVE);
    const std::string expected =
        "[Date: Thu, 29 Feb 2024 Time: 23:59:59]\r\n\tEntry: \"Upload failed, code 5\"\r\n"
        "[Date: Fri, 01 Mar 2024 Time: 00:01:02]\r\n\tEntry: \"Started\"\r\n";
    const std::vector<uint8_t> saved = ReadFile(path);
    EXPECT_EQ(std::string(saved.begin(), saved.end()), expected);
    ASSERT_FALSE(testsupport::Prompt().History().empty());
    EXPECT_EQ(testsupport::Prompt().History().back().kind, platform::ScriptedPrompt::Asked::SaveFile);
    EXPECT_EQ(testsupport::Prompt().History().back().caption,
              "SnF Log Files (*.sfl)|*.sfl|All Files (*.*)|*.*||");

    // A file that cannot be made is told in the save box, and nothing else changes.
    testsupport::Prompt().ClearHistory();
    testsupport::Prompt().QueuePath(rig.folder.Path() + "/missing/receiver.sfl");
    rig.Press(logs, ids::IDC_SNF_LOG_SAVE);
    ASSERT_EQ(testsupport::Prompt().History().size(), 2u);
    const auto& box = testsupport::Prompt().History()[1];
    EXPECT_EQ(box.caption, "Save Log File");
    EXPECT_EQ(box.text.rfind("The supplied file could not be opened for writing. (Error code ", 0), 0u) << box.text;
    EXPECT_EQ(box.style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(rig.LogRows()->GetItemCount(), 2);

    // Erase asks first; the list empties when the receiver confirms.
    testsupport::Prompt().ClearHistory();
    testsupport::Prompt().QueueAnswer(platform::IDNO);
    rig.Press(logs, ids::IDC_SNF_LOG_ERASE);
    EXPECT_NE(rig.main.Sent().back(), "$KSC,,LOG,DEL");
    testsupport::Prompt().QueueAnswer(platform::IDYES);
    rig.Press(logs, ids::IDC_SNF_LOG_ERASE);
    EXPECT_EQ(testsupport::Prompt().History()[1].text, "Are you sure you want to clear the receiver logs?");
    EXPECT_EQ(testsupport::Prompt().History()[1].caption, "Erase Logs");
    EXPECT_EQ(rig.main.Sent().back(), "$KSC,,LOG,DEL");
    rig.Run(10);
    EXPECT_EQ(rig.LogRows()->GetItemCount(), 0);
    EXPECT_TRUE(rig.receiver.Config().logs.empty());

    testsupport::Prompt().QueuePath(path);
    rig.Press(logs, ids::IDC_SNF_LOG_SAVE);
    EXPECT_TRUE(ReadFile(path).empty()) << "an empty list saves an empty file";
}

// Reading the receiver again while a download waits between its ranges
// stops the download before the rows go: a row is never freed under a
// live transfer, and the window is busy the whole time a download is wanted.
TEST_F(SnfControlDlgTest, ReadingAgainStopsARunningDownloadFirst) {
    SnfWindowRig rig(Receiver({{"SNF01", 4, 300, 2}}));
    ASSERT_TRUE(rig.ReadAndWait());
    // The whole-range request is never heard: the download waits for its acknowledgement.
    rig.main.swallow = [](const std::string& line) { return line == "$KSC,,DNL,SNF01,4,0,299"; };
    rig.Download(0);
    ASSERT_TRUE(rig.Drive([&] { return !rig.main.SendTimes("$KSC,,DNL,SNF01,4,0,299").empty(); }));
    EXPECT_EQ(rig.dlg->GetBusyFlags(), 0);
    EXPECT_TRUE(rig.dlg->IsBusy()) << "between ranges the download is still wanted";
    EXPECT_FALSE(rig.Downloads()->EraseButton()->IsEnabled());

    rig.main.swallow = {};
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_FALSE(rig.dlg->IsBusy());
    EXPECT_EQ(rig.Session().CurrentRow(), -1);
    EXPECT_FALSE(rig.Downloads()->DownloadButton()->GetValue());
    EXPECT_FALSE(rig.main.binaryExpected);
    EXPECT_EQ(rig.Recordings()->GetItemCount(), 1);
    EXPECT_TRUE(rig.Downloads()->EraseButton()->IsEnabled());
    // The time-outs of the stopped download do nothing more.
    const size_t bytes = rig.main.bytes.size();
    rig.Run(20000);
    EXPECT_EQ(rig.main.bytes.size(), bytes);
    EXPECT_TRUE(rig.main.opened.empty());
}

// Releasing Download cancels with "C" and ends the download at once; the
// polling the download held off resumes even though this receiver never
// confirms the cancel.
TEST_F(SnfControlDlgTest, ReleasingDownloadCancelsAndPollingResumes) {
    SnfWindowRig rig(Receiver({{"SNF01", 4, 300, 2}}));
    ASSERT_TRUE(rig.ReadAndWait());
    rig.readsPerPump = 1;
    rig.receiver.SetFaults({.ignoreCancel = true});
    rig.Download(0);
    ASSERT_TRUE(rig.Drive([&] { return rig.Session().State() == snf::SnfDownloadState::WholeRange; }));
    rig.Run(50);
    ASSERT_TRUE(rig.dlg->IsBusy());
    const int resumed = rig.main.resumePollingCalls;
    rig.ReleaseDownload();
    EXPECT_EQ(rig.main.bytes.back(), 'C');
    EXPECT_TRUE(rig.Downloaded());
    EXPECT_FALSE(rig.dlg->IsBusy());
    EXPECT_GT(rig.main.resumePollingCalls, resumed);
    EXPECT_NE(rig.main.log.find("User-received cancel request"), std::string::npos);
    rig.Run(5000);
    EXPECT_NE(rig.main.log.find("failed to cancel the download"), std::string::npos) << rig.main.log;
    EXPECT_TRUE(rig.main.opened.empty());
    EXPECT_GT(fs::file_size(rig.SegmentPath(0)), 1712u) << "the units taken stay on disk";
}

TEST_F(SnfControlDlgTest, BadInputFromTheReceiverStaysInsideTheDownloadFolder) {
    sim::SnfReceiverSimConfig config = Receiver({{"../../x", 5, 12, 4}});
    config.freeBlocks = 255;
    config.logs = {{"20240517", "102030", "a,b,,c"}, {"18991229", "000000", "before the epoch"}};
    SnfWindowRig rig(config);
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_EQ(Cell(rig.Recordings(), 0, 0), "../../x");
    EXPECT_EQ(rig.TopicText(1), "Amount of free memory:\n\n0 MB (Approx)");
    ASSERT_EQ(rig.LogRows()->GetItemCount(), 1);
    EXPECT_EQ(rig.LogRows()->RowTexts(0)[2], "a,b,,c");

    // The header requests fetch page 1, then page 0: a block shorter than
    // a page (the request is made again), then a page whose record end and
    // index lie outside its data (it is asked for again).
    rig.receiver.SetFaults({.badValuesPageOnce = 0, .shortPageOnce = 1});
    ASSERT_TRUE(rig.DownloadAndWait(0));
    EXPECT_EQ(ReadFile(rig.SegmentPath(0)), rig.receiver.ExpectedSegmentFile(0));
    EXPECT_EQ(rig.receiver.DownloadRequests(), (std::vector<std::string>{"11-11", "11-11", "0-0", "11-11", "0-11"}));
    EXPECT_EQ(Count(rig.receiver.SteeringEvents(), "H"), 1u);
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(rig.folder.Path()))
        if (e.is_regular_file()) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"Default.______x.5.001.ix2"}));
    EXPECT_FALSE(fs::exists(fs::path(rig.folder.Path()).parent_path().parent_path() / "x.5.001.ix2"));
}

}  // namespace
