/*
 * Checks that an arbitrary id can be turned into one part of a file name that stays inside its
 * folder. SafeFileNamePart does the replacing and cutting, and IsSafeFileNamePart must be true for
 * names that need no change.
 */
#include "common/SafeFileName.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeFileNameTest, NamesThatNeedNoChangeStayAsTheyAre) {
    // A single dot inside or before a name is kept, and an empty name stays empty.
    for (const char* name : {"V3-01234", "V2-A7", "WEEKEND", "site 7.b", "", "Zürich", ".hidden"}) {
        EXPECT_EQ(SafeFileNamePart(name), name) << name;
        EXPECT_TRUE(IsSafeFileNamePart(name)) << name;
    }
}

TEST(SafeFileNameTest, SeparatorsDotsControlAndWildcardCharactersAreReplaced) {
    // Dots are replaced when they form a run or are the whole name. In the first row \"../../\"
    // becomes six underscores, one per character.
    const struct { const char* in; const char* out; } cases[] = {
        {"../../etc/passwd", "______etc_passwd"},
        {"..", "__"},
        {".", "_"},
        {"...", "___"},
        {"V3-1/2", "V3-1_2"},
        {"a\\b", "a_b"},
        {"*?[]", "____"},
        {"a:b|c\"d<e>f^g", "a_b_c_d_e_f_g"},
        {"tab\there", "tab_here"},
        {"del\x7f", "del_"},
        {"a..b", "a__b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeFileNamePart(c.in), c.out) << c.in;
        EXPECT_FALSE(IsSafeFileNamePart(c.in)) << c.in;
    }
    // The explicit length keeps the zero byte inside the string.
    EXPECT_EQ(SafeFileNamePart(std::string("a\0b", 3)), "a_b");
}

// A 300-character id would make a name the system refuses: parts are cut,
// at a character's start.
TEST(SafeFileNameTest, OverLongNamesAreCutToTheLimit) {
    EXPECT_EQ(SafeFileNamePart(std::string(300, 'x')), std::string(kMaxFileNamePart, 'x'));
    EXPECT_EQ(SafeFileNamePart(std::string(kMaxFileNamePart, 'y')), std::string(kMaxFileNamePart, 'y'));
    // "é" is two bytes: the cut does not split it.
    std::string accented(kMaxFileNamePart - 1, 'a');
    accented += "\xC3\xA9tail";
    // The two-byte character would end one byte past the limit, so it is dropped whole and the
    // result is one byte short of the limit.
    EXPECT_EQ(SafeFileNamePart(accented), std::string(kMaxFileNamePart - 1, 'a'));
    const std::string cut = SafeFileNamePart(std::string(200, '.') + "/x");
    EXPECT_EQ(cut.size(), kMaxFileNamePart);
    EXPECT_EQ(cut.find(".."), std::string::npos);
}

TEST(SafeFileNameTest, ResultNeverLeavesTheFolder) {
    for (const char* name : {"../x", "..", "/abs", "a/../../b", "....//"}) {
        const std::string safe = SafeFileNamePart(name);
        EXPECT_EQ(safe.find('/'), std::string::npos) << name;
        EXPECT_EQ(safe.find(".."), std::string::npos) << name;
        // Cleaning a cleaned name changes nothing, so applying it twice does no harm.
        EXPECT_EQ(SafeFileNamePart(safe), safe) << name;
    }
}

}  // namespace
