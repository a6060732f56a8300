// The real main window against the simulated PX1 unit on a pseudo-terminal
// mapped as COM 1 behind the PX1 port (code 8001): the unit is found by its
// PONG and read into its window through the family registry, the ping waits
// while the window's queue holds lines, the advanced settings go out and
// come back, the PIN is reset, and the communications log holds no
// password and no PIN. Offline work
// closes the link until the window is left.
#include <wx/grid.h>
#include <wx/textctrl.h>

#include "storeforward/px1/PX1AdvancedCategories.h"
#include "storeforward/px1/PX1AdvancedDlg.h"
#include "storeforward/px1/PX1Windows.h"
#include "tests/recorder/app/RecorderWindowFixture.h"
#include "tests/sim/px1/PX1Sim.h"

namespace {

using testsupport::Clock;

class PX1MainWindowTest : public testsupport::RecorderWindowFixture {
protected:
    void TearDown() override {
        RecorderWindowFixture::TearDown();
        unit.reset();
    }
    void Start() {
        unit = std::make_unique<sim::PX1Sim>(sim::PX1SimConfig{});
        runner = std::make_unique<sim::PtyDeviceRunner>(*unit);
        ASSERT_TRUE(runner->Start());
        WriteSettings("[Options]\nPort=8001\nDownloadFolder=" + root + "/dl\nDecryptFolder=" + root +
                      "/wav\nProfileIni=\n");
        StartWindow();
    }
    // Serves the window until pred holds; the virtual clock goes on while
    // the unit hears nothing new.
    bool Drive(const std::function<bool()>& pred) {
        return testsupport::DriveUntil(pred, [this] {
            const size_t heard = unit->HostLines().size();
            const bool moved = heard != m_heard;
            m_heard = heard;
            return moved;
        });
    }
    CPX1Dlg* Dialog() const {
        return dynamic_cast<storeforward::PX1Windows&>(*wnd->Link().Families().ByName("px1")).Dialog();
    }
    void Command(int command) {
        wxCommandEvent ev(wxEVT_MENU, ids::MenuId(command));
        wnd->GetEventHandler()->ProcessEvent(ev);
    }
    int Count(const std::string& line) const {
        const auto lines = unit->HostLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    std::unique_ptr<sim::PX1Sim> unit;

private:
    size_t m_heard = 0;
};

TEST_F(PX1MainWindowTest, TheUnitIsFoundReadAndItsPasswordsStayOutOfTheLog) {
    Start();
    Clock().Advance(4000, Pump);
    ASSERT_TRUE(wnd->IsLinkOpen());
    CPX1Dlg* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(Drive([&] { return dlg->IsShown() && !dlg->IsQueueBusy(); }));
    EXPECT_EQ(wnd->Link().DeviceKind(), DevicePX1);
    EXPECT_EQ(dlg->GetMode(), px1::PX1Connected);
    EXPECT_EQ(Count("$KSC,,PING"), 1) << "no ping while the window's queue holds lines";
    EXPECT_EQ(Count("$KSC,,FTP"), 1);
    EXPECT_EQ(dlg->Session().AdvancedValues()[px1::kPX1FtpPasswordSlot], "secret-ftp");
    // The queue is empty: the ping resumes.
    EXPECT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerPing));

    // New passwords go out from the advanced settings and come back.
    testsupport::Prompt().QueueDialog([&] {
        CPX1AdvancedDlg* adv = dlg->AdvancedDialog();
        adv->Grid()->SetCellValue(1, 1, "n3w-ftp-pass");
        adv->ChooseCategory(px1::CategoryPpp);
        adv->Grid()->SetCellValue(1, 1, "n3w-ppp-pass");
        EXPECT_TRUE(adv->Send());
        EXPECT_TRUE(Drive([&] { return !dlg->IsQueueBusy(); }));
        EXPECT_TRUE(adv->ResetPin());
        EXPECT_TRUE(Drive([&] { return !dlg->IsQueueBusy(); }));
        adv->Cancel();
        return static_cast<int>(wxID_CANCEL);
    });
    wxCommandEvent advanced(wxEVT_MENU, ids::ID_PX1_ADVANCED);
    dlg->GetEventHandler()->ProcessEvent(advanced);
    EXPECT_EQ(unit->Config().ftp[3], "n3w-ftp-pass");
    EXPECT_EQ(unit->Config().ppp[2], "n3w-ppp-pass");
    EXPECT_EQ(Count("$KSC,PWD,6193,6193"), 1);

    const std::string log = Log();
    EXPECT_NE(log.find("<< $KSC,,FTP,ftp.example.org,21,px1user,****,/upload"), std::string::npos) << log;
    EXPECT_NE(log.find(">> $KSA,PX1-0007,PPP,internet,pppuser,****"), std::string::npos) << log;
    for (const char* secret : {"secret-ftp", "secret-ppp", "n3w-ftp-pass", "n3w-ppp-pass", "6193"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(PX1MainWindowTest, OfflineWorkKeepsTheLinkClosedUntilTheWindowIsLeft) {
    Start();
    Clock().Advance(4000, Pump);
    ASSERT_TRUE(wnd->IsLinkOpen());
    CPX1Dlg* dlg = Dialog();
    ASSERT_TRUE(Drive([&] { return dlg->IsShown() && !dlg->IsQueueBusy(); }));
    dlg->Hide();
    // The offline command is offered without a unit.
    wnd->Link().ResetSession();
    wnd->Link().SetDeviceKind(DeviceNone);
    Command(32849);
    EXPECT_FALSE(wnd->IsLinkOpen());
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(dlg->GetMode(), px1::PX1Offline);
    EXPECT_FALSE(Clock().IsTimerSet(&wnd->Link(), TimerReconnect));
    Clock().Advance(20000, Pump);
    EXPECT_FALSE(wnd->IsLinkOpen());
    // The window stays while the main window closes its pages.
    wnd->CloseAllPages();
    EXPECT_TRUE(dlg->IsShown());
    // Leaving it: the link opens again 4 s later, and the unit is read again.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dlg->GetEventHandler()->ProcessEvent(ok);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerReconnect));
    Clock().Advance(4000, Pump);
    EXPECT_TRUE(wnd->IsLinkOpen());
    ASSERT_TRUE(Drive([&] { return dlg->IsShown() && dlg->GetMode() == px1::PX1Connected; }));
}

}  // namespace
