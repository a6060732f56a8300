// The real main window on the dual QuickUSB link, with the simulated
// receiver behind a simulated module: the ping finds the receiver, which is
// read into its control window through the family registry; recordings come
// over the data channel byte for byte with no ping between their ranges; a
// module that vanishes mid-download leaves a file the next reading resumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "links/CableOpeners.h"
#include "links/TransportFactory.h"
#include "tests/sim/cables/SimQuickUsbModule.h"
#include "tests/storeforward/receiver/SnfMainWindowFixture.h"

// Faults are named by designated initializers; the others stay unset.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;

class SnfMainWindowTest : public snf_test::SnfMainWindowFixture {
protected:
    void TearDown() override {
        SnfMainWindowFixture::TearDown();
        SetTransportOpener(LinkKind::QuickUSBDual, {});
        module.reset();
    }

    void Start() {
        sim::SnfReceiverSimConfig config;
        config.recordings = {{"SNF01", 4, 40, 1}, {"SNF02", 7, 130, 2}};
        config.logs = {{"20240517", "102030", "Upload done, 3 files"}};
        MakeReceiver(config);
        module = std::make_unique<sim::SimQuickUsbModule>(receiver.get(), sim::QuickUsbFirmware::DualLink);
        sim::SimQuickUsbModule* m = module.get();
        SetTransportOpener(LinkKind::QuickUSBDual, [m](const TransportRequest& r) { return OpenQuickUsbDual(r, m); });
        OpenMainWindow();
        ASSERT_TRUE(WaitForReading()) << CommsLogText();
    }
    void Command(int command) {
        wxCommandEvent ev(wxEVT_MENU, ids::MenuId(command));
        wnd->GetEventHandler()->ProcessEvent(ev);
    }

    std::unique_ptr<sim::SimQuickUsbModule> module;
};

bool IsDownloadRequest(const std::string& line) { return line.rfind("$KSC,,DNL", 0) == 0; }

TEST_F(SnfMainWindowTest, TheReceiverIsFoundReadAndDownloadedOverTheDataChannel) {
    Start();
    EXPECT_EQ(Dialog()->DownloadsPage()->List()->GetItemCount(), 2);
    EXPECT_EQ(Dialog()->LogsPage()->List()->GetItemCount(), 1);
    EXPECT_EQ(Dialog()->InfoPage()->TextBox()->GetValue(),
              "Firmware version is:\n\nMain: 2.04 (B7, 2011-03-04)\nIP: 192.168.1.40\n");
    const std::vector<std::string> lines = receiver->HostLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "$KSC,,OFFLINE"), 1);

    for (long row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        receiver->ClearTranscript();
        DownloadRow(row);
        ASSERT_TRUE(Drive([&] { return Downloaded(); })) << CommsLogText();
        EXPECT_EQ(File(static_cast<size_t>(row)), receiver->ExpectedSegmentFile(static_cast<size_t>(row)));
        // Four requests, and the link is not pinged between them.
        const std::vector<std::string> sent = receiver->HostLines();
        const auto first = std::find_if(sent.begin(), sent.end(), IsDownloadRequest);
        const auto last = std::find_if(sent.rbegin(), sent.rend(), IsDownloadRequest);
        ASSERT_NE(first, sent.end());
        EXPECT_EQ(std::count(first, last.base(), "$V2,PING"), 0);
        EXPECT_EQ(receiver->DownloadRequests().size(), 4u);
        EXPECT_TRUE(wnd->IsPlaybackOpen());
    }
    EXPECT_FALSE(Family().HasUnexpectedData());

    // The Integrations entry reads the receiver again.
    receiver->ClearTranscript();
    Command(32772);
    ASSERT_TRUE(Drive([&] { return ReadDone(); }));
    const std::vector<std::string> again = receiver->HostLines();
    EXPECT_EQ(std::count(again.begin(), again.end(), "$KSC,,LST"), 1);
    EXPECT_EQ(Dialog()->DownloadsPage()->List()->GetItemText(1, 2), "100");

    // Data-channel bytes nobody asked for are dropped and noted.
    module->QueueDataBlock(std::string(100, 'x'));
    ASSERT_TRUE(Drive([&] { return Family().HasUnexpectedData(); }));
}

// The module takes a transfer's pages in one go, so it vanishes at the
// start of a transfer: the receiver ends the first whole-range transfer
// after nine pages (TIMEOUT), and the module goes with the first page of
// the transfer that resumes it.
TEST_F(SnfMainWindowTest, AModuleVanishingMidDownloadLeavesAFileTheNextReadingResumes) {
    Start();
    receiver->SetFaults({.hangUpAfterPages = 3 + 9 + 1, .timeoutAfterPages = 9, .timeoutTransfers = 1});
    DownloadRow(1);
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); })) << CommsLogText();
    EXPECT_FALSE(Dialog()->IsBusy()) << "the lost link stopped the download";
    const int64_t onDisk = (static_cast<int64_t>(fs::file_size(snf_test::SegmentPath(Session(), 1))) - 1712) / 528;
    EXPECT_GT(onDisk, 130 / 2);
    EXPECT_LT(onDisk, 130);

    // Back again: the receiver is found and read, and the download goes on
    // after the units on disk.
    module->Replug();
    receiver->ClearTranscript();
    ASSERT_TRUE(WaitForReading()) << CommsLogText();
    EXPECT_EQ(Dialog()->DownloadsPage()->List()->GetItemText(1, 2), std::to_string(onDisk * 100 / 130));
    DownloadRow(1);
    ASSERT_TRUE(Drive([&] { return Downloaded(); })) << CommsLogText();
    EXPECT_EQ(receiver->DownloadRequests().front(), std::to_string(onDisk) + "-129");
    EXPECT_EQ(File(1), receiver->ExpectedSegmentFile(1));
}

}  // namespace
