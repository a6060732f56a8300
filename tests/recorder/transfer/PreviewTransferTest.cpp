// The preview transfer on a fake window against the simulated recorder, in
// process on the virtual clock.
#include "recorder/transfer/PreviewTransfer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/Im2File.h"
#include "tests/common/TempFolder.h"
#include "tests/recorder/transfer/DownloadTestRig.h"
#include "tests/recorder/transfer/SimulatedRecorderLink.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace {

using namespace recorder;
using namespace recordings;
using namespace recordings::fixtures;

// Stands in for the window on both sides of a preview: it records what PreviewTransfer sends,
// logs, arms and shows, and passes bytes, lines, timers and purges on to the simulated recorder
// when a link is set. The public fields at the end are the tests' controls (row, acceleration,
// write result, byte hook) and their evidence.
class Host : public PreviewHost {
public:
    bool SendByte(uint8_t b) override {
        bytes += static_cast<char>(b);
        // The hook runs before the link gets the byte, so a test can change the state ahead of the
        // recorder's answer to that same byte.
        if (onByte) onByte(b);
        if (link) link->Write(std::string(1, static_cast<char>(b)));
        // A false writeOk only changes the result; the byte has still been recorded and passed to
        // the link.
        return writeOk;
    }
    bool SendLine(const std::string& line) override {
        lines.push_back(line);
        if (link) link->Write(line);
        return writeOk;
    }
    void PrepareLinkForCommand() override {
        ++purges;
        if (link) link->Purge();
    }
    bool SetTimer(int id, uint32_t ms) override {
        // The map holds the timers armed right now, with their intervals. Arming one again
        // overwrites its interval, and KillTimer removes the entry, so an empty map means nothing
        // was left running.
        timers[id] = ms;
        if (link) link->SetTimer(id, ms);
        return true;
    }
    void KillTimer(int id) override {
        timers.erase(id);
        if (link) link->KillTimer(id);
    }
    void AppendToCommsLog(const std::string& text) override { log += text; }
    void UpdateControls() override { ++updates; }
    void RefreshControls() override {}
    std::optional<PreviewRow> Row(int row) override {
        // Only row 0 exists, and clearing rowPresent makes it vanish in the middle of a transfer.
        if (row != 0 || !rowPresent) return std::nullopt;
        return entry;
    }
    void ShowOverview(const WaveOverview& o, int channels) override {
        shown = o;
        shownChannels = channels;
    }
    void Message(const std::string& text) override { messages.push_back(text); }
    int32_t Baud() override { return 115200; }
    bool IsVirtualPort() override { return false; }
    uint32_t CancelRetryMs() override { return 3000; }
    uint32_t TransferReplyMs() override { return 3000; }
    int32_t Acceleration() override { return acceleration; }
    bool Verbose() override { return false; }

    recorder::testing::SimulatedRecorderLink* link = nullptr;
    PreviewRow entry;
    bool rowPresent = true;
    int32_t acceleration = 32;
    bool writeOk = true;
    std::function<void(uint8_t)> onByte;
    std::map<int, uint32_t> timers;
    std::string bytes, log;
    std::vector<std::string> lines, messages;
    // Stays empty until ShowOverview is called, so has_value tells whether the preview delivered a
    // result.
    std::optional<WaveOverview> shown;
    int shownChannels = 0;
    int purges = 0, updates = 0;
};

// The preview against the simulated recorder holding recording 7; the
// recorder holds no more pages than a preview asks for.
class Rig {
public:
    // The row keeps the full page count while the simulated recording is capped at 300 pages: a
    // 10000-page row still finds just 300 pages to pull. With 0 pages the reference fixture stays
    // empty.
    explicit Rig(uint32_t recordingPages, int32_t acceleration = 32, FormatByte format = FormatByte::Make(8000, 4, 1),
                 uint8_t model = 4)
        : transfer(host, pull, active), link(pull, Config(std::min<uint32_t>(recordingPages, 300), format, model)),
          rec(recordingPages ? link.Sim().Fixture(0) : RecordingFixture{}) {
        host.link = &link;
        host.entry = {7, recordingPages, format.Channels()};
        host.acceleration = acceleration;
        // Hands the recorder's replies to the transfer, as the window would. Replies of other
        // kinds are dropped here; the turn-taking test wraps this handler to catch the download
        // ones.
        link.onReply = [this](ReplyHandler h, const std::string&) {
            switch (h) {
                case ReplyHandler::PreviewAck: transfer.OnAck(); break;
                case ReplyHandler::PreviewEnd:
                    // Both values are taken before OnEnd, which may change the mode and so hide
                    // the state in which END arrived.
                    endAfterPulls = host.bytes.size();
                    modeAtEnd = pull.Mode();
                    transfer.OnEnd();
                    break;
                case ReplyHandler::PreviewCancelled: transfer.OnCancelled(); break;
                default: break;
            }
        };
    }

    static sim::RecorderSimConfig Config(uint32_t pages, FormatByte format, uint8_t model) {
        sim::SimRecording r;
        // Must equal the number in host.entry, because the request names the recording by it.
        r.number = 7;
        r.sampleRate = format.SampleRate();
        r.bits = format.BitsPerSample();
        r.channels = format.Channels();
        r.pages = pages;
        r.model = model;
        r.seed = 5;
        sim::RecorderSimConfig config;
        config.recordings = {r};
        return config;
    }

    void SetFaults(const sim::DownloadFaults& faults) { link.Sim().SetFaults(faults); }
    // The blocks the recorder sent, in pages.
    std::vector<size_t> BlockSizes() const {
        std::vector<size_t> out;
        // A page is 528 bytes, so a block of 16,896 bytes counts as 32 pages. The division drops
        // any part of a page.
        for (size_t bytes : link.blockBytes) out.push_back(bytes / 528);
        return out;
    }
    void Pump() { link.Run(false); }
    // The timer falls due on the clock and reaches the pull as the window passes it on.
    void Fire(int id) {
        // The timer must be armed both in the host's map and on the link. A failed ASSERT leaves
        // this helper only, and the calling test carries on.
        ASSERT_TRUE(host.timers.count(id)) << id;
        ASSERT_TRUE(link.Fire(id)) << id;
    }
    void Start() {
        ASSERT_TRUE(transfer.Request(0));
        Pump();
    }
    // Counts one-byte commands: 'N' asks for the next block, 'R' for the same block again, 'C'
    // cancels.
    int Count(char c) const { return static_cast<int>(std::count(host.bytes.begin(), host.bytes.end(), c)); }
    uint16_t Mode() const { return pull.Mode(); }

    // The declaration order matters, as members are built in it: transfer takes host, pull and
    // active, link takes pull, and rec is read from link's simulator.
    Host host;
    BlockPull pull;
    // Shared with the transfer, which sets it in Request. A test clears it to act as the user
    // pressing stop.
    bool active = false;
    PreviewTransfer transfer;
    recorder::testing::SimulatedRecorderLink link;
    RecordingFixture rec;
    size_t endAfterPulls = 0;
    uint16_t modeAtEnd = 0;
};

// Gives the string table known texts, so that the tests can search the log for them. An empty text
// would be found in any log and prove nothing.
class PreviewTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [id, text] : std::map<uint32_t, std::string>{
                 {ids::IDS_NO_CONFIRMATION, "(no confirmation)"},
                 {ids::IDS_PREVIEW_WORD, "preview"},
                 {ids::IDS_NO_ANSWER_TO_REQUEST, "No answer to the request for the"},
                 {ids::IDS_TRANSFER_STOPPED, "Stopped."},
                 {ids::IDS_PREVIEW_OF_RECORDING, "Preview of recording"},
                 {ids::IDS_PREVIEW_STOPPED, "Preview stopped."},
                 {ids::IDS_PREVIEW_TOO_MUCH_DATA, "Too much data."},
                 {ids::IDS_PREVIEW_COMPLETE, "Preview complete."}})
            platform::SetResString(id, text);
    }
};

// One row size and acceleration with the exact request line, the block sizes in pages and the
// overview points they must lead to.
struct SizeCase {
    uint32_t pages;
    int32_t acceleration;
    const char* request;
    std::vector<size_t> blocks;
    int points;
};

TEST_F(PreviewTransferTest, RequestBlocksAndPointsFollowThePageCountAndAcceleration) {
    // The request asks for at most 300 pages, and the acceleration is the block size in pages. So
    // 10000 pages at 224 give blocks of 224 and 76, while 120 at 32 give three full blocks and one
    // of 24.
    const std::vector<SizeCase> cases = {
        {120, 32, "$V2,SMP,7,120,32\r\n", {32, 32, 32, 24}, 120},
        {10000, 224, "$V2,SMP,7,300,224\r\n", {224, 76}, 300},
        {300, 8, "$V2,SMP,7,300,8\r\n", std::vector<size_t>(38, 8), 300},
        {5, 128, "$V2,SMP,7,5,128\r\n", {5}, 5},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.request);
        Rig rig(c.pages, c.acceleration);
        std::vector<size_t> expected = c.blocks;
        if (c.pages == 300 && c.acceleration == 8) expected.back() = 4;  // 37 blocks of 8 and one of 4
        rig.Start();
        ASSERT_EQ(rig.host.lines.size(), 1u);
        EXPECT_EQ(rig.host.lines[0], c.request);
        EXPECT_EQ(rig.BlockSizes(), expected);
        EXPECT_EQ(rig.transfer.PagesReceived(), c.points);
        // The 'N' after the last block is sent in line mode and answered with END.
        EXPECT_EQ(rig.modeAtEnd, ReceiveMode::LineMode);
        // Only one-byte commands land in host.bytes, so its length at END counts the pulls: four
        // blocks take five, with no repeat or cancel among them.
        EXPECT_EQ(rig.endAfterPulls, expected.size() + 1);
        EXPECT_EQ(rig.Count('N'), static_cast<int>(expected.size() + 1));
        EXPECT_EQ(rig.Count('R'), 0);
        ASSERT_TRUE(rig.host.shown.has_value());
        EXPECT_EQ(rig.host.shown->PointCount(), c.points);
        EXPECT_EQ(rig.host.shownChannels, 1);
        EXPECT_NE(rig.host.log.find(platform::LoadResString(ids::IDS_PREVIEW_COMPLETE)), std::string::npos);
        EXPECT_FALSE(rig.active);
        EXPECT_FALSE(rig.transfer.IsEngaged());
        EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
        EXPECT_TRUE(rig.host.timers.empty());
        EXPECT_TRUE(rig.host.messages.empty());
    }
}

TEST_F(PreviewTransferTest, ModesAndTimersThroughTheDialogue) {
    Rig rig(120, 32);
    sim::DownloadFaults faults;
    // Losing the acknowledgement halts the dialogue after the request, so the test can look at the
    // modes and timers and then call OnAck by hand.
    faults.loseAcknowledgement = true;
    rig.SetFaults(faults);
    ASSERT_TRUE(rig.transfer.Request(0));
    EXPECT_EQ(rig.Mode(), ReceiveMode::Preview | ReceiveMode::LineMode);
    EXPECT_TRUE(rig.active);
    EXPECT_EQ(rig.host.timers.count(TimerTransferReply), 1u);
    EXPECT_EQ(rig.host.timers.count(TimerReply), 0u);
    EXPECT_NE(rig.host.log.find(" " + platform::LoadResString(ids::IDS_PREVIEW_OF_RECORDING) + ": 7\r\n"), std::string::npos);
    // A second request while this one runs sends nothing.
    EXPECT_FALSE(rig.transfer.Request(0));
    EXPECT_EQ(rig.host.lines.size(), 1u);

    // The acknowledgement swaps the reply timer for the block timer, drops line mode and sends the
    // first 'N'. The block time-out starts from the line time: 32 pages of 528 bytes, at ten bits
    // a byte and 115,200 baud, take about 1466 ms.
    rig.transfer.OnAck();
    EXPECT_EQ(rig.Mode(), ReceiveMode::Preview);
    EXPECT_EQ(rig.host.timers.count(TimerTransferReply), 0u);
    // 32 pages at 115,200 baud: (1466 + 250) x 10 ms.
    EXPECT_EQ(rig.host.timers.at(TimerBlock), 17160u);
    EXPECT_EQ(rig.host.bytes, "N");
    // The recorder now answers the waiting 'N', and the remaining blocks follow from there.
    rig.Pump();
    EXPECT_EQ(rig.transfer.Overview().PointCount(), 120);
}

TEST_F(PreviewTransferTest, PointsAreTheExtremesOfEachPageDecodedOnItsOwn) {
    struct Case {
        FormatByte format;
        uint8_t model;
    };
    // 16-bit output, 8-bit output (widened), stereo.
    for (const Case& c : {Case{FormatByte::Make(8000, 4, 1), 4}, Case{FormatByte::Make(8000, 8, 1), 37},
                          Case{FormatByte::Make(8000, 8, 2), 37}}) {
        Rig rig(12, 8, c.format, c.model);
        rig.Start();
        ASSERT_TRUE(rig.host.shown.has_value());
        const int channels = c.format.Channels();
        EXPECT_EQ(rig.host.shownChannels, channels);
        const WaveOverview& o = *rig.host.shown;
        ASSERT_EQ(o.PointCount(), 12);
        // The reference PCM is one run of equal page shares, so page p starts at p times this many
        // bytes.
        const size_t perPage = rig.rec.pcm.size() / rig.rec.pages.size();
        const bool eightBit = HeaderFor(RecipeFor(c.format, c.model)).format.outputWidth == 8;
        for (int p = 0; p < 12; ++p) {
            // The limits start reversed, so the first sample of a channel replaces both.
            int lo[2] = {32767, 32767}, hi[2] = {-32768, -32768};
            const uint8_t* pcm = rig.rec.pcm.data() + p * perPage;
            const size_t samples = eightBit ? perPage : perPage / 2;
            for (size_t s = 0; s < samples; ++s) {
                // An 8-bit sample is unsigned and is widened around its middle: 0 becomes -32640,
                // 128 becomes 0 and 255 becomes 32385. A 16-bit sample is stored low byte first,
                // and the cast restores its sign.
                const int v = eightBit ? pcm[s] * 255 - 32640 : static_cast<int16_t>(pcm[2 * s] | pcm[2 * s + 1] << 8);
                // Stereo samples alternate, so even ones belong to the first channel and odd ones
                // to the second.
                const int ch = channels == 2 ? static_cast<int>(s % 2) : 0;
                lo[ch] = std::min(lo[ch], v);
                hi[ch] = std::max(hi[ch], v);
            }
            EXPECT_EQ(o.Min1(p), lo[0]) << p;
            EXPECT_EQ(o.Max1(p), hi[0]) << p;
            if (channels == 2) {
                EXPECT_EQ(o.Min2(p), lo[1]) << p;
                EXPECT_EQ(o.Max2(p), hi[1]) << p;
            }
        }
    }
}

// An overfull block is thrown away and asked for again up to four times. With four faults the
// fifth attempt is good and all 64 pages arrive; with five the preview cancels and shows a
// message.
TEST_F(PreviewTransferTest, OverfullBlocksAreRepeatedFourTimesAndTheFifthAborts) {
    struct Case {
        int overfull;
        bool aborted;
    };
    for (const Case& c : {Case{4, false}, Case{5, true}}) {
        SCOPED_TRACE(c.overfull);
        Rig rig(64, 32);
        sim::DownloadFaults faults;
        faults.overfullBlocks = static_cast<uint32_t>(c.overfull);
        rig.SetFaults(faults);
        rig.Start();
        EXPECT_EQ(rig.Count('R'), 4);
        size_t marks = 0;
        // Each repeat logs "v. ", while the abort logs "v " followed by the stop text. The fifth
        // fault is therefore not counted, and both cases give four marks.
        for (size_t at = rig.host.log.find("v. "); at != std::string::npos; at = rig.host.log.find("v. ", at + 1))
            ++marks;
        EXPECT_EQ(marks, 4u);
        if (c.aborted) {
            ASSERT_EQ(rig.host.messages.size(), 1u);
            EXPECT_EQ(rig.host.messages[0], platform::LoadResString(ids::IDS_PREVIEW_TOO_MUCH_DATA));
            EXPECT_NE(rig.host.log.find("v " + platform::LoadResString(ids::IDS_TRANSFER_STOPPED) + " " + platform::LoadResString(ids::IDS_PREVIEW_STOPPED)),
                      std::string::npos);
            EXPECT_EQ(rig.Count('C'), 1);
            EXPECT_FALSE(rig.host.shown.has_value());
        } else {
            EXPECT_TRUE(rig.host.messages.empty());
            ASSERT_TRUE(rig.host.shown.has_value());
            EXPECT_EQ(rig.host.shown->PointCount(), 64);
        }
        EXPECT_FALSE(rig.active);
        EXPECT_FALSE(rig.transfer.IsEngaged());
        EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
    }
}

TEST_F(PreviewTransferTest, SilenceMidPreviewRepeatsTenTimesThenCancelsWithAMessage) {
    Rig rig(120, 32);
    sim::DownloadFaults faults;
    // Blocks count from 0, so two blocks of 32 arrive before the silence. That is where the 64 of
    // 120 in the message comes from.
    faults.silentFromBlock = 2;
    rig.SetFaults(faults);
    rig.Start();
    EXPECT_EQ(rig.BlockSizes().size(), 2u);
    for (int i = 1; i <= 10; ++i) {
        rig.Fire(TimerBlock);
        EXPECT_EQ(rig.Count('R'), i);
    }
    EXPECT_TRUE(rig.host.messages.empty());
    // The eleventh time-out finds the ten repeats used up: it logs its mark like the others but
    // sends 'C' instead of 'R'.
    rig.Fire(TimerBlock);
    EXPECT_EQ(rig.Count('R'), 10);
    EXPECT_EQ(std::count(rig.host.log.begin(), rig.host.log.end(), '|'), 11);
    EXPECT_EQ(rig.Count('C'), 1);
    EXPECT_FALSE(rig.active);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_NE(rig.host.messages[0].find("64 of 120"), std::string::npos);
    // The recorder confirms the cancel: the preview is over, no overview is shown.
    EXPECT_FALSE(rig.transfer.IsEngaged());
    EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
    EXPECT_FALSE(rig.host.shown.has_value());
    EXPECT_TRUE(rig.host.timers.empty());
}

TEST_F(PreviewTransferTest, UnconfirmedCancelEndsAfterThreeTries) {
    Rig rig(120, 32);
    sim::DownloadFaults faults;
    faults.silentFromBlock = 1;
    // The recorder ignores the cancel too, so the preview can end only through its own retry
    // limit.
    faults.silenceIgnoresCancel = true;
    rig.SetFaults(faults);
    rig.Start();
    // Ten time-outs send repeats and the eleventh sends the first 'C'.
    for (int i = 0; i < 11; ++i) rig.Fire(TimerBlock);
    EXPECT_EQ(rig.Count('C'), 1);
    rig.Fire(TimerCancelRetry);
    rig.Fire(TimerCancelRetry);
    EXPECT_EQ(rig.Count('C'), 3);
    EXPECT_TRUE(rig.transfer.IsEngaged());
    // Two retries have brought the count to three. The third retry sends nothing more, logs the
    // missing confirmation and lets go of the pull.
    rig.Fire(TimerCancelRetry);
    EXPECT_EQ(rig.Count('C'), 3);
    EXPECT_FALSE(rig.transfer.IsEngaged());
    EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
    EXPECT_NE(rig.host.log.find(platform::LoadResString(ids::IDS_NO_CONFIRMATION)), std::string::npos);
    EXPECT_TRUE(rig.host.timers.empty());
    // A late line from the recorder changes nothing any more.
    rig.transfer.OnCancelled();
    rig.transfer.OnEnd();
    EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
}

TEST_F(PreviewTransferTest, PartOfABlockThenSilenceIsAskedForAgain) {
    Rig rig(64, 32);
    sim::DownloadFaults faults;
    faults.cutBlocksShort = true;
    rig.SetFaults(faults);
    rig.Start();
    // A block counts only when it is complete, so the pages that did arrive are not added.
    EXPECT_EQ(rig.transfer.PagesReceived(), 0);
    // With part of a block received, the block time-out arms the watchdog and does not ask again
    // at once.
    rig.Fire(TimerBlock);
    EXPECT_EQ(rig.host.timers.count(TimerWatchdog), 1u);
    // The fault must be lifted before the watchdog fires, because firing it sends the 'R' and
    // plays the rest of the transfer through to the end.
    rig.SetFaults({});
    rig.Fire(TimerWatchdog);
    EXPECT_EQ(rig.Count('R'), 1);
    EXPECT_NE(rig.host.log.find(':'), std::string::npos);
    ASSERT_TRUE(rig.host.shown.has_value());
    EXPECT_EQ(rig.host.shown->PointCount(), 64);
}

TEST_F(PreviewTransferTest, EndBeforeAllPagesShowsAMessageAndNoOverview) {
    Rig cut(120, 32);
    sim::DownloadFaults faults;
    faults.silentFromBlock = 2;
    cut.SetFaults(faults);
    cut.Start();
    // Delivers END by hand after 64 pages. The transfer must compare the pages received with those
    // requested and not take END as success.
    cut.transfer.OnEnd();
    ASSERT_EQ(cut.host.messages.size(), 1u);
    EXPECT_NE(cut.host.messages[0].find("64 of 120"), std::string::npos);
    EXPECT_FALSE(cut.host.shown.has_value());
    EXPECT_FALSE(cut.active);
    EXPECT_EQ(cut.Mode(), ReceiveMode::LineMode);
    EXPECT_TRUE(cut.host.timers.empty());
}

TEST_F(PreviewTransferTest, NoAcknowledgementLogsTheRequestAndCancels) {
    Rig rig(120, 32);
    sim::DownloadFaults faults;
    faults.loseAcknowledgement = true;
    rig.SetFaults(faults);
    rig.Start();
    // The time-out logs the unanswered request and sends 'C'. The recorder confirms that within
    // the same call, so the preview is already over afterwards.
    rig.Fire(TimerTransferReply);
    EXPECT_NE(rig.host.log.find(" " + platform::LoadResString(ids::IDS_NO_ANSWER_TO_REQUEST) + " " + platform::LoadResString(ids::IDS_PREVIEW_WORD) + ".\r\n"),
              std::string::npos);
    EXPECT_EQ(rig.Count('C'), 1);
    EXPECT_FALSE(rig.transfer.IsEngaged());
    EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
    // A late acknowledgement after the cancel starts no pulls.
    rig.transfer.OnAck();
    EXPECT_EQ(rig.Count('N'), 0);
}

TEST_F(PreviewTransferTest, StoppedByTheUserAtTheNextBlock) {
    Rig rig(120, 32);
    ASSERT_TRUE(rig.transfer.Request(0));
    // The flag is cleared while the request is still unanswered. The transfer acts on it when the
    // first block is in, sending 'C' where the next 'N' would go. A stop by the user brings up no
    // message, unlike a failure.
    rig.active = false;
    rig.Pump();
    EXPECT_EQ(rig.BlockSizes().size(), 1u);
    EXPECT_NE(rig.host.log.find(platform::LoadResString(ids::IDS_PREVIEW_STOPPED)), std::string::npos);
    EXPECT_EQ(rig.Count('C'), 1);
    EXPECT_FALSE(rig.transfer.IsEngaged());
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_FALSE(rig.host.shown.has_value());
}

TEST_F(PreviewTransferTest, RowLeavingTheListStopsThePointsButNotThePulls) {
    Rig rig(120, 32);
    int blocks = 0;
    rig.host.onByte = [&](uint8_t b) {
        // The third 'N' removes the row before the recorder answers it, so blocks one and two give
        // 64 points and the last two give none. The pulls go on to the end, which leaves the
        // recorder's side finished without a cancel.
        if (b == 'N' && ++blocks == 3) rig.host.rowPresent = false;
    };
    rig.Start();
    EXPECT_EQ(rig.BlockSizes(), (std::vector<size_t>{32, 32, 32, 24}));
    EXPECT_EQ(rig.transfer.Overview().PointCount(), 64);
    EXPECT_EQ(rig.modeAtEnd, ReceiveMode::LineMode);
    EXPECT_FALSE(rig.host.shown.has_value());
    EXPECT_FALSE(rig.transfer.IsEngaged());
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST_F(PreviewTransferTest, RowsWithoutEntryOrPagesAndRepliesWithoutPreviewAreIgnored) {
    Rig rig(0, 32);
    EXPECT_FALSE(rig.transfer.Request(0));
    // With pages now present, the next refusal can only be due to the missing row 1.
    rig.host.entry.pages = 10;
    EXPECT_FALSE(rig.transfer.Request(1));
    // Makes the pull look taken by a download, so a valid row must be refused as well.
    rig.pull.SetMode(ReceiveMode::SegmentRange | ReceiveMode::BlockMode);
    EXPECT_FALSE(rig.transfer.Request(0));
    // Stray preview lines leave a running download's mode alone.
    rig.transfer.OnAck();
    rig.transfer.OnEnd();
    rig.transfer.OnCancelled();
    const uint8_t byte = 0;
    // No preview is engaged to receive data, so the byte is not taken.
    EXPECT_FALSE(rig.pull.TakeBlockBytes(&byte, 1));
    EXPECT_EQ(rig.Mode(), ReceiveMode::SegmentRange | ReceiveMode::BlockMode);
    // A stray time-out reaches no preview either: nothing is sent.
    EXPECT_TRUE(rig.pull.OnTimer(TimerBlock));
    EXPECT_TRUE(rig.host.lines.empty());
    EXPECT_TRUE(rig.host.bytes.empty());
}

// Runs download, preview and download again over one BlockPull and one simulated recorder. Each
// transfer has its own host and its own running flag; the pull and the link are what they share.
TEST_F(PreviewTransferTest, ADownloadAndAPreviewTakeTurnsOnOnePull) {
    Rig rig(40, 8);
    TempFolder folder;
    recorder::testing::FakeHost window;
    window.link = &rig.link;
    window.settings.downloadFolder = window.settings.decryptFolder = folder.Path();
    window.settings.acceleration = 8;
    recorder::testing::FakeRecording row;
    row.row.number = 7;
    row.row.pages = 40;
    row.row.start = DateTime(2024, 5, 17, 10, 20, 30);
    window.recordings.push_back(row);
    bool downloading = false;
    DownloadEngine engine(window, rig.pull, downloading);
    // The copy is needed because the handler is replaced next; the new one passes replies that are
    // not for a download back to it.
    const auto previewReplies = rig.link.onReply;
    rig.link.onReply = [&](ReplyHandler h, const std::string& line) {
        switch (h) {
            case ReplyHandler::DownloadAck: engine.OnDownloadAck(); break;
            case ReplyHandler::DownloadEnd: engine.OnDownloadEnd(); break;
            case ReplyHandler::DownloadCancelled: engine.OnDownloadCancelled(); break;
            default: previewReplies(h, line);
        }
    };
    auto download = [&] {
        window.recordings[0].selected = true;
        downloading = true;
        engine.OnDownload();
        rig.link.Run();
        EXPECT_FALSE(downloading);
        EXPECT_EQ(window.recordings[0].row.pagesDownloaded, 40);
        EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
    };
    download();
    rig.Start();
    ASSERT_TRUE(rig.host.shown.has_value());
    EXPECT_EQ(rig.host.shown->PointCount(), 40);
    EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
    // Once more after the preview: the download takes the pull back.
    window.resumeAnswer = ResumeAfresh;
    download();
    EXPECT_TRUE(window.timers.empty());
    EXPECT_TRUE(rig.host.timers.empty());
    // Nothing was cancelled on the way.
    EXPECT_EQ(rig.Count('C'), 0);
    EXPECT_EQ(window.bytes.find('C'), std::string::npos);
}

TEST_F(PreviewTransferTest, FailedWriteEndsThePreview) {
    Rig rig(120, 32);
    sim::DownloadFaults faults;
    faults.loseAcknowledgement = true;
    rig.SetFaults(faults);
    ASSERT_TRUE(rig.transfer.Request(0));
    // Writes fail only from here on, so the request itself has gone out. The first 'N' after the
    // acknowledgement then fails, and the preview must release its flag, mode and timers at once,
    // without waiting for a time-out.
    rig.host.writeOk = false;
    rig.transfer.OnAck();
    EXPECT_FALSE(rig.transfer.IsEngaged());
    EXPECT_FALSE(rig.active);
    EXPECT_EQ(rig.Mode(), ReceiveMode::LineMode);
    EXPECT_TRUE(rig.host.timers.empty());
}

}  // namespace
