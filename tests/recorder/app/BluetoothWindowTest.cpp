// The real main window on the virtual clock against two simulated recorders
// behind the simulated Bluetooth bridge manager: the configuration dialog
// lists both devices, the chosen one is identified and downloads its
// recording byte for byte, and when the manager vanishes in the middle of a
// download the whole pages stay and the download resumes once it is back.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/RecordingListCtrl.h"
#include "language/ids.h"
#include "links/BTConnInfo.h"
#include "links/BridgePipe.h"
#include "links/PortCode.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/dialogs/ConfigurationDlg.h"
#include "recorder/transfer/ReceiveMode.h"
#include "tests/recordings/fixtures/PageFixtures.h"
#include "tests/sim/bluetooth/BluetoothManagerSim.h"
#include "tests/sim/bluetooth/BridgeSettings.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/support/WxTestApp.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPage = 528;

uint64_t RealMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

sim::RecorderSimConfig Recorder(const std::string& id, uint16_t serial, uint32_t pages, uint32_t seed) {
    sim::RecorderSimConfig c;
    c.recorderId = id;
    c.serial = serial;
    sim::SimRecording r;
    r.number = 1;
    r.pages = pages;
    r.seed = seed;
    c.recordings.push_back(r);
    return c;
}

class BluetoothWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        fs::create_directories(root + "/dl");
        fs::create_directories(root + "/wav");
        // No manager program is installed: only the simulated one serves.
        ASSERT_TRUE(sim::WriteBridgeMachineSettings(root + "/etc", root + "/bt", root + "/no-manager"));
        SetBluetoothBridgeLog([this](const std::string& line) { bridgeLog.push_back(line); });
        first = std::make_unique<sim::RecorderSim>(Recorder("V3-01001", 1001, 40, 7), CORVANE_GUARD_TOKEN_TEXT, RealMs);
        second = std::make_unique<sim::RecorderSim>(Recorder("V3-02002", 2002, 180, 9), CORVANE_GUARD_TOKEN_TEXT, RealMs);
        manager = std::make_unique<sim::BluetoothManagerSim>(root + "/bt");
        manager->AddDevice({"BT-1001", "Recorder one", "", "", true, true, first.get(), false});
        manager->AddDevice({"BT-2002", "Recorder two", "", "", true, true, second.get(), true});
        ASSERT_TRUE(manager->Start());
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
            wnd = nullptr;
        }
        manager.reset();
        SetBluetoothBridgeLog({});
        testsupport::PumpEvents();
    }

    // A first start: the configuration dialog comes up, the Bluetooth kind
    // is chosen with the device serial, and the folders are filled in. The
    // second list's items are kept in listed.
    void FirstStartChoosing(const std::string& serial, const std::string& extra = "") {
        std::ofstream(platform::ProfilePath()) << "[Options]\nProfileIni=\nIM2CutSize=1\nAutoDecrypt=0\n" << extra;
        platform::SetProfilePath(platform::ProfilePath());
        bool chosen = false;
        testsupport::Prompt().QueueDialog([&] {
            auto* dlg = dynamic_cast<CConfigurationDlg*>(wxWindow::FindWindowById(ids::IDD_CONFIGURATION));
            if (!dlg) return platform::IDCANCEL;
            auto* kind = dynamic_cast<wxChoice*>(dlg->FindWindow(ids::IDC_CFG_LINK_KIND));
            auto* second = dynamic_cast<wxChoice*>(dlg->FindWindow(ids::IDC_CFG_LINK_CHOICE));
            auto* downloads = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(ids::IDC_CFG_DOWNLOAD_FOLDER));
            auto* wavs = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(ids::IDC_CFG_DECRYPT_FOLDER));
            if (!kind || !second || !downloads || !wavs) return platform::IDCANCEL;
            kind->SetSelection(static_cast<int>(recorder::ConfigKind::Bluetooth));
            dlg->OnKindChanged();
            listed.clear();
            for (unsigned i = 0; i < second->GetCount(); ++i) listed.push_back(second->GetString(i).utf8_string());
            if (!second->SetStringSelection(serial)) return platform::IDCANCEL;
            downloads->ChangeValue(root + "/dl");
            wavs->ChangeValue(root + "/wav");
            chosen = true;
            return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
        });
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        // The window's link session writes the bridge's complaints to the
        // communications log; the test reads them here instead.
        SetBluetoothBridgeLog([this](const std::string& line) { bridgeLog.push_back(line); });
        testsupport::PumpEvents();
        ASSERT_TRUE(chosen);
    }

    // The virtual clock goes on only while neither the bridged recorder nor
    // its control pipe has moved.
    bool Drive(const std::function<bool()>& pred, int realSeconds = 60) {
        const auto activity = [this] {
            return second->Transcript().size() + second->PendingOutput() + manager->ControlLines("BT-2002").size();
        };
        const auto moved = [&] {
            const size_t now = activity();
            return now != std::exchange(m_lastActivity, now);
        };
        return testsupport::DriveUntil(pred, moved, realSeconds);
    }

    CRecordingListCtrl* List() const { return wnd->RecordingList(); }

    bool Identified() {
        return wnd->IsLinkOpen() && wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending() && List() &&
               List()->GetItemCount() == 1;
    }

    void PressDownload() {
        List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD));
    }

    bool Downloaded() {
        return !wnd->Recorder().IsDownloadRunning() && wnd->Recorder().ReceiveMode() == ReceiveMode::LineMode &&
               !second->TransferActive() && List()->GetRecording(0)->pagesDownloaded == 180;
    }

    std::string Segment() const { return root + "/dl/Default.V3-02002.1.001.ix2"; }

    // The one segment as the writer leaves it: 128 zero bytes, the last
    // page, the first and the last page again, then every page as sent.
    void ExpectSimulatorsPagesOnDisk() {
        const auto& pages = second->Fixture(0).pages;
        std::string expected(128, '\0');
        for (size_t i : {pages.size() - 1, size_t{0}, pages.size() - 1})
            expected.append(reinterpret_cast<const char*>(pages[i].data()), kPage);
        for (const auto& p : pages) expected.append(reinterpret_cast<const char*>(p.data()), kPage);
        const std::string actual = ReadFile(Segment());
        ASSERT_EQ(actual.size(), expected.size());
        EXPECT_TRUE(actual == expected);
    }

    std::string root;
    std::unique_ptr<sim::RecorderSim> first, second;
    std::unique_ptr<sim::BluetoothManagerSim> manager;
    std::vector<std::string> listed;
    std::vector<std::string> bridgeLog;
    CCorvane2Dlg* wnd = nullptr;

private:
    size_t m_lastActivity = 0;
};

TEST_F(BluetoothWindowTest, TheChosenDeviceIsIdentifiedAndDownloadsItsPagesByteForByte) {
    FirstStartChoosing("BT-2002");
    EXPECT_EQ(listed, (std::vector<std::string>{"BT-1001", "BT-2002"}));
    EXPECT_EQ(wnd->Link().Settings().port, PortBluetooth);
    EXPECT_EQ(wnd->Link().Settings().portCfg, "BT-2002");
    EXPECT_EQ(platform::GetProfileInt("Options", "Port", -1), PortBluetooth);
    EXPECT_EQ(platform::GetProfileString("Options", "PortCfg", ""), "BT-2002");

    ASSERT_TRUE(Drive([&] { return Identified(); })) << wnd->IsLinkOpen();
    EXPECT_EQ(wnd->Recorder().RecorderId(), "V3-02002");
    ASSERT_TRUE(CurrentBTDevice());
    EXPECT_EQ(CurrentBTDevice()->serial, "BT-2002");
    // The other recorder heard nothing; the bridge was told the speeds.
    EXPECT_TRUE(first->HostLines().empty());
    const std::vector<std::string> control = manager->ControlLines("BT-2002");
    EXPECT_NE(std::find(control.begin(), control.end(), "$PIPE,BAUD,460800"), control.end());
    const std::vector<std::string> host = second->HostLines();
    EXPECT_NE(std::find(host.begin(), host.end(), "$V2,COM,460800"), host.end());

    PressDownload();
    ASSERT_TRUE(Drive([&] { return Downloaded(); }));
    ExpectSimulatorsPagesOnDisk();
    EXPECT_TRUE(bridgeLog.empty()) << bridgeLog.front();
    // Over the bridge every block is checked for a repeat.
    EXPECT_TRUE(wnd->Recorder().Download().AlwaysCheck());
}

TEST_F(BluetoothWindowTest, AManagerVanishingMidDownloadKeepsWholePagesAndTheDownloadResumes) {
    FirstStartChoosing("BT-2002", "Unattended=1\n");
    ASSERT_TRUE(Drive([&] { return Identified(); }));
    sim::DownloadFaults faults;
    faults.hangUpAfterPage = 100;
    second->SetFaults(faults);
    PressDownload();
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); }));
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_TRUE(wnd->Recorder().Download().Interrupted().set);
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    EXPECT_FALSE(CurrentBTDevice());
    const uintmax_t partial = fs::file_size(Segment());
    EXPECT_GT(partial, 128 + 4 * kPage);
    EXPECT_EQ((partial - 128) % kPage, 0u);
    EXPECT_LT(partial, 128 + (3 + 180) * kPage);

    // Reconnect attempts find no manager until it is back.
    testsupport::Advance(9000);
    EXPECT_FALSE(wnd->IsLinkOpen());
    second->SetFaults({});
    ASSERT_TRUE(manager->Start());
    ASSERT_TRUE(Drive([&] { return wnd->IsLinkOpen() && wnd->Recorder().IsDownloadRunning(); }));
    ASSERT_TRUE(Drive([&] { return Downloaded(); }));
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    ExpectSimulatorsPagesOnDisk();
    // Resumed where the whole pages ended, not begun afresh.
    const std::string log = ReadFile(root + "/dl/Default.V3-02002.1.txt");
    EXPECT_NE(log.find(platform::LoadResString(ids::IDS_RESUMING_WITH_PAGES) + ": "), std::string::npos) << log;
}

}  // namespace
