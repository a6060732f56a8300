// The download engine against an in-process recorder: requests, blocks,
// repeats, time-outs, files and logs.
#include "recorder/transfer/DownloadEngine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/TextHelpers.h"
#include "common/SafeFileName.h"
#include "language/ids.h"
#include "platform/FileHandle.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "tests/common/TempFolder.h"
#include "tests/recorder/transfer/DownloadTestRig.h"

namespace recorder {
namespace {

using namespace recorder::testing;
namespace fx = recordings::fixtures;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Bytes(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

class DownloadEngineTest : public ::testing::Test, public DownloadRig {
protected:
    DownloadEngineTest() {
        host.settings.downloadFolder = folder.Path();
        host.settings.decryptFolder = folder.Path();
        host.settings.prefix = "Site";
        host.settings.acceleration = 32;
        engine.AllocateCompareBuffer(32);
    }

    void Download() {
        running = true;
        engine.OnDownload();
        link.Run();
    }
    // The check at the end of an identification, with Unattended set.
    void ResumeUnattended() {
        platform::Profile().SetInt("Options", "Unattended", 1);
        engine.CheckInterruptedDownload();
        link.Run();
        platform::Profile().SetInt("Options", "Unattended", 0);
    }

    std::string Base(uint32_t number) const { return folder.File("Site.V2-0815." + std::to_string(number)); }
    std::string Segment(uint32_t number, uint32_t seg) const { return recordings::SegmentFileName(Base(number), seg); }

    std::vector<std::string> ExpectedChain(const FakeRecording& r, size_t perSegment) const {
        std::vector<std::string> out;
        for (auto& s : fx::MakeIx2Chain(r.pages, perSegment ? perSegment : r.pages.size())) out.push_back(Bytes(s));
        return out;
    }

    void ExpectChainOnDisk(uint32_t number, const std::vector<std::string>& chain) {
        ASSERT_FALSE(chain.empty());
    for (size_t i = 0; i < chain.size(); ++i)
            EXPECT_TRUE(ReadFile(Segment(number, uint32_t(i + 1))) == chain[i]) << "segment " << i + 1;
        EXPECT_FALSE(std::filesystem::exists(Segment(number, uint32_t(chain.size() + 1))));
    }

    uint16_t Mode() const { return pull.Mode(); }

    TempFolder folder;
};

TEST_F(DownloadEngineTest, CleanDownloadsAcrossASegmentBoundaryAreByteExact) {
    for (int32_t acceleration : {8, 32, 224}) {
        SCOPED_TRACE(acceleration);
        ClearRecordings();
        host.settings.acceleration = acceleration;
        host.settings.im2CutSize = 1;  // 1980 pages per segment
        const FakeRecording& r = AddRecording(4, 2000, 7000);
        // A leftover of an older chain where the second segment goes.
        std::ofstream(Segment(4, 2), std::ios::binary) << std::string(9000, 'q');
        host.bytes.clear();
        host.lines.clear();
        Download();
        ExpectChainOnDisk(4, ExpectedChain(r, 1980));
        // One 'N' per block, plus the one that fetches each range's end.
        const int rangeBlocks = (1980 + acceleration - 1) / acceleration + (20 + acceleration - 1) / acceleration;
        EXPECT_EQ(std::count(host.bytes.begin(), host.bytes.end(), 'N'), rangeBlocks + 2 + 6 * 2);
        EXPECT_EQ(host.bytes.find_first_not_of('N'), std::string::npos);
        const std::vector<std::string> requests = Requests();
        ASSERT_EQ(requests.size(), 8u);
        EXPECT_EQ(requests[0], "$V2,DNL,4,8979,8979,1\r\n");
        EXPECT_EQ(requests[3], platform::StrPrintf("$V2,DNL,4,7000,8979,%d\r\n", acceleration));
        EXPECT_EQ(requests[4], "$V2,DNL,4,8999,8999,1\r\n");
        EXPECT_EQ(requests[7], platform::StrPrintf("$V2,DNL,4,8980,8999,%d\r\n", acceleration));
        EXPECT_EQ(host.recordings[0].row.pagesDownloaded, 2000);
        EXPECT_FALSE(running);
        EXPECT_EQ(Mode(), ReceiveMode::LineMode);
        EXPECT_TRUE(host.timers.empty());
        EXPECT_EQ(host.opened, std::vector<int>{0});
        std::filesystem::remove(Segment(4, 1));
        std::filesystem::remove(Segment(4, 2));
        std::filesystem::remove(Base(4) + ".txt");
        host.opened.clear();
    }
}

// Recorded audio and its log are readable by their owner alone.
TEST_F(DownloadEngineTest, SegmentsAndTheLogAreCreatedOwnerOnly) {
    host.settings.im2CutSize = 1;
    AddRecording(4, 2000);
    Download();
    for (const std::string& path : {Segment(4, 1), Segment(4, 2), Base(4) + ".txt"}) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << path;
    }
}

TEST_F(DownloadEngineTest, DownloadLogHasHeadSegmentLinesAndCompletion) {
    AddRecording(9, 40);
    Download();
    const std::string log = ReadFile(Base(9) + ".txt");
    EXPECT_NE(log.find(": V2-0815\r\n"), std::string::npos);
    EXPECT_NE(log.find(": 9\r\n"), std::string::npos);
    EXPECT_NE(log.find(": 8000 Hz\r\n"), std::string::npos);
    EXPECT_NE(log.find(": 2024/05/17 10:20:30\r\n"), std::string::npos);
    EXPECT_NE(log.find(": 1:02:05\r\n"), std::string::npos);
    EXPECT_NE(log.find(": Site.V2-0815.9.001.ix2\r\n"), std::string::npos);
    EXPECT_EQ(log.find("\r\r"), std::string::npos);

    // A short recorder id is padded with zeros to five characters.
    host.recorderId = "A7";
    AddRecording(10, 5);
    host.recordings[0].selected = false;
    Download();
    EXPECT_NE(ReadFile(folder.File("Site.A7.10.txt")).find(": 000A7\r\n"), std::string::npos);
}

TEST_F(DownloadEngineTest, PageCorruptedOnceIsRepeatedAndAccepted) {
    const FakeRecording& r = AddRecording(5, 100);
    sim::DownloadFaults faults;
    faults.corruptPageOnce = 40;
    SetFaults(faults);
    Download();
    ExpectChainOnDisk(5, ExpectedChain(r, 0));
    EXPECT_EQ(Pulls('R'), 1);
    EXPECT_EQ(host.recordings[0].row.badPages, 0);
}

TEST_F(DownloadEngineTest, PersistentBadPageIsTakenAtTheLimitAndLogged) {
    const struct { int32_t port; int repeats; } cases[] = {{1, 11}, {1000, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        ClearRecordings();
        host.bytes.clear();
        host.lines.clear();
        host.portCode = c.port;
        AddRecording(6, 64);
        sim::DownloadFaults faults;
        faults.corruptPageAlways = 33;
        SetFaults(faults);
        Download();
        // The same bad block ten times in a row is taken at the next reception.
        EXPECT_EQ(Pulls('R'), c.repeats);
        EXPECT_EQ(host.recordings[0].row.badPages, 1);
        const std::string log = ReadFile(Base(6) + ".txt");
        EXPECT_NE(log.find(": 00006 "), std::string::npos);
        EXPECT_NE(log.find(": 33\r\n"), std::string::npos);
        // The recorder's bad-block report is asked for after the batch.
        EXPECT_EQ(host.lines.back(), "$V2,BAD\r\n");
        std::filesystem::remove(Segment(6, 1));
        std::filesystem::remove(Base(6) + ".txt");
    }
}

TEST_F(DownloadEngineTest, VaryingBadReceptionsAreRepeatedUpToTheRetryLimit) {
    const struct { int32_t port; int repeats; } cases[] = {{1, 11}, {2000, 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        ClearRecordings();
        host.bytes.clear();
        host.lines.clear();
        host.portCode = c.port;
        AddRecording(6, 64);
        sim::DownloadFaults faults;
        faults.corruptPageVarying = 40;
        SetFaults(faults);
        Download();
        EXPECT_EQ(Pulls('R'), c.repeats);
        EXPECT_EQ(host.recordings[0].row.badPages, 1);
        EXPECT_TRUE(host.lines.empty() || host.lines.back() != "$V2,BAD\r\n");
        std::filesystem::remove(Segment(6, 1));
        std::filesystem::remove(Base(6) + ".txt");
    }
}

TEST_F(DownloadEngineTest, LostPullByteGivesNoDuplicateBlock) {
    const FakeRecording& r = AddRecording(7, 200);
    sim::DownloadFaults faults;
    faults.losePullForBlock = 5;  // a block of the range, whose repeat brings the one before
    SetFaults(faults);
    Download();
    ExpectChainOnDisk(7, ExpectedChain(r, 0));
    EXPECT_NE(host.log.find("|"), std::string::npos);
}

TEST_F(DownloadEngineTest, ElevenTimeoutsMarkTheDownloadInterruptedAndCancelThreeTimes) {
    AddRecording(8, 200);
    AddRecording(9, 10);
    sim::DownloadFaults faults;
    faults.silentFromBlock = 6;  // three single pages, then three range blocks
    faults.silenceIgnoresCancel = true;
    SetFaults(faults);
    Download();
    EXPECT_EQ(Pulls('R'), 10);
    EXPECT_EQ(Pulls('C'), 3);
    EXPECT_TRUE(engine.Interrupted().set);
    EXPECT_EQ(engine.Interrupted().recorderId, "V2-0815");
    EXPECT_FALSE(running);
    EXPECT_TRUE(host.timers.empty());
    // The batch ended: the second recording was not started.
    EXPECT_FALSE(std::filesystem::exists(Segment(9, 1)));
    // Whole pages stay on disk for a resume.
    EXPECT_EQ(std::filesystem::file_size(Segment(8, 1)), 1712u + 3 * 32 * 528);
}

// A recorder that sends only part of each block: the watchdog asks for the
// block again, but not for ever; past the time-out limit the recorder counts
// as silent, and the identification that follows resumes the download.
TEST_F(DownloadEngineTest, ABlockThatNeverComesWholeEndsAsSilence) {
    const FakeRecording& r = AddRecording(8, 200);
    sim::DownloadFaults faults;
    faults.cutBlocksShort = true;
    SetFaults(faults);
    Download();
    EXPECT_EQ(Pulls('R'), 10);
    EXPECT_TRUE(engine.Interrupted().set);
    EXPECT_FALSE(running);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(host.reidentifications, 1);

    SetFaults({});
    ResumeUnattended();
    ExpectChainOnDisk(8, ExpectedChain(r, 0));
}

// The link never dropped, so no reconnection identifies the recorder: the
// download asks for it once its cancel is over, and the identification's
// check resumes the download.
TEST_F(DownloadEngineTest, ARecorderThatFellSilentIsIdentifiedAgainToResume) {
    AddRecording(8, 200);
    AddRecording(9, 10);
    const FakeRecording& r8 = host.recordings[0];
    const FakeRecording& r9 = host.recordings[1];
    sim::DownloadFaults faults;
    faults.silentFromBlock = 6;
    faults.silenceIgnoresCancel = true;
    SetFaults(faults);
    Download();
    ASSERT_TRUE(engine.Interrupted().set);
    EXPECT_EQ(host.reidentifications, 1);

    SetFaults({});
    ResumeUnattended();
    EXPECT_FALSE(engine.Interrupted().set);
    ExpectChainOnDisk(8, ExpectedChain(r8, 0));
    ExpectChainOnDisk(9, ExpectedChain(r9, 0));
    // Nothing more is asked for once the download came through.
    EXPECT_EQ(host.reidentifications, 1);
}

TEST_F(DownloadEngineTest, ResumeAfterAHangUpGivesTheCleanChain) {
    host.settings.im2CutSize = 1;
    const FakeRecording& r = AddRecording(8, 2100, 500);
    sim::DownloadFaults faults;
    faults.silentFromBlock = 69;
    faults.silenceIgnoresCancel = true;
    SetFaults(faults);
    Download();
    ASSERT_TRUE(engine.Interrupted().set);
    // A torn last page as a crash would leave it.
    {
        std::ofstream(Segment(8, 2), std::ios::binary | std::ios::app) << std::string(100, 'x');
    }
    SetFaults({});
    host.recordings[0].selected = true;
    ResumeUnattended();
    EXPECT_TRUE(host.questions.empty());
    ExpectChainOnDisk(8, ExpectedChain(r, 1980));
    EXPECT_EQ(host.recordings[0].row.pagesDownloaded, 2100);
}

TEST_F(DownloadEngineTest, ResumeTableOfWhatIsOnDisk) {
    host.settings.im2CutSize = 1;
    struct Case {
        const char* name;
        size_t keepPages;  // audio pages of the chain left on disk
        bool stub;         // a further segment of index pages only
        size_t trailing;   // bytes of a torn page
    };
    const Case cases[] = {
        {"partial", 700, false, 0},
        {"exactly full", 1980, false, 0},
        {"full then stub", 1980, true, 0},
        {"torn page", 701, false, 311},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRecordings();
        const FakeRecording& r = AddRecording(12, 2100, 0, 3);
        const auto chain = ExpectedChain(r, 1980);
        std::vector<recordings::RecordingPage> kept(r.pages.begin(), r.pages.begin() + long(c.keepPages));
        {
            const auto seg = fx::MakeIx2Segment(r.pages, 0, c.keepPages);
            std::string bytes = Bytes(seg);
            if (c.keepPages < 1980) {
                // The index page 0 of a partial segment is the segment's planned last page.
                bytes = chain[0].substr(0, 1712) + bytes.substr(1712);
            }
            bytes += std::string(c.trailing, 'z');
            std::ofstream(Segment(12, 1), std::ios::binary) << bytes;
        }
        if (c.stub) std::ofstream(Segment(12, 2), std::ios::binary) << chain[1].substr(0, 1712);
        host.recordings[0].row.pagesDownloaded = int64_t(c.keepPages);
        host.lines.clear();
        Download();
        EXPECT_EQ(host.questions.size(), 1u);
        host.questions.clear();
        ExpectChainOnDisk(12, chain);
        for (int s : {1, 2, 3}) std::filesystem::remove(Segment(12, s));
        std::filesystem::remove(Base(12) + ".txt");
    }
}

TEST_F(DownloadEngineTest, AfreshRemovesEverySegmentOfTheRecording) {
    const FakeRecording& r = AddRecording(13, 50);
    for (int s : {1, 2, 5}) std::ofstream(Segment(13, s), std::ios::binary) << std::string(2240, 'a');
    host.resumeAnswer = ResumeAfresh;
    Download();
    ExpectChainOnDisk(13, ExpectedChain(r, 0));
    EXPECT_FALSE(std::filesystem::exists(Segment(13, 5)));
}

TEST_F(DownloadEngineTest, SegmentsOfAnotherRecordingAreNotContinued) {
    AddRecording(14, 100);
    // The same number, but another recording (numbers restart after an
    // erase): the chain on disk is whole in itself, its first resumed page
    // tells it apart.
    fx::RecordingRecipe other = fx::RecipeFor(recordings::FormatByte::Make(8000, 8, 1), 4);
    other.recordingNumber = 14;
    other.serial = 999;
    other.startTime = recordings::PackedDateTime::Make(2023, 1, 2, 3, 4, 5);
    const auto pages = fx::MakeRecordingPages(other, 100, 9).pages;
    const auto seg = fx::MakeIx2Segment(pages, 0, 40);
    std::ofstream(Segment(14, 1), std::ios::binary) << Bytes(seg);
    const std::string before = ReadFile(Segment(14, 1));

    Download();
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(host.laterMessages.size(), 1u);
    EXPECT_NE(host.laterMessages[0].find("does not continue"), std::string::npos) << host.laterMessages[0];
    EXPECT_EQ(ReadFile(Segment(14, 1)), before);

    // Unattended, the next time: the chain (with the segment that attempt
    // began) is no longer whole, so it is skipped and logged, no message.
    host.laterMessages.clear();
    host.log.clear();
    host.recordings[0].selected = true;
    engine.SetUnattendedResume(true);
    Download();
    EXPECT_TRUE(host.laterMessages.empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_NE(host.log.find("belong to another recording"), std::string::npos) << host.log;
    EXPECT_EQ(ReadFile(Segment(14, 1)), before);
}

TEST_F(DownloadEngineTest, AChainOfAnotherNumberIsRefusedAndASkipLeavesItWhole) {
    AddRecording(15, 100);
    fx::RecordingRecipe other = fx::RecipeFor(recordings::FormatByte::Make(8000, 8, 1), 4);
    other.recordingNumber = 16;
    const auto pages = fx::MakeRecordingPages(other, 100, 9).pages;
    // A torn page at the end, as a link lost mid-page leaves it.
    const std::string torn = Bytes(fx::MakeIx2Segment(pages, 0, 40)) + std::string(200, 'x');
    std::ofstream(Segment(15, 1), std::ios::binary) << torn;

    host.messageAnswer = 7;  // no: skip it
    Download();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("belong to another recording"), std::string::npos);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(ReadFile(Segment(15, 1)), torn);
    EXPECT_FALSE(host.recordings[0].selected);
}

// A chain of this recording's number holding more pages than the listing
// gives it (the listing's start is not compared): going on from its end
// would ask for pages behind the recording's last.
TEST_F(DownloadEngineTest, AChainLongerThanTheListedRecordingIsNotContinued) {
    const FakeRecording& r = AddRecording(15, 30);
    fx::RecordingRecipe longer = fx::RecipeFor(recordings::FormatByte::Make(8000, 8, 1), 4);
    longer.recordingNumber = 15;
    longer.serial = 999;
    longer.startTime = recordings::PackedDateTime{};
    const auto pages = fx::MakeRecordingPages(longer, 60, 9).pages;
    std::ofstream(Segment(15, 1), std::ios::binary) << Bytes(fx::MakeIx2Segment(pages, 0, 45));
    host.messageAnswer = 6;  // yes: afresh
    Download();
    EXPECT_EQ(host.messages.size(), 1u);
    for (const std::string& request : Requests()) {
        std::vector<std::string> f;
        SplitString(f, request, ',');
        ASSERT_GE(f.size(), 5u) << request;
        EXPECT_LE(std::stoll(f[3]), std::stoll(f[4])) << request;
        EXPECT_LT(std::stoll(f[4]), 30) << request;
    }
    ExpectChainOnDisk(15, ExpectedChain(r, 0));
}

// A recorder whose listing named no id (its line broken by a CR): its
// recordings would go into files without the id, so nothing is downloaded.
TEST_F(DownloadEngineTest, ARecorderWithoutAnIdIsRefusedWithAMessage) {
    AddRecording(3, 20);
    host.recorderId.clear();
    Download();
    EXPECT_TRUE(Requests().empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(running);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// A 300-character id gives a name part the system can hold; a file that
// cannot be opened is named with the system's reason.
TEST_F(DownloadEngineTest, AnOverLongIdIsCutAndAFileThatDoesNotOpenIsNamedWithItsReason) {
    const FakeRecording& r = AddRecording(3, 20);
    host.recorderId = std::string(300, 'L');
    Download();
    const std::string base = folder.File("Site." + std::string(kMaxFileNamePart, 'L') + ".3");
    EXPECT_TRUE(ReadFile(recordings::SegmentFileName(base, 1)) == Bytes(fx::MakeIx2Chain(r.pages, r.pages.size())[0]));
    EXPECT_TRUE(host.laterMessages.empty());

    // The log's name is taken by a folder.
    ClearRecordings();
    AddRecording(4, 20);
    host.recorderId = "V2-0815";
    std::filesystem::create_directory(Base(4) + ".txt");
    host.log.clear();
    Download();
    ASSERT_EQ(host.laterMessages.size(), 1u);
    EXPECT_NE(host.laterMessages[0].find(Base(4) + ".txt"), std::string::npos) << host.laterMessages[0];
    EXPECT_NE(host.laterMessages[0].find(platform::ErrorText(EISDIR)), std::string::npos) << host.laterMessages[0];
    EXPECT_NE(host.log.find(Base(4) + ".txt"), std::string::npos) << host.log;
}

TEST_F(DownloadEngineTest, WriteFailureStopsTheBatchAndKeepsTheWholePages) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    host.settings.im2CutSize = 1;
    const std::string firstSegment = ExpectedChain(AddRecording(40, 2100), 1980)[0];
    AddRecording(41, 10);
    // The second segment goes to a disk that is full.
    std::filesystem::create_symlink("/dev/full", Segment(40, 2));
    Download();
    ASSERT_EQ(host.laterMessages.size(), 1u);
    EXPECT_NE(host.laterMessages[0].find("could not be written to " + Segment(40, 2)), std::string::npos);
    EXPECT_NE(ReadFile(Base(40) + ".txt").find("could not be written to"), std::string::npos);
    // No interrupted mark: an unattended resume would only fail again.
    EXPECT_FALSE(engine.Interrupted().set);
    EXPECT_FALSE(running);
    EXPECT_EQ(Pulls('C'), 1);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(ReadFile(Segment(40, 1)), firstSegment);
    EXPECT_FALSE(std::filesystem::exists(Segment(41, 1)));
}

TEST_F(DownloadEngineTest, ZeroPageRecordingIsSkipped) {
    AddRecording(20, 0);
    const FakeRecording& r = AddRecording(21, 10);
    Download();
    for (const auto& q : Requests()) EXPECT_EQ(q.find("$V2,DNL,20,"), std::string::npos);
    ExpectChainOnDisk(21, ExpectedChain(r, 0));
    EXPECT_FALSE(std::filesystem::exists(Segment(20, 1)));
}

TEST_F(DownloadEngineTest, BatchWithARefusedRecordingGoesOn) {
    AddRecording(1, 20);
    AddRecording(2, 20);
    AddRecording(3, 20);
    sim::DownloadFaults faults;
    faults.refuseRequest = 5;  // the first request of the second recording
    SetFaults(faults);
    Download();
    EXPECT_EQ(host.recordings[0].row.pagesDownloaded, 20);
    EXPECT_EQ(host.recordings[1].row.pagesDownloaded, 0);
    EXPECT_EQ(host.recordings[2].row.pagesDownloaded, 20);
    for (auto& r : host.recordings) EXPECT_FALSE(r.selected);
    EXPECT_EQ(host.opened, std::vector<int>{2});
}

TEST_F(DownloadEngineTest, EndAfterAnAbortDoesNotAdvanceTheSequence) {
    AddRecording(30, 50);
    running = true;
    engine.OnDownload();
    // The first request goes unanswered: timer 13 aborts with a cancel.
    ASSERT_EQ(Requests().size(), 1u);
    link.connected = false;
    pull.OnTimer(TimerTransferReply);
    EXPECT_EQ(host.bytes, "C");
    // A recorder that answers the cancel with an end line.
    engine.OnDownloadEnd();
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Mode(), ReceiveMode::LineMode);
    EXPECT_FALSE(running);
    EXPECT_EQ(engine.RowBeingDownloaded(), -1);
    EXPECT_EQ(host.recordings[0].row.pagesDownloaded, 0);
}

TEST_F(DownloadEngineTest, ALateAcknowledgementAfterTheAbortIsIgnored) {
    AddRecording(32, 50);
    running = true;
    engine.OnDownload();
    ASSERT_EQ(Requests().size(), 1u);
    link.connected = false;
    pull.OnTimer(TimerTransferReply);
    ASSERT_EQ(host.bytes, "C");
    // The acknowledgement arrives late: the link stays in line mode, so the
    // recorder's CANCEL line that follows is read as a line.
    engine.OnDownloadAck();
    EXPECT_EQ(Mode() & ReceiveMode::BlockMode, 0);
    EXPECT_EQ(host.bytes, "C");
    engine.OnDownloadCancelled();
    EXPECT_EQ(Mode(), ReceiveMode::LineMode);
    EXPECT_EQ(engine.RowBeingDownloaded(), -1);
}

// The recorder waits less for a pull byte than the program for a block: its
// time-out line comes while the program expects block bytes.
class RecorderTimeoutTest : public ::testing::Test, public DownloadRig {
protected:
    static sim::RecorderSimConfig Impatient() {
        sim::RecorderSimConfig c;
        c.pullTimeoutMs = 1000;
        return c;
    }
    RecorderTimeoutTest() : DownloadRig(Impatient()) {
        host.settings.downloadFolder = folder.Path();
        host.settings.decryptFolder = folder.Path();
        host.settings.prefix = "Site";
        host.settings.acceleration = 32;
        engine.AllocateCompareBuffer(32);
    }
    TempFolder folder;
};

TEST_F(RecorderTimeoutTest, ItsTimeoutLineInBlockModeEndsTheRecording) {
    AddRecording(1, 160);
    AddRecording(2, 20);
    sim::DownloadFaults faults;
    faults.losePullForBlock = 5;
    SetFaults(faults);
    running = true;
    engine.OnDownload();
    // Until the lost pull byte; the recorder's wait ends before the block's.
    link.Run(false);
    ASSERT_FALSE(pull.IsLineMode());
    link.Clock().Advance(1100);
    link.Run();
    // The line was not taken for block bytes: no repeat was asked for, the
    // first recording ended where the recorder stopped, the second came whole.
    EXPECT_EQ(Pulls('R'), 0);
    EXPECT_EQ(host.recordings[0].row.pagesDownloaded, 64);
    EXPECT_EQ(host.recordings[1].row.pagesDownloaded, 20);
    EXPECT_EQ(pull.Mode(), ReceiveMode::LineMode);
    EXPECT_FALSE(engine.Interrupted().set);
    EXPECT_FALSE(running);
    // Why the first recording stayed short is said in both logs.
    const std::string why = platform::LoadResString(ids::IDS_DOWNLOAD_RECORDER_TIMED_OUT);
    EXPECT_NE(host.log.find(" " + why + "\r\n"), std::string::npos);
    std::ifstream in(folder.File("Site.V2-0815.1.txt"), std::ios::binary);
    const std::string downloadLog{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(downloadLog.find(why), std::string::npos);
}

TEST_F(DownloadEngineTest, TimeoutLineKillsEveryDownloadTimer) {
    AddRecording(31, 300);
    running = true;
    engine.OnDownload();
    link.Run(false, 14);
    ASSERT_EQ(host.timers.count(TimerBlock), 1u);
    host.SetTimer(TimerCancelRetry, 3000);
    host.SetTimer(TimerWatchdog, 1000);
    host.SetTimer(TimerTransferReply, 3000);
    link.connected = false;
    engine.OnDownloadTimeout();
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(engine.RowBeingDownloaded(), -1);
    EXPECT_FALSE(running);
}

TEST_F(DownloadEngineTest, RefusalAfterAStopStillEndsTheBatch) {
    AddRecording(33, 50);
    AddRecording(34, 50);
    running = true;
    engine.OnDownload();
    link.connected = false;
    running = false;  // the user stopped
    engine.OnDownload();
    engine.OnDownloadNak();
    EXPECT_EQ(engine.RowBeingDownloaded(), -1);
    EXPECT_EQ(Mode(), ReceiveMode::LineMode);
    EXPECT_GE(host.pingStarts, 1);
    EXPECT_FALSE(std::filesystem::exists(Segment(34, 1)));
}

TEST_F(DownloadEngineTest, StopDuringATransferEndsAtTheNextBlock) {
    const FakeRecording& r = AddRecording(35, 300);
    (void)r;
    running = true;
    engine.OnDownload();
    link.Run(false, 14);
    running = false;
    link.Run();
    EXPECT_EQ(engine.RowBeingDownloaded(), -1);
    EXPECT_GE(Pulls('C'), 1);
    EXPECT_FALSE(engine.Interrupted().set);
    EXPECT_LT(host.recordings[0].row.pagesDownloaded, 300);
}

TEST_F(DownloadEngineTest, DuplicateOfAPartialBlockAfterSilenceIsResolved) {
    const FakeRecording& r = AddRecording(36, 96);
    running = true;
    engine.OnDownload();
    link.Run(false);
    // Nothing more: the whole chain arrived cleanly; a block given twice in
    // one reception is written once.
    ExpectChainOnDisk(36, ExpectedChain(r, 0));
}

TEST_F(DownloadEngineTest, AccessRightsAreAskedByTheHandler) {
    AddRecording(37, 10);
    host.allowed = false;
    Download();
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(running);
}

TEST_F(DownloadEngineTest, TooLittleSpaceAndTheFatLimitRefuseTheBatch) {
    FakeRecording big;
    big.row.number = 38;
    big.row.pages = 4100000;
    host.recordings.push_back(big);
    host.freeBytes = 100 * 1048576;
    Download();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(Requests().empty());
    // The warning names the folder, not a drive letter's worth of it.
    EXPECT_NE(host.messages[0].find(host.settings.downloadFolder), std::string::npos) << host.messages[0];
    host.messages.clear();
    host.freeBytes = 1ull << 40;
    host.fileSystem = "FAT32";
    Download();
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(Requests().empty());
}

TEST(DownloadEngineParts, BadPageListAndBlockChecks) {
    EXPECT_EQ(FormatBadPageList({0, 4, 9}), "c(1,5,10)");
    EXPECT_EQ(FormatBadPageList({}), "c()");
    fx::RecordingRecipe recipe = fx::RecipeFor(recordings::FormatByte::Make(8000, 8, 1), 4);
    const auto pages = fx::MakeRecordingPages(recipe, 3, 1).pages;
    std::vector<uint8_t> block = fx::Concatenate(pages);
    EXPECT_TRUE(CheckBlockPages(block.data(), 3).empty());
    block[528 + 526] ^= 1;
    block[2 * 528 + 3] ^= 1;
    EXPECT_EQ(CheckBlockPages(block.data(), 3), (std::vector<int>{1, 2}));
}

TEST(DownloadEngineParts, ReceiverNeverStoresBeyondItsBuffer) {
    auto rx = std::make_unique<BlockReceiver>();
    std::vector<uint8_t> data(BlockReceiver::kCapacity + 1000, 7);
    rx->Append(data.data(), data.size());
    EXPECT_EQ(rx->Count(), BlockReceiver::kCapacity);
    rx->Flip();
    EXPECT_EQ(rx->Count(), 0u);
    EXPECT_EQ(rx->OtherCount(), BlockReceiver::kCapacity);
}

}  // namespace
}  // namespace recorder

namespace recorder {
namespace {

TEST_F(DownloadEngineTest, ResumedRangeFromAnotherRecorderPageIsStopped) {
    AddRecording(15, 100);
    // Same number and start, another serial: only the recorder's pages tell.
    fx::RecordingRecipe other = fx::RecipeFor(recordings::FormatByte::Make(8000, 8, 1), 4);
    other.recordingNumber = 15;
    other.serial = 999;
    other.firstSequence = 0;
    const auto pages = fx::MakeRecordingPages(other, 100, 9).pages;
    std::ofstream(Segment(15, 1), std::ios::binary) << Bytes(fx::MakeIx2Segment(pages, 0, 40));
    const std::string before = ReadFile(Segment(15, 1));
    Download();
    EXPECT_EQ(ReadFile(Segment(15, 1)), before);
    EXPECT_EQ(host.laterMessages.size(), 1u);
    EXPECT_GE(Pulls('C'), 1);
    EXPECT_EQ(host.recordings[0].row.pagesDownloaded, 40);
}

}  // namespace
}  // namespace recorder
