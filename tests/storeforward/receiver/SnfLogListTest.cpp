/*
 * Feeds reply fields straight into the receiver's log list and info topics, with no link or
 * simulator, and checks what each then holds. A log entry goes from its split fields to date, time
 * and text, then to a saved file whose bytes are compared exactly. Erasing is checked through a
 * scripted prompt and a callback that collects the lines to send. The topics begin as unknown,
 * take their text from replies, and go back when cleared.
 */
#include "storeforward/receiver/SnfLogList.h"

#include <gtest/gtest.h>


#include "platform/Prompt.h"
#include "storeforward/receiver/SnfInfoTopics.h"
#include "tests/recordings/RecordingTestFiles.h"

namespace {

using snf::Fields;
using snf::SnfLogList;

// Goes through raw bytes, so CR LF pairs and bytes that are not valid UTF-8 reach the comparison
// unchanged.
std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = recordings::test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(SnfLogListTest, EntriesTakeTheirDateTimeAndWholeText) {
    // Fields are the date as yyyymmdd, the time as hhmmss, then the text in one or more pieces.
    // Month and day zero count as the first, so 20230000 gives 1 January 2023. 18991230 is the
    // earliest day listed; the day before is dropped. A date or time out of range does not drop
    // the entry: that part alone keeps its raw digits.
    const struct {
        Fields fields;
        bool listed;
        const char* date;
        const char* time;
        const char* text;
    } cases[] = {
        {{"20240229", "235959", "Leap second"}, true, "Thu, 29 Feb 2024", "23:59:59", "Leap second"},
        {{"20230000", "000000", "Zeros"}, true, "Sun, 01 Jan 2023", "00:00:00", "Zeros"},
        {{"18991230", "000000", "First day"}, true, "Sat, 30 Dec 1899", "00:00:00", "First day"},
        {{"18991229", "235959", "Too early"}, false, "", "", ""},
        {{"17500101", "120000", "Much too early"}, false, "", "", ""},
        // A text with commas arrives in pieces: it is joined again.
        {{"20240517", "102030", "Upload failed", " code 5", " retry"}, true, "Fri, 17 May 2024", "10:20:30",
         "Upload failed, code 5, retry"},
        {{"20240517", "102030", ""}, true, "Fri, 17 May 2024", "10:20:30", ""},
        // A date that names no day is shown as it came.
        {{"20241340", "102030", "Bad date"}, true, "20241340", "10:20:30", "Bad date"},
        {{"20240517", "256199", "Bad time"}, true, "Fri, 17 May 2024", "256199", "Bad time"},
    };
    for (const auto& c : cases) {
        SnfLogList logs;
        // The result is 1 for a dropped entry too, so it does not tell whether a row was added.
        EXPECT_EQ(logs.OnPrintReply(c.fields, 1), 1);
        // Has to be an ASSERT, since the checks below index the first entry.
        ASSERT_EQ(logs.Entries().size(), c.listed ? 1u : 0u) << c.fields[0];
        if (!c.listed)
            continue;
        EXPECT_EQ(logs.Entries()[0].dateText, c.date);
        EXPECT_EQ(logs.Entries()[0].timeText, c.time);
        EXPECT_EQ(logs.Entries()[0].text, c.text);
    }
}

TEST(SnfLogListTest, ListingModesAndShortEntries) {
    SnfLogList logs;
    EXPECT_EQ(logs.OnPrintReply({}, 0), 1);
    // Date and time without a text field add no row, whereas the table above lists an entry whose
    // third field is there but empty.
    EXPECT_EQ(logs.OnPrintReply({"20240517", "102030"}, 1), 1);
    EXPECT_TRUE(logs.Entries().empty());
    EXPECT_EQ(logs.OnPrintReply({"20240517", "102030", std::string(2000, 'x')}, 1), 1);
    // Text is cut to 1023 characters; the remaining 977 of the 2000 are lost.
    EXPECT_EQ(logs.Entries().at(0).text.size(), 1023u);
    EXPECT_EQ(logs.OnPrintReply({}, 2), 0);
    EXPECT_EQ(logs.OnDelReply({}), 0);
    EXPECT_TRUE(logs.Entries().empty());
}

TEST(SnfLogListTest, SavedFileHoldsTheRowsByteForByte) {
    recordings::test::TempFolder folder;
    SnfLogList logs;
    // The same letter comes once as the UTF-8 pair C3 A9 and once as the lone byte E9. Both must
    // be saved as they came, so any conversion of the text on its way to the file would show.
    logs.OnPrintReply({"20240229", "235959", "Caf\xc3\xa9 opened", " door 2"}, 1);
    logs.OnPrintReply({"20240301", "000001", "raw \xe9 byte"}, 1);
    const std::string path = folder / "log.sfl";
    // The old file is far longer than the two rows, so a save that did not truncate would leave a
    // tail of z.
    recordings::test::WriteBytes(path, std::vector<uint8_t>(5000, 'z'));  // replaced
    ASSERT_EQ(logs.Save(path).kind, snf::SnfLogSaveResult::Saved);
    EXPECT_EQ(FileText(path),
              "[Date: Thu, 29 Feb 2024 Time: 23:59:59]\r\n\tEntry: \"Caf\xc3\xa9 opened, door 2\"\r\n"
              "[Date: Fri, 01 Mar 2024 Time: 00:00:01]\r\n\tEntry: \"raw \xe9 byte\"\r\n");

    // An empty list still saves successfully and leaves a file of no bytes.
    SnfLogList empty;
    ASSERT_EQ(empty.Save(folder / "empty.sfl").kind, snf::SnfLogSaveResult::Saved);
    EXPECT_EQ(FileText(folder / "empty.sfl"), "");

    // The parent folder does not exist, so the open fails, and the result must carry a nonzero
    // cause.
    const snf::SnfLogSaveResult failed = logs.Save(folder / "no/such/folder/log.sfl");
    EXPECT_EQ(failed.kind, snf::SnfLogSaveResult::OpenFailed);
    EXPECT_NE(failed.cause, 0);
}

TEST(SnfLogListTest, EraseAsksFirstAndSendsTheLogErase) {
    platform::ScriptedPrompt prompt;
    platform::SetPrompt(&prompt);
    SnfLogList logs;
    std::vector<std::string> sent;
    // The comma expression records the line and then returns true, reporting the send as
    // successful.
    auto send = [&](const std::string& line) { return sent.push_back(line), true; };
    // Answers are queued before the request that uses them. The question is asked even with no
    // entries, with an extra sentence in front, and a No makes RequestErase return false.
    prompt.QueueAnswer(platform::IDNO);
    EXPECT_FALSE(logs.RequestErase(send));
    logs.OnPrintReply({"20240517", "102030", "x"}, 1);
    prompt.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(logs.RequestErase(send));
    // One line after two requests shows that the refused one sent nothing.
    EXPECT_EQ(sent, (std::vector<std::string>{"$KSC,,LOG,DEL\r\n"}));
    ASSERT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[0].text,
              "There are no receiver log entries to delete.\r\n\r\nAre you sure you want to clear the receiver logs?");
    EXPECT_EQ(prompt.History()[1].text, "Are you sure you want to clear the receiver logs?");
    EXPECT_EQ(prompt.History()[1].caption, "Erase Logs");
    // The prompt lives on this test's stack, so it must be unset before the test returns.
    platform::SetPrompt(nullptr);
}

TEST(SnfInfoTopicsTest, TopicTextsFromTheReplies) {
    snf::SnfInfoTopics info;
    EXPECT_EQ(info.Text("Firmware Version"), "Firmware version is:\r\n\r\nunknown");
    EXPECT_EQ(info.Text("Free Memory"), "Amount of free memory:\r\n\r\nunknown");
    EXPECT_EQ(info.Text("Serial Number"), "Serial number has not been received.");
    info.OnVerReply({"a", "b", "c", "d"});
    EXPECT_EQ(info.Text("Firmware Version"), "Firmware version is:\r\n\r\nMain: a (c, d)\r\nIP: b\r\n");
    // With fewer than four fields the topic becomes the bare word, without the heading it had
    // before any reply.
    info.OnVerReply({"a", "b", "c"});
    EXPECT_EQ(info.Text("Firmware Version"), "unknown");
    // The number is divided by 256 and rounded down: 255 gives 0 and 262144 gives 1024. The
    // largest signed 64-bit value gives 36028797018963967, so the arithmetic must not narrow to 32
    // bits. A field that is no number counts as 0.
    const struct { const char* field; const char* megabytes; } free[] = {
        {"256", "1"}, {"255", "0"}, {"262144", "1024"}, {"9223372036854775807", "36028797018963967"}, {"x", "0"},
    };
    for (const auto& f : free) {
        info.OnFreeReply({f.field});
        EXPECT_EQ(info.Text("Free Memory"), std::string("Amount of free memory:\r\n\r\n") + f.megabytes + " MB (Approx)")
            << f.field;
    }
    // A reply without fields brings back unknown, not 0 MB.
    info.OnFreeReply({});
    EXPECT_EQ(info.Text("Free Memory"), "Amount of free memory:\r\n\r\nunknown");
    info.SetSerial("SNF-0042");
    EXPECT_EQ(info.Text("Serial Number"), "Serial number is: \r\n\r\nSNF-0042");
    ASSERT_EQ(info.Topics().size(), 3u);
    EXPECT_EQ(info.Topics()[0].first, "Firmware Version");
    info.Clear();
    EXPECT_EQ(info.Text("Serial Number"), "Serial number has not been received.");
}

}  // namespace
