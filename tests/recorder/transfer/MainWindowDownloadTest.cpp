// The main window's download glue on the virtual clock.
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/transfer/ReceiveMode.h"

#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include <fstream>

#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "recorder/app/MainWindowTimers.h"
#include "tests/support/WxTestApp.h"

namespace {

// Runs the real main window against a profile freshly written to temporary folders and checks how
// it hands download timers, the menu command and the interrupted mark to the recorder side. SetUp
// must write the profile before the window is created. TearDown closes the window and pumps
// events, since wxWidgets puts off destroying a top-level window until the event loop runs.
class MainWindowDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before SetProfilePath takes its path.
        std::ofstream(platform::ProfilePath())
            << "[Options]\nPort=1\nDownloadFolder=" << root << "\nDecryptFolder=" << root
            << "\nProfileIni=\n[MainWindow]\nFilePrefix=Site7\n";
        platform::SetProfilePath(platform::ProfilePath());
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
    }
    void TearDown() override {
        wnd->Close(true);
        testsupport::PumpEvents();
    }
    wxToggleButton* Button() { return dynamic_cast<wxToggleButton*>(wnd->FindWindow(ids::IDC_DOWNLOAD)); }
    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(MainWindowDownloadTest, DownloadTimersGoToTheEngine) {
    for (int id : {TimerBlock, TimerCancelRetry, TimerTransferReply, TimerWatchdog})
        EXPECT_TRUE(wnd->Recorder().Pull().OnTimer(id)) << id;
    // The ping timer does not belong to the pull, so OnTimer must return false for it.
    EXPECT_FALSE(wnd->Recorder().Pull().OnTimer(TimerPing));
    EXPECT_EQ(wnd->Recorder().ReceiveMode(), ReceiveMode::LineMode);
}

TEST_F(MainWindowDownloadTest, MenuCommandWithNoRowSelectedEndsTheBatchAtOnce) {
    ASSERT_NE(Button(), nullptr);
    wxCommandEvent menu(wxEVT_MENU, ids::ID_DOWNLOAD);
    wnd->ProcessWindowEvent(menu);
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    EXPECT_FALSE(Button()->GetValue());
    EXPECT_EQ(wnd->Recorder().ReceiveMode(), ReceiveMode::LineMode);
    EXPECT_TRUE(wnd->RemainingTimeText().empty());
}

TEST_F(MainWindowDownloadTest, InterruptedMarkOnlyUnderADownload) {
    wnd->Recorder().MarkDownloadInterrupted();
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    // OnListAck reads the recorder id from this reply, and the mark made below carries it.
    wnd->Link().SetCurrentReply("$V2,ACK,LST,V3-01234,0");
    wnd->Recorder().OnListAck();
    wnd->Recorder().SetDownloadRunning(true);
    wnd->Recorder().MarkDownloadInterrupted();
    // Clearing the running flag leaves the mark standing; it goes only with
    // ClearInterruptedDownload.
    wnd->Recorder().SetDownloadRunning(false);
    EXPECT_TRUE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_EQ(wnd->Recorder().Download().Interrupted().recorderId, "V3-01234");
    wnd->Recorder().Download().ClearInterruptedDownload();
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
}

}  // namespace
