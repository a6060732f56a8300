/*
 * Checks the text exchanged with the pipe manager: building and recognising its messages, judging
 * pipe names, reading its list of pipe pairs, cutting a byte stream into lines, and preparing text
 * for the log. Answers are treated as outside input, so many cases are malformed on purpose and
 * state which fault is reported or what is dropped. Each test works on its own local values and
 * needs no fixture.
 */
#include "links/PipeBridgeMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PipeBridgeMessagesTest, MessagesAreTheManagersBytes) {
    EXPECT_EQ(PipeBaudLine(460800), "$PIPE,BAUD,460800\r\n");
    EXPECT_EQ(PipeBaudLine(115200), "$PIPE,BAUD,115200\r\n");
    EXPECT_EQ(std::string(kBridgeHeartbeatAck).size(), 20u);
    EXPECT_EQ(AckValue("$PIPE,ACK,SERIAL,BT-42", kPipeSerialAck), "BT-42");
    // An acknowledgement with nothing after the comma has a value, an empty one. That differs from
    // no value at all, which is the result for another message or one cut short inside the prefix.
    EXPECT_EQ(AckValue("$PIPE,ACK,SERIAL,", kPipeSerialAck), "");
    EXPECT_EQ(AckValue("$PIPE,ACK,BLUETOOTHNAME,Desk unit", kPipeNameAck), "Desk unit");
    EXPECT_FALSE(AckValue("$PIPE,NAK,SERIAL,BT-42", kPipeSerialAck));
    EXPECT_FALSE(AckValue("$PIPE,ACK,SERIA", kPipeSerialAck));
}

TEST(PipeBridgeMessagesTest, PipeNamesArePlainNamesInsideTheFolder) {
    // 64 characters still pass and 65 do not. "../x" has both a slash and two dots and is reported
    // as a bad character, so that fault wins over the dots. The name with a zero byte is given its
    // length, or the string would end at "pi".
    const struct {
        std::string name;
        PipeNameFault fault;
    } cases[] = {
        {"BT-1001.ctl", PipeNameFault::None},
        {"Orbyx_Data.0", PipeNameFault::None},
        {std::string(64, 'a'), PipeNameFault::None},
        {std::string(65, 'a'), PipeNameFault::TooLong},
        {"", PipeNameFault::Empty},
        {"../x", PipeNameFault::BadCharacter},
        {"..", PipeNameFault::DotDot},
        {".", PipeNameFault::DotDot},
        {"a..b", PipeNameFault::DotDot},
        {"/tmp/evil", PipeNameFault::BadCharacter},
        {"sub/pipe", PipeNameFault::BadCharacter},
        {"pipe name", PipeNameFault::BadCharacter},
        {"pipe\\x", PipeNameFault::BadCharacter},
        {"pipe\r", PipeNameFault::BadCharacter},
        {std::string("pi\0pe", 5), PipeNameFault::BadCharacter},
        {"caf\xC3\xA9", PipeNameFault::NonAscii},
        {"\xFF\xFE", PipeNameFault::NonAscii},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckPipeName(c.name), c.fault) << PrintableForLog(c.name);
}

TEST(PipeBridgeMessagesTest, ListAnswersGivePairsAndReportRefusedNames) {
    std::vector<RefusedPipeName> refused;
    EXPECT_TRUE(ParsePipeList("nopipes", &refused).empty());
    // A nopipes line voids the whole answer, even after a good pair.
    EXPECT_TRUE(ParsePipeList("a.ctl:a.dat\r\nnopipes\r\n", &refused).empty());

    const std::string answer =
        "a.ctl:a.dat\r\n"       // a pair
        "nocolon\r\n"           // skipped
        ":b.dat\r\n"            // empty control side
        "c.ctl:\r\n"            // empty data side
        "../x:d.dat\r\n"        // leaves the folder
        "/tmp/evil:e.dat\r\n"   // absolute
        "f.ctl:f:dat\r\n"       // cut at the first colon: "f:dat" is refused
        "g.ctl:g.dat\r\n"
        "h.ctl:h.dat";          // no line end: not a line
    // Two pairs survive. Lines without a colon or with an empty side are dropped silently; only a
    // name that is there but not allowed is reported, with the name itself.
    const std::vector<PipePair> pairs = ParsePipeList(answer, &refused);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].controlPipe, "a.ctl");
    EXPECT_EQ(pairs[0].dataPipe, "a.dat");
    EXPECT_EQ(pairs[1].controlPipe, "g.ctl");
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0].name, "../x");
    EXPECT_EQ(refused[1].name, "/tmp/evil");
    EXPECT_EQ(refused[2].name, "f:dat");
}

TEST(PipeBridgeMessagesTest, FramerCutsCrLfLinesAcrossChunks) {
    LineFramer framer(32);
    framer.Append("$KBT,HEART");
    EXPECT_FALSE(framer.TakeLine());
    framer.Append("BEAT\r");
    EXPECT_FALSE(framer.TakeLine());
    framer.Append("\n$KBT,HEARTBEAT\r\n$PIPE");
    EXPECT_EQ(framer.TakeLine(), "$KBT,HEARTBEAT");
    EXPECT_EQ(framer.TakeLine(), "$KBT,HEARTBEAT");
    EXPECT_FALSE(framer.TakeLine());
    EXPECT_EQ(framer.Pending(), 5u);
    // A lone CR or LF ends no line.
    framer.Append("\rA\nB\r\n");
    EXPECT_EQ(framer.TakeLine(), "$PIPE\rA\nB");
    // A stream without line ends is dropped once past the limit, keeping a CR.
    framer.Append(std::string(40, 'x') + "\r");
    // All 41 bytes are past the limit of 32, but the final CR stays because it may be the first
    // half of a line end. The LF that follows completes it as an empty line, and "ok" is then cut
    // correctly.
    EXPECT_EQ(framer.Pending(), 1u);
    framer.Append("\nok\r\n");
    EXPECT_EQ(framer.TakeLine(), "");
    EXPECT_EQ(framer.TakeLine(), "ok");
}

TEST(PipeBridgeMessagesTest, TextFromTheManagerIsCheckedAndLoggedSafely) {
    EXPECT_TRUE(IsCleanBridgeText("BT-1001"));
    EXPECT_TRUE(IsCleanBridgeText("M\xC3\xBCller's recorder"));
    EXPECT_FALSE(IsCleanBridgeText("abc\nPort=3"));
    EXPECT_FALSE(IsCleanBridgeText(std::string("a\0b", 3)));
    EXPECT_FALSE(IsCleanBridgeText("tab\there"));
    EXPECT_EQ(PrintableForLog("../x"), "../x");
    // The backslash is escaped as well, so a logged \x0D always stands for a real CR and never for
    // those four characters in the text.
    EXPECT_EQ(PrintableForLog("a\r\n\xC3\\"), "a\\x0D\\x0A\\xC3\\x5C");
    // The cut comes after 80 characters, with dots to show that something is left out.
    EXPECT_EQ(PrintableForLog(std::string(100, 'n')), std::string(80, 'n') + "...");
}

}  // namespace
