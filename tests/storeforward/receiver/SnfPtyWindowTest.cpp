// The way try-with-simulator.sh --type snf runs the program: the real main
// window on the dual QuickUSB link with no link of the tests' own, the
// module library found on the library path (the build's stand-in), and the
// simulated receiver on two pseudo-terminals served by its runner. The
// receiver is read and a recording downloaded byte for byte.
#include <gtest/gtest.h>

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

TEST(SnfPtyWindowTest, TheProgramReachesTheReceiverOnPseudoTerminalsThroughTheStandInLibrary) {
    if (!platform::SystemQuickUsbLibrary()) GTEST_SKIP() << "the stand-in module library is not on the library path";
    BuildEccTable();
    const std::string root = testsupport::FreshUserFolders();
    const std::string downloads = root + "/dl";
    fs::create_directories(downloads);
    CCorvane2Dlg::ResetShutdownCountForTests();
    recorder::ProcessLinkSpeedSearch().Reset();

    sim::SnfReceiverSimConfig config;
    config.recordings = {{"SNF01", 1, 150, 7}};
    sim::SnfReceiverSim receiver(config);
    const std::string paths = root + "/ptys";
    sim::SnfPtyRunner runner(receiver, paths);
    ASSERT_TRUE(runner.Start());
    ::setenv("CORVANE_QUICKUSB_PTYS", paths.c_str(), 1);
    std::ofstream(platform::ProfilePath()) << "[Options]\nPort=3000\nCommsOverride=0\nDownloadFolder=" << downloads
                                           << "\nDecryptFolder=" << root << "\nProfileIni=\nAutoDecrypt=0\n";
    platform::SetProfilePath(platform::ProfilePath());
    auto* wnd = new CCorvane2Dlg;
    ASSERT_TRUE(wnd->Run(nullptr));

    size_t last = 0;
    const auto moved = [&] {
        const size_t now = receiver.HostLines().size() + static_cast<size_t>(receiver.PagesSent());
        const bool changed = now != last;
        last = now;
        return changed;
    };
    auto& family = dynamic_cast<storeforward::SnfWindows&>(*wnd->Link().Families().ByName("snf"));
    CDlgSnfControl* dlg = family.Dialog();
    const auto log = [&] { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); };
    ASSERT_TRUE(testsupport::DriveUntil(
        [&] { return wnd->Link().DeviceKind() == DeviceSnF && dlg->IsShown() && !dlg->Queue().IsRunning(); }, moved,
        60))
        << log();
    ASSERT_EQ(dlg->DownloadsPage()->List()->GetItemCount(), 1);

    dlg->DownloadsPage()->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    testsupport::PressToggleButton(dlg->DownloadsPage(), ids::IDC_SNF_DOWNLOAD);
    snf::SnfDownloadSession& session = dlg->Pages().Downloads();
    ASSERT_TRUE(testsupport::DriveUntil([&] { return session.CurrentRow() < 0; }, moved, 60)) << log();
    std::ifstream in(session.SegmentFileNameFor(session.Items()[0]), std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(file, receiver.ExpectedSegmentFile(0)) << log();
    EXPECT_FALSE(family.HasUnexpectedData()) << "every page came while it was expected";

    wnd->Close(true);
    testsupport::PumpEvents();
    runner.Stop();
    ::unsetenv("CORVANE_QUICKUSB_PTYS");
}

}  // namespace
