#include "recorder/app/ReplyLineAssembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using recorder::ReplyLineAssembler;

struct Assembler {
    std::string buffer;
    bool discarding = false;
    size_t dropped = 0;
    std::vector<std::string> Feed(const std::string& chunk, size_t limit = recorder::kMaxReplyLineLength) {
        dropped += ReplyLineAssembler::Append(buffer, discarding, chunk.data(), chunk.size(), limit);
        std::vector<std::string> lines;
        std::string line;
        while (ReplyLineAssembler::TakeLine(buffer, line)) lines.push_back(line);
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST(ReplyLineAssemblerTest, CutsLinesAtCarriageReturns) {
    Assembler a;
    EXPECT_EQ(a.Feed("$V2,PO"), Lines{});
    EXPECT_EQ(a.Feed("NG\r\n"), Lines{"$V2,PONG"});
    EXPECT_EQ(a.buffer, "");
    // The line feed and blanks that begin the next line are dropped.
    EXPECT_EQ(a.Feed("A\r\n \tB\r\nC"), (Lines{"A", "B"}));
    EXPECT_EQ(a.buffer, "C");
    EXPECT_EQ(a.Feed("\r"), Lines{"C"});
    // A chunk that begins with a carriage return gives an empty line first.
    EXPECT_EQ(a.Feed("\r$V2,ACK,VER\r"), (Lines{"", "$V2,ACK,VER"}));
}

TEST(ReplyLineAssemblerTest, DropsNulBytesAndWidensEightBitText) {
    Assembler a;
    EXPECT_EQ(a.Feed(std::string("$V2,\0PO\0NG\r", 11)), Lines{"$V2,PONG"});
    EXPECT_EQ(a.Feed("caf\xe9\r"), Lines{"caf\xc3\xa9"});
}

TEST(ReplyLineAssemblerTest, OverLongLineIsDroppedUpToItsEnd) {
    Assembler a;
    EXPECT_EQ(a.Feed("OK\r" + std::string(64 * 1024, 'x')), Lines{"OK"});
    EXPECT_TRUE(a.buffer.empty());
    EXPECT_TRUE(a.discarding);
    EXPECT_EQ(a.Feed(std::string(1000, 'y')), Lines{});
    EXPECT_EQ(a.Feed("tail\r\n$V2,PONG\r"), Lines{"$V2,PONG"});
    EXPECT_FALSE(a.discarding);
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
        ASSERT_LE(a.buffer.size(), 2 * recorder::kMaxReplyLineLength);
    }
}

}  // namespace
