// The real main window against the simulated tracking unit on a
// pseudo-terminal mapped as COM 1: the unit is found by its PONG, its
// Integrations entry reads it into its window through the family registry,
// and an event download comes through the main window's receive path
// without a ping in between.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "common/CommsLogDlg.h"
#include "integrations/qseries/QSeriesEventsDlg.h"
#include "integrations/qseries/QSeriesWindows.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/UiQueue.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "tests/integrations/qseries/QSeriesTestEvents.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/qseries/QSeriesSim.h"
#include "tests/support/WxTestApp.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Clock;

// A function without arguments, so that it can also be handed to Clock().Advance as the work to do
// while virtual time moves on.
void Pump() { testsupport::PumpEvents(1); }

// SetUp and TearDown are also called by hand to get a second window within one test. Both must
// therefore leave the fixture ready for another round, and TearDown must cope with members that
// are already empty.
class QSeriesMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        // The shutdown count and the link speed search belong to the process, not to the window.
        // Without a reset, what an earlier window left there would influence this one.
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        // The discovery finds no port, so serial ports of the machine running the test stay out of
        // it. The unit can be reached only through the COM 1 mapping made in Start.
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
        fs::create_directories(root + "/dl");
        fs::create_directories(root + "/wav");
        m_savedTime = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
    }
    void TearDown() override {
        // The window goes first because it talks to the device, and events are pumped so that its
        // closing work is done before the runner stops. The runner refers to the unit, so the unit
        // is released last.
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
            wnd = nullptr;
        }
        if (runner) runner->Stop();
        runner.reset();
        unit.reset();
        platform::SetPortDiscovery({});
        testsupport::PumpEvents();
        std::setlocale(LC_TIME, m_savedTime.c_str());
    }

    // The order counts: the profile names port 1 and the mapping gives that port its
    // pseudo-terminal, so both must be in place before the window is created and run. The unit has
    // to outlive the runner, which refers to it.
    void Start(bool q2) {
        sim::QSeriesSimConfig config;
        config.q2 = q2;
        config.settings.shock = "77";
        config.settings.ctl = {"ON", "OFF", "ON"};
        unit = std::make_unique<sim::QSeriesSim>(config);
        runner = std::make_unique<sim::PtyDeviceRunner>(*unit);
        ASSERT_TRUE(runner->Start());
        // The stream is a temporary: it is closed at the end of this statement, so the whole
        // profile is on disk before the next line uses it.
        std::ofstream(platform::ProfilePath())
            << "[Options]\nPort=1\nDownloadFolder=" + root + "/dl\nDecryptFolder=" + root + "/wav\nProfileIni=\n";
        platform::SetProfilePath(platform::ProfilePath());
        ASSERT_TRUE(platform::MapComPort(1, runner->DevicePath()));
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
    }

    // Serves the link in real time while anything moves; once it is quiet,
    // the virtual clock goes on in small steps.
    bool Drive(const std::function<bool()>& pred, int realSeconds = 20) {
        // Two clocks are at work. The limit is real time, because the pseudo-terminal works in
        // real time, while the program's own timers follow the virtual clock and stand still until
        // this loop moves it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
        auto quietSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (pred()) return true;
            if (platform::WaitForUiWork(5)) {
                quietSince = std::chrono::steady_clock::now();
                continue;
            }
            // The link must have been quiet for 30 ms of real time before virtual time advances by
            // 20 ms. Moving on sooner could run a timeout out while the unit's answer is still on
            // its way.
            if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(30)) Clock().Advance(20, Pump);
        }
        return pred();
    }

    // Can be used once Start has created the window. A family of another type would make the cast
    // throw std::bad_cast, which fails the test at once.
    integrations::QSeriesWindows& Family() const {
        return dynamic_cast<integrations::QSeriesWindows&>(*wnd->Link().Families().ByName("qseries"));
    }
    // ProcessEvent handles the menu event before it returns, so what the command starts is already
    // under way when Drive is called next.
    void Command(int command) {
        wxCommandEvent ev(wxEVT_MENU, ids::MenuId(command));
        wnd->GetEventHandler()->ProcessEvent(ev);
    }
    int Count(const std::string& line) const {
        const auto lines = unit->HostLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    std::string root;
    std::unique_ptr<sim::QSeriesSim> unit;
    std::unique_ptr<sim::PtyDeviceRunner> runner;
    // Not a smart pointer: the window is ended through Close, and TearDown then clears the pointer
    // so that it is not closed twice.
    CCorvane2Dlg* wnd = nullptr;

private:
    std::string m_savedTime;
};

TEST_F(QSeriesMainWindowTest, TheIntegrationsEntryReadsTheUnitIntoItsWindow) {
    for (bool q2 : {false, true}) {
        SCOPED_TRACE(q2 ? "Q2" : "Q1");
        Start(q2);
        Clock().Advance(4000, Pump);
        ASSERT_TRUE(wnd->IsLinkOpen());
        const int kind = q2 ? DeviceQ2 : DeviceQ1;
        // The command is given once the unit's model is known and the recorder's own chain of
        // requests is finished, so that the two do not compete for the link.
        ASSERT_TRUE(Drive([&] { return wnd->Link().DeviceKind() == kind && wnd->Recorder().ChainComplete(); }));
        CQSeriesDlg* dlg = q2 ? static_cast<CQSeriesDlg*>(Family().Q2Dialog()) : Family().Q1Dialog();
        ASSERT_NE(dlg, nullptr);
        // The dialog exists before the user asks for it, but it is hidden. This makes the later
        // check that it is shown meaningful.
        EXPECT_FALSE(dlg->IsShown());
        Command(q2 ? 32840 : 32830);
        ASSERT_TRUE(Drive([&] { return dlg->IsShown() && !dlg->Session().IsSequenceActive(); }));
        // A count of one shows that the lines were answered at the first attempt; a lost answer
        // would have led to a resend.
        EXPECT_EQ(Count("$QSC,,FON,PRM"), 1);
        EXPECT_EQ(Count("$KQC,,MIC"), 1);
        auto* shock = wxDynamicCast(dlg->FindWindow(ids::IDC_Q_SHOCK), wxTextCtrl);
        EXPECT_EQ(shock->GetValue(), "77");
        EXPECT_TRUE(wxDynamicCast(dlg->FindWindow(ids::IDC_Q_PERM_C), wxCheckBox)->GetValue());
        EXPECT_TRUE(unit->BadHostLines().empty());
        // Gives the second model a new window, unit and profile. The SetUp after it is matched by
        // the TearDown that the test framework calls at the end.
        TearDown();
        SetUp();
    }
}

TEST_F(QSeriesMainWindowTest, EventDownloadComesThroughTheReceivePath) {
    Start(false);
    unit->LogEvents(qseries_test::ManyEvents(300, 21));
    // The expected list is taken from the unit, as records are kept in a ring and a long log can
    // overwrite its oldest events.
    const std::vector<sim::QSeriesSimEvent> survivors = unit->SurvivingEvents();
    Clock().Advance(4000, Pump);
    ASSERT_TRUE(Drive([&] { return wnd->Link().DeviceKind() == DeviceQ1 && wnd->Recorder().ChainComplete(); }));
    CQSeriesDlg* dlg = Family().Q1Dialog();
    Command(32830);
    ASSERT_TRUE(Drive([&] { return dlg->IsShown() && !dlg->Session().IsSequenceActive(); }));
    // Clears what the start and the read have sent, so the count of index requests below covers
    // the download alone.
    unit->ClearTranscript();
    wxCommandEvent download(wxEVT_MENU, ids::ID_Q_EVENTS_DOWNLOAD);
    dlg->GetEventHandler()->ProcessEvent(download);
    ASSERT_TRUE(Drive([&] { return dlg->EventList() && dlg->EventList()->IsShown(); }));
    // Must stop the test on a difference, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(dlg->EventList()->Events().size(), survivors.size());
    for (size_t i = 0; i < survivors.size(); ++i) {
        EXPECT_EQ(dlg->EventList()->Events()[i].id, survivors[i].id) << i;
        EXPECT_EQ(dlg->EventList()->Events()[i].text, qseries_test::TextAsUtf8(survivors[i].text)) << i;
    }
    EXPECT_EQ(Count("$KQC,,DNL,EVT,IDX"), 1);
    // The main window logged the event lines, not the records they came in.
    const std::string log = wnd->CommsLog()->Edit()->GetValue().utf8_string();
    // The closing bracket is part of the search, so a text cut short in the log would not be
    // found. The check after it looks for the raw line of slot 0, which must be absent.
    EXPECT_NE(log.find("Data: " + qseries_test::TextAsUtf8(survivors.back().text) + "]"), std::string::npos);
    EXPECT_EQ(log.find(unit->Slot(0)), std::string::npos);
}

}  // namespace
