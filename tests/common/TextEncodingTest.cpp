/*
 * Checks the conversions to UTF-8 and between UTF-8 and UTF-16 with literal byte strings,
 * including malformed input, which has to give a defined result rather than an error.
 */
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

// Valid UTF-8 comes back unchanged; in the malformed rows each byte is read as Windows-1252
// instead. So C0 80 gives U+00C0 (C3 80) and the euro sign (E2 82 AC).
TEST(TextEncoding, EightBitDecoding) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9", "caf\xC3\xA9"},                       // 1252 e acute
        {"\x80\x9F", "\xE2\x82\xAC\xC5\xB8"},             // euro, Y diaeresis
        {"\x81", "\xC2\x81"},                             // unassigned byte keeps its code point
        {"\xC0\x80", "\xC3\x80\xE2\x82\xAC"},             // overlong form
        {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},             // cut-off sequence
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // encoded surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},  // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::DecodeText8(c.in), c.out) << c.in;
}

TEST(TextEncoding, Utf16RoundTripAndLoneSurrogates) {
    const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::u16string u = {u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00};
    EXPECT_EQ(text::Utf8ToUtf16(s), u);
    EXPECT_EQ(text::Utf16ToUtf8(u), s);
    // Each lone surrogate becomes U+FFFD. The literal is split because 'b' is a hex digit and
    // would otherwise join the \xBD escape.
    EXPECT_EQ(text::Utf16ToUtf8(std::u16string{0xDE00, u'b', 0xD83D}), "\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

}  // namespace
