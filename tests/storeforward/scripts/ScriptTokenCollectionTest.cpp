/*
 * Pins down the word format of scripts in both directions. The builders turn commands into 16-bit
 * words, Encode prints them as hex, Describe lists the commands in plain text, and ReadScript
 * turns framed words back into commands or reports where it stopped. Describe is lenient and names
 * what it recognises, while ReadScript demands the start word 0001, complete parameters and the
 * end word 00FF. The round trip ties BuildScript and ReadScript together, so a change to one
 * side's format shows up here.
 */
#include "storeforward/scripts/ScriptTokenCollection.h"

#include <gtest/gtest.h>

namespace {

using scripts::CScriptTokenCollection;
using scripts::ReadScript;
using scripts::ScriptCommand;
using scripts::ScriptReadError;
using C = CScriptTokenCollection;

// Takes 32-bit values so that a test can pass one that is too wide: Add keeps 0x2345 of 0x12345.
CScriptTokenCollection Words(std::initializer_list<uint32_t> words) {
    CScriptTokenCollection c;
    for (uint32_t w : words)
        c.Add(w);
    return c;
}

TEST(ScriptTokenCollectionTest, EncodingPrintsEveryWordAsFourUpperCaseDigits) {
    EXPECT_EQ(CScriptTokenCollection().Encode(), "");
    EXPECT_EQ(Words({0x0001, 0x0201, 0x0105, 0x00FF}).Encode(), "00010201010500FF");
    EXPECT_EQ(Words({0xabcd, 0x12345}).Encode(), "ABCD2345") << "words keep their low 16 bits";

    CScriptTokenCollection timer;
    ASSERT_TRUE(timer.AddProgramTimer(3, DateTime(2024, 1, 31, 23, 59, 59), 90000));
    // Each parameter follows its tag, and 32-bit values go low word first. Tag 0308 holds the
    // date: 0134 D703 is 20240131. Tag 0307 holds the time: 0003 99B7 is 235959. Tag 0304 holds
    // the duration: 0001 5F90 is 90000 seconds.
    EXPECT_EQ(timer.Encode(), "010A" "0301" "0003" "0308" "D703" "0134" "0307" "99B7" "0003" "0304" "5F90" "0001");
}

TEST(ScriptTokenCollectionTest, AddAppendClear) {
    CScriptTokenCollection a = Words({1, 2});
    CScriptTokenCollection empty;
    EXPECT_TRUE(a.Append(empty));
    EXPECT_EQ(a.Words().size(), 2u);
    EXPECT_TRUE(a.Append(Words({3})));
    EXPECT_EQ(a.Words(), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_FALSE(a.IsEmpty());
    EXPECT_TRUE(a.Clear());
    EXPECT_TRUE(a.IsEmpty());
}

TEST(ScriptTokenCollectionTest, EveryCommandHasItsDescriptionAndFrameWordsNone) {
    EXPECT_EQ(C::Codes().size(), 18u);
    EXPECT_TRUE(C::Description(0x0108).empty()) << "there is no code 264";
    EXPECT_EQ(C::Description(C::ST_DOWNLOAD_ALL), "Download all, but do not format");
    EXPECT_EQ(C::Description(C::ST_TX_PROGRAM_TIMERS), "Program transmitter timer schedule");
    EXPECT_EQ(Words({0x0001, 0x00FF}).Describe(), "");
    EXPECT_EQ(CScriptTokenCollection().Describe(), "");
    // Timer commands stand here without their parameters. Describe still names them, though
    // ReadScript would call such a script Truncated.
    for (uint16_t code : C::Codes())
        EXPECT_EQ(Words({code}).Describe(), std::string(C::Description(code)) + "\r\n") << code;
}

TEST(ScriptTokenCollectionTest, DescriptionPassesOverParameterWords) {
    // No command assigned, both timer modes off.
    const CScriptTokenCollection offOff = Words({0x0001, 0x0204, 0x0000, 0x0401, 0x0300, 0x0000, 0x00FF});
    EXPECT_EQ(offOff.Encode(), "00010204000004010300000000FF");
    EXPECT_EQ(offOff.Describe(), "Set recorder timer mode ON/OFF\r\nSet transmitter timer mode ON/OFF\r\n");

    // A duration of 512 s and a timer index of 0x0105 are values, not commands.
    CScriptTokenCollection timers;
    timers.Add(C::ST_DOWNLOAD_ALL);
    ASSERT_TRUE(timers.AddProgramTimer(0x0105, DateTime(2024, 5, 17, 10, 0, 0), 512));
    // This duration is stored as 0000 0204, and 0204 on its own is the recorder timer mode
    // command. Describe must step over the whole form or it would list that command once too
    // often.
    ASSERT_TRUE(timers.AddProgramTimer(2, DateTime(2024, 5, 18, 10, 0, 0), 0x02040000));
    timers.AddRecorderTimerMode(true);
    timers.AddTxTimerMode(false);
    EXPECT_EQ(timers.Describe(),
              "Download all, but do not format\r\nProgram recorder timer schedule\r\nProgram recorder timer schedule\r\n"
              "Set recorder timer mode ON/OFF\r\nSet transmitter timer mode ON/OFF\r\n");
    // Words that break a form are taken one by one.
    EXPECT_EQ(Words({0x010A, 0x0201}).Describe(),
              "Program recorder timer schedule\r\nDownload all, but do not format\r\n");
}

TEST(ScriptTokenCollectionTest, EveryCommandRoundTripsThroughItsWords) {
    std::vector<ScriptCommand> commands;
    for (uint16_t code : C::Codes())
        commands.push_back({code, {}});
    commands.push_back({C::ST_RECORDER_TIMER_MODE, {1}});
    commands.push_back({C::ST_RECORDER_TIMER_MODE, {0}});
    commands.push_back({C::ST_PROGRAM_TIMERS, {9, 20240229, 235959, 90000}});
    // The largest values that fit: a 16-bit index, the last four-digit year and a 32-bit duration.
    commands.push_back({C::ST_PROGRAM_TIMERS, {0xFFFF, 99991231, 0, 0xFFFFFFFF}});
    commands.push_back({C::ST_TX_TIMER_MODE, {1}});
    commands.push_back({C::ST_TX_PROGRAM_TIMERS, {4, 120000, 28800}});
    // The first loop added each code without values. Those that need parameters get them here, or
    // reading would stop at the first one. The order is index, date, time and duration, with no
    // date for the transmitter.
    for (ScriptCommand& c : commands) {
        if (c.values.empty() && (c.code == C::ST_RECORDER_TIMER_MODE || c.code == C::ST_TX_TIMER_MODE))
            c.values = {0};
        if (c.values.empty() && c.code == C::ST_PROGRAM_TIMERS)
            c.values = {0, 20000101, 0, 0};
        if (c.values.empty() && c.code == C::ST_TX_PROGRAM_TIMERS)
            c.values = {1, 0, 0};
    }
    const CScriptTokenCollection script = scripts::BuildScript(commands);
    const scripts::ScriptReadResult read = ReadScript(script.Words());
    ASSERT_EQ(read.error, ScriptReadError::None) << read.at;
    // The start and end words that BuildScript adds are not commands and do not appear in the
    // result.
    EXPECT_EQ(read.commands, commands);
}

TEST(ScriptTokenCollectionTest, BuildersRefuseDatesAndTimesThatDoNotExist) {
    CScriptTokenCollection c;
    EXPECT_FALSE(c.AddProgramTimer(1, DateTime(2023, 2, 29), 60));
    EXPECT_FALSE(c.AddTxProgramTimer(1, 24, 0, 0, 60));
    EXPECT_FALSE(c.AddTxProgramTimer(1, 12, 60, 0, 60));
    // A refused timer leaves no words behind, not even its command word.
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_TRUE(c.AddTxProgramTimer(1, 23, 59, 59, 0));
}

TEST(ScriptTokenCollectionTest, ReadingStopsAtWhatIsNoScript) {
    const struct {
        std::vector<uint16_t> words;
        ScriptReadError error;
        // Index of the word where reading stopped. For Truncated it equals the number of words,
        // since the next one is missing. BadTag points at the tag itself, but BadValue points at
        // the command word that owns the value.
        size_t at;
    } cases[] = {
        {{}, ScriptReadError::Truncated, 0},
        {{0x0201, 0x00FF}, ScriptReadError::NoStart, 0},
        {{0x0001, 0x0108, 0x00FF}, ScriptReadError::UnknownWord, 1},
        {{0x0001, 0x0201, 0x1234, 0x00FF}, ScriptReadError::UnknownWord, 2},
        {{0x0001, 0x0201}, ScriptReadError::Truncated, 2},
        {{0x0001, 0x010A, 0x0301, 0x0001, 0x0308}, ScriptReadError::Truncated, 5},
        {{0x0001, 0x0204}, ScriptReadError::Truncated, 2},
        {{0x0001, 0x0401, 0x0301, 0x0001, 0x00FF}, ScriptReadError::BadTag, 2},
        {{0x0001, 0x010A, 0x0301, 1, 0x0308, 0x0E4D, 0x0134, 0x0307, 0, 0, 0x0304, 0, 0, 0x00FF},
         ScriptReadError::BadValue, 1},  // 20240141
        {{0x0001, 0x0402, 0x0301, 1, 0x0307, 0x9F40, 0x0003, 0x0304, 0, 0, 0x00FF},
         ScriptReadError::BadValue, 1},  // 240000
        {{0x0001, 0x00FF, 0x0201}, ScriptReadError::AfterEnd, 2},
    };
    for (const auto& c : cases) {
        const scripts::ScriptReadResult r = ReadScript(c.words);
        EXPECT_EQ(r.error, c.error) << c.words.size();
        EXPECT_EQ(r.at, c.at) << c.words.size();
    }
    // A frame with no commands in it is a valid script.
    EXPECT_EQ(ReadScript({0x0001, 0x00FF}).error, ScriptReadError::None);
}

}  // namespace
