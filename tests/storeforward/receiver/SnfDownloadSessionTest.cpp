/*
 * Runs the download session against a simulated receiver on a simulated clock and compares the
 * file on disk with the one the simulator expects. A test reads the listing first, since rows
 * exist only after it, then sets faults, starts a row and pumps the link until no row is current.
 * A fresh download asks for the last, first and last unit again before the whole range; a resumed
 * one asks just for the units not yet on disk. Command lines collect in link.sent, single steering
 * bytes in link.bytes. Damaged pages, broken transfers, cancels, odd names and erasing are each
 * provoked in turn.
 */
#include "storeforward/receiver/SnfDownloadSession.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Prompt.h"

#include "tests/recordings/RecordingTestFiles.h"
#include "tests/storeforward/receiver/SnfTestLink.h"

// Faults are named by designated initializers; the others stay unset.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using recordings::test::ReadBytes;
using recordings::test::WriteBytes;
using snf::SnfDownloadSession;
using snf_test::SnfTestLink;

// A segment file is a header followed by whole units, so 100 units make 1712 + 100 * 528 = 54512
// bytes.
constexpr size_t kHeader = 1712;
constexpr size_t kUnit = 528;

sim::SnfReceiverSimConfig Receiver(std::vector<sim::SnfSimRecording> recordings) {
    sim::SnfReceiverSimConfig config;
    config.recordings = std::move(recordings);
    return config;
}

// The seed varies the simulated content, so units written to the wrong recording's file would show
// in the comparison.
sim::SnfSimRecording Recording(const char* name, int64_t number, int64_t units, uint32_t seed = 1) {
    return {name, number, units, seed};
}

// The listing is read, row 0 downloaded, and the clock runs until it ends.
struct Download {
    explicit Download(std::vector<sim::SnfSimRecording> recordings) : link(Receiver(std::move(recordings))) {}
    // Runs the clock for 1 ms after starting. Tests that look at the state straight after the
    // start, or count milliseconds, call StartDownload themselves.
    bool Start(size_t row = 0) {
        const bool started = link.session.StartDownload(row);
        link.Run(1);
        return started;
    }
    // Pumps the link every 10 ms of simulated time until no row is current. Reaching the limit is
    // not reported here, so callers have to check the file or the session afterwards.
    void RunToEnd(uint64_t limitMs = 120000) {
        link.clock.RunUntil([&] { return link.session.CurrentRow() < 0; }, limitMs, 10, [&] { link.Pump(); });
    }
    std::vector<uint8_t> File(size_t row = 0) { return ReadBytes(link.SegmentPath(row)); }
    std::vector<uint8_t> Expected(size_t row = 0) { return link.sim.ExpectedSegmentFile(row); }
    // The first units of a complete download, as an earlier, interrupted one left them.
    void PutPartialFile(size_t row, size_t units, size_t extraBytes = 0) {
        std::vector<uint8_t> bytes = Expected(row);
        // Cuts the expected file after the given units; extraBytes leaves a torn unit behind them.
        // 75 units and 300 bytes give 1712 + 39600 + 300 = 41612 bytes.
        bytes.resize(kHeader + kUnit * units + extraBytes);
        WriteBytes(link.SegmentPath(row), bytes);
    }
    // Counts a steering letter among the single bytes sent. The four index bytes that follow an
    // "H" are in the same list, so the count is exact only while none of them equals the letter:
    // an index of 72 would count as another "H".
    size_t Count(uint8_t byte) const { return static_cast<size_t>(std::count(link.bytes.begin(), link.bytes.end(), byte)); }

    SnfTestLink link;
};

TEST(SnfDownloadSessionTest, NewDownloadFetchesTheIndexUnitsThenTheWholeRecording) {
    // 20 units run over three pages, so units straddle page ends.
    Download d({Recording("ABC", 12, 20)});
    d.link.List();
    ASSERT_EQ(d.link.session.Items().size(), 1u);
    EXPECT_EQ(d.link.session.Items()[0].length, 20);
    ASSERT_TRUE(d.Start());
    d.RunToEnd();

    EXPECT_EQ(d.link.sim.DownloadRequests(), (std::vector<std::string>{"19-19", "0-0", "19-19", "0-19"}));
    EXPECT_EQ(d.link.sent.back(), "$KSC,,DNL,ABC,12,0,19\r\n");
    EXPECT_EQ(d.File(), d.Expected());
    // The file name is made of a fixed first part, the recording's name and number and a segment
    // number.
    EXPECT_EQ(d.link.SegmentPath(0), d.link.folder.Path() + "/Default.ABC.12.001.ix2");
    EXPECT_EQ(d.link.opened, (std::vector<std::string>{"ABC.12"}));
    ASSERT_EQ(d.link.ended.size(), 1u);
    EXPECT_TRUE(d.link.ended[0].complete);
    EXPECT_EQ(d.link.session.Items()[0].Percent(), 100);
    EXPECT_FALSE(d.link.session.IsBusy());
    EXPECT_TRUE(d.link.bytes.empty()) << "no page was asked for again";
}

TEST(SnfDownloadSessionTest, RecordingsOfOneUnitAndOfManyPagesComeWhole) {
    // The sizes lie around the page end: 7 units take 64 + 3696 = 3760 bytes and fit in one page
    // of 4096, while 8 take 4288 and run into a second.
    for (const int64_t units : {1, 7, 8, 100, 777}) {
        Download d({Recording("R", 3, units, static_cast<uint32_t>(units))});
        d.link.List();
        ASSERT_TRUE(d.Start()) << units;
        d.RunToEnd();
        EXPECT_EQ(d.File(), d.Expected()) << units;
        // First and last unit are the same here, but the order of requests stays as it is, so unit
        // 0 is asked for four times.
        if (units == 1) {
            EXPECT_EQ(d.link.sim.DownloadRequests(), (std::vector<std::string>{"0-0", "0-0", "0-0", "0-0"}));
        }
    }
}

TEST(SnfDownloadSessionTest, ThreeRecordingsOneAfterTheOther) {
    // Two recordings share a name and differ in number, so the number has to keep their files
    // apart.
    Download d({Recording("SNF01", 1, 40, 1), Recording("SNF01", 2, 9, 2), Recording("B7", 77, 130, 3)});
    d.link.List();
    for (size_t row = 0; row < 3; ++row) {
        ASSERT_TRUE(d.Start(row));
        d.RunToEnd();
        EXPECT_EQ(d.File(row), d.Expected(row)) << row;
    }
    EXPECT_EQ(d.link.opened, (std::vector<std::string>{"SNF01.1", "SNF01.2", "B7.77"}));
}

TEST(SnfDownloadSessionTest, ResumeGoesOnAfterTheUnitsOnDiskAndEndsComplete) {
    // Past half of the units on disk: the whole-total end test would have
    // reported success with nothing written.
    const struct { size_t done; size_t extra; } cases[] = {{50, 0}, {10, 0}, {99, 0}, {75, 300}, {1, 527}};
    for (const auto& c : cases) {
        Download d({Recording("ABC", 12, 100)});
        d.link.List();
        d.PutPartialFile(0, c.done, c.extra);
        d.link.session.RefreshResumeCounts();
        EXPECT_EQ(d.link.session.Items()[0].pagesDone, static_cast<int64_t>(c.done));
        ASSERT_TRUE(d.link.session.StartDownload(0));
        // Read before the clock moves: a resume goes straight to its range and skips the requests
        // for single units.
        EXPECT_EQ(d.link.session.State(), snf::SnfDownloadState::ResumeRange);
        d.RunToEnd();
        EXPECT_EQ(d.link.sim.DownloadRequests(), (std::vector<std::string>{std::to_string(c.done) + "-99"}))
            << c.done;
        // The torn bytes after the last whole unit must have been overwritten, or the rest of the
        // file would be shifted.
        EXPECT_EQ(d.File(), d.Expected()) << c.done;
        EXPECT_EQ(d.File().size(), kHeader + kUnit * 100);
    }
}

TEST(SnfDownloadSessionTest, ListingShowsTheShareOnDiskAndShortFilesCountAsNothing) {
    Download d({Recording("ABC", 12, 100), Recording("DEF", 13, 100)});
    d.link.List();
    d.PutPartialFile(0, 50);
    // One byte short of a header, so there is no place where units could begin and the share is 0.
    WriteBytes(d.link.SegmentPath(1), std::vector<uint8_t>(kHeader - 1, 0));
    d.link.List();  // a second listing after a new read
    d.link.session.ClearPage();
    d.link.List();
    // Still two rows after three listings: a repeated listing must not add the same recording
    // again.
    ASSERT_EQ(d.link.session.Items().size(), 2u);
    EXPECT_EQ(d.link.session.Items()[0].Percent(), 50);
    EXPECT_EQ(d.link.session.Items()[1].Percent(), 0);
}

TEST(SnfDownloadSessionTest, AllUnitsOnDiskSendsNothingAndOpensTheRecording) {
    Download d({Recording("ABC", 12, 30)});
    d.link.List();
    d.PutPartialFile(0, 30);
    // The start reports success although there is nothing left to fetch; the recording is opened
    // as after a real download.
    ASSERT_TRUE(d.Start());
    EXPECT_TRUE(d.link.sim.DownloadRequests().empty());
    EXPECT_EQ(d.link.opened, (std::vector<std::string>{"ABC.12"}));
    EXPECT_EQ(d.File(), d.Expected());
}

TEST(SnfDownloadSessionTest, BadPagesAreAskedForAgainAfterAQuietLine) {
    // The page numbers count from 0 within the recording, not in the order of sending. The last
    // column is the number of "H" bytes expected; a single flipped bit is corrected on arrival and
    // costs none.
    const struct {
        const char* name;
        sim::SnfDownloadFaults faults;
        size_t asked;
    } cases[] = {
        {"uncorrectable once", {.corruptPageOnce = 1}, 1},
        {"lost page", {.losePageOnce = 2}, 1},
        {"values out of range", {.badValuesPageOnce = 0}, 1},
        {"single bit error", {.bitErrorPage = 1}, 0},
        {"a page cut short", {.shortPageOnce = 4}, 1},
    };
    for (const auto& c : cases) {
        Download d({Recording("ABC", 12, 80)});
        d.link.List();
        d.link.sim.SetFaults(c.faults);
        ASSERT_TRUE(d.Start()) << c.name;
        d.RunToEnd();
        EXPECT_EQ(d.File(), d.Expected()) << c.name;
        EXPECT_EQ(d.Count('H'), c.asked) << c.name;
        if (c.asked) {
            // "H", then the units of the request written so far.
            const std::vector<std::string> events = d.link.sim.SteeringEvents();
            ASSERT_EQ(events.size(), 2u) << c.name;
            EXPECT_EQ(events[0], "H");
            EXPECT_EQ(events[1].substr(0, 1), "I");
        }
        // One repeat is far below the ten after which a bad page is accepted and logged.
        EXPECT_EQ(d.link.log.find("bad block"), std::string::npos) << c.name;
    }
}

TEST(SnfDownloadSessionTest, ABadPageInAHeaderUnitSpanningTwoPagesIsAskedForAgain) {
    // The last of 78 units begins in page 9 and ends in page 10.
    for (const int64_t page : {9, 10}) {
        // Unit 77 begins at byte 64 + 77 * 528 = 40720 and page 10 at 40960, so 240 of its bytes
        // lie in page 9 and 288 in page 10. Losing either part must bring a repeat.
        Download d({Recording("ABC", 12, 78)});
        d.link.List();
        d.link.sim.SetFaults({.corruptPageOnce = page});
        ASSERT_TRUE(d.Start());
        d.RunToEnd();
        EXPECT_EQ(d.Count('H'), 1u) << page;
        EXPECT_EQ(d.File(), d.Expected()) << page;
    }
}

TEST(SnfDownloadSessionTest, IndexBytesWaitForTheLineToGoQuiet) {
    Download d({Recording("ABC", 12, 80)});
    d.link.List();
    d.link.sim.SetFaults({.corruptPageOnce = 3});
    d.link.session.StartDownload(0);
    // Steps of 1 ms stop the clock right at the "H", before the quiet time that follows it has
    // passed.
    d.link.clock.RunUntil([&] { return d.Count('H') == 1; }, 60000, 1, [&] { d.link.Pump(); });
    const size_t before = d.link.bytes.size();
    d.link.unexpected = true;  // bytes still arriving after the "H"
    d.link.clock.Advance(100);
    EXPECT_EQ(d.link.bytes.size(), before) << "data still arriving extends the wait";
    d.link.clock.Advance(100);
    // Once nothing more arrives, a further 100 ms is enough and exactly the four index bytes go
    // out.
    ASSERT_EQ(d.link.bytes.size(), before + 4);
    // The units of this request before page 3.
    const uint32_t k = d.link.bytes[before] | d.link.bytes[before + 1] << 8 | d.link.bytes[before + 2] << 16 |
                       uint32_t{d.link.bytes[before + 3]} << 24;
    // 12224 / 528 leaves 23 whole units. Unit 23 starts in page 2 and ends in page 3, so it does
    // not count as written and has to come again.
    EXPECT_EQ(k, (3 * 4096 - 64) / 528u);
    d.RunToEnd();
    EXPECT_EQ(d.File(), d.Expected());
}

TEST(SnfDownloadSessionTest, APageBadTenTimesIsTakenAsItIsWithALogLine) {
    Download d({Recording("ABC", 12, 80)});
    d.link.List();
    d.link.sim.SetFaults({.corruptPageAlways = 5});
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    // Ten requests for the same page are the limit; after that the page is used so that the
    // download can go on.
    EXPECT_EQ(d.Count('H'), 10u);
    EXPECT_NE(d.link.log.find(" Download bad block error occurred.\r\n"), std::string::npos);
    // Only a check record was broken: the data is whole.
    EXPECT_EQ(d.File(), d.Expected());
    EXPECT_TRUE(d.link.ended.back().complete);
}

TEST(SnfDownloadSessionTest, ReadsOfAnySizeArePutTogetherIntoPages) {
    // A page has 4096 data bytes plus its spare records. The reads are shorter than that, longer
    // than several pages with an uneven rest, and a single byte, so page ends fall anywhere in a
    // read.
    for (const size_t readSize : {size_t{1000}, size_t{4224 * 3 + 17}, size_t{1}}) {
        Download d({Recording("ABC", 12, 60)});
        d.link.readSize = readSize;
        d.link.List();
        ASSERT_TRUE(d.Start());
        // Reads of one byte need far more pumps, hence five times the usual limit.
        d.RunToEnd(600000);
        EXPECT_EQ(d.File(), d.Expected()) << readSize;
    }
}

TEST(SnfDownloadSessionTest, HangUpMidRangeThenResumeEndsByteIdentical) {
    Download d({Recording("ABC", 12, 200)});
    d.link.List();
    // 3 header pages (2 + 1 + 2 with 200 units: last unit spans pages) then some of the range.
    d.link.sim.SetFaults({.hangUpAfterPages = 20});
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    ASSERT_TRUE(d.link.hungUp);
    EXPECT_FALSE(d.link.session.IsBusy());
    // Only bounds are checked, as the pages sent before the hang-up include those of the
    // single-unit requests.
    const int64_t onDisk = d.link.session.UnitsOnDisk(d.link.session.Items()[0]);
    EXPECT_GT(onDisk, 100) << "past half on disk";
    EXPECT_LT(onDisk, 200);

    d.link.Reconnect();
    // The page is cleared and listed anew after the reconnect, and the count of units done must
    // then come from the file alone.
    d.link.session.ClearPage();
    d.link.List();
    EXPECT_EQ(d.link.session.Items()[0].pagesDone, onDisk);
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    EXPECT_EQ(d.File(), d.Expected());
    EXPECT_EQ(d.link.sim.DownloadRequests().back(), std::to_string(onDisk) + "-199");
}

TEST(SnfDownloadSessionTest, AReceiverTimeOutStartsAgainFromTheUnitsOnDisk) {
    Download d({Recording("ABC", 12, 120)});
    d.link.List();
    // Two broken transfers stay below the five that end a download, so this one must recover by
    // itself.
    d.link.sim.SetFaults({.timeoutAfterPages = 6, .timeoutTransfers = 2});
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    EXPECT_EQ(d.File(), d.Expected());
    EXPECT_TRUE(d.link.ended.back().complete);
}

TEST(SnfDownloadSessionTest, TheFifthCancelEndsTheDownloadAndKeepsTheFile) {
    Download d({Recording("ABC", 12, 600)});
    d.link.List();
    // 600 units fill 78 pages, and five transfers of six pages bring at most 30, so the recording
    // cannot be finished before the fifth cancel.
    d.link.sim.SetFaults({.timeoutAfterPages = 6, .timeoutTransfers = 5});
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    EXPECT_NE(d.link.log.find("Exceeded maximum retry attempts"), std::string::npos);
    ASSERT_FALSE(d.link.ended.empty());
    EXPECT_FALSE(d.link.ended.back().complete);
    EXPECT_TRUE(d.link.opened.empty());
    const std::vector<uint8_t> file = d.File();
    ASSERT_GT(file.size(), kHeader);
    const std::vector<uint8_t> expected = d.Expected();
    // Compares the length of the file only, since it is a beginning of the expected one.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), expected.begin())) << "what is on disk is right";
    EXPECT_GT(d.link.session.Items()[0].Percent(), 0);
}

TEST(SnfDownloadSessionTest, ARangeEndingWithUnitsMissingIsAskedForAgain) {
    // The receiver ends the range twice after six pages with a plain END.
    Download d({Recording("ABC", 12, 150)});
    d.link.List();
    d.link.sim.SetFaults({.timeoutAfterPages = 6, .timeoutTransfers = 2, .timeoutWord = ""});
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    EXPECT_EQ(d.File(), d.Expected());
    const std::vector<std::string> requests = d.link.sim.DownloadRequests();
    // Three requests for single units, the whole range, and one more after each of the two early
    // ends.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[3], "0-149");
    EXPECT_NE(requests[4], "0-149") << "the rest after the units on disk";
    EXPECT_TRUE(d.link.ended.back().complete);
}

TEST(SnfDownloadSessionTest, AHeaderUnitThatNeverCameIsAskedForAgain) {
    // The only page of the request for the last unit is left out once.
    Download d({Recording("ABC", 12, 150)});
    d.link.List();
    // Unit 149 begins at 64 + 149 * 528 = 78736, past the start of page 19 at 77824, and ends
    // within it. No later page follows in that request to reveal the gap, so the request itself is
    // repeated.
    d.link.sim.SetFaults({.losePageOnce = 19});
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    EXPECT_EQ(d.link.sim.DownloadRequests(),
              (std::vector<std::string>{"149-149", "149-149", "0-0", "149-149", "0-149"}));
    EXPECT_EQ(d.File(), d.Expected());
}

TEST(SnfDownloadSessionTest, AHeaderPageBadEveryTimeIsTakenAfterTenRetriesEachTime) {
    // Page 19 alone holds the last unit: each of the two requests for it
    // and the whole range meet it; each takes it after ten retries (its
    // values still fit, only a check record is broken).
    Download d({Recording("ABC", 12, 150)});
    d.link.List();
    d.link.sim.SetFaults({.corruptPageAlways = 19});
    ASSERT_TRUE(d.Start());
    d.RunToEnd();
    // The request for unit 0 touches page 0 alone and adds nothing to the three times ten.
    EXPECT_EQ(d.Count('H'), 30u);
    EXPECT_EQ(d.File(), d.Expected());
}

TEST(SnfDownloadSessionTest, ABadAcknowledgementCancelsWithC) {
    // A page count of zero, a negative one and one that is no number must all be refused.
    for (const char* count : {"0", "-3", "x"}) {
        Download d({Recording("ABC", 12, 40)});
        d.link.List();
        d.link.sim.SetFaults({.ackPageCount = std::string(count)});
        ASSERT_TRUE(d.Start());
        d.RunToEnd(200000);
        // Each further attempt meets the same answer and may cancel again, so the count is a lower
        // bound.
        EXPECT_GE(d.Count('C'), 1u) << count;
        EXPECT_NE(d.link.log.find(" Invalid download command received - Cancelling...\r\n"), std::string::npos);
        EXPECT_NE(d.link.log.find("Exceeded maximum retry attempts"), std::string::npos) << count;
        EXPECT_FALSE(d.link.session.IsBusy());
    }
}

TEST(SnfDownloadSessionTest, NoAcknowledgementAndNoConfirmedCancelEndsWithoutRetry) {
    Download d({Recording("ABC", 12, 40)});
    d.link.List();
    d.link.sim.SetFaults({.ignoreDownloadRequests = true});
    // Started without the helper's extra millisecond, so that the wait of 3000 ms can be checked
    // to the millisecond below.
    ASSERT_TRUE(d.link.session.StartDownload(0));
    d.link.Run(2999);
    EXPECT_EQ(d.Count('C'), 0u);
    d.link.Run(1);
    EXPECT_EQ(d.Count('C'), 1u);
    EXPECT_NE(d.link.log.find(" Timeout waiting for command response - Cancelling...\r\n"), std::string::npos);
    // The cancel has 5 s to be confirmed. Without a confirmation the download ends there, with no
    // new attempt.
    d.link.Run(5000);
    EXPECT_NE(d.link.log.find("failed to cancel the download"), std::string::npos);
    EXPECT_FALSE(d.link.session.IsBusy());
    EXPECT_EQ(d.link.sim.DownloadRequests().size(), 0u);
}

TEST(SnfDownloadSessionTest, UserCancelEndsAtOnceAndTheFileStays) {
    Download d({Recording("ABC", 12, 400)});
    d.link.List();
    // One read per pump keeps the range from arriving all at once, so the test can step in while
    // it is running.
    d.link.readsPerPump = 1;
    ASSERT_TRUE(d.Start());
    d.link.clock.RunUntil([&] { return d.link.session.State() == snf::SnfDownloadState::WholeRange; }, 60000, 1,
                          [&] { d.link.Pump(); });
    d.link.session.CancelByUser();
    // The session is free as soon as the "C" is sent; it does not wait for the receiver to
    // confirm.
    EXPECT_EQ(d.Count('C'), 1u);
    EXPECT_FALSE(d.link.session.IsBusy());
    EXPECT_NE(d.link.log.find(" User-received cancel request - Cancelling...\r\n"), std::string::npos);
    // Runs past the 5 s allowed for the confirmation, so a wait left open would have written its
    // log line by now.
    d.link.Run(10000);
    EXPECT_EQ(d.link.log.find("failed to cancel"), std::string::npos) << "the receiver confirmed";
    EXPECT_GE(d.File().size(), kHeader);
    EXPECT_TRUE(d.link.opened.empty());
}

TEST(SnfDownloadSessionTest, ADownloadStartedAfterAnUnconfirmedCancelIsNotEndedByIt) {
    Download d({Recording("ABC", 12, 400), Recording("DEF", 13, 600)});
    d.link.List();
    d.link.readsPerPump = 1;
    sim::SnfDownloadFaults f;
    // The first cancel stays without an answer, so its wait is still open when the second download
    // begins.
    f.ignoreCancel = true;
    d.link.sim.SetFaults(f);
    ASSERT_TRUE(d.Start(0));
    d.link.session.CancelByUser();
    d.link.sim.SetFaults({});
    // A resume: its first range, a page every 100 ms, outlasts the old cancel's 5 s.
    d.PutPartialFile(1, 10);
    ASSERT_TRUE(d.link.session.StartDownload(1));
    // From unit 10 on, 77 of the 78 pages remain; at 100 ms each they take about 7.7 s, so the old
    // wait would run out in the middle of the download.
    d.link.clock.RunUntil([&] { return d.link.session.CurrentRow() < 0; }, 60000, 100, [&] { d.link.Pump(); });
    EXPECT_EQ(d.File(1), d.Expected(1));
    EXPECT_EQ(d.link.log.find("failed to cancel"), std::string::npos);
}

TEST(SnfDownloadSessionTest, HostileNamesStayInsideTheDownloadFolder) {
    Download d({Recording("../../x", 5, 12), Recording("a/b\\c", 6, 12), Recording("$KSC", 7, 12)});
    d.link.List();
    ASSERT_EQ(d.link.session.Items().size(), 3u);
    for (size_t row = 0; row < 2; ++row) {
        const std::filesystem::path path = d.link.SegmentPath(row);
        EXPECT_EQ(path.parent_path(), std::filesystem::path(d.link.folder.Path())) << path;
        ASSERT_TRUE(d.Start(row));
        d.RunToEnd();
        EXPECT_EQ(d.File(row), d.Expected(row));
    }
    // Each of the six characters before the x is replaced by an underscore, so no dot or slash is
    // left to climb out of the folder.
    EXPECT_EQ(d.link.SegmentPath(0), d.link.folder.Path() + "/Default.______x.5.001.ix2");
    // A name that would start a new line is never sent back.
    EXPECT_FALSE(d.Start(2));
    EXPECT_NE(d.link.log.find("cannot be sent back"), std::string::npos);
    // Counted through all subfolders: one file for each of the two downloads, and none for the
    // name that was refused.
    size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(d.link.folder.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST(SnfDownloadSessionTest, EraseIsRefusedDuringADownloadAndEmptiesTheListAfterwards) {
    Download d({Recording("ABC", 12, 300)});
    d.link.List();
    platform::ScriptedPrompt prompt;
    platform::SetPrompt(&prompt);
    d.link.readsPerPump = 1;
    ASSERT_TRUE(d.Start());
    // Refused before any question is put to the user, as the empty prompt history shows.
    EXPECT_FALSE(d.link.session.RequestErase());
    EXPECT_TRUE(prompt.History().empty());
    d.RunToEnd();

    // Answers are queued before the call that asks for them. A "no" sends nothing and leaves the
    // list alone.
    prompt.QueueAnswer(platform::IDNO);
    EXPECT_FALSE(d.link.session.RequestErase());
    prompt.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(d.link.session.RequestErase());
    EXPECT_EQ(d.link.sent.back(), "$KSC,,ERASE\r\n");
    ASSERT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[1].caption, "Erase Downloaded Recordings");
    // The list empties once the receiver's answer has been pumped in, which needs the clock to
    // run.
    d.link.Run(10);
    EXPECT_TRUE(d.link.session.Items().empty());
    EXPECT_EQ(d.link.session.BusyFlags(), 0);
    // The prompt is a local object, so it has to be taken out again before the test returns.
    platform::SetPrompt(nullptr);
}

TEST(SnfDownloadSessionTest, ClearingThePageDuringADownloadStopsItFirst) {
    Download d({Recording("ABC", 12, 300)});
    d.link.List();
    d.link.readsPerPump = 1;
    ASSERT_TRUE(d.Start());
    // With one read per pump, 5 ms are too short for 300 units, so the download is surely still
    // running.
    d.link.Run(5);
    ASSERT_TRUE(d.link.session.IsBusy());
    d.link.session.ClearPage();
    EXPECT_FALSE(d.link.session.IsBusy());
    EXPECT_TRUE(d.link.session.Items().empty());
    // The link must go back to expecting text, or the next listing would be taken for page data.
    EXPECT_FALSE(d.link.binaryExpected);
    // Pages still on their way find no download and no row.
    d.link.Run(20000);
    EXPECT_TRUE(d.link.opened.empty());
}

}  // namespace
