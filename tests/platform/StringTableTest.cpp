/*
 * These tests check the program's string table: loading it from XML, looking texts up by number,
 * and guarding printf formats against translations with other placeholders. A load either merges
 * all its strings into the table or changes nothing and gives a reason. LoadFormatString compares
 * the conversions of the stored text with the expected ones, returns the fallback when they
 * differ, and notes the mismatch for FormatMismatches. The table is shared by the whole process,
 * so the fixture empties it around each test.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class StringTableTest : public ::testing::Test {
protected:
    // Clearing beforehand as well as afterwards keeps out strings left by tests that do not use
    // this fixture.
    void SetUp() override { ClearStringTable(); }
    void TearDown() override { ClearStringTable(); }
};

TEST_F(StringTableTest, ParsesTextsWithEntitiesAndEscapes) {
    // The text opens with a UTF-8 byte order mark, which the loader has to skip before the XML
    // declaration. Both quote styles are used for attributes.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- strings of the program -->\n"
        "<strings lang='en'>\n"
        "  <string id=\"146\">Corvane2</string>\n"
        "  <string id=\"200\">Tom &amp; Jerry &lt;b&gt; &quot;q&quot; &apos;a&apos;</string>\n"
        "  <string id='201'>line&#10;two&#x9;tab &#8364; &#x1F600;</string>\n"
        "  <string id=\"202\">first\\nsecond\\tcol C:\\path &#92;n</string>\n"
        "  <string id=\"203\"/>\n"
        "  <string id=\"204\"><![CDATA[<raw> & \\n]]></string>\n"
        "  <string id=\"205\">  keep  spaces  </string>\n"
        "  <string id=\"206\">Größe</string>\n"
        "</strings>\n";
    std::string error;
    ASSERT_TRUE(LoadStringTableXml(xml, &error)) << error;
    EXPECT_EQ(LoadResString(146), "Corvane2");
    EXPECT_EQ(LoadResString(200), "Tom & Jerry <b> \"q\" 'a'");
    // Character references become UTF-8: decimal 8364 gives the three bytes of the euro sign, and
    // 1F600, beyond the 16-bit range, gives four bytes.
    EXPECT_EQ(LoadResString(201), "line\ntwo\ttab \xE2\x82\xAC \xF0\x9F\x98\x80");
    // Backslash escapes are read from the raw text, not from decoded references: \n and \t are
    // converted, \p is no escape and stays, and the backslash made by &#92; does not join the n
    // after it into a line break.
    EXPECT_EQ(LoadResString(202), "first\nsecond\tcol C:\\path \\n");
    // An empty element still counts as present. LoadResString gives an empty text for both 203 and
    // the unknown 999, so only HasResString tells them apart.
    EXPECT_TRUE(HasResString(203));
    EXPECT_EQ(LoadResString(203), "");
    // Inside CDATA neither markup, a bare ampersand nor the \n escape is interpreted.
    EXPECT_EQ(LoadResString(204), "<raw> & \\n");
    EXPECT_EQ(LoadResString(205), "  keep  spaces  ");
    EXPECT_EQ(LoadResString(206), "Größe");
    EXPECT_FALSE(HasResString(999));
    EXPECT_EQ(LoadResString(999), "");
    EXPECT_EQ(StringTableEntries().size(), 8u);
}

TEST_F(StringTableTest, LaterLoadsMerge) {
    // The second load replaces 2, adds 3 and leaves 1 alone.
    ASSERT_TRUE(LoadStringTableXml("<strings><string id=\"1\">a</string><string id=\"2\">b</string></strings>"));
    ASSERT_TRUE(LoadStringTableXml("<strings><string id=\"2\">B</string><string id=\"3\">c</string></strings>"));
    EXPECT_EQ(LoadResString(1), "a");
    EXPECT_EQ(LoadResString(2), "B");
    EXPECT_EQ(LoadResString(3), "c");
}

TEST_F(StringTableTest, MalformedInputIsRefusedWholly) {
    SetResString(1, "kept");
    // The cases cover unclosed or wrong elements, missing, non-numeric and too large ids, unknown
    // entities, a bare ampersand, the forbidden characters 0 and D800 (a surrogate), nested
    // markup, content after the root, a broken UTF-8 sequence and a document type with its own
    // entity.
    const char* bad[] = {
        "",
        "<strings>",
        "<strings><string id=\"5\">x</strings>",
        "<strings><string id=\"5\">x</string>",
        "<strings><string>no id</string></strings>",
        "<strings><string id=\"abc\">x</string></strings>",
        "<strings><string id=\"99999999999\">x</string></strings>",
        "<strings><string id=\"5\">a &bogus; b</string></strings>",
        "<strings><string id=\"5\">a & b</string></strings>",
        "<strings><string id=\"5\">&#0;</string></strings>",
        "<strings><string id=\"5\">&#xD800;</string></strings>",
        "<strings><string id=\"5\">a<b>bold</b></string></strings>",
        "<strings><string id=\"5\">x</string></strings><extra/>",
        "<table><string id=\"5\">x</string></table>",
        "<strings><string id=\"5\">\xC3\x28</string></strings>",
        "<!DOCTYPE strings [<!ENTITY e \"boom\">]><strings><string id=\"5\">&e;</string></strings>",
    };
    for (const char* xml : bad) {
        std::string error;
        EXPECT_FALSE(LoadStringTableXml(xml, &error)) << xml;
        EXPECT_FALSE(error.empty()) << xml;
    }
    // Most of the bad documents carry an entry 5, some of it well formed, so its absence shows
    // that nothing was taken over before the error was found. Entry 1 shows that the old table
    // survives.
    EXPECT_FALSE(HasResString(5));
    EXPECT_EQ(LoadResString(1), "kept");

    std::string error;
    EXPECT_FALSE(LoadStringTableXml("<strings>\n<string id=\"7\">ok</string>\n<string id=\"8\">&nope;</string>\n</strings>", &error));
    // The message counts lines from 1: the unknown entity stands on the third. Entry 7 on the
    // second line was fine, yet it is dropped with the rest.
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_FALSE(HasResString(7));
}

TEST_F(StringTableTest, FormatConversions) {
    // Flags, width and precision digits are dropped because they do not change the arguments.
    // Length modifiers, a * (which takes an argument of its own) and positions such as 2$ are
    // kept. %% takes no argument and vanishes, while a lone % at the end is reported as it is.
    const struct { const char* format; const char* conversions; } cases[] = {
        {"%-5d %s %%", "%d%s"},
        {"100%% done", ""},
        {"%5.2f", "%f"},
        {"%ld and %lu", "%ld%lu"},
        {"%I64d", "%I64d"},
        {"%08lX", "%lX"},
        {"%lld %hhu %zu", "%lld%hhu%zu"},
        {"%*d|%.*s", "%*d%.*s"},
        {"%2$s %1$s", "%2$s%1$s"},
        {"trailing %", "%"},
        {"%n", "%n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatConversions(c.format), c.conversions) << c.format;
}

TEST_F(StringTableTest, FormatStringsWithOtherConversionsFallBack) {
    SetResString(10, "Downloaded %d of %d pages from %s");
    SetResString(11, "Downloaded %s of %d pages");       // swapped by a translator
    SetResString(12, "Speed %5ld baud");
    SetResString(13, "Progress %d%%");
    SetResString(14, "Progress %d %s");                  // one too many
    EXPECT_EQ(LoadFormatString(10, "%d%d%s", "fb"), "Downloaded %d of %d pages from %s");
    EXPECT_EQ(LoadFormatString(11, "%d%d", "fallback %d of %d"), "fallback %d of %d");
    EXPECT_EQ(LoadFormatString(12, "%ld", "fb"), "Speed %5ld baud");
    // The stored text has %5ld; the width did not matter for "%ld" above, but %d takes an argument
    // of another type, so the fallback is used.
    EXPECT_EQ(LoadFormatString(12, "%d", "fb"), "fb");
    // The expected side may be a whole format too: both sides come down to %d.
    EXPECT_EQ(LoadFormatString(13, "Progress %d%%", "fb"), "Progress %d%%");
    EXPECT_EQ(LoadFormatString(14, "%d", "fb"), "fb");
    EXPECT_EQ(LoadFormatString(15, "%d", "missing %d"), "missing %d");
    EXPECT_EQ(LoadFormatString(11, "%d%d", "again"), "again");

    const auto mismatches = FormatMismatches();
    // Entry 11 failed twice but is listed once, and the missing 15 is not a mismatch. That leaves
    // 11, 12 and 14.
    ASSERT_EQ(mismatches.size(), 3u);
    EXPECT_EQ(mismatches[0].id, 11u);
    EXPECT_EQ(mismatches[0].text, "Downloaded %s of %d pages");
    EXPECT_EQ(mismatches[0].expected, "%d%d");
    EXPECT_EQ(mismatches[1].id, 12u);
    EXPECT_EQ(mismatches[2].id, 14u);
}

}  // namespace
