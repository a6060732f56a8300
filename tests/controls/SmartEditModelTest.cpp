/*
 * Checks the model behind a number field paired with a slider: which characters a range admits,
 * how typed text is cut and clamped to a slider position, and how a position becomes text. Setting
 * a range chooses the character mask and the slider scale together, so it comes before any
 * FromText or FromSlider call here. FromText yields a position, a bad-input flag and, where the
 * field has to change, a rewrite. FromSlider yields text unless the position is the remembered
 * one, which typing also moves. LinkSliderModel is tested separately for turning scroll codes and
 * control positions into values, also in reverse.
 */
#include "controls/SmartEditModel.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(SmartEditCharClassTest, Table) {
    const struct {
        wchar_t ch;
        // A bit set, and a character can be in several classes: a digit's 0x55 is 0x40, 0x10, 0x04
        // and 0x01 together. E and e carry 0x04 on top of the 0x42 of the other hexadecimal
        // letters, which is how an exponent gets into a real number.
        uint16_t classes;
    } cases[] = {
        {L'\b', 0xFFFF}, {L'\x16', 0xFFFF}, {L'0', 0x55}, {L'9', 0x55}, {L'E', 0x46}, {L'e', 0x46},
        {L'X', 0x42},    {L'x', 0x42},      {L'A', 0x42}, {L'f', 0x42}, {L'G', 0x02}, {L'z', 0x02},
        {L'-', 0x10},    {L'.', 0x04},      {L'_', 0x28}, {L',', 0x08}, {L' ', 0x08}, {L'+', 0x08},
        {L'\u00E9', 0x08},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartEditClassesOf(c.ch), c.classes) << static_cast<int>(c.ch);
}

TEST(SmartEditModelTest, RangesSetMasksAndSlider) {
    SmartEditModel m;
    EXPECT_EQ(m.CharMask(), 0xFFFF);
    m.SetIntRange(1, 255, 10);
    // Acceptance follows from shared bits: '7' (0x55) meets mask 0x01, while '-' (0x10) and '.'
    // (0x04) do not. A minimum below zero adds 0x10 to the mask, giving 0x11 for integers and 0x14
    // for reals.
    EXPECT_EQ(m.CharMask(), 0x01);
    EXPECT_TRUE(m.AcceptsChar(L'7'));
    EXPECT_FALSE(m.AcceptsChar(L'-'));
    EXPECT_FALSE(m.AcceptsChar(L'.'));
    EXPECT_TRUE(m.AcceptsChar(L'\b'));
    const auto s = m.GetSliderSetup();
    EXPECT_EQ(s.min, 1);
    EXPECT_EQ(s.max, 255);
    // The span divided by the page steps, rounded down: (255 - 1) / 10 gives 25.
    EXPECT_EQ(s.pageSize, 25);

    m.SetIntRange(-10, 10, 4);
    EXPECT_EQ(m.CharMask(), 0x11);
    EXPECT_TRUE(m.AcceptsChar(L'-'));

    m.SetRealRange(0.0, 25.0, 10, "%2.1f");
    EXPECT_EQ(m.CharMask(), 0x04);
    EXPECT_TRUE(m.AcceptsChar(L'.'));
    EXPECT_TRUE(m.AcceptsChar(L'E'));
    EXPECT_FALSE(m.AcceptsChar(L'-'));
    EXPECT_EQ(m.GetSliderSetup().min, 0);
    EXPECT_EQ(m.GetSliderSetup().max, 250);
    m.SetRealRange(-1.0, 1.0, 10, "%2.1f");
    EXPECT_EQ(m.CharMask(), 0x14);
}

TEST(SmartEditModelTest, ZeroPageStepsAndZeroSpanAreHarmless) {
    SmartEditModel m;
    m.SetIntRange(0, 100, 0);
    // Zero steps must not become a divisor; the page is then the whole span of 100. With no span
    // at all it still stays at 1.
    EXPECT_EQ(m.GetSliderSetup().pageSize, 100);
    m.SetIntRange(5, 5, -3);
    EXPECT_EQ(m.GetSliderSetup().pageSize, 1);
    m.SetRealRange(2.0, 2.0, 10, "%2.1f");
    const auto u = m.FromText(L"2.0");
    // Minimum and maximum coincide, so there is no span to divide by: text maps to position 0, and
    // a position gives the one possible value.
    EXPECT_EQ(u.sliderPos, 0);
    EXPECT_FALSE(u.badInput);
    EXPECT_EQ(m.FromSlider(125).value(), L"2.0");
}

// The leading digits count and what follows is cut off, then the number is clamped to 1..255.
// Empty text or text without digits ends at the minimum, and a number too long for an integer ends
// at the maximum instead of wrapping round.
TEST(SmartEditModelTest, IntegerTextFollowsTheRange) {
    SmartEditModel m;
    m.SetIntRange(1, 255, 10);
    const struct {
        const wchar_t* text;
        int slider;
        bool bad;
        const wchar_t* rewrite;  // null: the text stays
    } cases[] = {
        {L"12", 12, false, nullptr},
        {L"255", 255, false, nullptr},
        {L"300", 255, true, L"255"},
        {L"0", 1, true, L"1"},
        {L"", 1, true, L"1"},
        {L"12,FOO", 12, true, L"12"},
        {L"12\r\n$V2,ERA", 12, true, L"12"},
        {L"99999999999999999999", 255, true, L"255"},
        {L"FOO", 1, true, L"1"},
    };
    for (const auto& c : cases) {
        // The rows share one model, so the position left by the previous row is dropped first.
        m.ForgetSliderPos();
        const auto u = m.FromText(c.text);
        EXPECT_EQ(u.sliderPos, c.slider) << c.text;
        EXPECT_EQ(u.badInput, c.bad) << c.text;
        // The "(none)" fallback matches no expected rewrite, so a missing one fails the row
        // instead of throwing.
        if (c.rewrite)
            EXPECT_EQ(u.rewrite.value_or(L"(none)"), c.rewrite) << c.text;
        else
            EXPECT_FALSE(u.rewrite.has_value()) << c.text;
    }
}

TEST(SmartEditModelTest, SignedIntegerKeepsItsMinusOnlyInFront) {
    SmartEditModel m;
    m.SetIntRange(-50, 50, 10);
    // A lone minus is the start of a number and must survive, or nobody could type -20. A minus
    // after a digit ends the number, so "2-0" becomes "2".
    EXPECT_FALSE(m.FromText(L"-").rewrite.has_value());
    EXPECT_EQ(m.FromText(L"-20").sliderPos, -20);
    EXPECT_EQ(m.FromText(L"2-0").rewrite.value_or(L""), L"2");
}

TEST(SmartEditModelTest, RealTextAndSlider) {
    SmartEditModel m;
    m.SetRealRange(0.0, 25.0, 10, "%2.1f");
    EXPECT_EQ(m.FromSlider(125).value(), L"12.5");
    EXPECT_DOUBLE_EQ(m.CurrentRealValue(), 12.5);
    // The same position again brings no text, because the field already shows it.
    EXPECT_FALSE(m.FromSlider(125).has_value());

    auto u = m.FromText(L"30");
    EXPECT_TRUE(u.badInput);
    // 30 is clamped to 25.0, the top of the range, which is position 250.
    EXPECT_EQ(u.sliderPos, 250);
    EXPECT_EQ(u.rewrite.value_or(L""), L"25.0");

    u = m.FromText(L"12.5");
    EXPECT_FALSE(u.badInput);
    EXPECT_EQ(u.sliderPos, 125);
    EXPECT_FALSE(u.rewrite.has_value());

    // Half-typed numbers stay as they are.
    for (const wchar_t* partial : {L"1.", L".", L"1e", L"1.5E"})
        EXPECT_FALSE(m.FromText(partial).rewrite.has_value()) << partial;

    u = m.FromText(L"12,5FOO");
    EXPECT_TRUE(u.badInput);
    // The comma ends the number, leaving 12, and the format "%2.1f" writes it back as 12.0.
    EXPECT_EQ(u.rewrite.value_or(L""), L"12.0");
    EXPECT_EQ(u.sliderPos, 120);

    u = m.FromText(L"1e9");
    EXPECT_EQ(u.rewrite.value_or(L""), L"25.0");

    // 7.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 7.2. A
    // value outside the range gives no text, and neither does an integer request while a real
    // range is set.
    EXPECT_EQ(m.RealValueText(7.25).value_or(L""), L"7.2");
    EXPECT_FALSE(m.RealValueText(25.5).has_value());
    EXPECT_FALSE(m.IntValueText(5).has_value());
}

TEST(SmartEditModelTest, CommaLocaleChangesNothing) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = old ? old : "C";
    bool found = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "it_IT.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            found = true;
            break;
        }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    SmartEditModel m;
    m.SetRealRange(0.0, 25.0, 10, "%2.1f");
    const auto shown = m.FromSlider(125);
    const auto typed = m.FromText(L"12.5");
    // The locale applies to the whole process, so it is put back once both results are taken and
    // before they are compared.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(shown.value_or(L""), L"12.5");
    EXPECT_EQ(typed.sliderPos, 125);
    EXPECT_FALSE(typed.badInput);
}

TEST(SmartEditModelTest, MovingTheSliderBackAfterTypingRewritesTheText) {
    SmartEditModel m;
    m.SetIntRange(0, 100, 10);
    EXPECT_EQ(m.FromSlider(40).value(), L"40");
    m.FromText(L"70");
    // Typing 70 must replace the remembered 40. Otherwise this move would count as no change and
    // the field would keep showing 70.
    EXPECT_EQ(m.FromSlider(40).value_or(L"(none)"), L"40");
}

TEST(SmartEditModelTest, UnsafeFormatIsNotUsed) {
    SmartEditModel m;
    m.SetRealRange(0.0, 10.0, 10, "%s%n");
    // %s and %n both expect pointers, not a double, so the format is passed over and the value
    // comes out plain, without decimals. %x would have shown 10 as "a".
    EXPECT_EQ(m.FromSlider(250).value(), L"10");
    m.SetIntRange(0, 10, 1);
    m.SetFormatString("%x");
    EXPECT_EQ(m.IntValueText(10).value(), L"10");
}

TEST(SmartEditModelTest, WithoutSliderRefusedCharactersAreDropped) {
    SmartEditModel m;
    m.SetCharMask(SmartHexadecimal);
    std::wstring text = L"1F,$a\r\n";
    // Edits the string in place and returns whether anything was removed; here the comma and the
    // dollar sign go.
    EXPECT_TRUE(m.StripRefused(text));
    // Control characters belong to every class.
    EXPECT_EQ(text, L"1Fa\r\n");
    std::wstring clean = L"BEEF";
    EXPECT_FALSE(m.StripRefused(clean));
}

TEST(LinkSliderModelTest, VerticalSliderShowsTheMaximumAtTheTop) {
    LinkSliderModel s;
    s.SetRange(1, 255);
    s.SetReversed(true);
    // The top of a vertical slider is its lowest control position.
    EXPECT_EQ(s.ToControl(255), 1);
    EXPECT_EQ(s.ToControl(1), 255);
    EXPECT_EQ(s.OnScroll(LinkSliderModel::Scroll::ThumbTrack, 1, 0, true), 255);
    EXPECT_EQ(s.OnScroll(LinkSliderModel::Scroll::Bottom, 0, 255, true), 1);
    EXPECT_EQ(s.LastPos(), 1);
}

TEST(LinkSliderModelTest, ScrollCodesTable) {
    using Scroll = LinkSliderModel::Scroll;
    LinkSliderModel s;
    s.SetRange(0, 100);
    // The thumb position passed in is 30 and the control's own is 70, so the expected number shows
    // which one was used. Only ThumbTrack takes the thumb's; an empty optional means the code
    // reports no position.
    const struct {
        Scroll code;
        std::optional<int> pos;
    } cases[] = {
        {Scroll::ThumbTrack, 30}, {Scroll::LineUp, 70},   {Scroll::LineDown, 70},      {Scroll::PageUp, 70},
        {Scroll::PageDown, 70},   {Scroll::Top, 70},      {Scroll::Bottom, 70},        {Scroll::ThumbPosition, std::nullopt},
        {Scroll::EndScroll, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.OnScroll(c.code, 30, 70, false), c.pos) << static_cast<int>(c.code);
}

}  // namespace
