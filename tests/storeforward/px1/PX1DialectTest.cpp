/*
 * Checks both directions of the PX1 line dialect: building command lines from settings, and
 * reading replies back into settings. Builders return either their lines or the name of the
 * refused value, so a bad value yields no partial set. Parsing separates a line that belongs to
 * the dialect from one whose values were taken, and the matching of replies to queued commands
 * builds on that outcome. The remaining tests cover unit conversions, rounding to table entries
 * and the masking of passwords in logs.
 */
#include "storeforward/px1/PX1Dialect.h"

#include <gtest/gtest.h>

namespace {

using namespace px1;

// Gives the builder tests settings that are valid throughout, so a test can spoil one value and
// know which one caused a refusal. Groups are written in the order upload, record, notify.
PX1Settings Sample() {
    PX1Settings s;
    s.general = {false, true, false};
    for (int n = 0; n < kPX1TimerRows; ++n) {
        PX1TimerRow& r = s.timers[static_cast<size_t>(n)];
        r.date = DateTime(2024, 6, 1 + n);
        r.time = DateTime::TimeOfDay(8 + n, 30, 0);
        // The index selects an interval in steps of 900 seconds, so rows 0 to 4 go out as 0, 900,
        // 1800, 2700 and 3600.
        r.intervalIndex = n;
        r.repeatSeconds = n == 1 ? 86400 : 0;
    }
    s.timers[2].group = {true, false, true};
    s.motion = {false, true, true};
    s.motionValue = "45";
    s.voltageValue = "12.5";
    s.triggers[0] = {false, true, true};
    // The position is the slot number: 0 is a voltage, 1 to 5 are FTP user, password, host, port
    // and path, 6 to 8 are PPP access point, password and user, 9 is the segment size, and the
    // notification values start at 10. Slots 4 and 11 are empty, which the network lines treat
    // differently.
    s.advanced = {"11.5", "user", "pass", "ftp.example.org", "", "/up", "apn", "ppp-pass", "ppp-user", "20",
                  "+447700900123", "", "c", "d", "e", "f"};
    return s;
}

TEST(PX1DialectTest, TheWriteButtonSendsTheTenSettingsLines) {
    // The VLT line draws on two places: 115 is advanced slot 0 ("11.5") and 125 is voltageValue
    // ("12.5"), both in tenths of a volt. Its mode words equal those of the motion line, and
    // Sample sets no separate group for voltage. The trigger lines write ON where the others write
    // SMS.
    const PX1Lines lines = BuildWriteLines(Sample());
    ASSERT_TRUE(lines.Ok()) << lines.refused;
    EXPECT_EQ(lines.lines, (std::vector<std::string>{
                               "$KSC,,GEN,REC,OFF\r\n",
                               "$KSC,,MOV,REC,SMS,,,45\r\n",
                               "$KSC,,VLT,REC,SMS,,,115,125,\r\n",
                               "$KSC,,TGR,0,REC,ON,,\r\n",
                               "$KSC,,TGR,1,OFF,OFF,,\r\n",
                               "$KSC,,TMR,PGM,0,OFF,OFF,20240601,083000,0,0,\r\n",
                               "$KSC,,TMR,PGM,1,OFF,OFF,20240602,093000,900,86400,\r\n",
                               "$KSC,,TMR,PGM,2,UPL,SMS,20240603,103000,1800,0,\r\n",
                               "$KSC,,TMR,PGM,3,OFF,OFF,20240604,113000,2700,0,\r\n",
                               "$KSC,,TMR,PGM,4,OFF,OFF,20240605,123000,3600,0,\r\n",
                           }));
}

TEST(PX1DialectTest, TheNetworkLinesSendEmptySlotsAsOffButTheFtpPortAsItIs) {
    PX1AdvancedValues v = Sample().advanced;
    // The fields follow the order of the line, not of the slots: FTP takes slots 3, 4, 1, 2 and 5.
    // The values "c" to "f" in slots 12 to 15 do not appear in the NOT line.
    EXPECT_EQ(BuildAdvancedSendLines(v).lines,
              (std::vector<std::string>{"$KSC,,FTP,ftp.example.org,,user,pass,/up\r\n",
                                        "$KSC,,PPP,ppp-user,apn,ppp-pass\r\n", "$KSC,,SEGSIZE,20\r\n",
                                        "$KSC,,VLT,,,,,115,\r\n", "$KSC,,NOT,+447700900123,OFF\r\n"}));
    PX1AdvancedValues empty{};
    // The segment size is sent empty here as well, like the port, while the other cleared slots
    // become OFF.
    EXPECT_EQ(BuildAdvancedSendLines(empty).lines,
              (std::vector<std::string>{"$KSC,,FTP,OFF,,OFF,OFF,OFF\r\n", "$KSC,,PPP,OFF,OFF,OFF\r\n",
                                        "$KSC,,SEGSIZE,\r\n", "$KSC,,VLT,,,,,OFF,\r\n", "$KSC,,NOT,OFF,OFF\r\n"}));
    // A decimal comma is converted before the line is built, so it cannot split the field.
    v[0] = "12,5";
    EXPECT_EQ(BuildAdvancedSendLines(v).lines[3], "$KSC,,VLT,,,,,125,\r\n");
    PX1Settings s = Sample();
    s.advanced[0].clear();
    EXPECT_EQ(BuildVoltageLine(s).lines[0], "$KSC,,VLT,REC,SMS,,,OFF,125,\r\n");
    EXPECT_EQ(BuildSettingsFileLines(s, false).lines.size(), 10u);
    // The four additional lines fit FTP, PPP, SEGSIZE and NOT, as VLT is already among the ten.
    EXPECT_EQ(BuildSettingsFileLines(s, true).lines.size(), 14u);
    // The PIN is sent twice, and this command has no empty field before its keyword. Three digits
    // or a letter are refused.
    EXPECT_EQ(BuildPinResetLine("6193").lines, (std::vector<std::string>{"$KSC,PWD,6193,6193\r\n"}));
    EXPECT_FALSE(BuildPinResetLine("619").Ok());
    EXPECT_FALSE(BuildPinResetLine("61a3").Ok());
}

TEST(PX1DialectTest, AValueThatCouldBreakTheLineIsRefusedAndNothingIsBuilt) {
    // Each value holds something that would damage a line: a separator, a '$', a line end that
    // starts a second command, an embedded zero byte, too many characters, or a control character.
    // The zero byte needs the explicit length 3, since a plain literal would end at it.
    const struct {
        int slot;
        std::string value;
    } slots[] = {
        {1, "user,name"}, {2, "pa$$"}, {3, "host\r\n$KSC,,FMT"}, {5, std::string("a\0b", 3)},
        {9, std::string(256, '1')}, {11, "\t"}, {8, "\x7f"},
    };
    for (const auto& c : slots) {
        PX1Settings s = Sample();
        s.advanced[static_cast<size_t>(c.slot)] = c.value;
        const PX1Lines network = BuildNetworkLines(s);
        EXPECT_FALSE(network.Ok()) << c.slot;
        EXPECT_TRUE(network.lines.empty());
        // The refusal names the slot, so a caller can tell which value to point at.
        EXPECT_EQ(network.refused, "advanced value " + std::to_string(c.slot));
        EXPECT_FALSE(BuildAdvancedSendLines(s.advanced).Ok()) << c.slot;
        EXPECT_FALSE(BuildSettingsFileLines(s, true).Ok());
        EXPECT_TRUE(BuildSettingsFileLines(s, false).Ok()) << "the lines without it stay buildable";
    }
    // 255 characters are the longest value accepted, one less than the refused 256 above.
    EXPECT_TRUE([] {
        PX1Settings s = Sample();
        s.advanced[9] = std::string(255, '1');
        return BuildNetworkLines(s).Ok();
    }());
    // An empty motion value is refused, not sent as OFF, and a number must lie between 0 and 256,
    // both excluded.
    for (const char* motion : {"0", "256", "4x", "", "1,2"}) {
        PX1Settings s = Sample();
        s.motionValue = motion;
        EXPECT_EQ(BuildWriteLines(s).refused, "motion value") << motion;
    }
    // 25.6 V would be 256 tenths, one more than the largest accepted value. An exponent is not
    // read as a number.
    for (const char* volts : {"25.6", "volts", "", "1e3"}) {
        PX1Settings s = Sample();
        s.voltageValue = volts;
        EXPECT_EQ(BuildWriteLines(s).refused, "voltage value") << volts;
    }
    PX1Settings s = Sample();
    // An empty slot 0 goes out as OFF, but text that merely begins with OFF is no voltage.
    s.advanced[0] = "OFFISH";
    EXPECT_EQ(BuildVoltageLine(s).refused, "advanced value 0");
    s = Sample();
    // Timers are named from 1 in a refusal, so index 3 is reported as "timer 4".
    s.timers[3].date = DateTime::Invalid();
    EXPECT_EQ(BuildWriteLines(s).refused, "timer 4");
    s = Sample();
    // 7 seconds is not an entry of the repeat table, and building does not round it to the nearest
    // one, as reading a reply does.
    s.timers[0].repeatSeconds = 7;
    EXPECT_EQ(BuildWriteLines(s).refused, "timer 1");
}

TEST(PX1DialectTest, QueriesFormatAndClockLines) {
    EXPECT_EQ(ReadQueries(false).size(), 12u);
    const std::vector<std::string> all = ReadQueries(true);
    // The size is asserted first because the checks below index into the list.
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(all.front(), "$KSC,,VER\r\n");
    EXPECT_EQ(all[7], "$KSC,,TMR,QRY,0\r\n");
    EXPECT_EQ(all.back(), "$KSC,,NOT\r\n");
    EXPECT_EQ(FormatLine(), "$KSC,,FMT\r\n");
    const DateTime t(2024, 5, 17, 9, 5, 7);
    // The first argument chooses the parts: 0 the date, 1 the time, 2 and 3 both. The part left
    // out keeps its comma, so the other one stays in its field.
    EXPECT_EQ(TimeLine(0, t), "$KSC,,TIME,20240517,\r\n");
    EXPECT_EQ(TimeLine(1, t), "$KSC,,TIME,,090507\r\n");
    EXPECT_EQ(TimeLine(2, t), "$KSC,,TIME,20240517,090507\r\n");
    EXPECT_EQ(TimeLine(3, t), "$KSC,,TIME,20240517,090507\r\n");
    // An invalid time or an unknown choice gives no line at all.
    EXPECT_FALSE(TimeLine(2, DateTime::Invalid()));
    EXPECT_FALSE(TimeLine(4, t));
}

TEST(PX1DialectTest, WordsConversionsAndTheNearestInterval) {
    PX1Group g{true, false, false};
    // A mode word sets upload and record together, so REC also clears upload. An unknown word
    // leaves the group as it was.
    ApplyModeWord("REC", g);
    EXPECT_EQ(g, (PX1Group{false, true, false}));
    ApplyModeWord("XYZ", g);
    EXPECT_EQ(g, (PX1Group{false, true, false}));
    ApplyModeWord("OFF", g);
    EXPECT_EQ(MakeModeWord(g), "OFF");
    // Upload takes precedence when both flags are set.
    EXPECT_EQ(MakeModeWord({true, true, false}), "UPL");
    EXPECT_EQ(OffToEmpty("OFF"), "");
    // Only the whole word OFF counts as empty.
    EXPECT_EQ(OffToEmpty("OFFICE"), "OFFICE");

    // A single sign is dropped and a comma is read as a point, so "-12.5" gives 125. Empty text
    // stays empty and is no failure, unlike in the other direction below.
    const struct { const char* in; std::optional<std::string> out; } toDeci[] = {
        {"12.5", "125"}, {"13,5", "135"}, {"-12.5", "125"}, {"", ""}, {"0", "0"}, {"abc", std::nullopt},
        {"1.2.3", std::nullopt}, {"+-1", std::nullopt},
    };
    for (const auto& c : toDeci)
        EXPECT_EQ(VoltsToDeciVolts(c.in), c.out) << c.in;
    // The result carries one decimal, even for 0.
    const struct { const char* in; std::optional<std::string> out; } toVolts[] = {
        {"125", "12.5"}, {"-125", "12.5"}, {"0", "0.0"}, {"255", "25.5"}, {"OFF", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : toVolts)
        EXPECT_EQ(DeciVoltsToVolts(c.in), c.out) << c.in;

    // With entries 900 seconds apart the midpoints are 450 and 1350, and a tie goes to the lower
    // entry: 450 gives 0, 451 gives 1. Values past the last entry stay at index 8; 4000000000 also
    // exceeds the signed 32-bit range.
    const struct { uint32_t seconds; int index; } nearest[] = {
        {0, 0}, {1, 0}, {449, 0}, {450, 0}, {451, 1}, {1000, 1}, {1350, 1}, {1351, 2},
        {86400, 8}, {90000, 8}, {4000000000u, 8},
    };
    for (const auto& c : nearest)
        EXPECT_EQ(FindNearestInterval(c.seconds), c.index) << c.seconds;
    // Indexes outside 0 to 8 yield 0 seconds and do not read past the table.
    EXPECT_EQ(GetIntervalSeconds(9), 0u);
    EXPECT_EQ(GetIntervalSeconds(-1), 0u);
    // 90000 is 3600 away from a day but far from a week, so it becomes 86400.
    EXPECT_EQ(RepeatTable()[FindNearestRepeat(90000)].seconds, 86400u);
    EXPECT_EQ(RepeatTable()[FindNearestRepeat(1)].seconds, 0u);
}

TEST(PX1DialectTest, RepliesFillTheSettingsWhenTheyHaveTheirFields) {
    // applied tells whether the reply's values were taken; the check then looks at the settings. A
    // reply with too few fields, an index out of range or a talker other than KSA leaves applied
    // false.
    const struct {
        const char* line;
        bool applied;
        std::function<bool(const PX1Settings&)> check;
    } cases[] = {
        {"$KSA,P,GEN,UPL,SMS", true, [](const PX1Settings& s) { return s.general == PX1Group{true, false, true}; }},
        {"$KSA,P,GEN,UPL", false, [](const PX1Settings& s) { return s.general == PX1Group{}; }},
        {"$KSA,P,TMR,QRY,2,REC,SMS,20240229,235959,1000,90000,", true,
         [](const PX1Settings& s) {
             // 1000 seconds is rounded to 900, index 1, and 90000 to a day. The next row is the
             // same reply without its final comma: it has one field fewer and changes nothing.
             const PX1TimerRow& r = s.timers[2];
             return r.group == PX1Group{false, true, true} && r.date == DateTime(2024, 2, 29) &&
                    r.time == DateTime::TimeOfDay(23, 59, 59) && r.intervalIndex == 1 && r.repeatSeconds == 86400;
         }},
        {"$KSA,P,TMR,QRY,2,REC,SMS,20240229,235959,1000,90000", false,
         [](const PX1Settings& s) { return s.timers[2] == PX1TimerRow{}; }},
        {"$KSA,P,TMR,PGM,1,UPL,OFF,2024xx01,99,1350,-1,", true,
         [](const PX1Settings& s) {
             // Bad fields do not reject the reply. The date falls back to 2000-01-01, the time to
             // midnight and the repeat to 0, while the valid fields are still taken; 1350 is a tie
             // and goes to the lower interval.
             const PX1TimerRow& r = s.timers[1];
             return r.date == DateTime(2000, 1, 1) && r.time == DateTime::TimeOfDay(0, 0, 0) &&
                    r.intervalIndex == 1 && r.repeatSeconds == 0 && r.group.upload;
         }},
        {"$KSA,P,TMR,QRY,4,OFF,OFF,20240101,000000,99999999,604800,", true,
         [](const PX1Settings& s) { return s.timers[4].intervalIndex == 8 && s.timers[4].repeatSeconds == 604800; }},
        {"$KSA,P,TMR,QRY,5,REC,SMS,20240101,000000,900,0,", false, [](const PX1Settings&) { return true; }},
        {"$KSA,P,TMR,SET,1,REC,SMS,20240101,000000,900,0,", false, [](const PX1Settings&) { return true; }},
        {"$KSA,P,MOV,OFF,OFF,,,45", true,
         [](const PX1Settings& s) { return s.motion == PX1Group{} && s.motionValue == "45"; }},
        {"$KSA,P,MOV,OFF,OFF,,, 07 ,x", true, [](const PX1Settings& s) { return s.motionValue == "07"; }},
        {"$KSA,P,MOV,REC,SMS,,,999", true,
         [](const PX1Settings& s) { return s.motion.record && s.motion.notify && s.motionValue == "30"; }},
        {"$KSA,P,VLT,UPL,SMS,,,OFF,125,", true,
         [](const PX1Settings& s) {
             // OFF empties the threshold slot, and the reply's UPL and SMS leave the motion group
             // alone.
             return s.advanced[0].empty() && s.voltageValue == "12.5" && s.motion == PX1Group{};
         }},
        {"$KSA,P,VLT,,,,,118,garbage,", true,
         [](const PX1Settings& s) { return s.advanced[0] == "11.8" && s.voltageValue == "13.5"; }},
        // A threshold beyond what the advanced dialog holds is not taken: the
        // huge one would not come back the same from a settings file.
        {"$KSA,P,VLT,,,,,256,garbage,", false, [](const PX1Settings& s) { return s.advanced[0].empty(); }},
        {"$KSA,P,VLT,,,,,300000044073709551615,125,", true,
         [](const PX1Settings& s) { return s.advanced[0].empty() && s.voltageValue == "12.5"; }},
        {"$KSA,P,TGR,0,REC,ON,,", true, [](const PX1Settings& s) { return s.triggers[0] == PX1Group{false, true, true}; }},
        {"$KSA,P,TGR,1,UPL,SMS,,", true, [](const PX1Settings& s) { return s.triggers[1] == PX1Group{true, false, true}; }},
        {"$KSA,P,TGR,2,UPL,SMS,,", false, [](const PX1Settings& s) { return s.triggers[0] == PX1Group{}; }},
        {"$KSA,P,FTP,OFF,21,user,OFF,/up", true,
         [](const PX1Settings& s) {
             // This is the reverse of building: OFF comes back as an empty slot. In the row after
             // it, a user name with '$' is left empty while the host is kept.
             return s.advanced[3].empty() && s.advanced[4] == "21" && s.advanced[1] == "user" && s.advanced[2].empty() &&
                    s.advanced[5] == "/up";
         }},
        {"$KSA,P,FTP,host,21,us$er,pw,/up", true,
         [](const PX1Settings& s) { return s.advanced[3] == "host" && s.advanced[1].empty(); }},
        {"$KSA,P,PPP,user,apn,OFF", true,
         [](const PX1Settings& s) { return s.advanced[8] == "user" && s.advanced[6] == "apn" && s.advanced[7].empty(); }},
        {"$KSA,P,SEGSIZE,50", true, [](const PX1Settings& s) { return s.advanced[9] == "50"; }},
        {"$KSA,,NOT,+4477,OFF", true,
         [](const PX1Settings& s) { return s.advanced[10] == "+4477" && s.advanced[11].empty() && s.advanced[12].empty(); }},
        {"$KSA,P,NOT,+4477,x,a,b,c,d", true,
         [](const PX1Settings& s) { return s.advanced[11] == "x" && s.advanced[12] == "a" && s.advanced[15] == "d"; }},
        {"$KSA,P,NOT,+4477", false, [](const PX1Settings& s) { return s.advanced[10].empty(); }},
        {"$KSM,P,GEN,UPL,SMS", false, [](const PX1Settings& s) { return s.general == PX1Group{}; }},
        {"$KSN,P,GEN,UPL,SMS", false, [](const PX1Settings& s) { return s.general == PX1Group{}; }},
        {"junk$KSA,P,GEN,REC,OFF", true, [](const PX1Settings& s) { return s.general.record; }},
        {"$KSA,P,PONG,PX1", false, [](const PX1Settings&) { return true; }},
    };
    for (const auto& c : cases) {
        // Fresh settings for each row mean that a field the reply did not touch still has its
        // default.
        PX1Settings s;
        const PX1ReplyOutcome outcome = ParsePX1Reply(c.line, s);
        // Refusals and unknown keywords are consumed too, so consumed alone does not show that a
        // setting changed.
        EXPECT_TRUE(outcome.consumed) << c.line;
        EXPECT_EQ(outcome.applied, c.applied) << c.line;
        EXPECT_TRUE(c.check(s)) << c.line;
    }
    // These are left for other readers: a talker that does not match, another dialect, or a line
    // that ends before its keyword.
    for (const char* line : {"$KS,P,GEN", "$V2,PONG,0,1", "$KQA,P,GEN,UPL,SMS", "$KSA,P", ""}) {
        PX1Settings s;
        EXPECT_FALSE(ParsePX1Reply(line, s).consumed) << line;
    }
}

TEST(PX1DialectTest, AnAcknowledgementAnswersTheQueuedLineOfItsKeyword) {
    // The settings are shared because these checks use just the outcome of the parse.
    PX1Settings s;
    EXPECT_TRUE(PX1ReplyAnswers("$KSC,,GEN\r\n", ParsePX1Reply("$KSA,,GEN,OFF,OFF", s)));
    EXPECT_TRUE(PX1ReplyAnswers("$KSC,,GEN\r\n", ParsePX1Reply("$KSA,P7,GEN,OFF,OFF", s)))
        << "talker and keyword decide, not the serial";
    EXPECT_TRUE(PX1ReplyAnswers("$KSC,,TMR,QRY,3\r\n", ParsePX1Reply("$KSA,,TMR,QRY,1,OFF,OFF,1,1,1,1,", s)))
        << "any TMR acknowledgement answers any TMR command";
    // A KSN with the right keyword does not count as the answer to its command.
    EXPECT_FALSE(PX1ReplyAnswers("$KSC,,GEN\r\n", ParsePX1Reply("$KSN,,GEN", s)));
    EXPECT_FALSE(PX1ReplyAnswers("$KSC,,MOV\r\n", ParsePX1Reply("$KSA,,GEN,OFF,OFF", s)));
}

// The password is found by its position, the seventh field of an FTP line and the sixth of a PPP
// line, for commands and replies alike. The rest of the line, including its line end, is kept.
TEST(PX1DialectTest, PasswordsAreMaskedForTheLog) {
    EXPECT_EQ(PX1MaskSecrets("$KSC,,FTP,host,21,user,pass,/up\r\n"), "$KSC,,FTP,host,21,user,****,/up\r\n");
    EXPECT_EQ(PX1MaskSecrets("$KSA,P7,FTP,host,21,user,pass,/up"), "$KSA,P7,FTP,host,21,user,****,/up");
    EXPECT_EQ(PX1MaskSecrets("$KSC,,PPP,user,apn,secret\r\n"), "$KSC,,PPP,user,apn,****\r\n");
    // An empty password stays empty, so the log shows that none was set.
    EXPECT_EQ(PX1MaskSecrets("$KSA,P7,PPP,user,apn,"), "$KSA,P7,PPP,user,apn,");
    EXPECT_EQ(PX1MaskSecrets("$KSC,,GEN,UPL,SMS\r\n"), "$KSC,,GEN,UPL,SMS\r\n");
    // A bare query has no password field and passes through unchanged.
    EXPECT_EQ(PX1MaskSecrets("$KSC,,FTP\r\n"), "$KSC,,FTP\r\n");
}

}  // namespace
