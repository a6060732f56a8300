// The Q2 window against the simulated unit: both outputs, the reaction
// name and the number edits that follow their checks; a write with no
// question, read back the same, the fifth timer row never on the wire;
// the event download and its export; refused typing; cancel and hide
// mid-sequence; the questions of the menu.
#include "integrations/qseries/Q2Dlg.h"

#include <gtest/gtest.h>

#include "tests/integrations/qseries/QSeriesWindowScenarios.h"

namespace {

using qseries_test::QSeriesWindowTest;
using qseries_test::WindowRig;

// Takes the Q2 window through the same round of reading, changing, writing and reading back, with
// the stress on what this model adds: a second output, an editable reaction name and a fifth timer
// row that stays in the window. The settings built here fill the simulated unit, and true as the
// first argument of WindowRig picks the Q2. Writes run as a sequence that must be driven to its
// end before the unit or the sent lines are checked.
sim::QSeriesSimConfig Sample() {
    sim::QSeriesSimConfig c;
    sim::QSeriesSimSettings& s = c.settings;
    s.ctl = {"OFF", "2", "ON"};
    // The outputs field is a bit sum, 1 for output 1 and 2 for output 2, so this row's 3 switches
    // both and the 2 in the settings below switches the second alone.
    s.timers[2] = {"20250101", "120000", "28800", "604800", "ON", "3", "OFF"};
    s.movement = {"OFF", "0301234", "ON", "2", "OFF"};
    s.shock = "12";
    s.voltage = "250";
    s.triggers[1] = {"DOOR", "OFF", "0301234", "OFF", "ON", "OFF", "2"};
    s.mic = "EXT";
    return c;
}

TEST_F(QSeriesWindowTest, Q2ReadsChangesWritesAndReadsBackTheSame) {
    WindowRig rig(true, Sample());
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_FALSE(rig.Check(ids::IDC_Q_PERM_OUT1)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_Q_PERM_OUT2)->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_Q_TIMER_OUT1[2])->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_Q_TIMER_OUT2[2])->GetValue());
    EXPECT_TRUE(rig.Check(ids::IDC_Q_MOV_OUT2)->GetValue());
    EXPECT_FALSE(rig.Check(ids::IDC_Q_MOV_OUT1)->GetValue());
    EXPECT_EQ(rig.Text(ids::IDC_Q_TRG_NAME), "DOOR");
    EXPECT_TRUE(rig.Check(ids::IDC_Q_TRG_OUT2)->GetValue());
    EXPECT_EQ(rig.Text(ids::IDC_Q_VOLTAGE), "25.0");
    EXPECT_TRUE(rig.MenuChecked(ids::ID_Q_MIC_EXT));
    // Numbers out of use have their edits greyed; output 2 permanent greys its checks.
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_MOV_CALL));
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_MOV_PLAIN));
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_OUT2[0]));
    // The fifth row follows the same greying rules as the others although it is not sent.
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_TIMER_OUT2[4]));
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_MOV_OUT2));

    // While output 2 was permanent its timer checks were grey; it has to be released before row 0
    // can use it.
    rig.SetCheck(ids::IDC_Q_PERM_OUT2, false);
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_TIMER_OUT2[0]));
    rig.SetDate(0, 2027, 12, 24);
    rig.SetTime(0, 18, 45);
    // Step 2 is 1800 s and period item 3 is 604800 s, as the stored row shows.
    rig.Spin(0, 2);
    rig.SetPeriod(0, 3);
    rig.SetCheck(ids::IDC_Q_TIMER_OUT2[0], true);
    rig.SetCheck(ids::IDC_Q_TIMER_A[0], true);
    rig.Type(ids::IDC_Q_SHOCK, "99");
    // The tick comes first because the number edit is grey until its check is set.
    rig.SetCheck(ids::IDC_Q_MOV_CALL_USE, true);
    EXPECT_TRUE(rig.Enabled(ids::IDC_Q_MOV_CALL));
    rig.Type(ids::IDC_Q_MOV_CALL, "0172555");
    rig.SetCheck(ids::IDC_Q_TRG_CALL_USE, true);
    // Stored as 110, with no semicolon. The movement number typed without a D is stored as
    // 0172555; instead.
    rig.Type(ids::IDC_Q_TRG_CALL, "D110");
    rig.Type(ids::IDC_Q_TRG_NAME, "GATE 3");
    // The fifth row stays in the window.
    rig.SetDate(4, 2031, 1, 1);
    rig.SetCheck(ids::IDC_Q_TIMER_A[4], true);
    const std::vector<std::string> written = rig.Snapshot(true);

    testsupport::Prompt().ClearHistory();
    rig.Press(ids::IDC_Q_WRITE);
    EXPECT_TRUE(testsupport::Prompt().History().empty());  // the Q2 asks nothing
    ASSERT_TRUE(rig.Drive([&] { return !rig.dlg->Session().IsSequenceActive(); }));
    const sim::QSeriesSimSettings stored = rig.unit.Settings();
    // With no output permanent the field is the word OFF, not 0.
    EXPECT_EQ(stored.ctl, (std::array<std::string, 3>{"OFF", "OFF", "ON"}));
    EXPECT_EQ(stored.timers[0], (std::array<std::string, 7>{"20271224", "184500", "1800", "604800", "ON", "2", "OFF"}));
    EXPECT_EQ(stored.shock, "99");
    EXPECT_EQ(stored.movement[0], "0172555;");
    EXPECT_EQ(stored.triggers[1][0], "GATE 3");
    EXPECT_EQ(stored.triggers[1][1], "110");
    // Searches for the date, which no other row carries, so the fifth row would be caught under
    // whatever row number it was sent.
    for (const std::string& line : rig.UnitLinesSent()) EXPECT_EQ(line.find("20310101"), std::string::npos) << line;

    rig.Press(ids::IDC_Q_RESET);
    EXPECT_EQ(rig.Text(ids::IDC_Q_TRG_NAME), "TRIGGER");
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_MOV_CALL));
    EXPECT_TRUE(rig.Check(ids::IDC_Q_TIMER_A[4])->GetValue());  // the reset leaves the fifth row too
    ASSERT_TRUE(rig.ReadAndWait());
    // The snapshot holds the fifth row too. It still matches because neither the reset nor the
    // read touched that row.
    EXPECT_EQ(rig.Snapshot(true), written);
    EXPECT_TRUE(rig.unit.BadHostLines().empty());
    testsupport::SaveScreenshot(rig.dlg, "q2-window.png");
}

TEST_F(QSeriesWindowTest, Q2NumberOutOfUseIsSentAsOffAndAnEmptyNameAsTrigger) {
    WindowRig rig(true, {});
    rig.SetCheck(ids::IDC_Q_MOV_CALL_USE, true);
    rig.Type(ids::IDC_Q_MOV_CALL, "0172555");
    // Unticking leaves the typed number in the edit; the line checked below shows that the tick
    // decides, not the text.
    rig.SetCheck(ids::IDC_Q_MOV_CALL_USE, false);
    EXPECT_FALSE(rig.Enabled(ids::IDC_Q_MOV_CALL));
    rig.Type(ids::IDC_Q_TRG_NAME, "");
    rig.SetCheck(ids::IDC_Q_PERM_OUT1, true);
    rig.SetCheck(ids::IDC_Q_PERM_OUT2, true);
    // No read has been made, so the lines come from the window's starting values and the changes
    // above.
    rig.Press(ids::IDC_Q_WRITE);
    ASSERT_TRUE(rig.Drive([&] { return !rig.dlg->Session().IsSequenceActive(); }));
    const std::vector<std::string> lines = rig.UnitLinesSent();
    // One control line, four timer rows, then movement, shock, voltage, trigger and microphone.
    // That order puts movement at index 5 and the trigger at index 8.
    ASSERT_EQ(lines.size(), 10u);
    // Both outputs permanent give 1 + 2 = 3.
    EXPECT_EQ(lines[0], "$KQC,,CTL,OFF,3,OFF");
    EXPECT_EQ(lines[5], "$KQC,,MOV,OFF,OFF,OFF,OFF,OFF");
    EXPECT_EQ(lines[8], "$KQC,,TRG,2,TRIGGER,OFF,OFF,OFF,OFF,OFF,OFF");
    EXPECT_FALSE(rig.dlg->IsShown());  // a write does not show the window
}

// The true handed to each shared scenario picks the Q2.
TEST_F(QSeriesWindowTest, Q2DownloadsAWrappedEventLogAndExportsIt) { qseries_test::DownloadAndExportEvents(true); }
TEST_F(QSeriesWindowTest, Q2RefusesTypedSeparators) { qseries_test::RefuseTypedSeparators(true); }
TEST_F(QSeriesWindowTest, Q2StopsWhenCancelledOrHidden) { qseries_test::CancelAndHideMidSequence(true); }
TEST_F(QSeriesWindowTest, Q2AsksBeforeErasingOrSwitchingOff) { qseries_test::EraseAndPowerOffAsk(true); }

}  // namespace
