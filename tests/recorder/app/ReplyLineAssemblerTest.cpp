#include "recorder/app/ReplyLineAssembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using recorder::ReplyLineAssembler;

struct Assembler {
    ReplyLineAssembler lines;
    size_t dropped = 0;
    std::vector<std::string> Feed(const std::string& chunk, size_t limit = recorder::kMaxReplyLineLength) {
        dropped += lines.Append(chunk.data(), chunk.size(), limit);
        std::vector<std::string> out;
        std::string line;
        while (lines.TakeLine(line)) out.push_back(line);
        return out;
    }
    const std::string& buffer() const { return lines.Buffer(); }
    bool discarding() const { return lines.Discarding(); }
};

using Lines = std::vector<std::string>;

TEST(ReplyLineAssemblerTest, CutsLinesAtCarriageReturns) {
    Assembler a;
    EXPECT_EQ(a.Feed("$V2,PO"), Lines{});
    EXPECT_EQ(a.Feed("NG\r\n"), Lines{"$V2,PONG"});
    EXPECT_EQ(a.buffer(), "");
    // The line feed and blanks that begin the next line are dropped.
    EXPECT_EQ(a.Feed("A\r\n \tB\r\nC"), (Lines{"A", "B"}));
    EXPECT_EQ(a.buffer(), "C");
    EXPECT_EQ(a.Feed("\r"), Lines{"C"});
    // Blank line ends after a line end give no empty lines.
    EXPECT_EQ(a.Feed("\r$V2,ACK,VER\r"), (Lines{"$V2,ACK,VER"}));
    // Only a carriage return that ends text ends a line.
    Assembler b;
    EXPECT_EQ(b.Feed("X\r\r\rY\r"), (Lines{"X", "Y"}));
}

TEST(ReplyLineAssemblerTest, LineFeedReadApartFromItsCarriageReturnIsDropped) {
    Assembler a;
    EXPECT_EQ(a.Feed("$V2,PONG,0,1,V3+\r"), Lines{"$V2,PONG,0,1,V3+"});
    EXPECT_EQ(a.Feed("\n$V2,ACK,VER,V3 0.018\r"), Lines{"$V2,ACK,VER,V3 0.018"});
    // Also when the link was purged in between (a command was sent).
    EXPECT_EQ(a.Feed("$V2,ACK,LST,V3-1,4\r"), Lines{"$V2,ACK,LST,V3-1,4"});
    a.lines.Clear();
    EXPECT_EQ(a.Feed("\n"), Lines{});
    EXPECT_EQ(a.buffer(), "");
    EXPECT_EQ(a.Feed("$V2,MSG,LST,END\r"), Lines{"$V2,MSG,LST,END"});
    // Blanks that begin the very first line are the device's own text.
    Assembler fresh;
    EXPECT_EQ(fresh.Feed(" $V2,PONG\r"), Lines{" $V2,PONG"});
}

TEST(ReplyLineAssemblerTest, ClearingTheOpenLineKeepsTheWholeLines) {
    Assembler a;
    const std::string held = "$KRA,,CHN,2,3\r$KRA,,LNA,OFF\r$KRA,,LE";
    a.lines.Append(held.data(), held.size());
    a.lines.ClearOpenLine();
    EXPECT_EQ(a.buffer(), "$KRA,,CHN,2,3\r$KRA,,LNA,OFF\r");
    EXPECT_EQ(a.Feed("$KRA,,TON,OFF,ON\r"), (Lines{"$KRA,,CHN,2,3", "$KRA,,LNA,OFF", "$KRA,,TON,OFF,ON"}));
    // The rest of an over-long line no longer counts as dropped text.
    a.Feed(std::string(20, 'x'), 8);
    EXPECT_TRUE(a.discarding());
    a.lines.ClearOpenLine();
    EXPECT_FALSE(a.discarding());
    EXPECT_EQ(a.Feed("$KRA,,LED,ON\r"), Lines{"$KRA,,LED,ON"});
}

TEST(ReplyLineAssemblerTest, DropsNulBytesAndWidensEightBitText) {
    Assembler a;
    EXPECT_EQ(a.Feed(std::string("$V2,\0PO\0NG\r", 11)), Lines{"$V2,PONG"});
    EXPECT_EQ(a.Feed("caf\xe9\r"), Lines{"caf\xc3\xa9"});
}

TEST(ReplyLineAssemblerTest, OverLongLineIsDroppedUpToItsEnd) {
    Assembler a;
    EXPECT_EQ(a.Feed("OK\r" + std::string(64 * 1024, 'x')), Lines{"OK"});
    EXPECT_TRUE(a.buffer().empty());
    EXPECT_TRUE(a.discarding());
    EXPECT_EQ(a.Feed(std::string(1000, 'y')), Lines{});
    EXPECT_EQ(a.Feed("tail\r\n$V2,PONG\r"), Lines{"$V2,PONG"});
    EXPECT_FALSE(a.discarding());
    EXPECT_GE(a.dropped, 64u * 1024);
    // Exactly at the limit is kept.
    Assembler b;
    EXPECT_EQ(b.Feed(std::string(8, 'z') + "\r", 8), Lines{std::string(8, 'z')});
    EXPECT_EQ(b.Feed(std::string(9, 'z') + "\rN\r", 8), Lines{"N"});
}

TEST(ReplyLineAssemblerTest, RandomBytesKeepTheBufferBounded) {
    std::mt19937 rng(20240611);
    Assembler a;
    for (int round = 0; round < 2000; ++round) {
        std::string chunk(rng() % 700, '\0');
        for (char& c : chunk) c = static_cast<char>(rng() % 256);
        for (const std::string& line : a.Feed(chunk)) {
            EXPECT_EQ(line.find('\r'), std::string::npos);
            EXPECT_EQ(line.find('\0'), std::string::npos);
        }
        ASSERT_LE(a.buffer().size(), 2 * recorder::kMaxReplyLineLength);
    }
}

}  // namespace
