// The real main window with every family registered, against the T2, DX10,
// W2 Plus and V5 simulators served on a pseudo-terminal mapped as COM 1:
// each unit is identified, its window opened by its Integrations command,
// read, written; the DX10's communications log file holds no PIN or PUK.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "common/CommsLogDlg.h"
#include "integrations/dx10/DX10Windows.h"
#include "integrations/t2/T2Windows.h"
#include "integrations/t2/Tarn2Dlg.h"
#include "integrations/v5/V5Windows.h"
#include "integrations/w2plus/W2PlusWindows.h"
#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/LocalTime.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/dx10/DX10Sim.h"
#include "tests/sim/t2/T2Sim.h"
#include "tests/sim/v5/V5Sim.h"
#include "tests/sim/w2plus/W2PlusSim.h"
#include "tests/support/WxTestApp.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Clock;

// Runs the whole program window against simulated units, so two clocks are at work: the simulators
// take real milliseconds from here, while the program's time-outs run on the virtual clock. Each
// test hands a simulator to the fixture, which serves it, writes a profile, opens the window and
// waits for identification. The tests then send menu and button events and let the fixture's loop
// run until a condition holds, looking at the window, the session and the simulator's state. The
// virtual clock moves on only when the link has been quiet, so that a reply under way is not
// overtaken by a time-out.
uint64_t RealMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Owns the simulator and its runner and keeps a plain pointer to the main window. A test calls
// StartOn first, since the other helpers use that window.
class FamiliesWindowTest : public ::testing::Test {
protected:
    // The folders come first because the later paths are built on them. The shutdown count and the
    // speed search are reset because they would carry over from one test to the next within the
    // process.
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        // Discovery finds no ports, so the machine's own serial ports play no part and the mapped
        // COM 1 is the one in use.
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
        fs::create_directories(root + "/dl");
        fs::create_directories(root + "/wav");
    }
    // Goes from user to used: the window lets go of the port, the runner stops, and then the
    // device it serves is destroyed. The pointer a test kept to its simulator is dead after this.
    void TearDown() override {
        CloseWindow();
        if (runner) runner->Stop();
        runner.reset();
        device.reset();
        platform::SetPortDiscovery({});
        testsupport::PumpEvents();
    }
    // May be called twice: a test that needs the log file closes the window early, and TearDown
    // then finds the pointer null. The events are pumped so that work queued by the close is done
    // before the pointer is dropped.
    void CloseWindow() {
        if (!wnd) return;
        wnd->Close(true);
        testsupport::PumpEvents();
        wnd = nullptr;
    }
    // Serves the device, starts the program's main window on it and walks
    // the identification chain.
    void StartOn(std::unique_ptr<sim::SimulatedDevice> served) {
        // Stored before the runner is made, because the runner is given a reference to it.
        device = std::move(served);
        runner = std::make_unique<sim::PtyDeviceRunner>(*device);
        ASSERT_TRUE(runner->Start());
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the profile path is set and the window is created.
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=1\nDownloadFolder=" << root
                                               << "/dl\nDecryptFolder=" << root << "/wav\nProfileIni=\n";
        platform::SetProfilePath(platform::ProfilePath());
        // Port=1 in the profile leads to the pseudo-terminal through this mapping, so it has to
        // stand before the window runs.
        ASSERT_TRUE(platform::MapComPort(1, runner->DevicePath()));
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
        // Four virtual seconds pass with events served in between, so that what the start-up puts
        // on timers can take place.
        Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
        ASSERT_TRUE(wnd->IsLinkOpen());
        // The end of the chain is not enough: a VOX query still pending would mix its traffic with
        // that of the test.
        ASSERT_TRUE(Drive([&] { return wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending(); }));
    }
    // Serves the reader's notifications; while nothing comes, the virtual
    // clock moves on in small steps.
    bool Drive(const std::function<bool()>& pred, int realSeconds = 20) {
        // The limit is in real time and guards against a hang; the virtual clock may move much
        // further or less within it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
        int quiet = 0;
        while (std::chrono::steady_clock::now() < end) {
            testsupport::PumpEvents(1);
            if (pred()) return true;
            // Work that arrives starts the count of quiet waits afresh, so the virtual clock
            // stands still while replies are coming in.
            if (platform::WaitForUiWork(4)) {
                quiet = 0;
                continue;
            }
            // Three quiet waits in a row are needed before time moves by 20 ms. Moving at once
            // would let a time-out fire while the simulator's answer is still on its way.
            if (++quiet < 3) continue;
            quiet = 0;
            Clock().Advance(20, [] { testsupport::PumpEvents(1); });
        }
        // One last look, for a condition that became true in the final round.
        return pred();
    }
    // Lets the given virtual time pass while replies are still served, within the real-time limit
    // of Drive.
    void Settle(uint64_t ms) {
        const uint64_t until = Clock().NowMs() + ms;
        Drive([until] { return Clock().NowMs() >= until; });
    }
    // The event goes straight to the handler, which would run even for a greyed-out command, so
    // the enabled state is checked separately.
    void Menu(int command) {
        EXPECT_TRUE(wnd->GetMenuBar()->IsEnabled(ids::MenuId(command))) << command;
        wxCommandEvent ev(wxEVT_MENU, ids::MenuId(command));
        wnd->GetEventHandler()->ProcessEvent(ev);
    }
    template <typename F>
    F& Family(const char* name) {
        // The cast is to a reference, so a family of another type throws and fails the test rather
        // than giving a null to work with.
        return dynamic_cast<F&>(*wnd->Link().Families().ByName(name));
    }
    // The event starts at the control and, being a command event, travels up to the dialog that
    // handles it. The id has to exist in that dialog.
    static void Press(wxWindow* dlg, int id) {
        wxCommandEvent ev(wxEVT_BUTTON, id);
        dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
    }
    std::string LogWindowText() const { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); }

    std::string root;
    std::unique_ptr<sim::SimulatedDevice> device;
    // Declared after the device, so it would also be destroyed before it if TearDown did not get
    // that far.
    std::unique_ptr<sim::PtyDeviceRunner> runner;
    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(FamiliesWindowTest, T2IsReadAndWrittenThroughItsIntegrationsEntry) {
    // The plain pointer stays with the test to look into the simulator; the fixture takes
    // ownership in StartOn.
    auto* t2 = new sim::T2Sim(sim::T2SimConfig{}, RealMs);
    StartOn(std::unique_ptr<sim::SimulatedDevice>(t2));
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceT2);
    auto& family = Family<integrations::T2Windows>("t2");
    Menu(32819);
    ASSERT_TRUE(Drive([&] { return family.Dialog() && family.Dialog()->IsShown(); }));
    auto* frequency = dynamic_cast<wxTextCtrl*>(family.Dialog()->FindWindow(ids::IDC_T2_FREQUENCY));
    EXPECT_EQ(frequency->GetValue(), "160.1250");
    EXPECT_EQ(family.Session().Values().upperHz, 172000000);

    // 171.5 MHz lies under the upper limit of 172000000 Hz just read, so it is sent and arrives as
    // 171500000.
    frequency->SetValue("171.5");
    Press(family.Dialog(), ids::IDC_T2_WRITE);
    ASSERT_TRUE(Drive([&] { return t2->State().frequencyHz == 171500000; }));
    // Traffic that follows the write has to be over before the lines are cleared, or it would
    // count against the refused write.
    Settle(1000);
    // Refused by the window's limits: nothing goes out.
    t2->ClearOwnLines();
    // 174.0001 MHz is above the 172000000 Hz limit the unit reported.
    frequency->SetValue("174.0001");
    Press(family.Dialog(), ids::IDC_T2_WRITE);
    Settle(2000);
    EXPECT_TRUE(t2->OwnLines().empty());
}

TEST_F(FamiliesWindowTest, AT2ReadWhoseReplyDoesNotComeEndsAndTheLinkGoesOn) {
    sim::T2SimConfig config;
    // The simulator leaves this one kind of query unanswered and goes on answering the rest, so
    // identification still succeeds.
    config.silentKinds = "SCR";
    auto* t2 = new sim::T2Sim(config, RealMs);
    StartOn(std::unique_ptr<sim::SimulatedDevice>(t2));
    auto& family = Family<integrations::T2Windows>("t2");
    // What identification logged is cut off, so the searches below see just the text of this read.
    const size_t logStart = LogWindowText().size();
    Menu(32819);
    // More real time than usual, because the reply time-outs have to pass in steps of 20 virtual
    // milliseconds.
    ASSERT_TRUE(Drive([&] { return !family.Session().ReadRunning(); }, 30));
    const std::string log = LogWindowText().substr(logStart);
    EXPECT_NE(log.find(platform::LoadResString(ids::IDS_T2_READ_TIMEOUT)), std::string::npos) << log;
    // The transmitter's handler took the time-out: no no-reply ping, no speed search.
    EXPECT_EQ(log.find(platform::LoadResString(ids::IDS_NO_REPLY)), std::string::npos) << log;
    EXPECT_FALSE(family.Dialog() && family.Dialog()->IsShown());
    // The ping goes on and the transmitter answers it: still connected.
    const size_t heard = t2->Recorder().HostLines().size();
    Settle(12000);
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceT2);
    EXPECT_TRUE(wnd->IsLinkOpen());
    EXPECT_GT(t2->Recorder().HostLines().size(), heard);
}

TEST_F(FamiliesWindowTest, DX10IsWokenReadAndWrittenAndTheLogFileHoldsNoPin) {
    auto* dx10 = new sim::DX10Sim(sim::DX10SimConfig{}, RealMs);
    StartOn(std::unique_ptr<sim::SimulatedDevice>(dx10));
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceV3C);
    auto& family = Family<integrations::DX10Windows>("dx10");
    // This window exists as soon as the unit is identified; the menu command has only to show it.
    ASSERT_NE(family.Dialog(), nullptr);
    Menu(32823);
    EXPECT_TRUE(family.Dialog()->IsShown());
    // Leaves out the identification traffic, so that the first byte and the line count below
    // belong to the read.
    dx10->ClearOwnLines();
    Press(family.Dialog(), ids::IDC_DX10_READ);
    ASSERT_TRUE(Drive([&] { return !family.Session().IsRunActive(); }, 60));
    EXPECT_EQ(dx10->OwnBytes().substr(0, 1), "*");  // woken first
    EXPECT_EQ(dx10->OwnLines().size(), 41u);
    auto* pin = dynamic_cast<wxTextCtrl*>(family.Dialog()->FindWindow(1276));
    EXPECT_EQ(pin->GetValue(), "73915");

    // The marks are set in the session and carried to the window by RefreshControls. The texts are
    // typed after that, so the refresh cannot put older values over them.
    family.Session().Control(1271).checked = true;
    family.Session().Control(1272).checked = true;
    family.Session().Control(1274).checked = true;
    family.Session().Control(1275).checked = true;
    family.Dialog()->RefreshControls();
    pin->SetValue("24680");
    dynamic_cast<wxTextCtrl*>(family.Dialog()->FindWindow(1277))->SetValue("11223344");
    Press(family.Dialog(), ids::IDC_DX10_CHECK);
    Press(family.Dialog(), ids::IDC_DX10_WRITE);
    ASSERT_TRUE(Drive([&] { return !family.Session().IsRunActive(); }, 60));
    // A value the simulator does not hold reads as empty and fails the comparison instead of
    // throwing.
    EXPECT_EQ(dx10->Value(85).value_or(""), "24680");
    EXPECT_EQ(dx10->Value(86).value_or(""), "11223344");

    const std::string shown = LogWindowText();
    EXPECT_NE(shown.find("*85#****#"), std::string::npos);
    // The name is asked for while the window still exists, since the log belongs to it. The file
    // is then read after the window has closed.
    const std::string file = wnd->CommsLog()->GetLogFileName(platform::LocalTimeNow());
    CloseWindow();
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string logged = testsupport::ReadLogFile(file);
    EXPECT_NE(logged.find("<< *86#****#"), std::string::npos);
    EXPECT_NE(logged.find(">> *DX,85,****,ACK"), std::string::npos);
    // Covers the PIN read from the unit as well as the two values typed here: masking has to work
    // for replies and for commands alike.
    for (const char* secret : {"73915", "28461937", "24680", "11223344", "64208"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    fs::remove(file);
}

TEST_F(FamiliesWindowTest, W2PlusShowsItsReceiverAndAppliesTheChannel) {
    auto* w2 = new sim::W2PlusSim(sim::W2PlusSimConfig{}, RealMs);
    StartOn(std::unique_ptr<sim::SimulatedDevice>(w2));
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceW2P);
    // Its window sends on a timer of its own: a reply still waiting is handled, not purged.
    EXPECT_TRUE(wnd->Link().Families().Traits(DeviceW2P).keepsWholeRepliesOnSend);
    auto& family = Family<integrations::W2PlusWindows>("w2plus");
    ASSERT_NE(family.Dialog(), nullptr);
    Menu(32829);
    auto* bar = dynamic_cast<wxGauge*>(family.Dialog()->FindWindow(ids::IDC_W2_SIGNAL_BAR));
    // Nothing is pressed for this; the level has to arrive through the window's own timed queries.
    ASSERT_TRUE(Drive([&] { return bar->GetValue() == 67; }));
    EXPECT_EQ(family.Session().Values().channel, 3);
    // ChangeValue sets the text without sending a text event, so Apply is what carries the channel
    // to the unit.
    dynamic_cast<wxTextCtrl*>(family.Dialog()->FindWindow(ids::IDC_W2_CHANNEL))->ChangeValue("6");
    Press(family.Dialog(), ids::IDC_W2_APPLY);
    // The simulator's number is one lower than the one typed: 6 in the box is 5 in its state.
    ASSERT_TRUE(Drive([&] { return w2->State().channel == 5; }));
    // Back to the unconnected state: the window stops and hides.
    wnd->CloseAllPages();
    // Looked at without pumping events, so the window has to be hidden and its queue emptied by
    // the time the call returns.
    EXPECT_FALSE(family.Dialog()->IsShown());
    EXPECT_EQ(family.Session().QueueSize(), 0u);
}

TEST_F(FamiliesWindowTest, V5SwitchAndFobAreReadAndWrittenThroughTheChooser) {
    auto* v5 = new sim::V5Sim(sim::V5SimConfig{}, RealMs);
    StartOn(std::unique_ptr<sim::SimulatedDevice>(v5));
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceV5RF);
    auto& family = Family<integrations::V5Windows>("v5");
    Menu(32831);
    ASSERT_TRUE(Drive([&] { return family.ChooserDialog()->IsShown(); }));

    Press(family.ChooserDialog(), ids::IDC_V5_OPEN_FOB);
    ASSERT_TRUE(Drive([&] { return family.PairingDialog()->IsShown(); }));
    // This pointer is used again after the dialog has been hidden and reopened, which works
    // because hiding does not destroy the control.
    auto* code = dynamic_cast<wxTextCtrl*>(family.PairingDialog()->FindWindow(ids::IDC_V5_NEW_PAIR));
    EXPECT_EQ(code->GetValue(), "4711");
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(family.PairingDialog()->FindWindow(ids::IDC_V5_FOB_PAIRED))->GetValue());
    testsupport::SaveScreenshot(family.PairingDialog(), "v5-fob-dialog.png");

    code->SetValue("90210");
    Press(family.PairingDialog(), ids::IDC_V5_FOB_APPLY);
    // Both parts matter: the unit's state changes before its acknowledgement is handled, and the
    // next press should not meet a session that is still running.
    ASSERT_TRUE(Drive([&] { return v5->State().pairCode == 90210 && !family.FobSession().IsRunning(); }));
    EXPECT_EQ(LogWindowText().find("90210"), std::string::npos);

    dynamic_cast<wxRadioButton*>(family.PairingDialog()->FindWindow(ids::IDC_V5_FOB_DISABLED))->SetValue(true);
    Press(family.PairingDialog(), ids::IDC_V5_FOB_APPLY);
    ASSERT_TRUE(Drive([&] { return v5->State().fob == 1 && !family.FobSession().IsRunning(); }));

    Press(family.ChooserDialog(), ids::IDC_V5_OPEN_SWITCHING);
    ASSERT_TRUE(Drive([&] { return family.SwitchingDialog()->IsShown(); }));
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(family.SwitchingDialog()->FindWindow(ids::IDC_V5_SWITCHING_TX))->GetValue());
    dynamic_cast<wxRadioButton*>(family.SwitchingDialog()->FindWindow(ids::IDC_V5_SWITCHING_BOTH))->SetValue(true);
    Press(family.SwitchingDialog(), ids::IDC_V5_SWITCHING_APPLY);
    // The simulator holds the choice for both as 3.
    ASSERT_TRUE(Drive([&] { return v5->State().switching == 3 && !family.SwitchingSession().IsRunning(); }));

    // Read back: hidden and opened again through the chooser.
    family.PairingDialog()->Hide();
    Press(family.ChooserDialog(), ids::IDC_V5_OPEN_FOB);
    ASSERT_TRUE(Drive([&] { return family.PairingDialog()->IsShown(); }));
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(family.PairingDialog()->FindWindow(ids::IDC_V5_FOB_DISABLED))->GetValue());
    // Disabling the fob has left the pair code as it was written.
    EXPECT_EQ(code->GetValue(), "90210");

    wnd->CloseAllPages();
    EXPECT_FALSE(family.PairingDialog()->IsShown());
    EXPECT_FALSE(family.SwitchingDialog()->IsShown());
    EXPECT_FALSE(family.ChooserDialog()->IsShown());
}

}  // namespace
