/*
 * Guards the table of recorder lines against entries that other code could not match: duplicates,
 * foreign prefixes and wrong line ends. Selected lines are then looked up by their exact text to
 * confirm the reply handler named beside them.
 */
#include "recorder/dialect/RecorderCommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using recorder::LineDirection;

TEST(RecorderCommandTableTest, EveryLineIsOfTheDialectAndListedOnce) {
    std::set<std::string> seen;
    for (const auto& c : recorder::RecorderCommandTable()) {
        const std::string line = c.line;
        EXPECT_TRUE(seen.insert(line).second) << line;
        EXPECT_TRUE(line.rfind("$V2,", 0) == 0 || line.rfind("$KSC,", 0) == 0) << line;
        const bool guarded = line.find("<guard>") != std::string::npos;
        // A sent line is stored as it goes out, with CR LF at its end and no earlier CR. Guarded
        // entries hold a placeholder, and these, like received lines, are stored without a line
        // end.
        if (c.direction == LineDirection::Sent && !guarded) {
            EXPECT_GE(line.size(), 2u);
            EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << line;
            EXPECT_EQ(line.find('\r'), line.size() - 2) << line;
        } else {
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        }
        EXPECT_NE(std::string(c.sentBy), "") << line;
    }
    EXPECT_EQ(seen.size(), recorder::RecorderCommandTable().size());
}

TEST(RecorderCommandTableTest, TheMainWindowsOwnLinesAndTheirReplies) {
    // "(missing)" keeps an absent line apart from a listed one with no reply handler, which the
    // guarded RST entry has.
    auto replyOf = [](const std::string& line) -> std::string {
        for (const auto& c : recorder::RecorderCommandTable())
            if (line == c.line) return c.replyBy;
        return "(missing)";
    };
    EXPECT_EQ(replyOf("$V2,REC,ON\r\n"), "OnRecordReply");
    EXPECT_EQ(replyOf("$V2,REC,OFF\r\n"), "OnRecordOffReply");
    for (const char* led : recorder::kLedModeLines) EXPECT_EQ(replyOf(led), "OnLedReply");
    EXPECT_EQ(replyOf("$V2,HOLD,ON\r\n"), "OnHoldReply");
    EXPECT_EQ(replyOf("$V2,RFSWITCH,MODE\r\n"), "OnRfSwitchMode");
    EXPECT_EQ(replyOf("$V2,MSG,BUSY"), "OnBusyReply");
    EXPECT_EQ(replyOf("$V2,<guard>,RST"), "");
}

}  // namespace
