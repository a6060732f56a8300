// The T2 window against the simulated transmitter: opened by the
// Integrations command, read, changed through its controls, written and
// read back; frequencies at and beyond the limits.
#include "integrations/t2/Tarn2Dlg.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "tests/integrations/support/DriveLink.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/integrations/t2/T2TestHost.h"
#include "tests/sim/t2/T2Sim.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::HostStandIn;
using testsupport::Prompt;
using testsupport::T2TestHost;

class Tarn2DlgTest : public ::testing::Test {
protected:
    // The simulated transmitter and the test share one clock, so driving the link moves both. No
    // window is made here: dlg stays null until the session first asks its host for a dialog.
    void Connect(sim::T2SimConfig config = {}) {
        testsupport::FreshUserFolders();
        device = std::make_unique<sim::T2Sim>(config, [] { return testsupport::Clock().NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        // Called through the host's CreateTransmitterDialog. dlg is stored before IsCreated is
        // checked, so TearDown also destroys a window whose creation failed, while the session
        // gets null for it.
        host = std::make_unique<T2TestHost>(*link, [this](integrations::T2Session& s) {
            dlg = new CTarn2Dlg(nullptr, s);
            return dlg->IsCreated() ? dlg : nullptr;
        });
        ASSERT_TRUE(link->Identify());
    }
    // wx puts off deleting a top-level window after Destroy, so the events are pumped here, while
    // host and the session the window was built on still exist; the fixture's members go only
    // after TearDown.
    void TearDown() override {
        if (dlg) {
            dlg->Hide();
            dlg->Destroy();
        }
        testsupport::PumpEvents();
    }
    bool Drive(const std::function<bool()>& pred) {
        return testsupport::DriveLink(*link, pred);
    }
    // The Integrations command 32819, then the read until the window shows.
    bool OpenFromMenu() {
        // A window left up by an earlier read would satisfy the wait below at once, before the new
        // read has finished.
        if (dlg) dlg->Hide();
        host->Session().OpenTransmitterSettings();
        return Drive([this] { return dlg && dlg->IsShown(); });
    }
    template <typename T>
    T* Get(int id) {
        // A missing id and a control of another type both give null here; the recorded failure
        // names the id.
        auto* w = dynamic_cast<T*>(dlg->FindWindow(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    std::string Frequency() { return Get<wxTextCtrl>(ids::IDC_T2_FREQUENCY)->GetValue().utf8_string(); }
    void TypeFrequency(const char* text) { Get<wxTextCtrl>(ids::IDC_T2_FREQUENCY)->SetValue(text); }
    void Click(int radio) {
        auto* rb = Get<wxRadioButton>(radio);
        // SetValue moves the selection but raises no event, so the event a real click would bring
        // is sent by hand, after the button has its new state.
        rb->SetValue(true);
        wxCommandEvent ev(wxEVT_RADIOBUTTON, radio);
        ev.SetEventObject(rb);
        dlg->ProcessWindowEvent(ev);
    }
    bool Checked(int radio) { return Get<wxRadioButton>(radio)->GetValue(); }
    void PressWrite() {
        wxCommandEvent ev(wxEVT_BUTTON, ids::IDC_T2_WRITE);
        dlg->ProcessWindowEvent(ev);
    }
    void PressEnter() {
        // A dialog gets the char hook before the focused control gets the key, so Enter works here
        // without any control having the focus.
        wxKeyEvent ev(wxEVT_CHAR_HOOK);
        ev.m_keyCode = WXK_RETURN;
        dlg->ProcessWindowEvent(ev);
    }
    // Lets the exchange run for two seconds of the virtual clock.
    void Settle() { testsupport::RunLink(*link, 2000); }

    // Destruction runs from the last member to the first: host holds a reference to link, and link
    // is built on device, so each must go before the one it uses.
    std::unique_ptr<sim::T2Sim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<T2TestHost> host;
    CTarn2Dlg* dlg = nullptr;
};

// Changes all three settings at once and compares the exact lines sent, then opens the window
// again so that the values shown come from the transmitter and not from what was typed.
TEST_F(Tarn2DlgTest, ReadChangeWriteAndReadBackEqual) {
    Connect();
    ASSERT_TRUE(OpenFromMenu());
    EXPECT_EQ(Frequency(), "160.1250");
    EXPECT_TRUE(Checked(ids::IDC_T2_POWER_HIGH));
    EXPECT_FALSE(Checked(ids::IDC_T2_POWER_LOW));
    EXPECT_TRUE(Checked(ids::IDC_T2_SCRAMBLER_OFF));
    EXPECT_EQ(Get<wxTextCtrl>(ids::IDC_T2_SECOND_VALUE)->GetValue(), "12.5");
    EXPECT_TRUE(Get<wxStaticBox>(ids::IDC_T2_SCRAMBLER_GROUP)->IsEnabled());
    testsupport::SaveScreenshot(dlg, "t2-dialog.png");

    TypeFrequency("171.0375");
    Click(ids::IDC_T2_POWER_LOW);
    Click(ids::IDC_T2_SCRAMBLER_ON);
    EXPECT_FALSE(Checked(ids::IDC_T2_POWER_HIGH));
    EXPECT_FALSE(Checked(ids::IDC_T2_SCRAMBLER_OFF));
    // Drops the queries of the opening read, so that the comparison below sees the write's lines
    // alone.
    link->ClearSent();
    PressWrite();
    // The wait ends as soon as three lines are out and the queue is empty; the settling time after
    // it lets a surplus fourth line appear and fail the comparison.
    ASSERT_TRUE(Drive([this] { return link->SentLines().size() == 3 && link->TransmitterQueueSize() == 0; }));
    Settle();
    // The window works in MHz and the line in Hz: 171.0375 becomes 171037500. Power goes first,
    // then frequency, then scrambler.
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"$T2,TX,ON,LO", "$T2,FRQ,171037500", "$T2,SCR,ON"}));

    ASSERT_TRUE(OpenFromMenu());
    EXPECT_EQ(Frequency(), "171.0375");
    EXPECT_TRUE(Checked(ids::IDC_T2_POWER_LOW));
    EXPECT_TRUE(Checked(ids::IDC_T2_SCRAMBLER_ON));
    // The second opening reuses the first window; only its values are read again.
    EXPECT_EQ(host->DialogsMade(), 1);
}

TEST_F(Tarn2DlgTest, RefusesBeyondTheLimitsAndAcceptsTheLimitItself) {
    sim::T2SimConfig config;
    config.firmware = "T2 1.00 B12";  // no limits query: 150 to 174 MHz
    // The simulated transmitter takes 140 to 180 MHz, wider than the window's 150 to 174, so a
    // refusal can only come from the window.
    config.lowerHz = 140000000;
    config.upperHz = 180000000;
    Connect(config);
    ASSERT_TRUE(OpenFromMenu());
    link->ClearSent();
    Prompt().ClearHistory();
    // One step of the last decimal, 100 Hz, above the upper limit.
    TypeFrequency("174.0001");
    PressEnter();
    Settle();
    EXPECT_TRUE(link->Written().empty());
    ASSERT_EQ(Prompt().History().size(), 1u);
    EXPECT_EQ(Prompt().History()[0].text, platform::LoadResString(ids::IDS_T2_FREQUENCY_REFUSED));
    // A refused entry is cleared, not put back to the last frequency read.
    EXPECT_EQ(Frequency(), "");

    // The lower limit itself is accepted. A whole number is enough: 150 goes out as 150000000 and
    // is shown as 150.0000 once the exchange is over.
    TypeFrequency("150");
    PressEnter();
    ASSERT_TRUE(Drive([this] { return device->State().frequencyHz == 150000000; }));
    EXPECT_EQ(link->SentLinesStartingWith("$T2,FRQ,"), std::vector<std::string>{"$T2,FRQ,150000000"});
    Settle();
    EXPECT_EQ(Frequency(), "150.0000");
}

// Three things go wrong at once: the version holds no number, there is no scrambler, and the
// transmitter refuses the power query. The read must still end with the window shown.
TEST_F(Tarn2DlgTest, NonNumericVersionStillShowsTheWindow) {
    sim::T2SimConfig config;
    config.firmware = "T2 x.y";
    config.hasScrambler = false;
    config.refuseTx = true;
    Connect(config);
    ASSERT_TRUE(OpenFromMenu());
    // Neither power was reported, and neither is shown as chosen.
    EXPECT_FALSE(Checked(ids::IDC_T2_POWER_HIGH));
    EXPECT_FALSE(Checked(ids::IDC_T2_POWER_LOW));
    EXPECT_FALSE(Get<wxRadioButton>(ids::IDC_T2_SCRAMBLER_ON)->IsEnabled());
    // The unreadable version is reported in the communications log.
    EXPECT_NE(link->Log().find(platform::LoadResString(ids::IDS_T2_VERSION_UNREADABLE)), std::string::npos);
}

}  // namespace
