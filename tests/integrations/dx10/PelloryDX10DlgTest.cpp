// The DX10 window against the simulated module on its recorder: shown by the
// Integrations command, read (waking the module first), changed through its
// controls, written, read back; the log file holds no PIN or PUK.
#include "integrations/dx10/PelloryDX10Dlg.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "tests/integrations/dx10/DX10TestHost.h"
#include "tests/integrations/support/DriveLink.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/sim/dx10/DX10Sim.h"
#include "tests/support/WxTestApp.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DX10TestHost;
using testsupport::HostStandIn;
using testsupport::Prompt;

// Plays a user at the DX10 window: control events go in, and the control values, sent lines,
// module state, log and profile files are checked. SetUp builds module, link, host and window in
// that order because each is given the one before it. A pressed button only starts a run on the
// session; the test must then drive the link until the run has ended before it looks at results.
// File prompts are answered from a queue, so the path has to be queued before the menu command
// that asks for it.
class DlgPelloryDX10Test : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        device = std::make_unique<sim::DX10Sim>(sim::DX10SimConfig{}, [] { return testsupport::Clock().NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        link->LogToFile(root);
        host = std::make_unique<DX10TestHost>(*link);
        ASSERT_TRUE(link->Identify());
        EXPECT_EQ(link->DeviceKind(), 5);
        // Drops what Identify() sent, so the counts and first lines checked later belong to the
        // window alone.
        link->ClearSent();
        frame = new CDlgPelloryDX10(nullptr, host->Session());
        ASSERT_TRUE(frame->IsCreated());
    }
    // A test that destroyed the window itself sets frame to null first. Destroy() on a top-level
    // window puts the deletion off to the event loop, so the events are pumped while the session
    // the window refers to still exists.
    void TearDown() override {
        if (frame) {
            frame->Hide();
            frame->Destroy();
        }
        testsupport::PumpEvents();
    }
    bool Drive(const std::function<bool()>& pred) {
        return testsupport::DriveLink(*link, pred);
    }
    bool RunDone() { return Drive([this] { return !host->Session().IsRunActive(); }); }
    template <typename T>
    T* Get(int id) {
        // The cast gives null for an unknown id and also for a control of another class; the id is
        // printed with the failure.
        auto* w = dynamic_cast<T*>(frame->FindWindow(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // The event goes straight to the handler, which runs even if the button is greyed. Tests that
    // care check IsEnabled() themselves before pressing.
    void Press(int id) {
        wxCommandEvent ev(wxEVT_BUTTON, id);
        Get<wxWindow>(id)->GetEventHandler()->ProcessEvent(ev);
    }
    void Menu(int id) {
        wxCommandEvent ev(wxEVT_MENU, id);
        frame->ProcessWindowEvent(ev);
    }
    void Tick(int id, bool on = true) {
        auto* cb = Get<wxCheckBox>(id);
        // SetValue() on a check box sends no event, so the window would not notice the change
        // without the one built here.
        cb->SetValue(on);
        wxCommandEvent ev(wxEVT_CHECKBOX, id);
        ev.SetEventObject(cb);
        ev.SetInt(on);
        cb->GetEventHandler()->ProcessEvent(ev);
    }
    // Unlike the check box, a text control sends its own text event from SetValue(), so none is
    // built.
    void Type(int id, const char* text) { Get<wxTextCtrl>(id)->SetValue(text); }
    std::string Text(int id) { return Get<wxTextCtrl>(id)->GetValue().utf8_string(); }

    std::string root;
    std::unique_ptr<sim::DX10Sim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<DX10TestHost> host;
    CDlgPelloryDX10* frame = nullptr;
};

TEST_F(DlgPelloryDX10Test, ReadChangeWriteReadBackAndNoSecretInTheLog) {
    // The Integrations command 32823 shows the window; the user presses Read.
    frame->Show();
    EXPECT_FALSE(Get<wxWindow>(ids::IDC_DX10_WRITE)->IsEnabled());
    EXPECT_FALSE(Get<wxWindow>(ids::IDC_DX10_CUSTOM)->IsShown());
    EXPECT_FALSE(Get<wxWindow>(1276)->IsEnabled());
    Press(ids::IDC_DX10_READ);
    ASSERT_TRUE(RunDone());
    ASSERT_FALSE(link->Writes().empty());
    EXPECT_EQ(link->Writes().front().bytes, "*");  // the module is woken first
    // Counts one full read, because SetUp emptied the record after identification.
    EXPECT_EQ(link->SentLines().size(), 41u);
    EXPECT_EQ(Text(1251), "01705550001");
    EXPECT_EQ(Text(1276), "73915");
    EXPECT_EQ(Get<wxChoice>(1303)->GetSelection(), 1);
    testsupport::SaveScreenshot(frame, "dx10-window.png");

    // Values changed through the controls, checked, written.
    Tick(1239);  // caller 2
    EXPECT_TRUE(Get<wxWindow>(1252)->IsEnabled());
    Type(1252, "0044777");
    Type(1262, "24135");
    Tick(1272);  // the PUK entry takes the PIN entry with it
    EXPECT_TRUE(Get<wxCheckBox>(1271)->GetValue());
    Type(1276, "1357");
    Type(1277, "97531864");
    Tick(1284);
    Type(1288, "20");
    Press(ids::IDC_DX10_CHECK);
    // 20 is refused: the edit turns red and Write stays greyed. With 15 the next check turns it
    // white again and frees Write.
    EXPECT_FALSE(Get<wxWindow>(ids::IDC_DX10_WRITE)->IsEnabled());
    EXPECT_EQ(Get<wxTextCtrl>(1288)->GetBackgroundColour(), wxColour(255, 0, 0));
    Type(1288, "15");
    // SetSelection() sends no event, so the window has to pick this value up from the control
    // itself.
    Get<wxChoice>(1294)->SetSelection(1);
    Press(ids::IDC_DX10_CHECK);
    ASSERT_TRUE(Get<wxWindow>(ids::IDC_DX10_WRITE)->IsEnabled());
    EXPECT_EQ(Get<wxTextCtrl>(1288)->GetBackgroundColour(), wxColour(255, 255, 255));
    link->ClearSent();
    Press(ids::IDC_DX10_WRITE);
    ASSERT_TRUE(RunDone());
    // Only changed values go out: caller 1, read as 01705550001, is not among the lines. Each
    // entry switch comes just before its value, *87#1# before the PIN in *85# and *88#1# before
    // the PUK in *86#.
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"*52#0044777#", "*42#24135#", "*87#1#", "*85#1357#",
                                                           "*88#1#", "*86#97531864#", "*20#15#", "*19#1#"}));
    EXPECT_EQ(device->Value(86).value(), "97531864");

    // Blanked first, so the texts compared below can only have come from the second read.
    Type(1252, "");
    Type(1276, "");
    Type(1288, "");
    Press(ids::IDC_DX10_READ);
    ASSERT_TRUE(RunDone());
    EXPECT_EQ(Text(1252), "0044777");
    EXPECT_EQ(Text(1262), "24135");
    EXPECT_EQ(Text(1276), "1357");
    EXPECT_EQ(Text(1277), "97531864");
    EXPECT_EQ(Text(1288), "15");
    EXPECT_EQ(Get<wxChoice>(1294)->GetSelection(), 1);

    link.reset();  // closes the log file
    std::string log;
    for (const auto& f : fs::directory_iterator(root))
        if (f.path().extension() == ".log") log += testsupport::ReadLogFile(f.path().string());
    // The masked PUK line must be present, or the searches below would also succeed on an empty
    // log. The list holds values read from the module, such as 73915, as well as typed ones; 1357
    // keeps its closing mark so that the same four digits elsewhere do not count.
    ASSERT_NE(log.find("<< *86#****#"), std::string::npos);
    for (const char* secret : {"73915", "28461937", "64208", "24135", "1357#", "97531864"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(DlgPelloryDX10Test, ProfileImportThroughTheMenuShowsTheCustomCommand) {
    const fs::path path = fs::path(root) / "site.ini";
    {
        // The inner scope ends the writer's life before the window opens the same path.
        platform::ProfileFile file(path.string());
        file.SetString("DX10", "Module ID", "5150");
        file.SetString("DX10", "SIMPIN1", "2468");
        file.SetInt("DX10", "EnableAlarmDial/SMS", 2);
        file.SetString("DX10", "CustomCmd", "93");
        file.SetString("DX10", "CustomVal", "1");
        ASSERT_TRUE(file.Save());
    }
    frame->Show();
    Prompt().QueuePath(path.string());
    Menu(ids::ID_DX10_IMPORT_PROFILE);
    EXPECT_EQ(Text(1248), "5150");
    EXPECT_EQ(Text(1276), "2468");
    EXPECT_EQ(Get<wxChoice>(1303)->GetSelection(), 2);
    // The button was hidden in the read test; the imported command 93 and value 1 bring it up, and
    // pressing it joins them as *93#1#. That this is the first line sent also shows that the
    // import itself sent none.
    ASSERT_TRUE(Get<wxWindow>(ids::IDC_DX10_CUSTOM)->IsShown());
    Press(ids::IDC_DX10_CUSTOM);
    ASSERT_TRUE(Drive([this] { return !link->SentLines().empty(); }));
    EXPECT_EQ(link->SentLines().front(), "*93#1#");

    const fs::path out = fs::path(root) / "copy.ini";
    Prompt().QueuePath(out.string());
    Menu(ids::ID_DX10_EXPORT_PROFILE);
    platform::ProfileFile copy(out.string());
    ASSERT_TRUE(copy.Load());
    EXPECT_EQ(copy.GetString("DX10", "SIMPIN1"), "2468");
    // The exported file holds the PIN in plain text, so nobody but its owner may read or write it.
    // The mask leaves out the special mode bits.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The window's values outlive it in the settings, the PIN excepted.
    frame->Hide();
    // Pumping the events carries out the deletion, after which the settings are looked at. The
    // null pointer keeps TearDown from destroying the window twice.
    frame->Destroy();
    frame = nullptr;
    testsupport::PumpEvents();
    EXPECT_EQ(platform::GetProfileString("DX10", "Module ID"), "5150");
    // Asks for the key itself, since an empty string could also mean a key stored without a value.
    EXPECT_FALSE(platform::Profile().HasKey("DX10", "SIMPIN1"));
}

TEST_F(DlgPelloryDX10Test, CloseBoxHidesTheWindow) {
    frame->Show();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
    // A close that can be vetoed is what the user's close box sends; the window may refuse it and
    // hide, and stays alive for TearDown.
    close.SetCanVeto(true);
    frame->ProcessWindowEvent(close);
    EXPECT_FALSE(frame->IsShown());
}

}  // namespace
