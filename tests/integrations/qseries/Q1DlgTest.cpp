// The Q1 window against the simulated unit: a read fills every control, a
// changed timer, shock level and alert numbers are written (after the
// question where output 1 and the switch input meet) and read back the
// same; the enabling rules; the event download and its export; refused
// typing; cancel and hide mid-sequence; the questions of the menu.
#include "integrations/qseries/Q1Dlg.h"

#include <gtest/gtest.h>

#include "tests/integrations/qseries/QSeriesWindowScenarios.h"

namespace {

using qseries_test::QSeriesWindowTest;
using qseries_test::WindowRig;

// Takes the Q1 window through reading, changing, writing and reading again against a simulated
// unit loaded with the settings built here. WindowRig joins window, link and unit, and its first
// argument, false throughout, picks the Q1. Pressing Write only starts a sequence, so the link
// must be driven until the session is idle before the unit's settings are looked at. A snapshot
// taken before the write is the yardstick for what the last read brings back. The download,
// typing, cancel and menu tests hand over to scenarios shared with the Q2.
sim::QSeriesSimConfig Sample() {
    sim::QSeriesSimConfig c;
    sim::QSeriesSimSettings& s = c.settings;
    s.ctl = {"ON", "1", "OFF"};
    s.timers[0] = {"20240517", "081500", "3600", "86400", "OFF", "1", "ON"};
    s.movement = {"0172555;", "OFF", "OFF", "OFF", "ON"};
    s.shock = "45";
    s.voltage = "127";
    s.triggers[1] = {"TRIGGER", "0172555", "OFF", "OFF", "OFF", "ON", "1"};
    s.mic = "INT";
    return c;
}

TEST_F(QSeriesWindowTest, Q1ReadsChangesWritesAndReadsBackTheSame) {
    WindowRig rig(false, Sample());
    EXPECT_FALSE(rig.dlg->IsShown());
    ASSERT_TRUE(rig.ReadAndWait());
    // The unit's control settings were ON, 1, OFF: switch A, the outputs as a bit sum, and switch
    // C. The 1 stands for output 1.
    EXPECT_TRUE(rig.Check(ids::IDC_Q_PERM_A)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_Q_PERM_OUT1)->GetValue());
    EXPECT_FALSE(rig.Check(ids::IDC_Q_PERM_C)->GetValue());
    EXPECT_EQ(rig.Ctrl<wxDatePickerCtrl>(ids::IDC_Q_TIMER_DATE[0])->GetValue().FormatISODate(), "2024-05-17");
    // The window shows table positions, not seconds: 3600 s is duration step 4, and the repeat of
    // 86400 s is period item 2.
    EXPECT_EQ(rig.Ctrl<wxSpinButton>(ids::IDC_Q_TIMER_SPIN[0])->GetValue(), 4);
    EXPECT_EQ(rig.Text(ids::IDC_Q_TIMER_LABEL[0]), platform::LoadResString(ids::IDS_DURATION_NONE + 4));
    EXPECT_EQ(rig.Ctrl<wxChoice>(ids::IDC_Q_TIMER_PERIOD[0])->GetSelection(), 2);
    EXPECT_TRUE(rig.Check(ids::IDC_Q_TIMER_OUT1[0])->GetValue());
    // The closing semicolon marks the usual form of a call number and is not shown. The input's
    // number below came without one, and the window shows that as a leading D.
    EXPECT_EQ(rig.Text(ids::IDC_Q_MOV_CALL), "0172555");
    EXPECT_TRUE(rig.Check(ids::IDC_Q_MOV_CALL_USE)->GetValue());
    EXPECT_FALSE(rig.Check(ids::IDC_Q_MOV_PLAIN_USE)->GetValue());
    EXPECT_EQ(rig.Text(ids::IDC_Q_TRG_CALL), "D0172555");
    EXPECT_EQ(rig.Text(ids::IDC_Q_SHOCK), "45");
    EXPECT_EQ(rig.Ctrl<wxSlider>(ids::IDC_Q_SHOCK_SLIDER)->GetValue(), 45);
    // The unit counts tenths of a volt and the slider keeps that count, so 127 reads as 12.7 in
    // the edit.
    EXPECT_EQ(rig.Text(ids::IDC_Q_VOLTAGE), "12.7");
    EXPECT_EQ(rig.Ctrl<wxSlider>(ids::IDC_Q_VOLTAGE_SLIDER)->GetValue(), 127);
    EXPECT_TRUE(rig.MenuChecked(ids::ID_Q_MIC_INT));
    EXPECT_FALSE(rig.MenuChecked(ids::ID_Q_MIC_BOTH));
    // Switch A and output 1 are permanent: their timer checks are greyed.
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_A[1]));
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_OUT1[1]));
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_TIMER_C[1]));
    EXPECT_EQ(rig.main.replyTimerRequests, 0);

    // A timer, the shock level and the alert numbers change.
    rig.SetDate(1, 2026, 3, 1);
    // Together these become the fields 20260301, 063000, 7200 and 3600 in the unit: step 5 is two
    // hours and period item 1 is one hour.
    rig.SetTime(1, 6, 30);
    rig.Spin(1, 5);
    EXPECT_EQ(rig.Text(ids::IDC_Q_TIMER_LABEL[1]), platform::LoadResString(ids::IDS_DURATION_NONE + 5));
    rig.SetPeriod(1, 1);
    rig.SetCheck(ids::IDC_Q_TIMER_C[1], true);
    rig.Type(ids::IDC_Q_SHOCK, "200");
    EXPECT_EQ(rig.Ctrl<wxSlider>(ids::IDC_Q_SHOCK_SLIDER)->GetValue(), 200);
    rig.SetCheck(ids::IDC_Q_MOV_PLAIN_USE, true);
    rig.Type(ids::IDC_Q_MOV_PLAIN, "0301999");
    rig.SetCheck(ids::IDC_Q_TRG_PLAIN_USE, true);
    rig.Type(ids::IDC_Q_TRG_PLAIN, "112");
    rig.Type(ids::IDC_Q_TRG_CALL, "D0049301234");
    // Taken before Write and compared after the last read, so a value lost or altered on the way
    // to the unit or back shows up.
    const std::vector<std::string> written = rig.Snapshot(false);

    // Output 1 is permanent and the switch input alerts numbers: the Q1 asks.
    testsupport::Prompt().ClearHistory();
    // The first answer is No, and the line count below must still be that of the read. The second
    // press is answered Yes and starts the sequence.
    testsupport::Prompt().QueueAnswer(platform::IDNO);
    rig.Press(ids::IDC_Q_WRITE);
    ASSERT_EQ(testsupport::Prompt().History().size(), 1u);
    EXPECT_EQ(testsupport::Prompt().History()[0].text, platform::LoadResString(ids::IDS_Q_WRITE_QUESTION));
    EXPECT_EQ(testsupport::Prompt().History()[0].caption, platform::LoadResString(ids::IDS_Q_WRITE_CAPTION));
    EXPECT_TRUE(rig.UnitLinesSent().size() == 11u);  // only the read so far
    testsupport::Prompt().QueueAnswer(platform::IDYES);
    rig.Press(ids::IDC_Q_WRITE);
    // The press returns while the write is still under way; the unit's settings are complete only
    // when the sequence has ended.
    ASSERT_TRUE(rig.Drive([&] { return !rig.dlg->Session().IsSequenceActive(); }));
    EXPECT_FALSE(rig.dlg->ProgressWindow()->IsShown());
    const sim::QSeriesSimSettings stored = rig.unit.Settings();
    EXPECT_EQ(stored.timers[1], (std::array<std::string, 7>{"20260301", "063000", "7200", "3600", "OFF", "OFF", "ON"}));
    EXPECT_EQ(stored.shock, "200");
    EXPECT_EQ(stored.movement[1], "0301999");
    // The D is a mark of the window: D0049301234 is stored without it and without a closing
    // semicolon.
    EXPECT_EQ(stored.triggers[1][1], "0049301234");
    EXPECT_EQ(stored.triggers[1][2], "112");

    // The defaults button changes the window; a read brings back what was written.
    rig.Press(ids::IDC_Q_RESET);
    // Shows that the defaults differ from what was written; otherwise the comparison after the
    // read would prove nothing.
    EXPECT_NE(rig.Snapshot(false), written);
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_EQ(rig.Snapshot(false), written);
    EXPECT_TRUE(rig.unit.BadHostLines().empty());
    testsupport::SaveScreenshot(rig.dlg, "q1-window.png");
}

TEST_F(QSeriesWindowTest, Q1EnablingFollowsThePermanentChecks) {
    WindowRig rig(false, {});
    // The timer group goes grey only when switch A, output 1 and switch C are all permanent,
    // because then a timer has nothing left to switch.
    for (int id : {ids::IDC_Q_PERM_A, ids::IDC_Q_PERM_OUT1, ids::IDC_Q_PERM_C}) rig.SetCheck(id, true);
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_GROUP));
    for (int r = 0; r < 4; ++r) {
        EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_DATE[r]));
        EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_C[r]));
    }
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_MOV_C));
    // Releasing one function brings back the group, the dates and that function's own checks.
    // Switch A and output 1 are still permanent, so theirs stay grey.
    rig.SetCheck(ids::IDC_Q_PERM_C, false);
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_TIMER_GROUP));
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(rig.Enabled(ids::IDC_Q_TIMER_DATE[r]));
        EXPECT_TRUE(rig.Enabled(ids::IDC_Q_TIMER_C[r]));
        EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_A[r]));
    }
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_MOV_C));
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_TRG_C));
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TRG_OUT1));
    // The Q1's number edits stay usable whatever their checks.
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_MOV_PLAIN));
}

TEST_F(QSeriesWindowTest, Q1ResetLeavesTheInputsOutputAlone) {
    WindowRig rig(false, {});
    // Two checks of the same input are set so that the reset can be seen to clear one and keep the
    // other.
    rig.SetCheck(ids::IDC_Q_TRG_OUT1, true);
    rig.SetCheck(ids::IDC_Q_TRG_A, true);
    rig.Press(ids::IDC_Q_RESET);
    EXPECT_TRUE(rig.Check(ids::IDC_Q_TRG_OUT1)->GetValue());
    EXPECT_FALSE(rig.Check(ids::IDC_Q_TRG_A)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_Q_PERM_A)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_Q_PERM_C)->GetValue());
    EXPECT_EQ(rig.Text(ids::IDC_Q_SHOCK), "30");
    EXPECT_EQ(rig.Text(ids::IDC_Q_VOLTAGE), "13.5");
    EXPECT_TRUE(rig.MenuChecked(ids::ID_Q_MIC_BOTH));
    // The defaults go into the controls alone; the unit hears of them only through a later write.
    EXPECT_TRUE(rig.link.sends.empty());
}

// The false handed to each shared scenario picks the Q1.
TEST_F(QSeriesWindowTest, Q1DownloadsAWrappedEventLogAndExportsIt) { qseries_test::DownloadAndExportEvents(false); }
TEST_F(QSeriesWindowTest, Q1RefusesTypedSeparators) { qseries_test::RefuseTypedSeparators(false); }
TEST_F(QSeriesWindowTest, Q1StopsWhenCancelledOrHidden) { qseries_test::CancelAndHideMidSequence(false); }
TEST_F(QSeriesWindowTest, Q1AsksBeforeErasingOrSwitchingOff) { qseries_test::EraseAndPowerOffAsk(false); }

}  // namespace
