// The recorder's clock dialog and clock warning, the VOX dialog, the
// format's progress window and the test-mode notice, each on its own on
// the virtual clock, driven through their controls and handlers.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/ColourTextCtrl.h"
#include "controls/IconStaticCtrl.h"
#include "language/ids.h"
#include "platform/OpenDocument.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/RecorderClock.h"
#include "recorder/dialect/VoxSettings.h"
#include "recorder/dialogs/LowLevelFormatDlg.h"
#include "recorder/dialogs/RtcSyncErrorDlg.h"
#include "recorder/dialogs/SyncDeviceTimeDlg.h"
#include "recorder/dialogs/TestModeOnDlg.h"
#include "recorder/dialogs/VoxEnableDlg.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::Clock;
using testsupport::Prompt;

// Handed to the virtual clock's Advance, so that the events a timer raises are handled while time
// moves, before the test looks at the result.
void Pump() { testsupport::PumpEvents(1); }

// The click goes straight to the dialog's handler and not through the button, so a hidden or
// disabled button would react as well. Tests that care about the button's state check it
// separately.
void Press(wxWindow* dlg, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dlg->FindWindow(id));
    dlg->GetEventHandler()->ProcessEvent(click);
    testsupport::PumpEvents();
}

// wxEVT_CHAR_HOOK is the event in which wxWidgets offers a key to the window before the focused
// control gets it, so this reaches the dialog's own handling of Enter and Escape.
void Key(wxWindow* dlg, int code) {
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = code;
    key.SetEventObject(dlg);
    dlg->GetEventHandler()->ProcessEvent(key);
    testsupport::PumpEvents();
}

// Gives each test a visible parent window, so that a dialog can disable and enable it. wxWidgets
// deletes a top-level window some time after Destroy, which is why TearDown pumps events: the
// frame is then gone before the next test starts.
class MaintenanceDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshUserFolders();
        owner = new wxFrame(nullptr, wxID_ANY, "owner");
        owner->Show();
    }
    void TearDown() override {
        owner->Destroy();
        testsupport::PumpEvents();
    }
    wxFrame* owner = nullptr;
};

// Follows one dialog through its whole life: a reading that runs on, the computer's time, a picked
// time, no recorder, and hiding and showing again. The steps build on each other and cannot be
// reordered freely.
TEST_F(MaintenanceDlgTest, ClockDialogRunsTheRecorderClockAndSendsThePickedMoment) {
    std::vector<DateTime> sent;
    auto* dlg = new CSyncDeviceTime(owner, [&](const DateTime& when) { sent.push_back(when); });
    ASSERT_TRUE(dlg->CreateHidden());
    dlg->Show();
    Pump();
    // The dialog is not run modally, yet it blocks its owner while shown. Each way of leaving it
    // has to enable the owner again.
    EXPECT_FALSE(owner->IsEnabled());
    dlg->SetRecorderTime(DateTime(2024, 5, 17, 10, 0, 0));
    EXPECT_EQ(dlg->TimeText(), "10:00:00");
    EXPECT_EQ(dlg->DateText(), "Fri, 17 May 2024");
    // Five seconds later, without a new reading.
    Clock().Advance(5000, Pump);
    EXPECT_EQ(dlg->TimeText(), "10:00:05");
    // One second before midnight, so that the next tick has to carry over into the date as well as
    // the time.
    dlg->SetRecorderTime(DateTime(2024, 5, 17, 23, 59, 59));
    Clock().Advance(1000, Pump);
    EXPECT_EQ(dlg->DateText(), "Sat, 18 May 2024");
    EXPECT_EQ(dlg->TimeText(), "00:00:00");

    // The computer's clock while the box is ticked: the pickers follow it and are disabled.
    auto* pc = dynamic_cast<wxCheckBox*>(dlg->FindWindow(CSyncDeviceTime::IDC_USE_PC_TIME));
    auto* date = dynamic_cast<wxDatePickerCtrl*>(dlg->FindWindow(CSyncDeviceTime::IDC_DATE));
    auto* time = dynamic_cast<wxTimePickerCtrl*>(dlg->FindWindow(CSyncDeviceTime::IDC_TIME));
    ASSERT_TRUE(pc && date && time);
    EXPECT_TRUE(pc->GetValue());
    EXPECT_FALSE(date->IsEnabled());
    Press(dlg, CSyncDeviceTime::IDC_SET_CLOCK);
    ASSERT_EQ(sent.size(), 1u);
    // The moment is taken at the press and compared afterwards, so a difference of one second is
    // allowed.
    EXPECT_LE(std::llabs(sent[0].ToSeconds() - recorder::ComputerClockNow().ToSeconds()), 1);

    // A picked moment is sent as it stands, whatever the computer's clock says.
    pc->SetValue(false);
    // SetValue sends no checkbox event, so the dialog has to notice the new state by itself as the
    // clock moves. Without this step the pickers would still be disabled.
    Clock().Advance(200, Pump);
    EXPECT_TRUE(date->IsEnabled());
    EXPECT_TRUE(time->IsEnabled());
    // wxDateTime takes day, month, year, while DateTime below takes year, month, day.
    date->SetValue(wxDateTime(4, wxDateTime::Jul, 2031));
    time->SetTime(5, 6, 7);
    Press(dlg, CSyncDeviceTime::IDC_SET_CLOCK);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], DateTime(2031, 7, 4, 5, 6, 7));
    // The dialog stays open for the acknowledgement.
    EXPECT_TRUE(dlg->IsShown());

    // No recorder: no running copy.
    dlg->EnableClock(false);
    EXPECT_EQ(dlg->TimeText(), "");
    // A second passes to show that the running copy has stopped and was not just blanked until the
    // next tick.
    Clock().Advance(1000, Pump);
    EXPECT_EQ(dlg->TimeText(), "");
    EXPECT_FALSE(date->IsEnabled());
    // Cancel hides the dialog without destroying it, so the pointer stays good and the same object
    // can be shown again.
    Press(dlg, wxID_CANCEL);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_TRUE(owner->IsEnabled());
    // Shown again: the computer's clock is the choice again, the copy runs again.
    dlg->Show();
    Pump();
    EXPECT_TRUE(pc->GetValue());
    EXPECT_NE(dlg->TimeText(), "");
    // Destroyed while still shown, which must release the owner just as Cancel does.
    dlg->Destroy();
    Pump();
    EXPECT_TRUE(owner->IsEnabled());
}

// Records what the warning asks of its surroundings. The initialiser in Make fills Actions by
// position, so its order has to match the order of that type's members. The callbacks hold this,
// so the object must stay in place while the dialog can call them.
struct WarningActions {
    int requests = 0, opened = 0;
    std::vector<int> ignore;
    CRtcSyncError::Actions Make() {
        return {[this] { ++requests; }, [this] { ++opened; }, [this](int v) { ignore.push_back(v); }};
    }
};

TEST_F(MaintenanceDlgTest, ClockWarningClosesItselfAfterThirtySecondsAndAsksForTheClock) {
    WarningActions a;
    auto* dlg = new CRtcSyncError(owner, a.Make());
    ASSERT_TRUE(dlg->CreateHidden());
    dlg->SetRecorderTime(DateTime(2024, 5, 17, 10, 0, 0));
    dlg->Show();
    // One millisecond short of the 30 seconds; the next step of 1 lands exactly on the limit and
    // closes the dialog.
    Clock().Advance(29999, Pump);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(a.requests, 0);
    Clock().Advance(1, Pump);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(a.requests, 1);
    // Two more full periods pass to show that the timer fires once and does not start again while
    // the dialog is hidden.
    Clock().Advance(60000, Pump);
    EXPECT_EQ(a.requests, 1);
    // Closing by itself is no answer from the user, so the state of the checkbox is not reported.
    EXPECT_TRUE(a.ignore.empty());
    // After 90 seconds this is still the time that was set: unlike the clock dialog, the warning
    // does not run the reading on.
    EXPECT_EQ(dlg->RecorderTime(), DateTime(2024, 5, 17, 10, 0, 0));

    // OK with the box ticked: never again, and the clock dialog.
    dlg->Show();
    dynamic_cast<wxCheckBox*>(dlg->FindWindow(CRtcSyncError::IDC_DONT_SHOW_AGAIN))->SetValue(true);
    Press(dlg, wxID_OK);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(a.opened, 1);
    EXPECT_EQ(a.requests, 1);
    EXPECT_EQ(a.ignore, std::vector<int>{1});
    // Longer than the 30 seconds, so a timer left running after OK would show up as a second
    // request.
    Clock().Advance(40000, Pump);
    EXPECT_EQ(a.requests, 1);

    // Cancel, and the close box, ask for the clock again.
    dynamic_cast<wxCheckBox*>(dlg->FindWindow(CRtcSyncError::IDC_DONT_SHOW_AGAIN))->SetValue(false);
    dlg->Show();
    Press(dlg, wxID_CANCEL);
    EXPECT_EQ(a.requests, 2);
    dlg->Show();
    dlg->Close();
    Pump();
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(a.requests, 3);
    // The 1 comes from OK with the box ticked, the two zeros from Cancel and the close box. The
    // timeout has added nothing.
    EXPECT_EQ(a.ignore, (std::vector<int>{1, 0, 0}));
    // A session reset only hides it.
    dlg->Show();
    dlg->Dismiss();
    Clock().Advance(40000, Pump);
    EXPECT_EQ(a.requests, 3);
    dlg->Destroy();
}

// Without the right to set the clock, the question and its two answers give way to a single Close
// button. Closing must still request the clock, because otherwise whatever waits for that request
// would stop here.
TEST_F(MaintenanceDlgTest, ClockWarningWithoutTheClockRightStillLetsTheChainGoOn) {
    WarningActions a;
    auto* dlg = new CRtcSyncError(owner, a.Make());
    ASSERT_TRUE(dlg->CreateHidden());
    dlg->SetClockSetAllowed(false);
    dlg->Show();
    Pump();
    EXPECT_FALSE(dlg->FindWindow(wxID_OK)->IsShown());
    EXPECT_FALSE(dlg->FindWindow(wxID_CANCEL)->IsShown());
    EXPECT_FALSE(dlg->FindWindow(CRtcSyncError::IDC_QUESTION)->IsShown());
    EXPECT_TRUE(dlg->FindWindow(CRtcSyncError::IDC_CLOSE)->IsShown());
    Press(dlg, CRtcSyncError::IDC_CLOSE);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(a.requests, 1);
    EXPECT_EQ(a.opened, 0);
    dlg->Show();
    // Enter does what the Close button does, although OK is hidden, and so adds the second
    // request.
    Key(dlg, WXK_RETURN);
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_EQ(a.requests, 2);
    // Its timer stopped with it.
    Clock().Advance(40000, Pump);
    EXPECT_EQ(a.requests, 2);
    dlg->SetClockSetAllowed(true);
    // IsShown tells a control's own state and not its parent's, so this holds although the dialog
    // itself is hidden by now.
    EXPECT_TRUE(dlg->FindWindow(wxID_OK)->IsShown());
    EXPECT_FALSE(dlg->FindWindow(CRtcSyncError::IDC_CLOSE)->IsShown());
    dlg->Destroy();
}

// The level is held between 10 and 90, so 5 and 0 show as 10 and 95 as 90. A duration is shown as
// the step that fits it: 7000 seconds becomes step 7, "2 hours", and 0 becomes the first step.
TEST_F(MaintenanceDlgTest, VoxDialogShowsTheRecorderValuesAsStepsAndIcons) {
    struct Case { int level, seconds; int step; const char* text; int icon; int shownLevel; } cases[] = {
        {50, 300, 3, "5 minutes", 192, 50}, {5, 7000, 7, "2 hours", 191, 10},
        {95, 0, 1, "1 minute", 193, 90},    {0, 0, 1, "1 minute", 191, 10},
    };
    for (const auto& c : cases) {
        CDlgVoxEnable dlg(owner);
        dlg.SetValues(c.level, c.seconds);
        // The queued function takes the user's place while Run has the dialog open, so it must be
        // queued before Run. It can capture locals by reference because Run returns before they
        // go.
        Prompt().QueueDialog([&] {
            EXPECT_EQ(dlg.DurationStep(), c.step) << c.seconds;
            EXPECT_EQ(dlg.DurationText(), c.text) << c.seconds;
            EXPECT_EQ(dlg.LevelIcon(), c.icon) << c.level;
            auto* icon = dynamic_cast<CIconStatic*>(dlg.FindWindow(CDlgVoxEnable::IDC_LEVEL_ICON));
            EXPECT_TRUE(icon && icon->HasIconSet());
            EXPECT_EQ(dynamic_cast<wxSlider*>(dlg.FindWindow(CDlgVoxEnable::IDC_LEVEL))->GetValue(), c.shownLevel);
            // The press runs the dialog's own OK handling; the returned id is what Run gives back.
            Press(&dlg, wxID_OK);
            return wxID_OK;
        });
        ASSERT_EQ(dlg.Run(), wxID_OK);
        int level = 0, seconds = 0;
        dlg.GetValues(&level, &seconds);
        EXPECT_EQ(level, c.shownLevel);
        // The value read back is that of the step and not the one put in, so 7000 seconds comes
        // out as 7200.
        EXPECT_EQ(seconds, recorder::VoxStepMinutes(c.step) * 60);
    }
    // Moving the sliders: the duration text and the icon follow.
    CDlgVoxEnable dlg(owner);
    dlg.SetValues(10, 60);
    Prompt().QueueDialog([&] {
        auto* duration = dynamic_cast<wxSlider*>(dlg.FindWindow(CDlgVoxEnable::IDC_DURATION));
        auto* level = dynamic_cast<wxSlider*>(dlg.FindWindow(CDlgVoxEnable::IDC_LEVEL));
        duration->SetValue(8);
        // Setting a slider from code raises no event, so the handler is called by hand, as a real
        // move would lead to it.
        dlg.OnSliderMoved(CDlgVoxEnable::IDC_DURATION);
        EXPECT_EQ(dlg.DurationText(), "4 hours");
        level->SetValue(70);
        dlg.OnSliderMoved(CDlgVoxEnable::IDC_LEVEL);
        EXPECT_EQ(dlg.LevelIcon(), 193);
        return wxID_CANCEL;
    });
    EXPECT_EQ(dlg.Run(), wxID_CANCEL);
}

// Nothing the user does may end this window while a format runs, so each usual way out is tried in
// turn. Only the code that made the window takes it away, with Destroy.
TEST_F(MaintenanceDlgTest, FormatProgressWindowIgnoresEnterEscapeAndTheCloseBox) {
    auto* dlg = new CLowLevelFormatDlg(owner);
    ASSERT_TRUE(dlg->CreateShown());
    auto* warning = dynamic_cast<CColourText*>(dlg->FindWindow(CLowLevelFormatDlg::IDC_WARNING));
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->GetTextColour(), 0x0000FFu);
    dlg->SetPass(1, 3);
    dlg->SetProgressRange(100000);
    dlg->SetProgressPos(40000);
    dlg->SetRecorderText("V3-01234");
    dlg->SetTimeText("12");
    EXPECT_EQ(dlg->PassText(), "1 of 3");
    EXPECT_EQ(dlg->ProgressRange(), 100000);
    EXPECT_EQ(dlg->ProgressPos(), 40000);
    EXPECT_EQ(dlg->RecorderText(), "V3-01234");
    // A position beyond the range is cut to it: 200000 becomes 100000.
    dlg->SetProgressPos(200000);
    EXPECT_EQ(dlg->ProgressPos(), 100000);
    Key(dlg, WXK_ESCAPE);
    Key(dlg, WXK_RETURN);
    dlg->Close();
    Pump();
    EXPECT_TRUE(dlg->IsShown());
    dlg->Destroy();
}

TEST_F(MaintenanceDlgTest, TestModeNoticeOpensOnlyWebAndMailLinks) {
    std::vector<std::string> opened;
    // The opener is global and holds a reference to the local list, so it has to be reset at the
    // end of the test. It also keeps a real browser from starting.
    platform::SetDocumentOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    CDlgTestModeOn dlg(owner);
    EXPECT_EQ(dlg.GetTitle(), platform::ResString(ids::IDS_TEST_MODE_TITLE));
    auto* text = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(CDlgTestModeOn::IDC_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), platform::ResString(ids::IDS_TEST_MODE_TEXT));
    EXPECT_TRUE(dlg.OpenLink("https://www.example.com/corvane2/test-mode"));
    EXPECT_FALSE(dlg.OpenLink("file:///etc/passwd"));
    // A single entry shows that the file link was turned away before the opener was reached, and
    // did not merely return false afterwards.
    EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.com/corvane2/test-mode"});
    Prompt().QueueDialog([] { return wxID_OK; });
    EXPECT_EQ(dlg.Run(), wxID_OK);
    platform::SetDocumentOpener(nullptr);
}

}  // namespace
