/*
 * Pins the exact text of the commands sent to the receiver and the reading of its script slot
 * states. The lines are compared byte for byte, with the empty second field and the closing CR LF,
 * because the receiver has to parse them.
 */
#include "storeforward/receiver/SnfDialect.h"

#include <gtest/gtest.h>

namespace {

using namespace snf;

TEST(SnfDialectTest, CommandLines) {
    EXPECT_EQ(SnfStartupQueries(), (std::vector<std::string>{"$KSC,,OFFLINE\r\n", "$KSC,,SCRIPT,LST\r\n",
                                                              "$KSC,,LOG,PRINT\r\n", "$KSC,,LST\r\n", "$KSC,,VER\r\n",
                                                              "$KSC,,FREE\r\n"}));
    EXPECT_EQ(SnfCommandLine(SnfCommand::Erase), "$KSC,,ERASE\r\n");
    EXPECT_EQ(SnfCommandLine(SnfCommand::LogDelete), "$KSC,,LOG,DEL\r\n");
    EXPECT_EQ(SnfScriptResetLine(3), "$KSC,,SCRIPT,RES,3\r\n");
    EXPECT_EQ(SnfScriptDeleteLine(0), "$KSC,,SCRIPT,DEL,0\r\n");
    // Address bytes are written in decimal, the six bytes after them as two upper-case hex digits
    // each, so 0x2b becomes 2B and 0x01 keeps its zero.
    EXPECT_EQ(SnfScriptSaveLine({10, 0, 0, 254}, {0x00, 0x1A, 0x2b, 0xFF, 0x01, 0x02}),
              "$KSC,,SCRIPT,SAV,,10.0.0.254,00:1A:2B:FF:01:02\r\n");
    EXPECT_EQ(SnfDownloadLine("ABC", 12, 50, 99), "$KSC,,DNL,ABC,12,50,99\r\n");
    // Both numbers need more than 32 bits (4294967296 is 2 to the 32nd), so a narrowing anywhere
    // on the way would show.
    EXPECT_EQ(SnfDownloadLine("ABC", 0x1234567890LL, 0, 4294967296LL),
              "$KSC,,DNL,ABC,78187493520,0,4294967296\r\n");
    const std::string longName(300, 'n');
    EXPECT_EQ(SnfDownloadLine(longName, 1, 0, 0), "$KSC,,DNL," + longName + ",1,0,0\r\n") << "kept whole";
}

TEST(SnfDialectTest, ANameThatCouldEndItsFieldIsNeverSent) {
    // A comma would split the field, CR or LF would end the line and a dollar sign could begin a
    // new one; an empty name and a tab are refused too.
    for (const char* name : {"", "a,b", "$KSC", "a\rb", "a\nb", "tab\t"})
        EXPECT_FALSE(SnfDownloadLine(name, 1, 0, 0)) << name;
    EXPECT_TRUE(SnfDownloadLine("../../x", 1, 0, 0)) << "the file name is made safe elsewhere";
}

TEST(SnfDialectTest, ScriptSlotStates) {
    const struct {
        const char* token;
        ScriptExecState state;
        const char* text;
        bool known;
    } cases[] = {
        {"EMPTY", ScriptExecState::Empty, "Empty", true},
        {"NOT_EXEC", ScriptExecState::NotExecuted, "Not Executed", true},
        {"CURRENT_EXEC", ScriptExecState::CurrentlyExecuting, "Currently being executed", true},
        {"PART_EXEC", ScriptExecState::PartlyExecuted, "Partially executed", true},
        {"FULL_EXEC", ScriptExecState::FullyExecuted, "Fully executed", true},
        {"empty", ScriptExecState::Unknown, "Unknown", false},
        {"", ScriptExecState::Unknown, "Unknown", false},
    };
    for (const auto& c : cases) {
        // Starts as a valid state, so the Unknown rows prove that a failed parse still writes its
        // result.
        ScriptExecState state = ScriptExecState::Empty;
        EXPECT_EQ(ParseScriptExecState(c.token, state), c.known) << c.token;
        EXPECT_EQ(state, c.state) << c.token;
        EXPECT_EQ(ScriptExecStateText(state), c.text) << c.token;
        // Several tokens lead to Unknown, so the way back to the token is checked for the known
        // states alone.
        if (c.known) {
            EXPECT_EQ(ScriptExecStateToken(state), c.token);
        }
    }
}

}  // namespace
