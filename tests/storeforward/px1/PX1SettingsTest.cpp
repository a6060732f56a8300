/*
 * Calls PX1Settings directly, without a window or a unit. ApplyControlRules does two things at
 * once: it returns which boxes are enabled and it alters the settings passed in, so the first test
 * reads both afterwards. The second test shows that Initial and ResetToDefaults leave different
 * values.
 */
#include "storeforward/px1/PX1Settings.h"

#include <gtest/gtest.h>

namespace {

using namespace px1;

TEST(PX1SettingsTest, EnablingRulesFollowTheGeneralGroupAndEachGroupsOwnBoxes) {
    PX1Settings s;
    s.general = {true, false, false};  // upload: its notify goes on as well
    s.timers[1].group = {false, true, false};
    // Motion's own upload tick disables its record and notify boxes, and the general upload
    // disables its upload box, so all three end up false.
    s.motion = {true, false, false};
    const PX1ControlStates states = ApplyControlRules(s);
    EXPECT_TRUE(s.general.notify);
    EXPECT_EQ(states.general, (PX1GroupEnabled{true, false, false}));
    // Every other group's upload box is off while the general upload is on.
    EXPECT_EQ(states.timers[0], (PX1GroupEnabled{false, true, true}));
    EXPECT_EQ(states.timers[1], (PX1GroupEnabled{false, true, true}));
    EXPECT_EQ(states.motion, (PX1GroupEnabled{false, false, false}));
    EXPECT_TRUE(s.motion.notify);
    EXPECT_EQ(states.triggers[0].upload, false);

    PX1Settings r;
    // General record disables the record box of a timer row, so timers[2] gives {true, false,
    // true}; timers[0] also loses notify to its own upload tick.
    r.general = {false, true, false};
    r.timers[0].group = {true, false, false};
    const PX1ControlStates rs = ApplyControlRules(r);
    EXPECT_EQ(rs.general, (PX1GroupEnabled{false, true, true}));
    EXPECT_EQ(rs.timers[0], (PX1GroupEnabled{true, false, false}));
    EXPECT_EQ(rs.timers[2], (PX1GroupEnabled{true, false, true}));

    PX1Settings none;
    const PX1ControlStates ns = ApplyControlRules(none);
    EXPECT_EQ(ns.general, (PX1GroupEnabled{true, true, true}));
    EXPECT_EQ(ns.triggers[1], (PX1GroupEnabled{true, true, true}));
}

TEST(PX1SettingsTest, InitialValuesAndDefaults) {
    PX1Settings s = PX1Settings::Initial();
    EXPECT_EQ(s.motionValue, "30");
    EXPECT_EQ(s.voltageValue, "13.5");
    s.general = {true, true, true};
    s.timers[3] = {{true, false, true}, DateTime(2023, 1, 1), DateTime::TimeOfDay(5, 6, 7), 4, 3600};
    s.advanced[2] = "kept";
    // The row takes only the day from 17 May 13:00; its time becomes midnight.
    s.ResetToDefaults(DateTime(2024, 5, 17, 13, 0, 0));
    EXPECT_EQ(s.general, PX1Group{});
    EXPECT_EQ(s.timers[3].date, DateTime(2024, 5, 17));
    EXPECT_EQ(s.timers[3].time, DateTime::TimeOfDay(0, 0, 0));
    EXPECT_EQ(s.timers[3].intervalIndex, 0);
    EXPECT_EQ(s.timers[3].repeatSeconds, 0u);
    EXPECT_EQ(s.motionValue, "10");
    EXPECT_EQ(s.voltageValue, "25.5");
    EXPECT_EQ(s.advanced[2], "kept");
}

}  // namespace
