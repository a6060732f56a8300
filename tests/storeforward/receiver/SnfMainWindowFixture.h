#pragma once
// Window tests of the real main window with the simulated receiver behind
// one of its dual-link paths (the tests say which): the receiver, the main
// window on Port=3000, and helpers that find the receiver's control window
// through the family registry and act on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "common/CommsLogDlg.h"
#include "common/NandEcc.h"
#include "platform/ProfileFile.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "storeforward/receiver/SnfWindows.h"
#include "tests/storeforward/receiver/SnfWindowRig.h"

namespace snf_test {

class SnfMainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BuildEccTable();
        root = testsupport::FreshUserFolders();
        downloadFolder = root + "/dl";
        std::filesystem::create_directories(downloadFolder);
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
            wnd = nullptr;
        }
    }

    // The receiver the link reaches, made before the window opens it.
    void MakeReceiver(sim::SnfReceiverSimConfig config) {
        receiver = std::make_unique<sim::SnfReceiverSim>(std::move(config));
    }
    void OpenMainWindow() {
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=3000\nCommsOverride=0\nDownloadFolder="
                                               << downloadFolder << "\nDecryptFolder=" << root
                                               << "\nProfileIni=\nAutoDecrypt=0\n";
        platform::SetProfilePath(platform::ProfilePath());
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
    }

    // Serves the window while the receiver hears or sends anything; once
    // the link is quiet the virtual clock goes on.
    bool Drive(const std::function<bool()>& pred, int realSeconds = 60) {
        return testsupport::DriveUntil(pred, [this] {
            const size_t now = receiver->HostLines().size() + static_cast<size_t>(receiver->PagesSent());
            const bool moved = now != m_last;
            m_last = now;
            return moved;
        }, realSeconds);
    }

    storeforward::SnfWindows& Family() const {
        return dynamic_cast<storeforward::SnfWindows&>(*wnd->Link().Families().ByName("snf"));
    }
    CDlgSnfControl* Dialog() const { return Family().Dialog(); }
    snf::SnfDownloadSession& Session() const { return Dialog()->Pages().Downloads(); }
    // The link is open to a receiver, and its reading has finished.
    bool ReadDone() const {
        return wnd->IsLinkOpen() && wnd->Link().DeviceKind() == DeviceSnF && Dialog()->IsShown() &&
               !Dialog()->Queue().IsRunning();
    }
    bool WaitForReading() { return Drive([this] { return ReadDone(); }); }
    void DownloadRow(long row) { PressDownload(Dialog()->DownloadsPage(), row); }
    bool Downloaded() const {
        return Session().CurrentRow() < 0 && !Dialog()->DownloadsPage()->DownloadButton()->GetValue();
    }
    std::vector<uint8_t> File(size_t row) const { return ReadFile(SegmentPath(Session(), row)); }
    std::string CommsLogText() const { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); }

    std::string root, downloadFolder;
    std::unique_ptr<sim::SnfReceiverSim> receiver;
    CCorvane2Dlg* wnd = nullptr;

private:
    size_t m_last = 0;
};

}  // namespace snf_test
