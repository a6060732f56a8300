#include "common/CommandText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CommandTextTest, PrintableTextWithoutSeparatorsPasses) {
    for (const char* text : {"", "ftp.example.org", "user name", "p@ss#word!", "Zürich", "12.5", "-"})
        EXPECT_TRUE(IsSafeCommandText(text, kDollarDialectSeparators)) << text;
}

TEST(CommandTextTest, SeparatorsLineEndsAndControlCharactersAreRefused) {
    const std::string cases[] = {
        "a,b", "$KSC", "a\rb", "a\nb", std::string("a\0b", 3), "tab\there", "del\x7f",
        "c1\xc2\x85",          // U+0085, a C1 control
        "euro\xe2\x82\xac",    // U+20AC: no 8-bit byte carries it on the line
        "\x81",                // not UTF-8: Windows-1252 leaves 0x81 undefined (a C1 position)
    };
    for (const std::string& text : cases)
        EXPECT_FALSE(IsSafeCommandText(text, kDollarDialectSeparators)) << text;
}

TEST(CommandTextTest, SeparatorsAreTheCallersChoice) {
    EXPECT_TRUE(IsSafeCommandText("*123#", ",$"));
    EXPECT_FALSE(IsSafeCommandText("*123#", "#*"));
    EXPECT_FALSE(IsSafeCommandText("a\r", ""));
}

}  // namespace
