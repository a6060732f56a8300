// The real main window on the virtual clock, configured for each USB cable,
// with the simulated recorder on a simulated cable in place of the cable's
// device: the speed search finds the recorder, the identification chain
// runs, two recordings download byte for byte, and a cable that vanishes
// in the middle of a download is resumed once it is back.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/CommsLogDlg.h"
#include "controls/RecordingListCtrl.h"
#include "language/ids.h"
#include "links/CableOpeners.h"
#include "links/TransportFactory.h"
#include "platform/ProfileFile.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/app/MainWindowTimers.h"
#include "tests/sim/cables/FakeFtdiBus.h"
#include "tests/sim/cables/SimQuickUsbModule.h"
#include "tests/sim/cables/SimTether3Cable.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/support/WxTestApp.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Clock;

constexpr size_t kPage = 528;
const std::string kRecorderId = "V3-05577";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A simulated cable carrying the recorder, put in place of its kind's opener.
class SimulatedCable {
public:
    virtual ~SimulatedCable() = default;
    virtual TransportResult Open(const TransportRequest& request) = 0;
    virtual void Replug() = 0;
};

class FtdiCable : public SimulatedCable {
public:
    explicit FtdiCable(sim::RecorderSim& r) : bus(&r) {
        bus.AddTetherCable();
    }
    TransportResult Open(const TransportRequest& request) override { return OpenFtdiCable(request, bus); }
    void Replug() override { bus.Replug(); }
    sim::FakeFtdiBus bus;
};

class QuickUsbCable : public SimulatedCable {
public:
    QuickUsbCable(sim::RecorderSim& r, sim::QuickUsbFirmware f) : module(&r, f), dual(f == sim::QuickUsbFirmware::DualLink) {}
    TransportResult Open(const TransportRequest& request) override {
        return dual ? OpenQuickUsbDual(request, &module) : OpenTether2Cable(request, &module);
    }
    void Replug() override { module.Replug(); }
    sim::SimQuickUsbModule module;
    const bool dual;
};

class Tether3Cable : public SimulatedCable {
public:
    explicit Tether3Cable(sim::RecorderSim& r) : cable(&r) {}
    TransportResult Open(const TransportRequest& request) override {
        return OpenTether3Cable(request, driver, platform::UsbPipeAddress{sim::kSimTether3Id});
    }
    void Replug() override { cable.Replug(); }
    sim::SimTether3Cable cable;
    TetherDriver driver{cable, 1 << 22};
};

struct CableCase {
    const char* name;
    int portCode;
    LinkKind kind;
    unsigned recorderStartBaud;  // where the speed search must find it
    int32_t baud;                // the Baud setting: the speed asked of the recorder
    unsigned sessionBaud;        // the speed the session runs at
    const char* type;
    const char* extraOptions;
    // The two recordings' pages, and where the cable vanishes. The dual
    // link's serial channel moves 128 bytes a pass, slow once idle: it gets
    // shorter ones.
    uint32_t pages1, pages2, vanishAfterPage;
};

const CableCase kCables[] = {
    {"TetherI", PortTetherI, LinkKind::TetherI, 1000000, 2000000, 2000000, "V3+", "", 150, 70, 80},
    {"Tether2", PortTether2, LinkKind::Tether2, 1000000, 3000000, 1000000, "V3+", "", 150, 70, 80},
    {"QuickUSBDual", PortQuickUSBDual, LinkKind::QuickUSBDual, 115200, 115200, 115200, "V3+", "", 70, 20, 40},
    {"Tether3", PortTether3, LinkKind::Tether3, 750000, 1500000, 1500000, "V2U", "Tether2HiSpeed=1\nHSPOverride=528\n",
     150, 70, 80},
};

sim::SimRecording Recording(uint16_t number, uint32_t pages, uint32_t seed) {
    sim::SimRecording r;
    r.number = number;
    r.pages = pages;
    r.seed = seed;
    r.day = 10 + number;
    return r;
}

class CableLinkWindowTest : public ::testing::TestWithParam<CableCase> {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        downloadFolder = root + "/dl";
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        config.recorderId = kRecorderId;
        config.serial = 5577;
        config.type = GetParam().type;
        config.startBaud = GetParam().recorderStartBaud;
        config.recordings = {Recording(1, GetParam().pages1, 71), Recording(2, GetParam().pages2, 72)};
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
        }
        SetTransportOpener(GetParam().kind, {});
        cable.reset();
    }

    void Start() {
        const auto start = std::chrono::steady_clock::now();
        sim = std::make_unique<sim::RecorderSim>(config, CORVANE_GUARD_TOKEN_TEXT, [start] {
            return static_cast<uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        });
        switch (GetParam().kind) {
            case LinkKind::TetherI: cable = std::make_unique<FtdiCable>(*sim); break;
            case LinkKind::Tether2:
                cable = std::make_unique<QuickUsbCable>(*sim, sim::QuickUsbFirmware::Tether2Cable);
                break;
            case LinkKind::QuickUSBDual:
                cable = std::make_unique<QuickUsbCable>(*sim, sim::QuickUsbFirmware::DualLink);
                break;
            default: cable = std::make_unique<Tether3Cable>(*sim); break;
        }
        SimulatedCable* c = cable.get();
        SetTransportOpener(GetParam().kind, [c](const TransportRequest& r) { return c->Open(r); });
        std::ofstream(platform::ProfilePath())
            << "[Options]\nPort=" << GetParam().portCode << "\nBaud=" << GetParam().baud
            << "\nCommsOverride=0\nDownloadFolder=" << downloadFolder << "\nDecryptFolder=" << root
            << "\nProfileIni=\nAcceleration=32\nAutoDecrypt=0\nUnattended=1\n"
            << GetParam().extraOptions;
        platform::SetProfilePath(platform::ProfilePath());
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
    }

    bool Moved() {
        const size_t now = sim->Transcript().size() + sim->PendingOutput();
        const bool moved = now != m_lastActivity;
        m_lastActivity = now;
        return moved;
    }
    bool Drive(const std::function<bool()>& pred, int realSeconds = 40) {
        return testsupport::DriveUntil(pred, [this] { return Moved(); }, realSeconds);
    }
    CRecordingListCtrl* List() const { return wnd->RecordingList(); }

    void Connect() {
        ASSERT_TRUE(Drive([&] {
            return wnd->IsLinkOpen() && wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending() &&
                   List() && List()->GetItemCount() == 2;
        })) << Dialogue()
            << CommsLogText();
    }
    void SelectBothAndDownload() {
        for (int row : {0, 1}) List()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        auto* button = dynamic_cast<wxToggleButton*>(wnd->FindWindow(ids::IDC_DOWNLOAD));
        ASSERT_NE(button, nullptr);
        button->SetValue(true);
        wxCommandEvent press(wxEVT_TOGGLEBUTTON, ids::IDC_DOWNLOAD);
        press.SetEventObject(button);
        press.SetInt(1);
        button->GetEventHandler()->ProcessEvent(press);
    }
    bool Downloaded() {
        return !wnd->Recorder().IsDownloadRunning() && !sim->TransferActive() && List() &&
               List()->GetRecording(0)->pagesDownloaded == static_cast<int64_t>(GetParam().pages1) &&
               List()->GetRecording(1)->pagesDownloaded == static_cast<int64_t>(GetParam().pages2);
    }

    // The one segment file as the recorder's pages make it: 128 zero bytes,
    // the last page, the first and the last again, then every page.
    void ExpectSegmentOfThePages(uint16_t number, size_t index) {
        const auto& pages = sim->Fixture(index).pages;
        auto page = [&](size_t i) { return std::string(reinterpret_cast<const char*>(pages[i].data()), kPage); };
        std::string expected(128, '\0');
        expected += page(pages.size() - 1) + page(0) + page(pages.size() - 1);
        for (size_t i = 0; i < pages.size(); ++i) expected += page(i);
        const std::string path = downloadFolder + "/Default." + kRecorderId + "." + std::to_string(number) + ".001.ix2";
        const std::string actual = ReadFile(path);
        ASSERT_EQ(actual.size(), expected.size()) << path;
        EXPECT_TRUE(actual == expected) << path << " differs from the recorder's pages";
    }

    std::string CommsLogText() const { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); }
    std::string Dialogue() const {
        std::string out;
        for (const auto& l : sim->Dialogue()) out += l + "\n";
        return out;
    }

    std::string root, downloadFolder;
    sim::RecorderSimConfig config;
    std::unique_ptr<sim::RecorderSim> sim;
    std::unique_ptr<SimulatedCable> cable;
    CCorvane2Dlg* wnd = nullptr;

private:
    size_t m_lastActivity = 0;
};

TEST_P(CableLinkWindowTest, FindsIdentifiesAndDownloadsTheRecorder) {
    const CableCase& c = GetParam();
    Start();
    Connect();
    EXPECT_EQ(sim->Baud(), c.sessionBaud);
    int baud = 0;
    wnd->Link().Link().GetBaud(&baud);
    EXPECT_EQ(static_cast<unsigned>(baud), c.sessionBaud);
    const std::vector<std::string> lines = sim->HostLines();
    if (c.sessionBaud != c.recorderStartBaud) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), "$V2,COM," + std::to_string(c.sessionBaud)), lines.end());
    }

    if (c.kind == LinkKind::TetherI) {
        const std::vector<uint16_t> divisors = static_cast<FtdiCable&>(*cable).bus.Divisors();
        EXPECT_NE(std::find(divisors.begin(), divisors.end(), 16385), divisors.end());
    }
    if (c.kind == LinkKind::Tether3) {
        // The recorder's speed change, then the high-speed request on the cable.
        const auto com = std::find(lines.begin(), lines.end(), "$V2,COM,1500000");
        EXPECT_NE(std::find(com, lines.end(), "$V2,HSP,ON,528"), lines.end()) << Dialogue();
        EXPECT_EQ(static_cast<Tether3Cable&>(*cable).cable.CableBaud(), 1500000u);
    }
    if (c.kind == LinkKind::Tether2) {
        EXPECT_EQ(static_cast<QuickUsbCable&>(*cable).module.Wire().HostBaud(), 1000000u);
    }

    SelectBothAndDownload();
    ASSERT_TRUE(Drive([&] { return Downloaded(); }, 60)) << CommsLogText();
    ExpectSegmentOfThePages(1, 0);
    ExpectSegmentOfThePages(2, 1);
    if (c.kind == LinkKind::Tether3) {
        std::vector<uint32_t> codes = static_cast<Tether3Cable&>(*cable).cable.HostCodes();
        EXPECT_NE(std::find(codes.begin(), codes.end(), TetherCmdTxSize), codes.end());
    }
}

TEST_P(CableLinkWindowTest, ACableVanishingMidDownloadIsResumedWhenBack) {
    Start();
    Connect();
    sim::DownloadFaults faults;
    faults.hangUpAfterPage = GetParam().vanishAfterPage;
    sim->SetFaults(faults);
    SelectBothAndDownload();
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); })) << CommsLogText();
    EXPECT_TRUE(wnd->Recorder().Download().Interrupted().set);
    const std::string path = downloadFolder + "/Default." + kRecorderId + ".1.001.ix2";
    const uintmax_t partial = fs::file_size(path);
    EXPECT_EQ(partial < 128 ? 0 : (partial - 128) % kPage, 0u);
    EXPECT_LT(partial, 128 + (3 + GetParam().pages1) * kPage);

    // Gone: every reconnect fails until the cable is plugged in again.
    Clock().Advance(9000, [] { testsupport::PumpEvents(1); });
    EXPECT_FALSE(wnd->IsLinkOpen());
    cable->Replug();
    ASSERT_TRUE(Drive([&] { return wnd->IsLinkOpen() && wnd->Recorder().IsDownloadRunning(); })) << CommsLogText();
    ASSERT_TRUE(Drive([&] { return Downloaded(); }, 60)) << CommsLogText();
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    ExpectSegmentOfThePages(1, 0);
    ExpectSegmentOfThePages(2, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryCable, CableLinkWindowTest, ::testing::ValuesIn(kCables),
                         [](const ::testing::TestParamInfo<CableCase>& info) { return std::string(info.param.name); });

TEST(CableLinkRefusalWindowTest, OldTether3FirmwareOnAFullSpeedPortIsRefused) {
    testsupport::FreshUserFolders();
    CCorvane2Dlg::ResetShutdownCountForTests();
    recorder::ProcessLinkSpeedSearch().Reset();
    sim::RecorderSim recorder(sim::RecorderSimConfig{}, CORVANE_GUARD_TOKEN_TEXT);
    Tether3Cable cable(recorder);
    cable.cable.SetVersion("1.2.7", "B");
    cable.cable.SetPortSpeed(platform::UsbLinkSpeed::Full);
    std::vector<TransportResult> results;
    SetTransportOpener(LinkKind::Tether3, [&](const TransportRequest& r) {
        TransportResult result = cable.Open(r);
        TransportResult copy;
        copy.error = result.error;
        copy.advice = result.advice;
        copy.closeProgram = result.closeProgram;
        results.push_back(std::move(copy));
        return result;
    });
    std::ofstream(platform::ProfilePath()) << "[Options]\nPort=4000\nDownloadFolder=/tmp\nDecryptFolder=/tmp\nProfileIni=\n"
                                           << "[USB Cables]\nTether3 Updates Page=https://updates.example/t3\n";
    platform::SetProfilePath(platform::ProfilePath());
    testsupport::Prompt().ClearHistory();
    auto* wnd = new CCorvane2Dlg;
    ASSERT_TRUE(wnd->Run(nullptr));
    Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    testsupport::PumpEvents();
    ASSERT_FALSE(results.empty());
    EXPECT_TRUE(results.back().closeProgram);
    EXPECT_NE(results.back().advice.find("requires a USB2.0 High-speed connection"), std::string::npos);
    EXPECT_NE(results.back().advice.find("https://updates.example/t3"), std::string::npos);
    // The cable was opened, asked its version and closed again.
    EXPECT_EQ(cable.cable.HostCodes(), (std::vector<uint32_t>{3, 5, 4}));
    EXPECT_TRUE(recorder.HostLines().empty());
    // The program said why in a stop box and closed its window.
    ASSERT_FALSE(testsupport::Prompt().History().empty());
    const auto& stop = testsupport::Prompt().History().back();
    EXPECT_EQ(stop.text, results.back().advice);
    EXPECT_EQ(stop.style & platform::MB_ICONMASK, platform::MB_ICONERROR);
    EXPECT_EQ(CCorvane2Dlg::ShutdownCount(), 1);
    SetTransportOpener(LinkKind::Tether3, {});
}

}  // namespace
