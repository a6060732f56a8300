/*
 * Checks that StrPrintf returns the whole formatted text, from an empty result to 1002 characters,
 * and counts a zero byte printed by %c.
 */
#include "platform/Format.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Format, ShortAndLongResults) {
    EXPECT_EQ(StrPrintf("%s-%05d-%.2f", "ab", 42, 1.5), "ab-00042-1.50");
    EXPECT_EQ(StrPrintf("%s", ""), "");
    const std::string longText(1000, 'x');
    EXPECT_EQ(StrPrintf("[%s]", longText.c_str()), "[" + longText + "]");
    EXPECT_EQ(StrPrintf("%c%c", 'a', 0).size(), 2u);
}

}  // namespace
