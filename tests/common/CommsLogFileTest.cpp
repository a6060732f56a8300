/*
 * Runs the dated communication log against a temporary folder, with two independent sources of
 * time. The variable now supplies the wall time for stamps and file names, while the virtual clock
 * drives the flush and close timers. Advancing the clock raises ticks on the fixture, which is the
 * log's timer host and hands them back to the log. A test that needs both to move must therefore
 * change both. The text preparation cases at the end need no fixture.
 */
#include "common/CommsLogFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"
#include "common/CommsLogText.h"
#include "language/ids.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"

namespace {

// Puts a zero byte after each character, so "A" becomes 41 00. This is right for ASCII only; the
// bytes of a multi-byte UTF-8 character would each turn into a separate unit.
std::string Utf16Le(const std::string& ascii, bool mark) {
    std::string s = mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

class CommsLogFileTest : public ::testing::Test, public platform::TimerHost {
protected:
    // The lambda reads now each time it is called, so assigning to now changes the stamps of later
    // entries without touching any timer.
    CommsLogFileTest() : log(this, [this] { return now; }) {
        platform::SetClock(&clock);
        // The application name becomes the first part of the file name, which Today() and the
        // other expected names spell out.
        platform::SetResString(ids::IDS_APP_NAME, "Corvane2");
        log.SetFolder(dir.Path());
    }
    // The global clock pointer refers to a member, so it is withdrawn before that member is
    // destroyed.
    ~CommsLogFileTest() override { platform::SetClock(nullptr); }

    void OnTimerTick(int id) override { log.OnTimer(id); }

    // Fixed to 5 March 2024 whatever now holds; the change-of-day test relies on this to reread
    // the old file.
    std::string Today() const { return dir.File("Corvane2.20240305.log"); }

    TempFolder dir;
    platform::VirtualClock clock;
    std::tm now = Moment(2024, 3, 5, 12, 34, 56);
    // Declared last, so it is built after the folder, clock and time it depends on and destroyed
    // before them.
    CommsLogFile log;
};

TEST_F(CommsLogFileTest, FileNameCarriesTheLocalDate) {
    EXPECT_EQ(log.GetLogFileName(Moment(2024, 3, 5, 0, 0, 0)), Today());
    EXPECT_EQ(log.GetLogFileName(Moment(1999, 12, 31, 23, 59, 59)), dir.File("Corvane2.19991231.log"));
    EXPECT_EQ(log.TodaysFileName(), Today());
}

// The file is opened twice here. The first two entries share one opening, the clock then closes
// it, and the third entry reopens it, so a second byte order mark would show up in the middle of
// the expected bytes.
TEST_F(CommsLogFileTest, EntriesAreTimeStampedUtf16WithOneMark) {
    ASSERT_TRUE(log.WriteLogLine("Sent: V?\r\n"));
    now.tm_sec = 57;
    ASSERT_TRUE(log.WriteLogLine("Received: V1.2\r\n"));
    clock.Advance(CommsLogFile::kCloseDelayMs);
    ASSERT_FALSE(log.IsOpen());
    now.tm_min = 40;
    ASSERT_TRUE(log.WriteLogLine("again\r\n"));
    log.Close();
    EXPECT_EQ(TempFolder::Read(Today()),
              Utf16Le("[12:34:56] - Sent: V?\r\n[12:34:57] - Received: V1.2\r\n[12:40:57] - again\r\n", true));
    // Only the group and others bits are compared, so the owner's own rights play no part in the
    // result.
    const auto perms = std::filesystem::status(Today()).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(CommsLogFileTest, ExistingFileIsAppendedTo) {
    dir.Write("Corvane2.20240305.log", Utf16Le("old\r\n", true));
    ASSERT_TRUE(log.WriteLogLine("new\r\n"));
    log.Close();
    EXPECT_EQ(TempFolder::Read(Today()), Utf16Le("old\r\n[12:34:56] - new\r\n", true));
}

// Each entry restarts the close delay. The second one is written at 4000 ms, which moves the
// closing from 5000 to 9000: the file is still open at 8999 and closed one millisecond later.
TEST_F(CommsLogFileTest, FileClosesFiveSecondsAfterTheLastEntry) {
    ASSERT_TRUE(log.WriteLogLine("a"));
    EXPECT_TRUE(clock.IsTimerSet(this, CommsLogFile::kFlushTimerId));
    clock.Advance(4000);
    ASSERT_TRUE(log.WriteLogLine("b"));
    clock.Advance(4999);
    EXPECT_TRUE(log.IsOpen());
    clock.Advance(1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(clock.IsTimerSet(this, CommsLogFile::kCloseTimerId));
    EXPECT_FALSE(clock.IsTimerSet(this, CommsLogFile::kFlushTimerId));
}

// The 80 entries span 320 seconds, and no gap reaches the close delay, so the file may not close
// until the entries stop.
TEST_F(CommsLogFileTest, FlushTimerKeepsTicking) {
    // Entries every four seconds keep the file open across many flushes.
    for (int i = 0; i < 80; ++i) {
        ASSERT_TRUE(log.WriteLogLine("x"));
        clock.Advance(4000);
        ASSERT_TRUE(log.IsOpen());
    }
    EXPECT_TRUE(clock.IsTimerSet(this, CommsLogFile::kFlushTimerId));
    clock.Advance(CommsLogFile::kCloseDelayMs);
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(CommsLogFileTest, NewDayStartsANewFile) {
    now = Moment(2024, 3, 5, 23, 59, 59);
    ASSERT_TRUE(log.WriteLogLine("late\r\n"));
    // Two seconds is less than the close delay, so the first file is still open when the date
    // changes and the next write itself has to switch files.
    clock.Advance(2000);
    now = Moment(2024, 3, 6, 0, 0, 1);
    ASSERT_TRUE(log.WriteLogLine("early\r\n"));
    // The old day's file is complete before the new one is written.
    EXPECT_EQ(TempFolder::Read(Today()), Utf16Le("[23:59:59] - late\r\n", true));
    log.Close();
    EXPECT_EQ(TempFolder::Read(dir.File("Corvane2.20240306.log")), Utf16Le("[00:00:01] - early\r\n", true));
}

// The notice is given once for a run of failures: "a" raises it and "b" does not. After a change
// of folder and the successful "c", the failure of "d" raises it again.
TEST_F(CommsLogFileTest, UnwritableFolderLosesEntriesAndTellsOnce) {
    log.SetFolder(dir.File("missing"));
    EXPECT_FALSE(log.WriteLogLine("a"));
    EXPECT_TRUE(log.TakeFailureNotice());
    EXPECT_FALSE(log.WriteLogLine("b"));
    EXPECT_FALSE(log.TakeFailureNotice());
    EXPECT_FALSE(clock.IsTimerSet(this, CommsLogFile::kCloseTimerId));

    log.SetFolder(dir.Path());
    EXPECT_TRUE(log.WriteLogLine("c"));
    log.Close();
    log.SetFolder(dir.File("missing"));
    EXPECT_FALSE(log.WriteLogLine("d"));
    EXPECT_TRUE(log.TakeFailureNotice());
    // Entries that failed are dropped, not kept for later, so "c" is the only one in the file.
    EXPECT_EQ(TempFolder::Read(Today()), Utf16Le("[12:34:56] - c", true));
}

TEST_F(CommsLogFileTest, FolderFallsBackToTheStateFolder) {
    EXPECT_EQ(CommsLogFile::ChooseLogFolder(dir.Path()), dir.Path());
    const std::string state = dir.File("state");
    const char* old = std::getenv("XDG_STATE_HOME");
    // Copied into a string because changing the variable may invalidate the pointer from getenv.
    const std::string saved = old ? old : "";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    EXPECT_EQ(CommsLogFile::ChooseLogFolder(dir.File("no-such-folder")), state + "/corvane2");
    if (old)
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// A lone line feed is dropped, a lone carriage return gains a line feed, and a proper pair stays.
// "\n\r" therefore becomes "\r\n": the first character goes and the second is completed.
TEST(CommsLogText, Preparation) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"a\nb", "ab"},
        {"a\rb", "a\r\nb"},
        {"a\r\n", "a\r\n"},
        {"\n\r", "\r\n"},
        {"tab\there", "tab\there"},
        {"\xC3\xA9!", "\xC3\xA9!"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepareCommsLogText(c.in), c.out) << c.in;
}

// Device text may hold any byte: backspaces must not rub out what is shown,
// an escape sequence must not reach the file as one.
TEST(CommsLogText, ControlCharactersAreShownEscaped) {
    struct Case { std::string in, out; };
    // Each control becomes \x and two uppercase hex digits. The explicit length 8 keeps the NUL
    // and the text after it in the input, and the split literal stops the compiler from reading
    // the 2 of "2J" as part of the hex escape.
    const Case cases[] = {
        {"ab\bc", "ab\\x08c"},
        {"\b\bxy", "\\x08\\x08xy"},
        {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"del\x7F", "del\\x7F"},
        // C1 controls, as UTF-8 and as the 8-bit byte read as Windows-1252.
        {"\xC2\x9B" "2J", "\\x9B2J"},
        {"\x81", "\\x81"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepareCommsLogText(c.in), c.out) << c.in;
}

}  // namespace
