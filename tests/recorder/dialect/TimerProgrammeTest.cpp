/*
 * Exercises the text form of timer slots and the arithmetic around them: slot lines are built from
 * a start and a duration in seconds, read back, and the time left in a slot is worked out. The
 * tests need no fixture, since each passes values and compares the result. Refused input shows as
 * an empty string when a line is built, and as an empty optional when a line is parsed or parts
 * are combined.
 */
#include "recorder/dialect/TimerProgramme.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string>

namespace {

using recorder::ParseTimerSlotLine;
using recorder::TimerSlot;

TEST(TimerProgrammeTest, SlotLinesInTheirWireForm) {
    EXPECT_EQ(recorder::TimerSlotLine(0, DateTime(2024, 5, 17, 10, 0, 0), 7503), "$V2,TMR,PGM,0,20240517,100000,7503\r\n");
    // 5403599 is 1500 * 3600 + 59 * 60 + 59, the longest duration the parser below still accepts.
    EXPECT_EQ(recorder::TimerSlotLine(18, DateTime(2099, 12, 31, 23, 59, 59), 5403599),
              "$V2,TMR,PGM,18,20991231,235959,5403599\r\n");
    // Clearing has no command of its own: it is an ordinary slot line with a fixed date and a
    // duration of 0.
    EXPECT_EQ(recorder::TimerSlotClearLine(3), "$V2,TMR,PGM,3,20000101,000000,0\r\n");
    // Outside the pickers' range nothing is made.
    EXPECT_EQ(recorder::TimerSlotLine(0, DateTime(1999, 12, 31), 1), "");
    EXPECT_EQ(recorder::TimerSlotLine(0, DateTime::Invalid(), 1), "");
    // A locale with other digits or separators changes nothing.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the storage the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    // setlocale gives null where this locale is not installed, and the check is then skipped.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(recorder::TimerSlotLine(1, DateTime(2024, 5, 17, 1, 2, 3), 1234567),
                  "$V2,TMR,PGM,1,20240517,010203,1234567\r\n");
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TimerProgrammeTest, ListedAndAcknowledgedSlotsAreReadStrictly) {
    EXPECT_EQ(ParseTimerSlotLine("$V2,MSG,TMR,PGM,2,20240601,083000,3600"),
              (TimerSlot{2, DateTime(2024, 6, 1, 8, 30, 0), 3600}));
    EXPECT_EQ(ParseTimerSlotLine("$V2,ACK,TMR,PGM,0,20000101,000000,0"), (TimerSlot{0, DateTime(2000, 1, 1), 0}));
    // Slots beyond the dialog's rows are read; the caller leaves them out.
    EXPECT_EQ(ParseTimerSlotLine("$V2,MSG,TMR,PGM,25,20240601,083000,1")->slot, 25u);
    // 5403600 is one second over the limit, and 99999999999 does not fit in 32 bits either. An
    // extra field at the end refuses the line instead of being ignored.
    for (const char* bad : {
             "$V2,MSG,TMR,PGM,2,20240601,083000",            // no duration
             "$V2,MSG,TMR,PGM,,20240601,083000,1",           // no slot
             "$V2,MSG,TMR,PGM,x,20240601,083000,1",          // slot not a number
             "$V2,MSG,TMR,PGM,-1,20240601,083000,1",         // signed slot
             "$V2,MSG,TMR,PGM,2,2024061,083000,1",           // seven-digit date
             "$V2,MSG,TMR,PGM,2,20241301,083000,1",          // month 13
             "$V2,MSG,TMR,PGM,2,20240230,083000,1",          // 30 February
             "$V2,MSG,TMR,PGM,2,19991231,083000,1",          // before the pickers' range
             "$V2,MSG,TMR,PGM,2,90010101,083000,1",          // after it
             "$V2,MSG,TMR,PGM,2,20240601,246000,1",          // hour 24
             "$V2,MSG,TMR,PGM,2,20240601,08300,1",           // five-digit time
             "$V2,MSG,TMR,PGM,2,20240601,083000,-5",         // signed duration
             "$V2,MSG,TMR,PGM,2,20240601,083000,5403600",    // more than 1500 h 59 min 59 s
             "$V2,MSG,TMR,PGM,2,20240601,083000,99999999999",
             "$V2,MSG,TMR,PGM,2,20240601,083000,1,EXTRA",
         })
        EXPECT_FALSE(ParseTimerSlotLine(bad).has_value()) << bad;
}

TEST(TimerProgrammeTest, DurationsInTheSpinsRanges) {
    EXPECT_EQ(recorder::DurationFromParts(2, 5, 3), 7503u);
    EXPECT_EQ(recorder::DurationFromParts(1500, 59, 59), recorder::kMaxTimerSeconds);
    // Each set puts one part out of range and leaves the others at 0. The parts are signed, so a
    // negative value can be refused instead of wrapping to a large one.
    for (auto parts : {std::array<long, 3>{-5, 0, 0}, {1501, 0, 0}, {0, 60, 0}, {0, 0, 60}, {0, -1, 0}})
        EXPECT_FALSE(recorder::DurationFromParts(parts[0], parts[1], parts[2]).has_value());
    const recorder::DurationParts p = recorder::SplitDuration(7503);
    EXPECT_EQ(p.hours, 2u);
    EXPECT_EQ(p.minutes, 5u);
    EXPECT_EQ(p.seconds, 3u);
}

TEST(TimerProgrammeTest, WhatASlotStillHasToRecord) {
    const DateTime start(2024, 5, 17, 10, 0, 0);
    const int64_t t = start.ToSeconds();
    // The result is start plus duration minus clock, held between 0 and the duration: at t + 600
    // with 1800 seconds, 1200 remain.
    const struct { int64_t clock; uint32_t duration; int64_t still; } cases[] = {
        {t - 60, 1800, 1800},      // not begun: all of it
        {t + 600, 1800, 1200},     // begun 10 minutes ago with 30: 20 left
        {t + 1800, 1800, 0},       // just ended
        {t + 3600, 1800, 0},       // long over
        {t - 60, 0, 0},            // no duration
    };
    for (const auto& c : cases) EXPECT_EQ(recorder::SecondsStillToRecord(start, c.duration, c.clock), c.still) << c.clock - t;
}

TEST(TimerProgrammeTest, SpanAndClockTexts) {
    EXPECT_EQ(recorder::FormatSpan(0), "00:00:00");
    EXPECT_EQ(recorder::FormatSpan(7503), "02:05:03");
    // 360061 seconds are 100 hours and 61 seconds: the hours grow past two digits and do not roll
    // over into days.
    EXPECT_EQ(recorder::FormatSpan(360000 + 61), "100:01:01");
    // The sign stands once in front of the whole text, and the parts are those of 61 seconds.
    EXPECT_EQ(recorder::FormatSpan(-61), "-00:01:01");
    EXPECT_EQ(recorder::FormatRecorderClock(DateTime(2024, 5, 17, 10, 20, 30)), "Fri, 17 May 2024, 10:20:30");
}

}  // namespace
