// The W2 Plus window against the simulated receiver: shown by the
// Integrations command, filled by its queries, changed through its controls,
// applied and read back; a lost link greys it; bad input sends nothing.
#include "integrations/w2plus/W2PlusDlg.h"

#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "tests/integrations/support/DriveLink.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/integrations/w2plus/W2PlusTestHost.h"
#include "tests/sim/w2plus/W2PlusSim.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::HostStandIn;
using testsupport::Prompt;
using testsupport::W2PlusTestHost;

// Runs the real window on a session whose link and receiver are simulated. The tests act on the
// controls by id and then let link time pass with Settle(), because queries and replies need that
// time to travel.
class W2PlusDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshUserFolders();
        // The receiver reads the shared test clock, so its notion of time moves together with the
        // link's.
        device = std::make_unique<sim::W2PlusSim>(sim::W2PlusSimConfig{}, [] { return testsupport::Clock().NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        host = std::make_unique<W2PlusTestHost>(*link);
        ASSERT_TRUE(link->Identify());
        EXPECT_EQ(link->DeviceKind(), 6);
        dlg = new CDlgW2Plus(nullptr, host->Session());
        ASSERT_TRUE(dlg->IsCreated());
    }
    void TearDown() override {
        dlg->Hide();
        // wx defers the deletion of a top-level window, so the events are pumped here, while the
        // host and the session the window was given still exist.
        dlg->Destroy();
        testsupport::PumpEvents();
    }
    bool Drive(const std::function<bool()>& pred) {
        return testsupport::DriveLink(*link, pred);
    }
    void Settle(uint64_t ms = 3000) { testsupport::RunLink(*link, ms); }
    template <typename T>
    T* Get(int id) {
        auto* w = dynamic_cast<T*>(dlg->FindWindow(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    bool Checked(int id) { return Get<wxRadioButton>(id)->GetValue(); }
    // Handles the click synchronously: when this returns, the button's handler has run, but the
    // lines it queued still need Settle() to go out.
    void Press(int id) {
        wxCommandEvent ev(wxEVT_BUTTON, id);
        Get<wxWindow>(id)->GetEventHandler()->ProcessEvent(ev);
    }
    std::string Channel() { return Get<wxTextCtrl>(ids::IDC_W2_CHANNEL)->GetValue().utf8_string(); }

    std::unique_ptr<sim::W2PlusSim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<W2PlusTestHost> host;
    CDlgW2Plus* dlg = nullptr;
};

TEST_F(W2PlusDlgTest, ShowApplyAndReadBackEqual) {
    EXPECT_FALSE(Get<wxWindow>(ids::IDC_W2_LED_ON)->IsEnabled());
    dlg->Show();  // the Integrations command 32829
    Settle();
    EXPECT_EQ(Channel(), "3");
    EXPECT_EQ(Get<wxSpinButton>(ids::IDC_W2_CHANNEL_SPIN)->GetValue(), 3);
    EXPECT_EQ(Get<wxGauge>(ids::IDC_W2_SIGNAL_BAR)->GetValue(), 67);
    EXPECT_TRUE(Checked(ids::IDC_W2_LNA_OFF));
    EXPECT_TRUE(Checked(ids::IDC_W2_LED_ON));
    EXPECT_TRUE(Checked(ids::IDC_W2_TONE_SECOND));
    EXPECT_TRUE(Get<wxWindow>(ids::IDC_W2_LED_ON)->IsEnabled());
    // A channel is heard (level 3): the channel is the receiver's to keep.
    EXPECT_FALSE(Get<wxWindow>(ids::IDC_W2_CHANNEL)->IsEnabled());
    testsupport::SaveScreenshot(dlg, "w2plus-dialog.png");

    // ChangeValue() sets the text without a text event and works although the field is disabled at
    // this point, so Apply has to pick up the 5 from the control itself.
    Get<wxTextCtrl>(ids::IDC_W2_CHANNEL)->ChangeValue("5");
    Get<wxRadioButton>(ids::IDC_W2_LNA_ON)->SetValue(true);
    Get<wxRadioButton>(ids::IDC_W2_LED_OFF)->SetValue(true);
    Get<wxRadioButton>(ids::IDC_W2_TONE_NONE)->SetValue(true);
    link->ClearSent();
    Press(ids::IDC_W2_APPLY);
    Settle();
    // The first four lines are compared because further queries may follow them. Channels count
    // from 0 on the wire, so the 5 in the window leaves as CHN,4.
    EXPECT_EQ(std::vector<std::string>(link->SentLines().begin(), link->SentLines().begin() + 4),
              (std::vector<std::string>{"$KRC,,CHN,4", "$KRC,,LNA,ON", "$KRC,,TON,OFF,OFF", "$KRC,,LED,OFF"}));

    Press(wxID_CANCEL);
    EXPECT_FALSE(dlg->IsShown());
    // Both controls get values that differ from what was applied while the window is hidden.
    // Finding 5 and LNA on after the next Show() therefore proves that they were read from the
    // receiver and not left over.
    Get<wxRadioButton>(ids::IDC_W2_LNA_OFF)->SetValue(true);
    Get<wxTextCtrl>(ids::IDC_W2_CHANNEL)->ChangeValue("1");
    dlg->Show();
    Settle();
    EXPECT_EQ(Channel(), "5");
    EXPECT_TRUE(Checked(ids::IDC_W2_LNA_ON));
    EXPECT_TRUE(Checked(ids::IDC_W2_LED_OFF));
    EXPECT_TRUE(Checked(ids::IDC_W2_TONE_NONE));
}

TEST_F(W2PlusDlgTest, RefusedChannelAndGarbageSendNothing) {
    dlg->Show();
    Settle();
    link->ClearSent();
    Prompt().ClearHistory();
    Get<wxTextCtrl>(ids::IDC_W2_CHANNEL)->ChangeValue("9");
    Press(ids::IDC_W2_APPLY);
    ASSERT_EQ(Prompt().History().size(), 1u);
    EXPECT_EQ(Prompt().History()[0].text, platform::LoadResString(ids::IDS_W2_CHANNEL_RANGE));
    Settle(1000);
    // The check is limited to the $KRC,, prefix because the signal poll, $KPC,,RSQ, may go on
    // during this second.
    EXPECT_TRUE(link->SentLinesStartingWith("$KRC,,").empty());

    // 4711 is a number above the scale, so the bar stops at 100. The second line has no usable
    // channel or level and must not disturb the window.
    device->SendUnsolicited("$KPA,,RSQ,4711");
    device->SendUnsolicited("$KRA,,CHN,zz,qq");
    Settle(200);
    EXPECT_EQ(Get<wxGauge>(ids::IDC_W2_SIGNAL_BAR)->GetValue(), 100);
}

TEST_F(W2PlusDlgTest, LostLinkGreysTheWindowAndHidingStopsEverything) {
    dlg->Show();
    Settle();
    sim::W2PlusSimConfig silent;
    silent.silent = true;
    device->SetState(silent);
    // 11000 ms is longer than the 9600 ms the watchdog waits after the last reply, so the loss has
    // been noticed by the end.
    Settle(11000);
    EXPECT_TRUE(host->Session().LinkLost());
    EXPECT_FALSE(Get<wxWindow>(ids::IDC_W2_LED_ON)->IsEnabled());
    EXPECT_EQ(Get<wxGauge>(ids::IDC_W2_SIGNAL_BAR)->GetValue(), 0);
    // A vetoable close is what the title bar sends; the window answers it by hiding, and the
    // object stays usable for the calls below.
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, dlg->GetId());
    close.SetCanVeto(true);
    dlg->ProcessWindowEvent(close);
    EXPECT_FALSE(dlg->IsShown());
    link->ClearSent();
    // A poll timer left running on a lost link would send after about 5200 ms, so 20 seconds of
    // silence shows that none was.
    Settle(20000);
    EXPECT_TRUE(link->Written().empty());
    dlg->StopActivity();
    EXPECT_EQ(host->Session().QueueSize(), 0u);
}

}  // namespace
