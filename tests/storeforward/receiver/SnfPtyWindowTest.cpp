// The way try-with-simulator.sh --type snf runs the program: the real main
// window on the dual QuickUSB link with no link of the tests' own, the
// module library found on the library path (the build's stand-in), and the
// simulated receiver on two pseudo-terminals served by its runner.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/QuickUsbLibrary.h"
#include "tests/sim/snf/SnfPtyRunner.h"
#include "tests/storeforward/receiver/SnfMainWindowFixture.h"

// Faults are named by designated initializers; the others stay unset.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

class SnfPtyWindowTest : public snf_test::SnfMainWindowFixture {
protected:
    void SetUp() override {
        if (!platform::SystemQuickUsbLibrary()) GTEST_SKIP() << "the stand-in module library is not on the library path";
        SnfMainWindowFixture::SetUp();
    }
    void TearDown() override {
        SnfMainWindowFixture::TearDown();
        if (runner) runner->Stop();
        ::unsetenv("CORVANE_QUICKUSB_PTYS");
    }

    void Start() {
        sim::SnfReceiverSimConfig config;
        config.recordings = {{"SNF01", 1, 150, 7}};
        MakeReceiver(config);
        const std::string paths = root + "/ptys";
        runner = std::make_unique<sim::SnfPtyRunner>(*receiver, paths, 200);
        ASSERT_TRUE(runner->Start());
        ::setenv("CORVANE_QUICKUSB_PTYS", paths.c_str(), 1);
        OpenMainWindow();
        ASSERT_TRUE(WaitForReading()) << CommsLogText();
        ASSERT_EQ(Dialog()->DownloadsPage()->List()->GetItemCount(), 1);
    }

    std::unique_ptr<sim::SnfPtyRunner> runner;
};

TEST_F(SnfPtyWindowTest, TheProgramReachesTheReceiverOnPseudoTerminalsThroughTheStandInLibrary) {
    Start();
    DownloadRow(0);
    ASSERT_TRUE(Drive([&] { return Downloaded(); })) << CommsLogText();
    EXPECT_EQ(File(0), receiver->ExpectedSegmentFile(0)) << CommsLogText();
    EXPECT_FALSE(Family().HasUnexpectedData()) << "every page came while it was expected";
}

// The receiver ends the first whole-range transfer early, then its
// terminals go with the first page of the transfer that goes on; they come
// back on new device paths, which the stand-in finds in the path file.
TEST_F(SnfPtyWindowTest, AReceiverThatHangsUpIsFoundAgainAndTheDownloadResumed) {
    Start();
    receiver->SetFaults({.hangUpAfterPages = 3 + 10 + 1, .timeoutAfterPages = 10, .timeoutTransfers = 1});
    DownloadRow(0);
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); })) << CommsLogText();
    receiver->ClearTranscript();
    ASSERT_TRUE(WaitForReading()) << CommsLogText();
    EXPECT_NE(Dialog()->DownloadsPage()->List()->GetItemText(0, 2), "0");
    DownloadRow(0);
    ASSERT_TRUE(Drive([&] { return Downloaded(); })) << CommsLogText();
    EXPECT_EQ(File(0), receiver->ExpectedSegmentFile(0)) << CommsLogText();
    EXPECT_NE(receiver->DownloadRequests().front().rfind("0-", 0), 0u) << "the download went on after the units on disk";
}

}  // namespace
