/*
 * Exercises the disk side of a download: how a recording's files are named, found again, deleted,
 * cut back and appended to, and how an interrupted download is judged and planned. A base path
 * such as dir/P.V2-1.3 ties the file tests together, since the segment search, the deletion and
 * the log path all build on it. Those tests use real files in temporary folders, while the
 * interruption tests feed plain values to the deciding functions. A segment is a 128-byte header
 * followed by 528-byte pages, the first three of them index pages.
 */
#include "recorder/transfer/DownloadFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "recorder/transfer/InterruptedDownload.h"
#include "recorder/transfer/ReceiveMode.h"
#include "tests/common/TempFolder.h"

namespace recorder {
namespace {

// Dots in the id are replaced as well as slashes, so ../../etc/x can neither climb out of the
// folder nor add a field to the dotted name. An empty prefix takes its dot with it, and trailing
// slashes of the folder are dropped.
TEST(DownloadFilesTest, NamesKeepDeviceTextInsideTheFolder) {
    const struct { const char* prefix; const char* id; const char* base; } cases[] = {
        {"Default", "V2-0815", "/dl/Default.V2-0815.7"},
        {"", "V2-0815", "/dl/V2-0815.7"},
        {"Site", "../../etc/x", "/dl/Site.______etc_x.7"},
        {"a/b", "V2*?", "/dl/a_b.V2__.7"},
    };
    for (const auto& c : cases) {
        const RecordingFileNames n = BuildRecordingFileNames("/dl///", "/wav/", c.prefix, c.id, 7);
        EXPECT_EQ(n.base, c.base) << c.id;
        EXPECT_EQ(n.log, std::string(c.base) + ".txt");
    }
    EXPECT_EQ(BuildRecordingFileNames("/dl", "/wav/", "P", "V2-1", 3).waveBase, "/wav/P.V2-1.3.wav");
}

// The id must fill a whole dotted field: 11.5 and x1.5 both end in the text 1.5, yet neither
// matches. When two prefixes match, A wins over Old although it was written later.
TEST(DownloadFilesTest, AnyPrefixSearchComparesLiterally) {
    TempFolder dir;
    dir.Write("Default.11.5.001.ix2", "x");
    EXPECT_FALSE(FindAnyPrefixBase(dir.Path(), "1", 5));
    dir.Write("Old.1.5.001.ix2", "x");
    dir.Write("A.1.5.001.ix2", "x");
    EXPECT_EQ(FindAnyPrefixBase(dir.Path(), "1", 5), dir.File("A.1.5"));
    TempFolder bare;
    bare.Write("1.5.001.ix2", "x");
    EXPECT_EQ(FindAnyPrefixBase(bare.Path(), "1", 5), bare.File("1.5"));
    bare.Write("x1.5.001.ix2", "x");
    EXPECT_EQ(FindAnyPrefixBase(bare.Path(), "1", 5), bare.File("1.5"));
}

TEST(DownloadFilesTest, DeletingARecordingTakesEverySegmentAndTheLog) {
    TempFolder dir;
    // Near misses sit beside the real segments: recording 30 begins with the same digit as 3, and
    // a segment number counts only when it has three digits. The jump from 2 to 17 shows that a
    // gap does not end the search.
    for (const char* n : {"P.V2-1.3.001.ix2", "P.V2-1.3.002.ix2", "P.V2-1.3.017.ix2", "P.V2-1.3.txt",
                          "P.V2-1.30.001.ix2", "P.V2-1.3.1.ix2", "P.V2-1.3.abc.ix2"})
        dir.Write(n, "x");
    const std::string base = dir.File("P.V2-1.3");
    EXPECT_EQ(SegmentNumbersOnDisk(base), (std::vector<uint32_t>{1, 2, 17}));
    std::string failed;
    EXPECT_TRUE(DeleteRecordingFiles(base, base + ".txt", &failed));
    EXPECT_TRUE(SegmentNumbersOnDisk(base).empty());
    EXPECT_FALSE(std::filesystem::exists(base + ".txt"));
    // Other recordings' files stay.
    EXPECT_TRUE(std::filesystem::exists(dir.File("P.V2-1.30.001.ix2")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("P.V2-1.3.1.ix2")));
}

TEST(DownloadFilesTest, WholePageLength) {
    EXPECT_EQ(WholePageLength(0), 0u);
    EXPECT_EQ(WholePageLength(100), 0u);
    EXPECT_EQ(WholePageLength(128), 128u);
    // (4652 - 128) / 528 gives 8 whole pages, so 128 + 8 * 528 = 4352 bytes are kept and the last
    // 300 are not.
    EXPECT_EQ(WholePageLength(1712 + 528 * 5 + 300), 1712u + 528 * 5);
}

TEST(DownloadFilesTest, SegmentGoesOnFromWholePagesAndStartsAnewEmpty) {
    TempFolder dir;
    const std::string page(528, 'p');
    const std::string torn = std::string(128, '\0') + page + page + std::string(100, 't');
    const std::string segment = dir.Write("S.1.1.001.ix2", torn);
    const std::string log = dir.File("S.1.1.txt");
    std::string reason;

    DownloadFiles files;
    ASSERT_TRUE(files.Open(segment, log));
    // Opening leaves the bytes as they are, the torn page included: 128 + 2 * 528 + 100 = 1284.
    EXPECT_EQ(files.SegmentLength(), torn.size());
    // A resume first cuts the torn page, so that the next page lands in place.
    ASSERT_TRUE(files.TruncateToWholePages());
    ASSERT_TRUE(files.AppendPages(reinterpret_cast<const uint8_t*>(page.data()), page.size(), &reason));
    files.Close();
    EXPECT_EQ(TempFolder::Read(segment), std::string(128, '\0') + page + page + page);

    // A new segment of the same number keeps none of the old pages.
    ASSERT_TRUE(files.Open(segment, log));
    ASSERT_TRUE(files.StartSegment(&reason));
    ASSERT_TRUE(files.AppendPages(reinterpret_cast<const uint8_t*>(page.data()), page.size(), &reason));
    files.Close();
    EXPECT_EQ(TempFolder::Read(segment), std::string(128, '\0') + page);

    // A missing segment is created empty.
    ASSERT_TRUE(files.Open(dir.File("S.1.1.002.ix2"), log));
    EXPECT_EQ(files.SegmentLength(), 0u);
    files.Close();
}

TEST(DownloadFilesTest, FullDiskGivesTheCause) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TempFolder dir;
    DownloadFiles files;
    // /dev/full opens normally and refuses each write for lack of space, so the error has to come
    // back from AppendPages itself and not wait for Close.
    ASSERT_TRUE(files.Open("/dev/full", dir.File("log.txt")));
    const std::string page(528, 'p');
    std::string reason;
    EXPECT_FALSE(files.AppendPages(reinterpret_cast<const uint8_t*>(page.data()), page.size(), &reason));
    EXPECT_NE(reason.find("/dev/full"), std::string::npos) << reason;
    files.Close();
}

// Among these rows only an unattended value of exactly 1 resumes; 2 falls to the notice, as 0
// does. Another recorder's mark is cleared when the notice is on and left alone when both options
// are 0. Without a mark there is nothing to do, but the unattended values 1 and 2 still give a log
// line.
TEST(InterruptedDownloadTest, DecisionTable) {
    using A = InterruptedAction;
    struct Case { bool mark; bool same; int unattended; int show; A action; bool logs; };
    const Case cases[] = {
        {true, true, 1, 1, A::Resume, true},      {true, false, 1, 1, A::ClearMark, true},
        {true, true, 1, 0, A::Resume, true},      {true, true, 0, 1, A::ShowNotice, false},
        {true, false, 0, 1, A::ClearMark, false}, {true, true, 0, 0, A::None, false},
        {true, false, 0, 0, A::None, false},      {true, true, 2, 1, A::ShowNotice, false},
        {false, true, 0, 1, A::None, false},      {false, true, 2, 1, A::None, true},
        {false, true, 1, 0, A::None, true},
    };
    for (const Case& c : cases) {
        InterruptedMark mark;
        if (c.mark) mark.Set("V2-0815");
        const auto d = DecideInterruptedDownload(mark, c.same ? "V2-0815" : "V2-0816", c.unattended, c.show);
        EXPECT_EQ(d.action, c.action) << c.mark << c.same << c.unattended << c.show;
        EXPECT_EQ(!d.logLine.empty(), c.logs) << c.mark << c.same << c.unattended << c.show;
    }
    // Ids compare exactly, whatever their length.
    InterruptedMark mark;
    mark.Set(std::string(80, 'a'));
    EXPECT_EQ(DecideInterruptedDownload(mark, std::string(80, 'a'), 1, 1).action, A::Resume);
    EXPECT_EQ(DecideInterruptedDownload(mark, std::string(80, 'A'), 1, 1).action, A::ClearMark);
}

TEST(InterruptedDownloadTest, ResumeStartsWhereTheDiskEnds) {
    using namespace ReceiveMode;
    DownloadPlan fresh;
    fresh.totalPages = 5000;
    fresh.pagesPerSegment = 1980;
    struct Case { uint32_t segments; int64_t audio, expected, last; uint32_t perSegment; uint16_t mode; };
    // A segment with 700 of 1980 pages is finished first, while a full one starts as StepDone, its
    // range already over. With no audio page in the last segment there is no range to continue, so
    // the mode is plain LineMode. A scan that expects 0 pages leaves the fresh plan's 1980 in
    // place.
    const Case cases[] = {
        {1, 700, 1980, 700, 1980, ResumedRange | LineMode},
        {1, 1980, 1980, 1980, 1980, SegmentRange | StepDone | LineMode},
        {2, 1980, 0, 0, 1980, LineMode},  // the second segment holds only its index pages
        {1, 0, 0, 0, 1980, LineMode},
    };
    for (const Case& c : cases) {
        recordings::SegmentScan scan;
        scan.segments = c.segments;
        scan.audioPages = c.audio;
        scan.expectedPages = c.expected;
        scan.lastSegmentPages = c.last;
        const DownloadPlan p = PlanResume(fresh, scan);
        EXPECT_EQ(p.pagesDone, c.audio);
        EXPECT_EQ(p.segment, c.segments);
        EXPECT_EQ(p.pagesPerSegment, c.perSegment);
        EXPECT_EQ(StartModeFor(p), c.mode) << c.audio;
    }
    // Of these answers only 1 and 3 change the course; -1 and 2 both count as going on.
    EXPECT_EQ(NormaliseResumeAnswer(1), ResumeAfresh);
    EXPECT_EQ(NormaliseResumeAnswer(3), ResumeSkip);
    EXPECT_EQ(NormaliseResumeAnswer(-1), ResumeContinue);
    EXPECT_EQ(NormaliseResumeAnswer(2), ResumeContinue);
}

}  // namespace
}  // namespace recorder
