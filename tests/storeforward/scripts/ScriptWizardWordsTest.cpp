// What the script wizard's pages add to a script, the recording timer list,
// the recently used targets, and a whole wizard script against its golden
// file.
#include "storeforward/scripts/ScriptWizardWords.h"

#include <gtest/gtest.h>

#include "storeforward/scripts/ScriptFile.h"
#include "storeforward/scripts/ScriptTargetList.h"
#include "tests/storeforward/scripts/ScriptWizardTestData.h"

namespace {

using scripts::CommandTokenInfo;
using scripts::CScriptTokenCollection;
using scripts::TimerModeChoice;
using C = CScriptTokenCollection;

// The tests call the functions behind the wizard's pages directly, without a window: choices go
// in, and the 16-bit words that come out are compared one by one or as hex text. Framed joins the
// pages' words in order and closes them into one script, as needed for the summary and the golden
// file. The golden test builds a complete script from the shared test data, writes it, compares
// the file and reads it back. The target list tests check address parsing and the stored lists in
// a settings file of their own.
std::string Hex(const CScriptTokenCollection& words) { return words.Encode(); }

// The pages are joined first and framed once, so a script has a single opening 0001 and a single
// closing 00FF. An empty list gives a frame with no actions in it.
CScriptTokenCollection Framed(std::initializer_list<CScriptTokenCollection> pages) {
    CScriptTokenCollection body;
    for (const CScriptTokenCollection& p : pages)
        body.Append(p);
    CScriptTokenCollection script;
    script.AddFramed(body);
    return script;
}

// Returns a reference into the offered list, which therefore has to outlive the call. A missing
// token throws, because gtest's ASSERT macros cannot be used in a function that returns a value;
// gtest reports the exception as a failure of the test.
const CommandTokenInfo& Offered(uint16_t token) {
    for (const CommandTokenInfo& c : scripts::OfferedCommands())
        if (c.token == token)
            return c;
    throw std::logic_error("not offered");
}

// MayAssign takes the candidate first and the commands already assigned second. The rule has to
// hold in both directions and look at every assigned command: in {query, format} the conflict is
// the second entry.
TEST(ScriptWizardWordsTest, TheTwoDownloadsExcludeEachOtherAndTheQueryJoinsEither) {
    const CommandTokenInfo& plain = Offered(C::ST_DOWNLOAD_ALL);
    const CommandTokenInfo& format = Offered(C::ST_DOWNLOAD_ALL_FORMAT);
    const CommandTokenInfo& query = Offered(C::ST_QUERY_FREE_SPACE);
    EXPECT_EQ(scripts::OfferedCommands().size(), 3u);
    EXPECT_EQ(plain.name, "Download (No Format)");
    EXPECT_EQ(format.name, "Download & Format");
    EXPECT_EQ(query.name, "Query Recorder Free Space");
    EXPECT_FALSE(scripts::MayAssign(format, {plain}));
    EXPECT_FALSE(scripts::MayAssign(plain, {query, format}));
    EXPECT_TRUE(scripts::MayAssign(query, {plain}));
    EXPECT_TRUE(scripts::MayAssign(query, {format}));
    EXPECT_TRUE(scripts::MayAssign(format, {query}));
    // Words follow the order of assignment: 0105 for the query, then 0200 for the download with
    // format.
    EXPECT_EQ(Hex(scripts::AssignedCommandWords({query, format})), "01050200");
}

// Program gives no words here because the schedule builders add the mode-on themselves, after
// their timers. Adding it here too would put it into the script twice.
TEST(ScriptWizardWordsTest, TimerModePagesAddWordsOnlyToSwitchTheModeOff) {
    EXPECT_EQ(Hex(scripts::RecorderTimerModeWords(TimerModeChoice::SwitchOff)), "02040000");
    EXPECT_TRUE(scripts::RecorderTimerModeWords(TimerModeChoice::Leave).IsEmpty());
    EXPECT_TRUE(scripts::RecorderTimerModeWords(TimerModeChoice::Program).IsEmpty());
    EXPECT_EQ(Hex(scripts::TransmitterTimerModeWords(TimerModeChoice::SwitchOff)), "040103000000");
    EXPECT_TRUE(scripts::TransmitterTimerModeWords(TimerModeChoice::Leave).IsEmpty());
    // No command and both modes off: the seven-word script.
    const CScriptTokenCollection script = Framed({scripts::AssignedCommandWords({}),
                                                  scripts::RecorderTimerModeWords(TimerModeChoice::SwitchOff),
                                                  scripts::TransmitterTimerModeWords(TimerModeChoice::SwitchOff)});
    // The same script as words and as hex: each word becomes four digits with the high byte first,
    // so 0x0204 is written 0204.
    EXPECT_EQ(script.Words(), (std::vector<uint16_t>{0x0001, 0x0204, 0x0000, 0x0401, 0x0300, 0x0000, 0x00FF}));
    EXPECT_EQ(Hex(script), "00010204000004010300000000FF");
}

// The index stored in a timer is its place when it was added, and it goes stale after a removal.
// The script must number the timers afresh, or two of them would share a number.
TEST(ScriptWizardWordsTest, TimersAreNumberedByTheirPlaceInTheListWhenTheWordsAreBuilt) {
    scripts::RecTimerList list;
    EXPECT_TRUE(scripts::RecorderScheduleWords(list.Items()).IsEmpty()) << "no timer, no timer mode";
    const DateTime day(2024, 1, 31);
    ASSERT_TRUE(list.AddTimer(day, DateTime::TimeOfDay(10, 0, 0), 0, 10, 0));
    ASSERT_TRUE(list.AddTimer(day, DateTime::TimeOfDay(11, 0, 0), 0, 20, 0));
    ASSERT_TRUE(list.AddTimer(day, DateTime::TimeOfDay(12, 0, 0), 0, 30, 0));
    // The remaining timers keep the indexes 1 and 2. The next one is added at place 2, so the
    // stored indexes are now 1, 2, 2.
    list.RemoveTimer(0);
    ASSERT_TRUE(list.AddTimer(day, DateTime::TimeOfDay(10, 0, 0), 0, 10, 0));
    // The last two were added at places 2 and 2; in the script they are 1 and 2.
    EXPECT_EQ(list.Items()[1].index, 2);
    EXPECT_EQ(list.Items()[2].index, 2);
    const std::vector<uint16_t> words = scripts::RecorderScheduleWords(list.Items()).Words();
    // A timer takes 12 words: the command, then the index with its tag (2 words) and date, time
    // and duration with a tag and two words each (9). The mode follows once, in 2 words.
    ASSERT_EQ(words.size(), 3u * 12 + 2);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(words[k * 12], C::ST_PROGRAM_TIMERS);
        EXPECT_EQ(words[k * 12 + 1], C::ST_TAG_INDEX);
        EXPECT_EQ(words[k * 12 + 2], k) << "timer " << k;
    }
    EXPECT_EQ(words[3], C::ST_TAG_DATE);
    // The date is the number 20240131, low word first: 0x0134D703 is split into 0xD703 and 0x0134.
    EXPECT_EQ(words[4], 0xD703);
    EXPECT_EQ(words[5], 0x0134);
    EXPECT_EQ(words[6], C::ST_TAG_TIME);
    // 11:00:00 is the number 110000, too large for one word, so the two halves are put together
    // again. The first timer in the script is the 11 o'clock one, because the 10 o'clock one was
    // removed.
    EXPECT_EQ(words[7] | words[8] << 16, 110000);
    // 20 minutes are 1200 seconds, which fit into the low word.
    EXPECT_EQ(words[10], 1200);
    EXPECT_EQ(words[36], C::ST_RECORDER_TIMER_MODE);
    EXPECT_EQ(words[37], 1);
}

TEST(ScriptWizardWordsTest, TheTimerListHoldsTenValidTimersAndShowsHoursWithinADay) {
    scripts::RecTimerList list;
    const DateTime day(2024, 6, 2);
    const DateTime noon = DateTime::TimeOfDay(12, 0, 0);
    // Each row breaks one rule: no valid date, negative hours, too many hours, 60 minutes,
    // negative seconds. An invalid time of day is tried separately below.
    const struct {
        DateTime date;
        int h, m, s;
    } refused[] = {
        {DateTime::Invalid(), 1, 0, 0}, {day, -1, 0, 0}, {day, 1500, 0, 0}, {day, 0, 60, 0}, {day, 0, 0, -5},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(list.AddTimer(r.date, noon, r.h, r.m, r.s)) << r.h << ":" << r.m << ":" << r.s;
    EXPECT_FALSE(list.AddTimer(day, DateTime::Invalid(), 1, 0, 0));
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(list.AddTimer(day, noon, 25, 0, k));
    EXPECT_TRUE(list.IsFull());
    EXPECT_FALSE(list.AddTimer(day, noon, 1, 0, 0)) << "an eleventh timer";
    // 25 hours are 90000 seconds, beyond the 65535 of one word, so the list has to keep the
    // duration in a wider type.
    EXPECT_EQ(list.Items()[0].seconds, 90000u);
    // The text shows hours within a day: 25 hours appear as 01, while the stored seconds keep the
    // full length.
    EXPECT_EQ(scripts::RecTimerList::ItemText(list.Items()[3]),
              "Sunday, June 02, 2024 12:00:00 for 01 hours, 00 mins, 03 secs");
    // Removing a place that does not exist leaves the list alone.
    list.RemoveTimer(42);
    EXPECT_EQ(list.Items().size(), 10u);
}

TEST(ScriptWizardWordsTest, LinkRowsThenTheClockQueryAndTheTransmitterModeOn) {
    // Value-initialised, so rows 1 and 2 are midnight with a duration of zero. They still give
    // their words: the builder writes all rows, not just those filled in.
    std::array<scripts::LinkTimerRow, scripts::kLinkTimerRows> rows{};
    // 23:59:59 is the number 235959 or 0x399B7, hence the words 0x99B7 and 0x0003 below.
    rows[0] = {23, 59, 59, 900};
    rows[3] = {0, 0, 1, 28800};
    const std::vector<uint16_t> words = scripts::LinkScheduleWords(rows).Words();
    ASSERT_EQ(words.size(), 4u * 9 + 4);
    EXPECT_EQ((std::vector<uint16_t>(words.begin(), words.begin() + 9)),
              (std::vector<uint16_t>{C::ST_TX_PROGRAM_TIMERS, C::ST_TAG_INDEX, 1, C::ST_TAG_TIME, 0x99B7, 0x0003,
                                     C::ST_TAG_SECONDS, 900, 0}));
    // Link timers are numbered from 1, unlike recorder timers, which start at 0. The last row
    // begins at word 27, so its index is word 29 and its duration of 28800 seconds, or 8 hours, is
    // word 34.
    EXPECT_EQ(words[9 * 3 + 2], 4);
    EXPECT_EQ(words[9 * 3 + 7], 28800);
    // The last four words are the clock query and then the transmitter mode with its value tag and
    // 1 for on.
    EXPECT_EQ(words[words.size() - 4], C::ST_QUERY_TIME);
    EXPECT_EQ((std::vector<uint16_t>(words.end() - 3, words.end())),
              (std::vector<uint16_t>{C::ST_TX_TIMER_MODE, C::ST_TAG_VALUE, 1}));
}

TEST(ScriptWizardWordsTest, TheSummaryListsTheActionsOrSaysThereAreNone) {
    EXPECT_EQ(scripts::ScriptSummaryText(Framed({})), "Script summary:\r\n\r\nScript contains no actions.\r\n");
    CScriptTokenCollection timer;
    // The duration is 512 or 0x0200, the same number as the download with format. A summary that
    // took each word for a command would list an action the script does not have.
    timer.AddProgramTimer(0, DateTime(2024, 1, 1, 0, 8, 32), 512);  // 512 is the code of a download
    EXPECT_EQ(scripts::ScriptSummaryText(Framed({scripts::AssignedCommandWords({Offered(C::ST_DOWNLOAD_ALL)}), timer})),
              "Script summary:\r\n\r\n[Actions]\r\nDownload all, but do not format\r\n"
              "Program recorder timer schedule\r\n[EndActions]\r\n");
}

// Ties the word builders to the file format: the same data that the window test enters by hand
// must give the same file here.
TEST(ScriptWizardWordsTest, TheWizardsWordsMakeTheGoldenScriptFile) {
    scripts::RecTimerList timers;
    for (const scripts_test::GoldenTimer& t : scripts_test::kGoldenTimers)
        ASSERT_TRUE(timers.AddTimer(t.date, t.time, t.hours, t.minutes, t.seconds));
    std::array<scripts::LinkTimerRow, scripts::kLinkTimerRows> rows{};
    for (size_t n = 0; n < rows.size(); ++n) {
        const scripts_test::GoldenLinkRow& r = scripts_test::kGoldenLinkRows[n];
        // The test data holds a step and not seconds; kLinkDurations turns it into the duration
        // the link row needs.
        rows[n] = {r.hour, r.minute, r.second, scripts::kLinkDurations[static_cast<size_t>(r.step)]};
    }
    // The order is that of the wizard's pages: commands, recorder mode, recorder schedule,
    // transmitter mode, link schedule. Another order would give other words in the file, even with
    // the same actions.
    const CScriptTokenCollection script =
        Framed({scripts::AssignedCommandWords({Offered(C::ST_DOWNLOAD_ALL), Offered(C::ST_QUERY_FREE_SPACE)}),
                scripts::RecorderTimerModeWords(TimerModeChoice::Program), scripts::RecorderScheduleWords(timers.Items()),
                scripts::TransmitterTimerModeWords(TimerModeChoice::Program), scripts::LinkScheduleWords(rows)});
    recordings::test::TempFolder folder;
    const std::string path = folder / "wizard.sfs";
    ASSERT_EQ(scripts::WriteScriptFile(path, script).kind, scripts::ScriptFileResult::Ok);
    EXPECT_EQ(scripts_test::FileText(path), scripts_test::GoldenText());
    // The golden file reads back as a whole script.
    CScriptTokenCollection back;
    // Reads the golden file itself and not the one just written, so the reader is checked against
    // fixed data.
    EXPECT_EQ(scripts::ReadScriptFile(scripts_test::GoldenPath(), back).kind, scripts::ScriptFileResult::Ok);
    EXPECT_EQ(back.Words(), script.Words());
}

TEST(ScriptTargetListTest, EntriesAreAddressesInTheirFormattedForm) {
    using scripts::TargetKind;
    // Leading zeros are decimal, so 010 is 10 and not octal 8, and a blank in front is accepted.
    // Anything after the address is refused, as are a dash as separator and a letter beyond F.
    const struct {
        TargetKind kind;
        const char* text;
        const char* formatted;  // null: refused
    } cases[] = {
        {TargetKind::IPv4, "192.168.1.40", "192.168.1.40"},
        {TargetKind::IPv4, "010.000.000.001", "10.0.0.1"},
        {TargetKind::IPv4, " 10.0.0.1", "10.0.0.1"},
        {TargetKind::IPv4, "10.0.0", nullptr},
        {TargetKind::IPv4, "10.0.0.256", nullptr},
        {TargetKind::IPv4, "10.0.0.1,00:11:22:33:44:55", nullptr},
        {TargetKind::IPv4, "10.0.0.1\r\n$KSC,,ERASE", nullptr},
        {TargetKind::IPv4, "", nullptr},
        {TargetKind::MAC, "00:1a:2B:3c:4D:5e", "00:1A:2B:3C:4D:5E"},
        {TargetKind::MAC, "00:1A:2B:3C:4D", nullptr},
        {TargetKind::MAC, "00:1A:2B:3C:4D:5G", nullptr},
        {TargetKind::MAC, "00-1A-2B-3C-4D-5E", nullptr},
        {TargetKind::MAC, "00:1A:2B:3C:4D:5E,1", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> f = scripts::FormattedTarget(c.kind, c.text);
        if (c.formatted)
            EXPECT_EQ(f, std::optional<std::string>(c.formatted)) << c.text;
        else
            EXPECT_FALSE(f.has_value()) << c.text;
    }
    EXPECT_EQ(scripts::IPv4FromFields({"192", "168", "0", "7"}), (IPv4Bytes{192, 168, 0, 7}));
    // The four fields of the page are stricter than plain number parsing: an empty field, a sign,
    // a fourth digit or a value above 255 refuses the whole address.
    for (const std::array<std::string, 4>& bad : std::vector<std::array<std::string, 4>>{
             {"192", "168", "", "7"}, {"192", "168", "0", "256"}, {"1", "2", "3", "+4"}, {"1", "2", "3", "0004"}})
        EXPECT_FALSE(scripts::IPv4FromFields(bad).has_value()) << bad[2] << "." << bad[3];
}

// The count decides how many entries are read, so entry 5 is not loaded even though it is valid.
// Of the four read, the empty one and the one that is no address drop out, and the last becomes
// 10.0.0.2.
TEST(ScriptTargetListTest, ListsSkipWhatIsNoAddressAndGrowByOneEntry) {
    recordings::test::TempFolder folder;
    platform::ProfileFile profile(folder / "settings.ini");
    profile.SetInt("Target IPs", "Count", 4);
    profile.SetString("Target IPs", "Entry 1", "10.0.0.1");
    profile.SetString("Target IPs", "Entry 2", "");
    profile.SetString("Target IPs", "Entry 3", "not an address");
    profile.SetString("Target IPs", "Entry 4", "010.0.0.02");
    profile.SetString("Target IPs", "Entry 5", "10.9.9.9");  // beyond the count
    std::vector<std::string> ips = scripts::LoadTargetList(profile, scripts::TargetKind::IPv4);
    EXPECT_EQ(ips, (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));

    ASSERT_TRUE(scripts::AddTargetEntry(profile, scripts::TargetKind::IPv4, ips, "10.0.0.1"));
    // Loaded from disk through a second object, because AddTargetEntry has to save the file
    // itself.
    platform::ProfileFile saved(folder / "settings.ini");
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetInt("Target IPs", "Count", 0), 3);
    EXPECT_EQ(saved.GetString("Target IPs", "Entry 2"), "10.0.0.2");
    EXPECT_EQ(saved.GetString("Target IPs", "Entry 3"), "10.0.0.1") << "no duplicate check";
    EXPECT_EQ(scripts::LoadTargetList(saved, scripts::TargetKind::IPv4).size(), 3u);
    EXPECT_TRUE(scripts::LoadTargetList(saved, scripts::TargetKind::MAC).empty());

    // Just one of the claimed two billion entries exists. Loading must limit the count before it
    // loops, or a damaged setting would hold up the wizard when it opens.
    saved.SetInt("Target MACs", "Count", 2000000000);
    saved.SetString("Target MACs", "Entry 1", "00:11:22:33:44:55");
    EXPECT_EQ(scripts::LoadTargetList(saved, scripts::TargetKind::MAC).size(), 1u) << "a damaged count is bounded";
}

}  // namespace
