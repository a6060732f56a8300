/*
 * Covers the rules a command line passes on its way out and into the log: whether it may be sent,
 * which bytes it becomes, and how much of it is logged. Logging has three outcomes: the line as it
 * is, the line with its secret starred out, or no entry. Received lines go through the same kind
 * of masking.
 */
#include "recorder/dialect/CommandLineRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using recorder::GuardToken;
using recorder::LoggedCommandText;

TEST(CommandLineRulesTest, WhatIsLoggedOfASentLine) {
    const std::string reset = recorder::GuardedLine("RST");
    // Later cases rely on this shape: the guard token is the second field, ahead of the command.
    EXPECT_EQ(reset, "$V2," + GuardToken() + ",RST\r\n");
    EXPECT_FALSE(GuardToken().empty());
    const struct {
        std::string line;
        const char* logged;  // null: not logged
    } cases[] = {
        {"$V2,PING\r\n", nullptr},
        {"$KSC,,PING\r\n", nullptr},
        {"$V2,PWD,secret\r\n", nullptr},
        {reset, nullptr},
        {recorder::GuardedLine("TST,0"), nullptr},
        {"$V2,PIN,1234\r\n", "$V2,PIN,****\r\n"},
        {"$V2,LST\r\n", "$V2,LST\r\n"},
        {"$V2,COM,2000000\r\n", "$V2,COM,2000000\r\n"},
    };
    for (const auto& c : cases) {
        const auto logged = LoggedCommandText(c.line);
        // A null expectation demands an empty optional. In the other branch value_or turns a
        // missing text into "?", which fails the comparison instead of throwing.
        if (c.logged == nullptr)
            EXPECT_FALSE(logged.has_value()) << c.line;
        else
            EXPECT_EQ(logged.value_or("?"), c.logged) << c.line;
    }
}

TEST(CommandLineRulesTest, SecretsInReceivedLinesAreMasked) {
    // Without a fourth field there is nothing to mask, so the line must come back unchanged.
    EXPECT_EQ(recorder::MaskSecrets("$V2,ACK,PIN"), "$V2,ACK,PIN");
    EXPECT_EQ(recorder::MaskSecrets("$V2,ACK,PIN,9876"), "$V2,ACK,PIN,****");
    EXPECT_EQ(recorder::MaskSecrets("$V2,ACK,PWD,2468"), "$V2,ACK,PWD,****");
    EXPECT_EQ(recorder::MaskSecrets("$V2,NAK,PWD"), "$V2,NAK,PWD");
    EXPECT_EQ(recorder::MaskSecrets("echo $V2," + GuardToken() + ",RST"), "echo $V2,****,RST");
    EXPECT_EQ(recorder::MaskSecrets("$V2,PONG,0,1,V3+"), "$V2,PONG,0,1,V3+");
}

TEST(CommandLineRulesTest, EmbeddedLineEndsAndNulAreRefused) {
    EXPECT_TRUE(recorder::IsSendableCommandLine("$V2,VER\r\n"));
    EXPECT_TRUE(recorder::IsSendableCommandLine("    \r\n"));
    EXPECT_TRUE(recorder::IsSendableCommandLine("$V2,VER"));
    EXPECT_FALSE(recorder::IsSendableCommandLine("$V2,NAME,a\r\n$V2,FMT\r\n"));
    EXPECT_FALSE(recorder::IsSendableCommandLine("$V2,NAME,a\rb\r\n"));
    EXPECT_FALSE(recorder::IsSendableCommandLine("$V2,NAME,a\nb\r\n"));
    // The explicit length carries the text past its NUL. Built from the pointer alone it would end
    // at "a" and be accepted.
    EXPECT_FALSE(recorder::IsSendableCommandLine(std::string("$V2,NAME,a\0b\r\n", 15)));
    EXPECT_FALSE(recorder::IsSendableCommandLine("$V2,VER\r"));
}

TEST(CommandLineRulesTest, LinesGoOutAsEightBitText) {
    EXPECT_EQ(recorder::CommandBytes("$V2,VER\r\n"), "$V2,VER\r\n");
    // The UTF-8 pair C3 A9 is U+00E9 and becomes the single byte E9. The euro sign, U+20AC, does
    // not fit in eight bits, so its three bytes become one "?".
    EXPECT_EQ(recorder::CommandBytes("caf\xc3\xa9"), "caf\xe9");
    EXPECT_EQ(recorder::CommandBytes("\xe2\x82\xac"), "?");
}

}  // namespace
