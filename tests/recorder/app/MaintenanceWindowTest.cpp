// The real main window against the recorder simulator on the virtual clock:
// the clock warning of the identification chain and the clock dialog, VOX
// on and off, erasing and low-level formatting the memory, the bad-block
// report and leaving test mode, with the replies a faulty recorder sends.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/timectrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "recorder/dialect/RecorderClock.h"
#include "recorder/dialect/RecorderCommandTable.h"
#include "recorder/dialect/CommandLineRules.h"
#include "recorder/dialogs/EraseDlg.h"
#include "recorder/dialogs/LowLevelFormatDlg.h"
#include "recorder/dialogs/RtcSyncErrorDlg.h"
#include "recorder/dialogs/SyncDeviceTimeDlg.h"
#include "recorder/dialogs/TestModeOnDlg.h"
#include "recorder/dialogs/VoxEnableDlg.h"
#include "tests/recorder/app/RecorderWindowFixture.h"

namespace {

using platform::ScriptedPrompt;
using testsupport::Clock;
using testsupport::Prompt;

sim::SimRecording Recording(uint16_t number, uint32_t pages) {
    sim::SimRecording r;
    r.number = number;
    r.pages = pages;
    // The seed depends on the number, so the two recordings do not share one.
    r.seed = 40 + number;
    return r;
}

sim::RecorderSimConfig TwoRecordings() {
    sim::RecorderSimConfig c;
    c.recordings = {Recording(1, 150), Recording(2, 40)};
    return c;
}

// Reads the string table at each call, so the expected texts follow the table and are not repeated
// here.
std::string S(uint32_t id) { return platform::LoadResString(id); }

// Adds the steps shared by the maintenance tests: a command from the menu, a button in a dialog,
// and waiting until the recorder's answers have been read. Results are read from three places: the
// simulator's transcript, the window's log and the history of scripted prompts.
class MaintenanceWindowTest : public testsupport::RecorderWindowFixture {
protected:
    // Hands the menu event directly to the window, whatever the item's enabled state; the tests
    // check that state with MenuEnabled.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        wnd->ProcessWindowEvent(event);
        testsupport::PumpEvents();
    }
    // The event goes to the dialog's own handler with the button named as its source. Events are
    // pumped afterwards, so work the dialog posts is done on return.
    static void Press(wxWindow* dlg, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dlg->FindWindow(id));
        dlg->GetEventHandler()->ProcessEvent(click);
        testsupport::PumpEvents();
    }
    // The simulator has answered everything and the window has read it.
    void Settle() {
        // An empty output queue shows that the simulator has sent everything, not that the window
        // has read it. The second wait has a condition that is never true, so it pumps for its
        // full 30 ms and lets the last line arrive.
        PumpUntil([&] { return recorderSim->PendingOutput() == 0; });
        PumpUntil([] { return false; }, 30);
    }
    // The pointer is null before the dialog is first created and can stay set after it is hidden,
    // so both are checked.
    bool WarningShown() const { return wnd->ClockWarning() && wnd->ClockWarning()->IsShown(); }
    bool ClockDialogShown() const { return wnd->ClockDialog() && wnd->ClockDialog()->IsShown(); }
    // Leaves out dialogs and file questions and keeps the order in which the messages were shown.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& a : Prompt().History())
            if (a.kind == ScriptedPrompt::Asked::Message) texts.push_back(a.text);
        return texts;
    }
    bool Checked(int command) const { return wnd->GetMenuBar()->IsChecked(ids::MenuId(command)); }
    // The newest line sent by the recorder that starts with the prefix, or an empty string if
    // there was none. rfind with position 0 tests just the beginning of the line.
    std::string LastDeviceLine(const std::string& prefix) const {
        std::string last;
        for (const auto& e : recorderSim->Transcript())
            if (e.kind == sim::TranscriptEntry::Kind::DeviceLine && e.text.rfind(prefix, 0) == 0) last = e.text;
        return last;
    }
};

// --- The clock ---

TEST_F(MaintenanceWindowTest, ClockWarningLeftAloneClosesItselfAndTheUnattendedResumeFollows) {
    StartConfigured(TwoRecordings(), "Unattended=1\nAutoDecrypt=0\nAcceleration=32\n");
    OpenAndIdentify();
    EXPECT_EQ(wnd->ClockWarning(), nullptr);
    // An assertion failing inside the helper would leave only the helper; this wrapper ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(InterruptADownload());

    // The recorder comes back with its clock 61 s ahead.
    recorderSim->SetClockOffset(61);
    // From here the command counts cover the new connection alone.
    recorderSim->ClearTranscript();
    ASSERT_TRUE(runner->ComeBack());
    ASSERT_TRUE(Drive([&] { return wnd->IsLinkOpen() && wnd->Link().SessionEstablished(); }, 10000));
    AlignClockQuestionToWallSecond();
    ASSERT_TRUE(Drive([&] { return WarningShown(); }, 5000));
    // Taken when the warning was first seen, so the later check can tell that it stayed for its
    // full time and was not closed early.
    const uint64_t shownAt = Clock().NowMs();
    EXPECT_TRUE(testsupport::SaveScreenshot(wnd->ClockWarning(), "clock-warning.png"));
    EXPECT_TRUE(Logged(" " + S(ids::IDS_CLOCK_DRIFTS) + "\r\n"));
    EXPECT_TRUE(wnd->ClockWarning()->ClockSetAllowed());
    EXPECT_EQ(CountHost("$V2,TIME"), 1);
    // No VOX query yet: the identification chain waits behind the warning, and the interrupted
    // download waits behind the chain.
    EXPECT_EQ(CountHost("$V2,VOX"), 0);
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    EXPECT_TRUE(wnd->Recorder().VoxQueryPending());

    // Nobody answers: 30 s later the warning has gone, the clock was read
    // again, the VOX query followed and the interrupted download resumed.
    ASSERT_TRUE(Drive([&] { return wnd->Recorder().IsDownloadRunning(); }, 40000, 200));
    EXPECT_GE(Clock().NowMs(), shownAt + CRtcSyncError::kAutoCloseMs);
    EXPECT_FALSE(WarningShown());
    // Closing the warning reads the clock once more before the chain goes on, which makes two.
    EXPECT_EQ(CountHost("$V2,TIME"), 2);
    EXPECT_EQ(CountHost("$V2,VOX"), 1);
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    // Both ends must be finished, since the simulator may still be sending when the window is
    // done, or the other way round.
    ASSERT_TRUE(DriveQuiet([&] { return !wnd->Recorder().IsDownloadRunning() && !recorderSim->TransferActive(); }));
    EXPECT_FALSE(wnd->Recorder().Download().Interrupted().set);
    // The warning never stopped the session.
    EXPECT_TRUE(wnd->Link().SessionEstablished());
}

// One way of answering the clock warning, with what it must lead to.
struct WarningCase {
    const char* name;
    int button;        // a button of the warning, or 0 for the Enter key
    bool tick;         // "do not warn again"
    bool clockRight;   // the user may set the clock
    bool clockDialog;  // the clock dialog opens
};

// gtest finds this by argument lookup and prints the case's name in messages instead of the bytes
// of the struct.
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class ClockWarningAnswerTest : public MaintenanceWindowTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(ClockWarningAnswerTest, EveryAnswerLetsTheChainGoOn) {
    const WarningCase& c = GetParam();
    sim::RecorderSimConfig config = TwoRecordings();
    // One hour behind, which is enough for the warning to appear.
    config.clockOffsetSeconds = -3600;
    // The lock refuses setting the clock (and nothing else).
    StartConfigured(config, c.clockRight ? "" : "Active=1\nConfig=512\n");
    // The link is opened 4 s after the window is shown, so the clock is moved to that point first.
    Clock().Advance(4000, Pump);
    ASSERT_TRUE(Drive([&] { return WarningShown(); }));
    CRtcSyncError* warning = wnd->ClockWarning();
    EXPECT_EQ(warning->ClockSetAllowed(), c.clockRight);
    // Exactly one of the two buttons is visible: OK for a user who may set the clock, Close for
    // one who may not.
    EXPECT_EQ(warning->FindWindow(wxID_OK)->IsShown(), c.clockRight);
    EXPECT_EQ(warning->FindWindow(CRtcSyncError::IDC_CLOSE)->IsShown(), !c.clockRight);
    // The chain has not ended while the warning is open, so its end further down is caused by the
    // answer.
    EXPECT_FALSE(ChainEnded());
    // The box is set before the answer, because the answer stores its state.
    dynamic_cast<wxCheckBox*>(warning->FindWindow(CRtcSyncError::IDC_DONT_SHOW_AGAIN))->SetValue(c.tick);
    if (c.button) {
        Press(warning, c.button);
    } else {
        // Enter reaches the dialog as a key hook, without a button event, and has to close the
        // warning even when OK is hidden.
        wxKeyEvent enter(wxEVT_CHAR_HOOK);
        enter.m_keyCode = WXK_RETURN;
        warning->GetEventHandler()->ProcessEvent(enter);
        testsupport::PumpEvents();
    }
    EXPECT_FALSE(WarningShown());
    ASSERT_TRUE(Drive([&] { return ChainEnded(); }));
    EXPECT_EQ(CountHost("$V2,TIME"), 2);
    EXPECT_EQ(CountHost("$V2,VOX"), 1);
    EXPECT_TRUE(wnd->Recorder().VoxSupported());
    // The default of -1 would show a missing key, so the choice is written in both cases: 1 when
    // ticked, 0 when not.
    EXPECT_EQ(platform::GetProfileInt("Options", "IgnoreRTC", -1), c.tick ? 1 : 0);
    EXPECT_EQ(wnd->Settings().ignoreRtc, c.tick ? 1 : 0);
    ASSERT_TRUE(PumpUntil([&] { return ClockDialogShown() == c.clockDialog; }));
    if (c.clockDialog) {
        EXPECT_TRUE(Logged(" " + S(ids::IDS_CLOCK_SHOWN) + "\r\n"));
        // While the clock dialog is open the main window is disabled, although the test goes on
        // running; closing it must enable the window again.
        EXPECT_FALSE(wnd->IsEnabled());
        Press(wnd->ClockDialog(), wxID_CANCEL);
        EXPECT_TRUE(wnd->IsEnabled());
    }

    // The next identification warns again unless told not to.
    runner->HangUp();
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); }, 5000));
    EXPECT_FALSE(WarningShown());
    EXPECT_FALSE(ClockDialogShown());
    recorderSim->ClearTranscript();
    ASSERT_TRUE(runner->ComeBack());
    ASSERT_TRUE(Drive([&] { return wnd->IsLinkOpen() && wnd->Recorder().ChainComplete(); }));
    testsupport::PumpEvents();
    // The chain is complete by now, so a warning that is still missing is one that was suppressed.
    EXPECT_EQ(WarningShown(), !c.tick);
}

// The names become part of the test names, where gtest allows letters, digits and underscores and
// requires them to be unique.
INSTANTIATE_TEST_SUITE_P(
    Answers, ClockWarningAnswerTest,
    ::testing::Values(WarningCase{"OkNeverAgain", wxID_OK, true, true, true},
                      WarningCase{"NotNow", wxID_CANCEL, false, true, false},
                      WarningCase{"CloseWithoutTheRight", CRtcSyncError::IDC_CLOSE, false, false, false},
                      WarningCase{"EnterWithoutTheRight", 0, true, false, false}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

TEST_F(MaintenanceWindowTest, SettingTheClockMakesTheNextReadingAgree) {
    sim::RecorderSimConfig config = TwoRecordings();
    config.clockOffsetSeconds = 5000;
    // The clock is 5000 s off, but the stored choice suppresses the warning, so the dialog opens
    // on command alone.
    StartConfigured(config, "IgnoreRTC=1\n");
    OpenAndIdentify();
    EXPECT_EQ(wnd->ClockWarning(), nullptr);
    Command(ids::ID_RECORDER_CLOCK);
    EXPECT_TRUE(Logged(" " + S(ids::IDS_ASKING_CLOCK) + "\r\n"));
    ASSERT_TRUE(Drive([&] { return ClockDialogShown(); }));
    // The pointer is used again after the dialog has been cancelled, so closing must hide the
    // dialog and not destroy it.
    CSyncDeviceTime* dlg = wnd->ClockDialog();
    EXPECT_FALSE(wnd->IsEnabled());
    // "01:02:03" gives 3723. Text that does not parse leaves the zeros.
    const auto secondsOfDay = [](const std::string& hms) {
        int h = 0, m = 0, sec = 0;
        std::sscanf(hms.c_str(), "%d:%d:%d", &h, &m, &sec);
        return h * 3600 + m * 60 + sec;
    };
    // The recorder's time minus the computer's, wrapped to half a day either way so that midnight
    // does no harm. With 00:00:03 against 23:59:58 the plain difference is -86395; adding 129600
    // gives 43205, the remainder stays 43205, and subtracting 43200 leaves 5.
    const auto offset = [&] {
        const DateTime now = recorder::ComputerClockNow();
        const int pc = now.Hour() * 3600 + now.Minute() * 60 + now.Second();
        return (secondsOfDay(dlg->TimeText().utf8_string()) - pc + 86400 + 43200) % 86400 - 43200;
    };
    // Two seconds of tolerance for the time that passes between the reading and the comparison.
    EXPECT_LE(std::abs(offset() - 5000), 2) << dlg->TimeText();
    EXPECT_TRUE(testsupport::SaveScreenshot(dlg, "recorder-clock.png"));

    // Set to the computer's clock: the recorder's next reading agrees within a second.
    Press(dlg, CSyncDeviceTime::IDC_SET_CLOCK);
    EXPECT_TRUE(Logged(" " + S(ids::IDS_SETTING_CLOCK) + "\r\n"));
    // The comma after TIME tells setting the clock from asking for it, which has no fields. The
    // reply timer being gone shows that the command is no longer waiting for its answer.
    ASSERT_TRUE(Drive([&] {
        return HostCommands().back().rfind("$V2,TIME,", 0) == 0 && !Clock().IsTimerSet(&wnd->Link(), TimerReply);
    }));
    EXPECT_LE(std::llabs(recorderSim->Config().clockOffsetSeconds), 1);
    ASSERT_TRUE(PumpUntil([&] { return std::abs(offset()) <= 1; })) << dlg->TimeText();
    Press(dlg, wxID_CANCEL);
    EXPECT_TRUE(wnd->IsEnabled());
    Command(ids::ID_RECORDER_CLOCK);
    // The dialog being visible is not enough: the reply must be in before the last TIME line is
    // taken from the transcript.
    ASSERT_TRUE(Drive([&] { return ClockDialogShown() && !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    const std::string reply = LastDeviceLine("$V2,ACK,TIME,");
    // Counted from 0, the fields are $V2, ACK, TIME, date and time, so the date is field 3 and the
    // time field 4.
    const auto clock = recorder::ParseRecorderClock(GetField(reply, 3), GetField(reply, 4));
    ASSERT_TRUE(clock) << reply;
    EXPECT_LE(std::llabs(clock->ToSeconds() - recorder::ComputerClockNow().ToSeconds()), 1);
    EXPECT_EQ(CountLogged(" " + S(ids::IDS_CLOCK_SHOWN) + "\r\n"), 2u);

    // A picked moment goes out exactly, and comes back to the dialog.
    dynamic_cast<wxCheckBox*>(dlg->FindWindow(CSyncDeviceTime::IDC_USE_PC_TIME))->SetValue(false);
    Clock().Advance(200, Pump);
    dynamic_cast<wxDatePickerCtrl*>(dlg->FindWindow(CSyncDeviceTime::IDC_DATE))
        ->SetValue(wxDateTime(4, wxDateTime::Jul, 2031));
    dynamic_cast<wxTimePickerCtrl*>(dlg->FindWindow(CSyncDeviceTime::IDC_TIME))->SetTime(5, 6, 7);
    Press(dlg, CSyncDeviceTime::IDC_SET_CLOCK);
    ASSERT_TRUE(Drive([&] { return dlg->DateText() == "Fri, 04 Jul 2031"; }));
    // The date goes out as year, month, day and the time as hour, minute, second, each with its
    // leading zeros.
    EXPECT_EQ(HostCommands().back(), "$V2,TIME,20310704,050607");
    // A reading nobody asked for changes nothing once the dialog is closed.
    Press(dlg, wxID_CANCEL);
    recorderSim->SendUnsolicited("$V2,ACK,TIME,20200101,000000");
    Settle();
    EXPECT_FALSE(ClockDialogShown());
    EXPECT_EQ(dlg->DateText(), "Fri, 04 Jul 2031");
    // Still two: the reading nobody asked for added no line to the log.
    EXPECT_EQ(CountLogged(" " + S(ids::IDS_CLOCK_SHOWN) + "\r\n"), 2u);
}

TEST_F(MaintenanceWindowTest, UnreadableClockReplyIsReportedAndTheChainStillEnds) {
    sim::RecorderSimConfig config = TwoRecordings();
    // Month 13, day 41 and hour 25 do not exist, so the reply has its two fields but no valid
    // moment.
    config.timeReplyOverride = "$V2,ACK,TIME,20241341,250000";
    StartConfigured(config);
    Clock().Advance(4000, Pump);
    ASSERT_TRUE(Drive([&] { return WarningShown(); }));
    // Built from the same format text as the window uses, with the two fields as the recorder sent
    // them.
    const std::string unreadable =
        " " + platform::StrPrintf(platform::LoadFormatString(ids::IDS_CLOCK_REPLY_UNREADABLE, "%s%s", "").c_str(),
                                  "20241341", "250000") + "\r\n";
    EXPECT_TRUE(Logged(unreadable)) << Log();
    EXPECT_FALSE(wnd->ClockWarning()->RecorderTime().IsValid());
    Press(wnd->ClockWarning(), wxID_CANCEL);
    ASSERT_TRUE(Drive([&] { return ChainEnded(); }));
    // Twice, because answering the warning reads the clock again and gets the same reply.
    EXPECT_EQ(CountLogged(unreadable), 2u);
    EXPECT_EQ(CountHost("$V2,VOX"), 1);
    EXPECT_FALSE(WarningShown());
    EXPECT_TRUE(wnd->Link().SessionEstablished());
    // Neither does a reply with no fields at all.
    recorderSim->SendUnsolicited("$V2,ACK,TIME");
    // The line without fields must be read before the checks, or they would pass without having
    // tested anything.
    Settle();
    EXPECT_TRUE(wnd->IsLinkOpen());
    EXPECT_FALSE(ClockDialogShown());
}

// --- VOX ---

TEST_F(MaintenanceWindowTest, VoxOnAndOffRoundTripWithTheCheckMarksFollowingTheRecorder) {
    sim::RecorderSimConfig config = TwoRecordings();
    // 300 s and level 50 are what the dialog has to show when it opens: duration step 3 and the
    // icon checked below.
    config.voxSeconds = 300;
    config.voxLevel = 50;
    StartConfigured(config);
    OpenAndIdentify();
    EXPECT_TRUE(MenuEnabled(32821));
    EXPECT_TRUE(MenuEnabled(32822));
    EXPECT_TRUE(Checked(32822));
    EXPECT_FALSE(Checked(32821));

    // VOX on: the recorder's values in the dialog; a longer duration and a higher level are sent.
    bool asked = false;
    // The function runs in place of the user while the dialog is open. If the dialog is not found
    // it cancels, and asked stays false, so the test fails on that check and not on a null
    // pointer.
    Prompt().QueueDialog([&] {
        auto* dlg = dynamic_cast<CDlgVoxEnable*>(wxWindow::FindWindowById(CDlgVoxEnable::IDD));
        if (!dlg) return platform::IDCANCEL;
        asked = true;
        EXPECT_EQ(dlg->DurationStep(), 3);
        EXPECT_EQ(dlg->LevelIcon(), 192);
        // Setting a wxSlider from code sends no event, so OnSliderMoved is called by hand to let
        // the dialog take over the value.
        dynamic_cast<wxSlider*>(dlg->FindWindow(CDlgVoxEnable::IDC_DURATION))->SetValue(7);
        dlg->OnSliderMoved(CDlgVoxEnable::IDC_DURATION);
        dynamic_cast<wxSlider*>(dlg->FindWindow(CDlgVoxEnable::IDC_LEVEL))->SetValue(70);
        dlg->OnSliderMoved(CDlgVoxEnable::IDC_LEVEL);
        Press(dlg, wxID_OK);
        return platform::IDOK;
    });
    Command(ids::ID_VOX_ON);
    ASSERT_TRUE(Drive([&] { return Checked(32821); }));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(Checked(32822));
    // Step 7 goes out as 7200 s, and the level as it stands on the slider.
    EXPECT_EQ(HostCommands().back(), "$V2,VOX,ON,7200,70");
    EXPECT_TRUE(recorderSim->Config().voxOn);
    EXPECT_EQ(recorderSim->Config().voxSeconds, 7200u);
    EXPECT_EQ(recorderSim->Config().voxLevel, 70u);
    // The request must be used up, or a later VOX reply would open the dialog again.
    EXPECT_FALSE(wnd->Recorder().VoxEnableRequested());

    // VOX off.
    Command(ids::ID_VOX_OFF);
    ASSERT_TRUE(Drive([&] { return Checked(32822); }));
    EXPECT_FALSE(Checked(32821));
    EXPECT_EQ(HostCommands().back(), "$V2,VOX,OFF");
    EXPECT_FALSE(recorderSim->Config().voxOn);

    // VOX on, then Cancel: nothing more is sent.
    const size_t sent = HostCommands().size();
    Prompt().QueueDialog([] { return platform::IDCANCEL; });
    Command(ids::ID_VOX_ON);
    ASSERT_TRUE(Drive([&] { return HostCommands().size() == sent + 1 && !wnd->Recorder().VoxEnableRequested(); }));
    // Checked a second time after everything has settled, so a command sent late would be noticed
    // too.
    Settle();
    EXPECT_EQ(HostCommands().size(), sent + 1);
    EXPECT_TRUE(Checked(32822));
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Dialog), 2);
}

TEST_F(MaintenanceWindowTest, VoxReplyWithFieldsMissingOpensTheDialogAtItsDefaults) {
    sim::RecorderSimConfig config = TwoRecordings();
    // The reply says ON but carries neither duration nor level.
    config.voxReplyOverride = "$V2,ACK,VOX,ON";
    StartConfigured(config);
    OpenAndIdentify();
    EXPECT_TRUE(Checked(32821));
    // Kept outside the function so that they can be checked after the dialog is gone. Zeros would
    // mean that it was not found.
    int step = 0, icon = 0, level = 0;
    Prompt().QueueDialog([&] {
        auto* dlg = dynamic_cast<CDlgVoxEnable*>(wxWindow::FindWindowById(CDlgVoxEnable::IDD));
        if (!dlg) return platform::IDCANCEL;
        step = dlg->DurationStep();
        icon = dlg->LevelIcon();
        level = dynamic_cast<wxSlider*>(dlg->FindWindow(CDlgVoxEnable::IDC_LEVEL))->GetValue();
        Press(dlg, wxID_OK);
        return platform::IDOK;
    });
    Command(ids::ID_VOX_ON);
    // The defaults are duration step 1, sent as 60 s, and level 10.
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,VOX,ON,60,10") == 1; }));
    EXPECT_EQ(step, 1);
    EXPECT_EQ(icon, 191);
    EXPECT_EQ(level, 10);
    EXPECT_TRUE(Logged(" " + S(ids::IDS_VOX_REPLY_INCOMPLETE) + "\r\n"));

    // A refusal opens no dialog later.
    recorderSim->SetVoxAnswer(sim::VoxAnswer::Nak);
    Command(ids::ID_VOX_ON);
    // After the refusal the request is dropped and VOX counts as not supported, which also
    // disables the menu item.
    ASSERT_TRUE(Drive([&] { return !wnd->Recorder().VoxEnableRequested() && !wnd->Recorder().VoxSupported(); }));
    EXPECT_FALSE(MenuEnabled(32821));
    EXPECT_EQ(CountLogged(" " + S(ids::IDS_NO_VOX) + "\r\n"), 1u);
    // A late reply still moves the check mark to Off, but opens no dialog because the request is
    // gone.
    recorderSim->SendUnsolicited("$V2,ACK,VOX,OFF,60,10");
    Settle();
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Dialog), 1);
    EXPECT_TRUE(Checked(32822));
}

// --- Erase, low-level format, bad blocks ---

TEST_F(MaintenanceWindowTest, EraseAsksAndWithYesTheListIsEmptyAfterwards) {
    sim::RecorderSimConfig config = TwoRecordings();
    // Puts time between the lines of the erase, so the notice and the disabled controls can be
    // seen while it runs.
    config.maintenanceLineMs = 60;
    StartConfigured(config);
    OpenAndIdentify();
    ASSERT_EQ(List()->GetItemCount(), 2);
    const std::string question = platform::StrPrintf(S(ids::IDS_ERASE_QUESTION).c_str(), "V3-01234");
    const std::string notDownloaded = platform::StrPrintf(S(ids::IDS_ERASE_NOT_DOWNLOADED).c_str(), "V3-01234");

    // No: nothing is sent.
    Prompt().QueueAnswer(platform::IDNO);
    Command(ids::ID_ERASE);
    EXPECT_EQ(Messages(), std::vector<std::string>{question});
    // The second button is the default, so pressing Enter without reading answers No.
    EXPECT_EQ(Prompt().History().back().style,
              platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2);
    // Yes, then No to the recordings not downloaded: nothing either.
    Prompt().QueueAnswer(platform::IDYES);
    Prompt().QueueAnswer(platform::IDNO);
    // The button in the window has to ask the same questions as the menu item.
    wxCommandEvent button(wxEVT_BUTTON, ids::IDC_ERASE);
    wnd->ProcessWindowEvent(button);
    testsupport::PumpEvents();
    // The history is not cleared in between: one message from the first attempt and two from this
    // one. The next attempt adds two more, which makes the five checked below.
    EXPECT_EQ(Messages(), (std::vector<std::string>{question, question, notDownloaded}));
    Settle();
    // Counted after Settle, so a command sent in spite of the No would have reached the simulator.
    EXPECT_EQ(CountHost("$V2,FMT"), 0);

    // Yes and Yes: the erase runs with its notice, the list is read again and is empty.
    Prompt().QueueAnswer(platform::IDYES);
    Prompt().QueueAnswer(platform::IDYES);
    Command(ids::ID_ERASE);
    EXPECT_EQ(Messages().size(), 5u);
    // The notice is looked for as soon as the erase has begun, since it closes itself at the end.
    ASSERT_TRUE(PumpUntil([&] { return wnd->EraseNotice() != nullptr; }));
    EXPECT_EQ(wnd->EraseNotice()->Text(), S(ids::IDS_ERASING_RECORDER) + " V3-01234.\n" + S(ids::IDS_PLEASE_WAIT));
    EXPECT_TRUE(wnd->Recorder().EraseRunning());
    EXPECT_TRUE(wnd->IsBusy());
    EXPECT_FALSE(MenuEnabled(32809));
    EXPECT_FALSE(wnd->FindWindow(ids::IDC_ERASE)->IsEnabled());
    // The first LST belongs to the identification, so the second one is the list read again after
    // the erase. Waiting for the chain and the reply timer makes sure that its answer is in before
    // the rows are counted.
    ASSERT_TRUE(Drive([&] { return wnd->EraseNotice() == nullptr && CountHost("$V2,LST") == 2 && ChainEnded() &&
                                   !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    EXPECT_FALSE(wnd->Recorder().EraseRunning());
    EXPECT_EQ(recorderSim->EraseCount(), 1);
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_TRUE(Logged("<< $V2,FMT\r\n"));
    EXPECT_TRUE(Logged(" " + S(ids::IDS_ERASING_MEMORY) + "\r\n"));
    EXPECT_TRUE(Logged(" " + S(ids::IDS_ERASE_STARTED) + ". " + S(ids::IDS_PLEASE_WAIT) + "\r\n"));
    EXPECT_TRUE(Logged(" " + S(ids::IDS_BAD_BLOCK) + ": 17\r\n"));
    EXPECT_TRUE(Logged(" " + S(ids::IDS_ERASE_FINISHED) + "! " + S(ids::IDS_ERASE_BAD_BLOCKS) + ": 2\r\n"));
    EXPECT_TRUE(MenuEnabled(32809));
    EXPECT_TRUE(wnd->FindWindow(ids::IDC_ERASE)->IsEnabled());

    // Nothing left that is not on disk: one question.
    Prompt().ClearHistory();
    Prompt().QueueAnswer(platform::IDNO);
    Command(ids::ID_ERASE);
    // With an empty list there is nothing that could be missing on disk, so the second question is
    // left out.
    EXPECT_EQ(Messages(), std::vector<std::string>{question});
}

TEST_F(MaintenanceWindowTest, EraseAndFormatAreRefusedWhileTheRecorderRecords) {
    StartConfigured(TwoRecordings());
    OpenAndIdentify();
    wxCommandEvent record(wxEVT_BUTTON, ids::IDC_RECORD_ON);
    wnd->ProcessWindowEvent(record);
    ASSERT_TRUE(Drive([&] { return wnd->Recorder().Recording(); }));
    Command(ids::ID_ERASE);
    Command(ids::ID_LOW_LEVEL_FORMAT);
    // Two refusals, one per command. They come before the erase question and before the format's
    // warning dialog, as the dialog count of 0 shows.
    EXPECT_EQ(Messages(), (std::vector<std::string>{S(ids::IDS_MAINTENANCE_REFUSED_BUSY),
                                                    S(ids::IDS_MAINTENANCE_REFUSED_BUSY)}));
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Dialog), 0);
    Settle();
    // The sum covers the commands of both operations, and neither may have been sent.
    EXPECT_EQ(CountHost("$V2,FMT") + CountHost("$V2,CHK"), 0);
}

TEST_F(MaintenanceWindowTest, LowLevelFormatShowsItsProgressAndEndsWithAMessage) {
    sim::RecorderSimConfig config = TwoRecordings();
    config.formatBlocks = 3000;
    // Three steps over 3000 blocks are 1000 blocks each, which gives the positions checked below.
    config.formatSteps = 3;
    config.maintenanceLineMs = 150;
    StartConfigured(config);
    OpenAndIdentify();

    // Cancel in the warning: nothing is sent.
    Prompt().QueueDialog([] { return platform::IDCANCEL; });
    Command(ids::ID_LOW_LEVEL_FORMAT);
    EXPECT_TRUE(Messages().empty());
    // OK, then No to the recordings not downloaded: nothing either.
    Prompt().QueueDialog([] { return platform::IDOK; });
    Prompt().QueueAnswer(platform::IDNO);
    Command(ids::ID_LOW_LEVEL_FORMAT);
    EXPECT_EQ(Messages(), std::vector<std::string>{S(ids::IDS_FORMAT_NOT_DOWNLOADED)});
    EXPECT_EQ(Prompt().History().back().caption, "");
    Settle();
    EXPECT_EQ(CountHost("$V2,CHK"), 0);

    Prompt().QueueDialog([] { return platform::IDOK; });
    Prompt().QueueAnswer(platform::IDYES);
    Command(ids::ID_LOW_LEVEL_FORMAT);
    EXPECT_TRUE(Logged(" " + S(ids::IDS_STARTING_FORMAT) + "\r\n"));
    ASSERT_TRUE(PumpUntil([&] { return wnd->FormatProgressWindow() != nullptr; }));
    // Valid while the format runs: the window removes this dialog at the end, so the pointer is
    // not used after that.
    CLowLevelFormatDlg* progress = wnd->FormatProgressWindow();
    EXPECT_EQ(progress->RecorderText(), "V3-01234");
    EXPECT_EQ(progress->TimeText(), S(ids::IDS_ESTIMATING));
    // The first count, 3000 blocks left: a total of 4096, 1096 done.
    ASSERT_TRUE(PumpUntil([&] { return progress->ProgressRange() == 4096; }));
    EXPECT_EQ(progress->PassText(), "1 of 1");
    EXPECT_EQ(progress->ProgressPos(), 1096);
    EXPECT_TRUE(wnd->IsBusy());
    EXPECT_FALSE(MenuEnabled(32787));
    EXPECT_TRUE(testsupport::SaveScreenshot(progress, "low-level-format.png"));
    // The second count leaves 2000 blocks, and 4096 - 2000 = 2096. With two counts the remaining
    // time can be estimated, so the text has changed from the one shown at the start.
    ASSERT_TRUE(PumpUntil([&] { return progress->ProgressPos() == 2096; }));
    EXPECT_NE(progress->TimeText(), S(ids::IDS_ESTIMATING));

    // The window is gone and the list has been asked for a second time, so the format has ended
    // and its result is being shown.
    ASSERT_TRUE(Drive([&] { return wnd->FormatProgressWindow() == nullptr && CountHost("$V2,LST") == 2 &&
                                   !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    EXPECT_FALSE(wnd->Recorder().EraseRunning());
    EXPECT_EQ(Messages().back(), S(ids::IDS_FORMAT_ENDED));
    EXPECT_TRUE(Logged(" " + S(ids::IDS_FORMAT_ENDED_BAD_BLOCKS) + " 2\r\n"));
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_TRUE(MenuEnabled(32787));
}

TEST_F(MaintenanceWindowTest, AFormatCutShortByASessionResetLeavesNoWindowBehind) {
    sim::RecorderSimConfig config = TwoRecordings();
    // Two passes keep the format far from its end when the session is reset in the first one.
    config.formatPasses = 2;
    config.formatSteps = 2;
    config.formatBlocks = 40000;
    config.maintenanceLineMs = 120;
    StartConfigured(config);
    OpenAndIdentify();
    Prompt().QueueDialog([] { return platform::IDOK; });
    Prompt().QueueAnswer(platform::IDYES);
    Command(ids::ID_LOW_LEVEL_FORMAT);
    // Waits for the first count, so the reset meets a format that is really under way and not one
    // just requested.
    ASSERT_TRUE(PumpUntil([&] { return wnd->FormatProgressWindow() && wnd->FormatProgressWindow()->ProgressRange() == 40000; }));
    EXPECT_EQ(wnd->FormatProgressWindow()->PassText(), "1 of 2");
    wnd->ResetSession();
    testsupport::PumpEvents();
    EXPECT_EQ(wnd->FormatProgressWindow(), nullptr);
    EXPECT_FALSE(wnd->Recorder().EraseRunning());
    // The lines still coming change nothing.
    Settle();
    // Longer than the 120 ms between two lines, so lines still coming have time to arrive and
    // could reopen the window if they were not ignored.
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(wnd->FormatProgressWindow(), nullptr);
    EXPECT_FALSE(wnd->Recorder().EraseRunning());
}

// A count as the recorder sends it, and the message that has to come of it.
struct BadBlockCase {
    const char* name;
    const char* countText;  // empty: the simulator's own count (2)
    bool flashChips;
    // A function and not a text, because the cases are set up before the tests run; the string
    // table is read when the case is checked.
    std::string (*expected)();
};

void PrintTo(const BadBlockCase& c, std::ostream* os) { *os << c.name; }

class BadBlockReportTest : public MaintenanceWindowTest, public ::testing::WithParamInterface<BadBlockCase> {};

TEST_P(BadBlockReportTest, CountIsShownAsSent) {
    const BadBlockCase& c = GetParam();
    sim::RecorderSimConfig config = TwoRecordings();
    config.badBlockCountText = c.countText;
    // Without flash chips the size of the memory is unknown, so no share of it can be given.
    if (!c.flashChips) config.flashChips.clear();
    StartConfigured(config);
    OpenAndIdentify();
    Command(ids::ID_BAD_BLOCKS);
    EXPECT_TRUE(Logged(" " + S(ids::IDS_ASKING_BAD_BLOCKS) + "\r\n"));
    ASSERT_TRUE(Drive([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages(), std::vector<std::string>{c.expected()});
    EXPECT_EQ(Prompt().History().back().style, platform::MB_ICONINFORMATION);
    // Back to 0 once the report has been shown, which is why the report sent unasked below opens
    // no message.
    EXPECT_EQ(wnd->Recorder().BadBlockMode(), 0);
    // The single bad-block lines were logged as received.
    EXPECT_TRUE(Logged(">> $V2,MSG,BAD,933\r\n"));
    // A report nobody asked for shows nothing.
    recorderSim->SendUnsolicited("$V2,MSG,BAD,END,7");
    Settle();
    EXPECT_EQ(Messages().size(), 1u);
}

// 2 of 8192 blocks are 0.024 percent, shown as 0.02%. 65536 is more than the 8192 blocks of the
// memory, so a remark takes the place of a share, and a count that is no number is quoted as it
// came.
INSTANTIATE_TEST_SUITE_P(
    Counts, BadBlockReportTest,
    ::testing::Values(
        BadBlockCase{"TwoOf8192", "", true,
                     [] { return S(ids::IDS_BAD_BLOCKS) + ": 2\r\n\r\n" + S(ids::IDS_SHARE_OF_MEMORY) + ": 0.02%"; }},
        BadBlockCase{"NoneAndNoMemoryKnown", "0", false, [] { return S(ids::IDS_BAD_BLOCKS) + ": 0"; }},
        BadBlockCase{"MoreThanTheMemory", "65536", true,
                     [] {
                         return S(ids::IDS_BAD_BLOCKS) + ": 65536\r\n\r\n" +
                                platform::StrPrintf(S(ids::IDS_MORE_BAD_BLOCKS_THAN_MEMORY).c_str(), 8192u);
                     }},
        BadBlockCase{"Unreadable", "lots", true,
                     [] { return platform::StrPrintf(S(ids::IDS_BAD_BLOCK_COUNT_UNREADABLE).c_str(), "lots"); }}),
    [](const ::testing::TestParamInfo<BadBlockCase>& info) { return std::string(info.param.name); });

// --- Test mode ---

TEST_F(MaintenanceWindowTest, TestModeNoticeThenLeavingItWithTwoUnloggedLines) {
    // Runs twice with the same steps: once with a recorder that lets the window leave test mode,
    // once with one that refuses.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        sim::RecorderSimConfig config = TwoRecordings();
        config.testMode = 1;
        config.refuseTestModeExit = refused;
        bool noticed = false;
        // Queued before the start, because the notice appears during the identification. It refers
        // to the local noticed, so it has to be used up within this round.
        Prompt().QueueDialog([&] {
            noticed = dynamic_cast<CDlgTestModeOn*>(wxWindow::FindWindowById(CDlgTestModeOn::IDD)) != nullptr;
            return platform::IDOK;
        });
        StartConfigured(config);
        OpenAndIdentify();
        EXPECT_TRUE(noticed);
        EXPECT_TRUE(Logged(" " + S(ids::IDS_IN_TEST_MODE) + "\r\n"));
        EXPECT_TRUE(wnd->Recorder().TestMode());
        EXPECT_TRUE(MenuEnabled(32815));
        // The chain did not wait for the notice.
        EXPECT_EQ(HostCommands().front(), "$V2,VER");

        // Leaves just the lines sent on leaving test mode, so the complete list can be compared
        // below.
        recorderSim->ClearTranscript();
        Command(ids::ID_LEAVE_TEST_MODE);
        EXPECT_TRUE(Logged(" " + S(ids::IDS_LEAVING_TEST_MODE) + "\r\n"));
        const std::string token = CORVANE_GUARD_TOKEN_TEXT;
        // TST,OFF is the second of the two lines, so once it has arrived both have been sent.
        ASSERT_TRUE(Drive([&] { return CountHost("$V2," + token + ",TST,OFF") == 1; }));
        Settle();
        EXPECT_EQ(HostCommands(),
                  (std::vector<std::string>{"$V2," + token + ",TST,0", "$V2," + token + ",TST,OFF"}));
        // The token goes to the recorder but must not reach the log, neither as it is nor as a
        // line with a masked token.
        EXPECT_EQ(Log().find(token), std::string::npos);
        EXPECT_EQ(Log().find("<< $V2,****"), std::string::npos);
        // The window stays in test mode when the recorder refuses, and the menu item for leaving
        // stays enabled.
        EXPECT_EQ(wnd->Recorder().TestMode(), refused);
        EXPECT_EQ(MenuEnabled(32815), refused);
        if (refused) {
            // Each line's refusal is its own message: wait for both.
            ASSERT_TRUE(Drive([&] { return Messages().size() >= 2; }));
            EXPECT_EQ(Messages(), (std::vector<std::string>{S(ids::IDS_TEST_MODE_REFUSED), S(ids::IDS_TEST_MODE_REFUSED)}));
            EXPECT_EQ(Prompt().History().back().caption, S(ids::IDS_TEST_MODE_CAPTION));
        } else {
            EXPECT_TRUE(Messages().empty());
        }
        // The next round needs fresh folders and a new window, so the fixture is taken down and
        // set up by hand. gtest's own TearDown then ends the setup made after the second round.
        TearDown();
        SetUp();
    }
}

}  // namespace
