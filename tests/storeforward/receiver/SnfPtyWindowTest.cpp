// The way try-with-simulator.sh --type snf runs the program: the real main
// window on the dual QuickUSB link with no link of the tests' own, the
// module library found on the library path (the build's stand-in), and the
// simulated receiver on two pseudo-terminals served by its runner. The
// receiver is read and a recording downloaded byte for byte.
#include <gtest/gtest.h>

// Faults are named by designated initializers; the others stay unset.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/CommsLogDlg.h"
#include "common/NandEcc.h"
#include "platform/ProfileFile.h"
#include "platform/QuickUsbLibrary.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "storeforward/receiver/SnfWindows.h"
#include "tests/sim/snf/SnfPtyRunner.h"
#include "tests/storeforward/receiver/SnfWindowRig.h"

namespace {

namespace fs = std::filesystem;

class SnfPtyWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::SystemQuickUsbLibrary()) GTEST_SKIP() << "the stand-in module library is not on the library path";
        BuildEccTable();
        root = testsupport::FreshUserFolders();
        fs::create_directories(root + "/dl");
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
        }
        if (runner) runner->Stop();
        ::unsetenv("CORVANE_QUICKUSB_PTYS");
    }

    void Start(sim::SnfReceiverSimConfig config) {
        receiver = std::make_unique<sim::SnfReceiverSim>(std::move(config));
        const std::string paths = root + "/ptys";
        runner = std::make_unique<sim::SnfPtyRunner>(*receiver, paths, 200);
        ASSERT_TRUE(runner->Start());
        ::setenv("CORVANE_QUICKUSB_PTYS", paths.c_str(), 1);
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=3000\nCommsOverride=0\nDownloadFolder=" << root
                                               << "/dl\nDecryptFolder=" << root << "\nProfileIni=\nAutoDecrypt=0\n";
        platform::SetProfilePath(platform::ProfilePath());
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
    }

    bool Drive(const std::function<bool()>& pred) {
        return testsupport::DriveUntil(pred, [this] {
            const size_t now = receiver->HostLines().size() + static_cast<size_t>(receiver->PagesSent());
            const bool changed = now != m_last;
            m_last = now;
            return changed;
        }, 60);
    }
    storeforward::SnfWindows& Family() const {
        return dynamic_cast<storeforward::SnfWindows&>(*wnd->Link().Families().ByName("snf"));
    }
    CDlgSnfControl* Dialog() const { return Family().Dialog(); }
    snf::SnfDownloadSession& Session() const { return Dialog()->Pages().Downloads(); }
    bool Read() {
        return Drive([&] {
            return wnd->IsLinkOpen() && wnd->Link().DeviceKind() == DeviceSnF && Dialog()->IsShown() &&
                   !Dialog()->Queue().IsRunning();
        });
    }
    void Download() {
        Dialog()->DownloadsPage()->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        testsupport::PressToggleButton(Dialog()->DownloadsPage(), ids::IDC_SNF_DOWNLOAD);
    }
    std::vector<uint8_t> File() const {
        std::ifstream in(Session().SegmentFileNameFor(Session().Items()[0]), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::string Log() const { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); }

    std::string root;
    std::unique_ptr<sim::SnfReceiverSim> receiver;
    std::unique_ptr<sim::SnfPtyRunner> runner;
    CCorvane2Dlg* wnd = nullptr;

private:
    size_t m_last = 0;
};

sim::SnfReceiverSimConfig OneRecording() {
    sim::SnfReceiverSimConfig config;
    config.recordings = {{"SNF01", 1, 150, 7}};
    return config;
}

TEST_F(SnfPtyWindowTest, TheProgramReachesTheReceiverOnPseudoTerminalsThroughTheStandInLibrary) {
    Start(OneRecording());
    ASSERT_TRUE(Read()) << Log();
    ASSERT_EQ(Dialog()->DownloadsPage()->List()->GetItemCount(), 1);
    Download();
    ASSERT_TRUE(Drive([&] { return Session().CurrentRow() < 0; })) << Log();
    EXPECT_EQ(File(), receiver->ExpectedSegmentFile(0)) << Log();
    EXPECT_FALSE(Family().HasUnexpectedData()) << "every page came while it was expected";
}

// The receiver ends the first whole-range transfer early, then its
// terminals go with the first page of the transfer that goes on; they come
// back on new device paths, which the stand-in finds in the path file.
TEST_F(SnfPtyWindowTest, AReceiverThatHangsUpIsFoundAgainAndTheDownloadResumed) {
    Start(OneRecording());
    ASSERT_TRUE(Read()) << Log();
    receiver->SetFaults({.hangUpAfterPages = 3 + 10 + 1, .timeoutAfterPages = 10, .timeoutTransfers = 1});
    Download();
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); })) << Log();
    receiver->ClearTranscript();
    ASSERT_TRUE(Read()) << Log();
    EXPECT_NE(Dialog()->DownloadsPage()->List()->GetItemText(0, 2), "0");
    Download();
    ASSERT_TRUE(Drive([&] { return Session().CurrentRow() < 0; })) << Log();
    EXPECT_EQ(File(), receiver->ExpectedSegmentFile(0)) << Log();
    EXPECT_NE(receiver->DownloadRequests().front().rfind("0-", 0), 0u) << "the download went on after the units on disk";
}

}  // namespace
