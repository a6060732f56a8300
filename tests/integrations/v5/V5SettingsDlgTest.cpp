// The V5 settings windows against the simulated switch through the
// stand-in: the progress window's Cancel, the dialog's Cancel and the
// integration base's close each end a run, and nothing more is sent.
#include "integrations/v5/V5SettingsDlg.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "common/ProgressDlg.h"
#include "language/ids.h"
#include "platform/StringTable.h"
#include "tests/integrations/support/DriveLink.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/integrations/v5/V5TestHost.h"
#include "tests/sim/v5/V5Sim.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::HostStandIn;
using testsupport::V5TestHost;

class V5SettingsDlgTest : public ::testing::Test {
protected:
    // The window is made at once but not shown; a read shows it when it ends. The sent lines are
    // not cleared, so the identification's lines still count in the tests below.
    void Connect(sim::V5SimConfig config = {}) {
        testsupport::FreshUserFolders();
        device = std::make_unique<sim::V5Sim>(config, [] { return testsupport::Clock().NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        host = std::make_unique<V5TestHost>(*link);
        ASSERT_TRUE(link->Identify());
        fob = new CDlgV5SwSettings(nullptr, host->Fob());
        ASSERT_TRUE(fob->IsCreated());
    }
    // The window is deleted while host, which owns its session, still exists; pumping the events
    // completes the deletion that wx puts off.
    void TearDown() override {
        if (fob) {
            fob->Hide();
            fob->Destroy();
        }
        testsupport::PumpEvents();
    }
    bool Drive(const std::function<bool()>& pred) { return testsupport::DriveLink(*link, pred); }
    // The event starts at the button itself and climbs to its parent as a command event does, so
    // the same helper serves the dialog and its progress window.
    void Press(wxWindow* w, int id) {
        wxCommandEvent ev(wxEVT_BUTTON, id);
        w->FindWindow(id)->GetEventHandler()->ProcessEvent(ev);
    }
    size_t Logged(uint32_t id) const {
        const std::string text = platform::LoadResString(id);
        size_t n = 0;
        for (size_t at = link->Log().find(text); at != std::string::npos; at = link->Log().find(text, at + 1)) ++n;
        return n;
    }

    std::unique_ptr<sim::V5Sim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<V5TestHost> host;
    CDlgV5SwSettings* fob = nullptr;
};

TEST_F(V5SettingsDlgTest, ReadShowsTheWindowAndApplyWritesWhatItShows) {
    Connect();
    fob->ReadDevice();
    EXPECT_TRUE(fob->ProgressWindow()->IsShown());
    ASSERT_TRUE(Drive([&] { return fob->IsShown(); }));
    EXPECT_FALSE(fob->ProgressWindow()->IsShown());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(fob->FindWindow(ids::IDC_V5_PAIR_SHOWN))->GetValue(), "4711");
    dynamic_cast<wxRadioButton*>(fob->FindWindow(ids::IDC_V5_FOB_ANY))->SetValue(true);
    Press(fob, ids::IDC_V5_FOB_APPLY);
    // Both conditions are needed: the device changes its mode on receiving the line, before its
    // acknowledgement has ended the run.
    ASSERT_TRUE(Drive([&] { return device->State().fob == 2 && !host->Fob().IsRunning(); }));
    // The field still shows 4711, but the code is written only together with the PAIRED mode.
    EXPECT_EQ(link->SentLinesStartingWith("$V2,RFSWITCH,PAIR,").size(), 0u);
}

TEST_F(V5SettingsDlgTest, ProgressCancelEndsTheRunAtTheNextSend) {
    sim::V5SimConfig silent;
    silent.silent = {"PAIR", "FOB"};
    Connect(silent);
    fob->ReadDevice();
    testsupport::RunLink(*link, 500);
    // The button only asks for the end. The run stops when the unanswered PAIR query falls due
    // again, hence the wait that follows.
    Press(fob->ProgressWindow(), CProgressDlg::IDC_PROGRESS_CANCEL);
    ASSERT_TRUE(Drive([&] { return !host->Fob().IsRunning(); }));
    EXPECT_EQ(Logged(ids::IDS_INTEG_CANCELLED), 1u);
    EXPECT_FALSE(fob->ProgressWindow()->IsShown());
    EXPECT_EQ(link->SentLines().size(), 3u);  // the ping, VER and one PAIR query
}

TEST_F(V5SettingsDlgTest, CancelAndTheBasesCloseStopTheRun) {
    sim::V5SimConfig silent;
    Connect(silent);
    fob->ReadDevice();
    ASSERT_TRUE(Drive([&] { return fob->IsShown(); }));
    // The first read needed answers to show the window. Silencing FOB only now leaves the write
    // waiting for its acknowledgement, so there is a run for Cancel to stop.
    silent.silent = {"FOB"};
    device->SetState(silent);
    Press(fob, ids::IDC_V5_FOB_APPLY);
    testsupport::RunLink(*link, 500);
    ASSERT_TRUE(host->Fob().IsRunning());
    // The dialog's own Cancel hides it and ends the run at once; the checks follow without driving
    // the link.
    Press(fob, wxID_CANCEL);
    EXPECT_FALSE(fob->IsShown());
    EXPECT_FALSE(host->Fob().IsRunning());
    EXPECT_FALSE(fob->ProgressWindow()->IsShown());
    link->ClearSent();
    // Twenty seconds would cover all the resends of the abandoned line.
    testsupport::RunLink(*link, 20000);
    EXPECT_TRUE(link->Written().empty());

    // The main window's close of a hidden dialog still ends a run.
    fob->ReadDevice();
    // FOB is still silent, so this read cannot finish and is sure to be running when Close comes.
    testsupport::RunLink(*link, 100);
    ASSERT_TRUE(host->Fob().IsRunning());
    // The qualified name calls the base class's Close directly, bypassing any override in the
    // dialog's own class.
    fob->CIntegrationsDlg::Close();
    EXPECT_FALSE(host->Fob().IsRunning());
    EXPECT_FALSE(fob->IsShown());
}

}  // namespace
