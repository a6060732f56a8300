/*
 * Checks a text filter that cuts to a maximum length, tests the rest against a set of allowed
 * characters, and on refusal puts back the last text that passed. ValidateText edits its argument
 * in place, so the calls build on each other through that remembered text.
 */
#include "controls/TightEditModel.h"

#include <gtest/gtest.h>

namespace {

TEST(TightEditModelTest, DigitsUpToFive) {
    TightEditModel m;
    m.SetAllowedChars(L"0123456789");
    m.SetMaxLength(5);
    const struct {
        const wchar_t* typed;
        bool ok;
        // Both the returned text and the remembered one; "1x" is refused and falls back to "12345"
        // from two steps earlier.
        const wchar_t* after;
    } steps[] = {
        {L"12", true, L"12"},
        {L"12a", false, L"12"},
        {L"1234567", true, L"12345"},
        {L"12345x", true, L"12345"},  // the cut comes first: "12345" passes
        {L"1x", false, L"12345"},
        {L"", true, L""},
    };
    for (const auto& s : steps) {
        std::wstring text = s.typed;
        EXPECT_EQ(m.ValidateText(text), s.ok) << s.typed;
        EXPECT_EQ(text, s.after) << s.typed;
        EXPECT_EQ(m.LastValidText(), s.after) << s.typed;
    }
}

TEST(TightEditModelTest, AnyCharacterWithoutASet) {
    TightEditModel m;
    std::wstring text = L"a,b$";
    EXPECT_TRUE(m.ValidateText(text));
    EXPECT_EQ(text, L"a,b$");
}

TEST(TightEditModelTest, NarrowerSetForgetsALastTextItRefuses) {
    TightEditModel m;
    std::wstring text = L"ab1";
    ASSERT_TRUE(m.ValidateText(text));
    m.SetAllowedChars(L"ab12");
    EXPECT_EQ(m.LastValidText(), L"ab1");
    m.SetAllowedChars(L"0123456789");
    // The letters of "ab1" are no longer allowed, so it could not serve as a fallback.
    EXPECT_EQ(m.LastValidText(), L"");
}

}  // namespace
