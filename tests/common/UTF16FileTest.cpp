/*
 * Writes files with known bytes into a temporary folder, reads them back through CUTF16File and
 * compares lines, buffer pieces or raw bytes. Le and Be build UTF-16 data with a byte order mark,
 * and Lines runs the whole open-and-read loop for tests that need just the resulting lines. Tests
 * of the object's state, of seeking and of writing open their own CUTF16File. Where written bytes
 * are checked, the object goes out of scope first, so that the file is closed.
 */
#include "common/UTF16File.h"

#include <gtest/gtest.h>

#include <vector>

#include "TempFolder.h"

namespace {

// Puts the low byte first, so U+20AC becomes AC 20. Building the bytes by shifts keeps the result
// independent of the byte order of the machine.
std::string Le(const std::u16string& units, bool mark = true) {
    std::string s = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t u : units) {
        s += static_cast<char>(u & 0xFF);
        s += static_cast<char>(u >> 8);
    }
    return s;
}

std::string Be(const std::u16string& units) {
    std::string s("\xFE\xFF", 2);
    for (char16_t u : units) {
        s += static_cast<char>(u >> 8);
        s += static_cast<char>(u & 0xFF);
    }
    return s;
}

class UTF16FileTest : public ::testing::Test {
protected:
    TempFolder dir;

    std::vector<std::string> Lines(const std::string& bytes) {
        CUTF16File f;
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns one,
        // so a failed open is recorded here and the loop still runs.
        EXPECT_TRUE(f.Open(dir.Write("in.txt", bytes), CStdioFile::modeRead));
        std::vector<std::string> lines;
        std::string line;
        while (f.ReadString(line))
            lines.push_back(line);
        return lines;
    }
    using L = std::vector<std::string>;
};

TEST_F(UTF16FileTest, ReadsBothByteOrders) {
    // The explicit length of 10 is needed because the zero bytes would otherwise end the string.
    // The literal is split after \xFE because 'A' is a hex digit.
    const std::string le("\xFF\xFE" "A\0\r\0\n\0B\0", 10);
    EXPECT_EQ(Lines(le), (L{"A", "B"}));
    EXPECT_EQ(Lines(Be(u"A\r\nB")), (L{"A", "B"}));

    CUTF16File f;
    ASSERT_TRUE(f.Open(dir.Write("be.txt", Be(u"x")), CStdioFile::modeRead));
    EXPECT_TRUE(f.IsUnicode());
    EXPECT_TRUE(f.IsBigEndian());
}

// CR LF and LF CR each count as one line end, but the same character twice counts as two, so
// "A\n\nB" has an empty line in the middle. An end at the close of the text adds no further line,
// and an empty text gives none.
TEST_F(UTF16FileTest, LineEnds) {
    struct Case { std::u16string text; L lines; };
    const Case cases[] = {
        {u"A\r\nB\r\n", {"A", "B"}},
        {u"A\n\rB", {"A", "B"}},
        {u"A\rB\nC", {"A", "B", "C"}},
        {u"A\n\nB", {"A", "", "B"}},
        {u"A\r\rB", {"A", "", "B"}},
        {u"A\r\n\r\nB", {"A", "", "B"}},
        {u"\r\n", {""}},
        {u"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(Le(c.text)), c.lines);
}

TEST_F(UTF16FileTest, LineEndSplitByTheRefillStillCountsOnce) {
    // The first refill holds 2048 code units: the CR is the last of them.
    std::u16string text(2047, u'x');
    text += u"\r\nB";
    // The LF arrives with the next refill. If the reader forgot the CR before it, the LF would
    // count as a second end and there would be three lines.
    const L lines = Lines(Le(text));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(2047, 'x'));
    EXPECT_EQ(lines[1], "B");
}

// A last byte without a partner is dropped, both in a short file and in one that needs a second
// refill. Lone surrogates read as U+FFFD, while a proper pair becomes one four-byte character.
TEST_F(UTF16FileTest, OddByteAndLoneSurrogates) {
    EXPECT_EQ(Lines(Le(u"AB") + "C"), (L{"AB"}));
    EXPECT_EQ(Lines(Le(std::u16string(3000, u'y')) + "C"), (L{std::string(3000, 'y')}));
    const std::u16string lone = {0xD800, u'A', u'\n', 0xDC00};
    EXPECT_EQ(Lines(Le(lone)), (L{"\xEF\xBF\xBD" "A", "\xEF\xBF\xBD"}));
    const std::u16string pair = {0xD83D, 0xDE00};
    EXPECT_EQ(Lines(Le(pair)), (L{"\xF0\x9F\x98\x80"}));
}

TEST_F(UTF16FileTest, WithoutMarkReadsEightBitText) {
    EXPECT_EQ(Lines("A\r\nB\n\nC"), (L{"A", "B", "", "C"}));
    // Bytes that are not UTF-8 read as Windows-1252.
    EXPECT_EQ(Lines("caf\xE9\r\n\x80 5\r\n"), (L{"caf\xC3\xA9", "\xE2\x82\xAC 5"}));
    EXPECT_EQ(Lines("caf\xC3\xA9"), (L{"caf\xC3\xA9"}));
    // One byte is too short for a mark.
    EXPECT_EQ(Lines("\xFF"), (L{"\xC3\xBF"}));
    CUTF16File f;
    ASSERT_TRUE(f.Open(dir.Write("one.txt", "A"), CStdioFile::modeRead));
    EXPECT_FALSE(f.IsUnicode());
}

// The size includes the terminating zero, so 4 leaves room for three units. The line end stays in
// the piece, and the LF after the stored CR is skipped, so the third piece is "F" and not "\nF".
TEST_F(UTF16FileTest, BufferFormStopsAtTheLineEndOrTheSize) {
    CUTF16File f;
    ASSERT_TRUE(f.Open(dir.Write("buf.txt", Le(u"ABCDE\r\nF")), CStdioFile::modeRead));
    char16_t buf[8];
    std::vector<std::u16string> pieces;
    while (f.ReadString(buf, 4))
        pieces.emplace_back(buf);
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u"ABC", u"DE\r", u"F"}));
}

// Without room for a unit nothing can be read: a read loop must end, not
// get the buffer back for ever.
TEST_F(UTF16FileTest, BufferFormWithoutRoomEndsTheReading) {
    for (const std::string& bytes : {Le(u"ABC"), std::string("ABC")}) {
        CUTF16File f;
        ASSERT_TRUE(f.Open(dir.Write("none.txt", bytes), CStdioFile::modeRead));
        char16_t buf[2] = {u'Q', u'Q'};
        EXPECT_EQ(f.ReadString(buf, 1), nullptr);
        EXPECT_EQ(f.ReadString(buf, 0), nullptr);
        EXPECT_EQ(buf[0], u'Q');
        // What was not read is still there.
        ASSERT_EQ(f.ReadString(buf, 2), buf);
        EXPECT_EQ(buf[0], u'A');
    }
}

// Room for one unit: a character of two units comes in two reads, and the
// reading goes on after it.
TEST_F(UTF16FileTest, BufferFormWithRoomForOneUnitSplitsAPair) {
    CUTF16File f;
    ASSERT_TRUE(f.Open(dir.Write("pair8.txt", "a\xF0\x9F\x98\x80" "b\n"), CStdioFile::modeRead));
    char16_t buf[2];
    std::u16string text;
    int reads = 0;
    // The count bounds the loop, so a reader that never advances fails the test instead of hanging
    // it. It is raised only after a successful read, which is why the expected number is exactly
    // 5.
    while (f.ReadString(buf, 2) && ++reads < 20)
        text += buf;
    EXPECT_EQ(text, (std::u16string{u'a', 0xD83D, 0xDE00, u'b', u'\n'}));
    EXPECT_EQ(reads, 5);
}

// Two units fit in each read. "AB" fills the first, and CR LF then comes as a single "\n". The
// euro sign is returned alone because the next character needs two units and only one is left; it
// comes whole in the next read.
TEST_F(UTF16FileTest, BufferFormOnEightBitText) {
    CUTF16File f;
    ASSERT_TRUE(f.Open(dir.Write("buf8.txt", "AB\r\n\xE2\x82\xAC\xF0\x9F\x98\x80"), CStdioFile::modeRead));
    char16_t buf[8];
    std::vector<std::u16string> pieces;
    while (f.ReadString(buf, 3))
        pieces.emplace_back(buf);
    const std::u16string last = {0xD83D, 0xDE00};
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u"AB", u"\n", u"\u20AC", last}));
}

// Offsets are in bytes from the start of the file: 2 is just after the mark, and 12 is 2 + 5 units
// of 2 bytes for "one\r\n". Units already buffered from the first read must be dropped, or the
// second read would give "two".
TEST_F(UTF16FileTest, SeekStartsReadingAfresh) {
    CUTF16File f;
    ASSERT_TRUE(f.Open(dir.Write("seek.txt", Le(u"one\r\ntwo\r\n")), CStdioFile::modeRead));
    std::string line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(f.Seek(2, CStdioFile::begin), 2u);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(f.Seek(12, CStdioFile::begin), 12u);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "two");
}

TEST_F(UTF16FileTest, UnicodeWritesPutTheMarkOnce) {
    const std::string name = dir.File("out.log");
    // The missing truncation lets the second open add to the file. The mark must be written only
    // when the file is empty, even though a new object does the writing.
    const unsigned flags = CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::modeNoTruncate |
                           CStdioFile::shareDenyNone | CStdioFile::modeOwnerOnly;
    {
        CUTF16File f;
        ASSERT_TRUE(f.Open(name, flags));
        f.WriteTextUnicode("a\r\n");
        f.WriteText("\xC3\xA9\n", CUTF16File::unicode);
    }
    {
        CUTF16File f;
        ASSERT_TRUE(f.Open(name, flags));
        f.SeekToEnd();
        f.WriteTextUnicode("\xF0\x9F\x98\x80");
    }
    const std::u16string expected = {u'a', u'\r', u'\n', 0x00E9, u'\n', 0xD83D, 0xDE00};
    EXPECT_EQ(TempFolder::Read(name), Le(expected));
    // modeOwnerOnly has to leave no permission bits for the group or for others.
    const auto perms = std::filesystem::status(name).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// The file does start with a mark, but a write-only handle cannot read it, so IsUnicode stays
// false.
TEST_F(UTF16FileTest, WriteOnlyOpenDoesNoMarkTest) {
    const std::string name = dir.Write("mark.txt", Le(u"x"));
    CUTF16File f;
    ASSERT_TRUE(f.Open(name, CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::modeNoTruncate));
    EXPECT_FALSE(f.IsUnicode());
}

TEST_F(UTF16FileTest, AnsiWritesUseCrLf) {
    const std::string name = dir.File("ansi.txt");
    {
        CUTF16File f;
        ASSERT_TRUE(f.Open(name, CStdioFile::modeWrite | CStdioFile::modeCreate));
        // A lone LF becomes CR LF while an existing CR LF is kept, not turned into CR CR LF. The
        // UTF-8 bytes go out unchanged and without a mark.
        f.WriteText("a\nb\r\n", CUTF16File::ansi);
        f.WriteTextAnsi("\xC3\xA9\n");
    }
    EXPECT_EQ(TempFolder::Read(name), "a\r\nb\r\n\xC3\xA9\r\n");
}

TEST_F(UTF16FileTest, FailedOpenReportsAndReadsNothing) {
    CUTF16File f;
    CFileException e;
    EXPECT_FALSE(f.Open(dir.File("none.txt"), CStdioFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.IsOpen());
}

}  // namespace
