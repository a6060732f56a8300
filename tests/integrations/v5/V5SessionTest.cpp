// The V5 switching and key-fob settings against the simulated switch, with
// the main window's part played by the stand-in and a stand-in dialog with
// its progress window.
#include "integrations/v5/V5Session.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/integrations/v5/V5TestHost.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/v5/V5Sim.h"

namespace {

using integrations::V5Session;
using testsupport::HostStandIn;
using testsupport::V5TestHost;

// Records what the session asks of its dialog. The two control methods do nothing, so tests set
// and read the session's Values() directly, as if the controls had already been copied.
struct ViewStandIn : integrations::V5View {
    int shows = 0;
    bool progressShown = false;
    int progressText = 0, progressTotal = 0, progressPos = 0;
    // Set by a test to play the Cancel button; it stays set until the session clears it.
    bool cancelled = false;
    void TakeControls() override {}
    void RefreshControls() override {}
    void ShowDialog() override { ++shows; }
    void ShowProgress(int text, int total) override {
        progressShown = true;
        progressText = text;
        progressTotal = total;
        progressPos = 0;
    }
    void SetProgressPos(int pos) override { progressPos = pos; }
    void HideProgress() override { progressShown = false; }
    bool IsProgressCancelled() override { return cancelled; }
    void ClearProgressCancelled() override { cancelled = false; }
};

class V5SessionTest : public ::testing::Test {
protected:
    // The clock and prompt are process-wide, so they are put in place before Connect builds
    // anything that uses them. The string tables are needed because the tests look for messages by
    // their loaded text.
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
        testsupport::LoadSourceStrings("strings-v5.xml");
        testsupport::LoadSourceStrings("strings-integrations.xml");
    }
    // The host goes before the link it was built on. The global clock and prompt are then unset,
    // since both are members of this fixture and would otherwise leave dangling pointers for the
    // next test.
    void TearDown() override {
        host.reset();
        link.reset();
        platform::SetClock(nullptr);
        platform::SetPrompt(nullptr);
    }
    // Ends with the record of sent lines cleared, so each test sees only the lines of its own runs
    // and not those of the identification.
    void Connect(sim::V5SimConfig config = {}) {
        device = std::make_unique<sim::V5Sim>(config, [this] { return clock.NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        host = std::make_unique<V5TestHost>(*link);
        host->Fob().SetView(&fobView);
        host->Switching().SetView(&switchingView);
        ASSERT_TRUE(link->Identify());
        EXPECT_EQ(link->DeviceKind(), 9);
        link->ClearSent();
    }
    V5Session& Fob() { return host->Fob(); }
    V5Session& Switching() { return host->Switching(); }
    // The limit is 30 seconds of the virtual clock, room enough for one unanswered line with its
    // five sends three seconds apart.
    bool Done(V5Session& s) { return link->RunUntil([&] { return !s.IsRunning(); }, 30000); }
    // Counts how often a message stands in the whole log so far; the log is not cleared between
    // the steps of a test, so counts add up.
    size_t Count(uint32_t id) const {
        const std::string text = platform::LoadResString(id);
        size_t n = 0;
        for (size_t at = link->Log().find(text); at != std::string::npos; at = link->Log().find(text, at + 1)) ++n;
        return n;
    }

    // Declared before host and link so that the clock, the prompt and the views outlive the
    // sessions that use them.
    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
    ViewStandIn fobView, switchingView;
    std::unique_ptr<sim::V5Sim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<V5TestHost> host;
};

// Each case pairs the number the device holds with the radio it must select: switching 2 is radio
// 0, fob 3 is radio 2.
TEST_F(V5SessionTest, ReadsShowTheDevicesModes) {
    const struct {
        int switching, switchingRadio, fob, fobRadio;
    } cases[] = {{2, 0, 3, 2}, {1, 1, 2, 0}, {3, 2, 1, 1}};
    for (const auto& c : cases) {
        sim::V5SimConfig config;
        config.switching = c.switching;
        config.fob = c.fob;
        Connect(config);
        Switching().ReadDevice();
        // Checked before the link has run: the progress window is up as soon as the read starts,
        // not at the first answer.
        EXPECT_TRUE(switchingView.progressShown);
        EXPECT_EQ(switchingView.progressText, ids::IDS_INTEG_READING);
        ASSERT_TRUE(Done(Switching()));
        EXPECT_EQ(Switching().Values().device, c.switchingRadio);
        EXPECT_EQ(Switching().Values().chosen, c.switchingRadio);
        EXPECT_FALSE(switchingView.progressShown);
        EXPECT_EQ(switchingView.shows, 1);

        Fob().ReadDevice();
        // Two steps, one for the pair code query and one for the fob mode query.
        EXPECT_EQ(fobView.progressTotal, 2);
        ASSERT_TRUE(Done(Fob()));
        EXPECT_EQ(Fob().Values().chosen, c.fobRadio);
        // The configuration sets no pair code, so 4711 is the simulator's own default. The read
        // fills both the shown code and the text field for a new one.
        EXPECT_EQ(Fob().Values().pairShown, 4711);
        EXPECT_EQ(Fob().Values().newPairCode, "4711");
        EXPECT_EQ(link->SentLines(),
                  (std::vector<std::string>{"$V2,RFSWITCH,SWITCHING", "$V2,RFSWITCH,PAIR", "$V2,RFSWITCH,FOB"}));
        // The views belong to the fixture and survive the next Connect, so their counts are reset
        // here.
        switchingView.shows = fobView.shows = 0;
    }
}

TEST_F(V5SessionTest, ReplyValuesMapToTheirRadios) {
    Connect();
    // In each row -1 marks the session that the line does not concern; the other number is the
    // radio expected there.
    const struct {
        const char* line;
        int switching, fob;
    } cases[] = {
        {"$V2,ACK,RFSWITCH,SWITCHING,7", 2, -1}, {"$V2,ACK,RFSWITCH,SWITCHING,x", 0, -1},
        {"$V2,ACK,RFSWITCH,SWITCHING,1", 1, -1}, {"$V2,ACK,RFSWITCH,FOB,0", -1, 0},
        {"$V2,ACK,RFSWITCH,FOB,3", -1, 2},        {"noise$V2,ACK,RFSWITCH,FOB,1", -1, 1},
        {"$V2,ACK,RFSWITCH,FOB,zz", -1, 0},
    };
    for (const auto& c : cases) {
        // No run is in progress, yet a report from the device still updates the session's values.
        device->SendUnsolicited(c.line);
        link->RunFor(20);
        const int got = c.switching >= 0 ? Switching().Values().device : Fob().Values().device;
        EXPECT_EQ(got, c.switching >= 0 ? c.switching : c.fob) << c.line;
    }
    // Reports are taken in without any answer being sent.
    EXPECT_TRUE(link->Written().empty());
}

TEST_F(V5SessionTest, WritesSendTheirLinesAndKeepTheUsersChoice) {
    Connect();
    Fob().Values().chosen = 0;  // ANY
    // ANY needs no pair code, so a single line goes out. The device then holds 2, its own number
    // for radio 0.
    ASSERT_TRUE(Fob().OnApply());
    EXPECT_EQ(fobView.progressText, ids::IDS_INTEG_WRITING);
    ASSERT_TRUE(Done(Fob()));
    EXPECT_EQ(link->SentLines(), std::vector<std::string>{"$V2,RFSWITCH,FOB,ANY"});
    EXPECT_EQ(device->State().fob, 2);
    EXPECT_EQ(fobView.shows, 0);  // a write leaves the dialog as it is

    link->ClearSent();
    Fob().Values().chosen = 2;  // PAIRED
    Fob().Values().newPairCode = "815";
    ASSERT_TRUE(Fob().OnApply());
    ASSERT_TRUE(Done(Fob()));
    // With PAIRED the code goes first and the mode second.
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"$V2,RFSWITCH,PAIR,815", "$V2,RFSWITCH,FOB,PAIRED"}));
    EXPECT_EQ(device->State().pairCode, 815);
    EXPECT_EQ(device->State().fob, 3);
    EXPECT_EQ(Fob().Values().pairShown, 815);
    EXPECT_EQ(Fob().Values().chosen, 2);
    // The code is a secret in the log.
    EXPECT_EQ(link->Log().find("815"), std::string::npos);
    EXPECT_NE(link->Log().find("$V2,RFSWITCH,PAIR,****"), std::string::npos);

    // Read back equal.
    Fob().Values().chosen = 0;
    // Deliberately wrong values, so that the checks below pass only if the read replaced them.
    Fob().Values().newPairCode = "1";
    Fob().ReadDevice();
    ASSERT_TRUE(Done(Fob()));
    EXPECT_EQ(Fob().Values().chosen, 2);
    EXPECT_EQ(Fob().Values().newPairCode, "815");

    // A write keeps the user's radio when the switch reports its (older) mode.
    link->ClearSent();
    Switching().Values().chosen = 1;
    ASSERT_TRUE(Switching().OnApply());
    // The device's 2 stands for radio 0. During a write that updates the device value only, and
    // the user's radio 1 stays chosen.
    device->SendUnsolicited("$V2,ACK,RFSWITCH,SWITCHING,2");
    link->RunFor(50);
    EXPECT_EQ(Switching().Values().chosen, 1);
    EXPECT_EQ(Switching().Values().device, 0);
    ASSERT_TRUE(Done(Switching()));
    EXPECT_EQ(device->State().switching, 1);
}

// The code is checked before anything is queued: OnApply returns false after exactly one prompt.
// The history is cleared on each pass so that the count of one holds for every code.
TEST_F(V5SessionTest, BadPairCodesAreRefusedAndNothingIsSent) {
    Connect();
    for (const char* bad : {"-1", "2147483648", "4294967296", "abc", "", "12,3", "1\r\n$V2,RFSWITCH,FOB,ANY"}) {
        prompt.ClearHistory();
        Fob().Values().chosen = 2;
        Fob().Values().newPairCode = bad;
        EXPECT_FALSE(Fob().OnApply()) << bad;
        ASSERT_EQ(prompt.History().size(), 1u) << bad;
        EXPECT_EQ(prompt.History()[0].text, platform::LoadResString(ids::IDS_V5_PAIR_CODE_RANGE));
    }
    // Five seconds is longer than the three-second resend interval, so a line queued by mistake
    // would have gone out by now.
    link->RunFor(5000);
    EXPECT_TRUE(link->Written().empty());
}

// An answer moves the queue on only if it belongs to the line being waited for. The FOB value is
// taken over, but the silent PAIR query stays pending.
TEST_F(V5SessionTest, AFobAnswerWhilePairIsPendingUpdatesWithoutAdvancing) {
    sim::V5SimConfig config;
    config.silent = {"PAIR"};
    Connect(config);
    Fob().ReadDevice();
    link->RunFor(100);
    // PendingLine gives a pointer, so it is checked for null before the comparison reads through
    // it.
    ASSERT_NE(Fob().Queue().PendingLine(), nullptr);
    EXPECT_EQ(*Fob().Queue().PendingLine(), "$V2,RFSWITCH,PAIR\r\n");
    device->SendUnsolicited("$V2,ACK,RFSWITCH,FOB,1");
    link->RunFor(50);
    EXPECT_EQ(Fob().Values().chosen, 1);
    EXPECT_EQ(*Fob().Queue().PendingLine(), "$V2,RFSWITCH,PAIR\r\n");
}

// The timer starts a new send no sooner than three seconds after the last. After the fifth, the
// line is logged as given up and the run goes on with the FOB query, so the dialog is still shown
// at the end.
TEST_F(V5SessionTest, AnUnansweredLineIsSentFiveTimesThenGivenUp) {
    sim::V5SimConfig config;
    config.silent = {"PAIR"};
    Connect(config);
    const uint64_t t0 = clock.NowMs();
    Fob().ReadDevice();
    ASSERT_TRUE(Done(Fob()));
    std::vector<uint64_t> pairSends;
    // The raw writes are used here because they carry their times; their bytes include the line
    // ending, which SentLines leaves out.
    for (const auto& w : link->Writes())
        if (w.bytes == "$V2,RFSWITCH,PAIR\r\n") pairSends.push_back(w.atMs - t0);
    ASSERT_EQ(pairSends.size(), 5u);
    for (size_t i = 1; i < pairSends.size(); ++i) EXPECT_GE(pairSends[i] - pairSends[i - 1], 3000u);
    EXPECT_EQ(Count(ids::IDS_INTEG_COMMAND_GIVEN_UP), 1u);
    EXPECT_EQ(link->SentLines().back(), "$V2,RFSWITCH,FOB");
    EXPECT_EQ(fobView.shows, 1);
}

TEST_F(V5SessionTest, AcknowledgementsWithoutAValueAdvanceAndChangeNothing) {
    sim::V5SimConfig config;
    config.ackWithoutValue = true;
    Connect(config);
    // Values unlike the simulator's, so that any overwriting by an empty answer would show.
    Fob().Values().chosen = 1;
    Fob().Values().pairShown = 33;
    Fob().ReadDevice();
    ASSERT_TRUE(Done(Fob()));
    EXPECT_EQ(link->SentLines().size(), 2u);  // each line answered once
    EXPECT_EQ(Fob().Values().chosen, 1);
    EXPECT_EQ(Fob().Values().pairShown, 33);
    EXPECT_EQ(Count(ids::IDS_INTEG_COMMAND_GIVEN_UP), 0u);
}

// The silent FOB keeps the first run open. Both waits together last two seconds, less than the
// resend interval, so exactly one line is expected if the second OnApply adds nothing.
TEST_F(V5SessionTest, ApplyDuringARunIsIgnored) {
    sim::V5SimConfig config;
    config.silent = {"FOB"};
    Connect(config);
    Fob().Values().chosen = 0;
    ASSERT_TRUE(Fob().OnApply());
    link->RunFor(1000);
    EXPECT_FALSE(Fob().OnApply());
    link->RunFor(1000);
    EXPECT_EQ(link->SentLines(), std::vector<std::string>{"$V2,RFSWITCH,FOB,ANY"});
}

// Three ways for a run to end early. Every keyword is silent, so no run can finish by itself.
TEST_F(V5SessionTest, CancelHideAndStopEndTheRun) {
    sim::V5SimConfig config;
    config.silent = {"PAIR", "FOB", "SWITCHING"};
    Connect(config);
    // Cancel in the progress window: the run ends at the next send.
    Fob().ReadDevice();
    link->RunFor(500);
    // The flag is looked at only when the next send is due, about three seconds after the first;
    // 500 and 3500 ms together carry the run past that point, and the resend never goes out.
    fobView.cancelled = true;
    link->RunFor(3500);
    EXPECT_FALSE(Fob().IsRunning());
    EXPECT_EQ(Count(ids::IDS_INTEG_CANCELLED), 1u);
    EXPECT_FALSE(fobView.progressShown);
    EXPECT_EQ(link->SentLines().size(), 1u);

    // Hiding the dialog stops a run and resumes polling.
    link->ClearSent();
    // Compared as a difference, since the cancelled run above may have resumed polling too.
    const int resumes = link->Resumes();
    Switching().ReadDevice();
    link->RunFor(500);
    // Unlike the progress window's Cancel, hiding takes effect at once, without the link running
    // any further.
    Switching().OnShowWindow(false);
    EXPECT_FALSE(Switching().IsRunning());
    EXPECT_FALSE(switchingView.progressShown);
    EXPECT_EQ(link->Resumes(), resumes + 1);
    // The total for the test so far: one from the cancelled read and one from hiding.
    EXPECT_EQ(Count(ids::IDS_INTEG_CANCELLED), 2u);
    // Long enough for all five sends of an abandoned line, so the single line below shows that no
    // timer was left running.
    link->RunFor(20000);
    EXPECT_EQ(link->SentLines().size(), 1u);
}

// The same write, but the link opens a device path and the bytes pass through a real terminal pair
// instead of direct calls into the simulator.
TEST_F(V5SessionTest, OverAPseudoTerminal) {
    device = std::make_unique<sim::V5Sim>(sim::V5SimConfig{}, [this] { return clock.NowMs(); });
    sim::PtyDeviceRunner runner(*device);
    ASSERT_TRUE(runner.Start());
    link = std::make_unique<HostStandIn>(runner.DevicePath());
    host = std::make_unique<V5TestHost>(*link);
    host->Fob().SetView(&fobView);
    ASSERT_TRUE(link->Identify());
    Fob().Values().chosen = 2;
    Fob().Values().newPairCode = "2024";
    ASSERT_TRUE(Fob().OnApply());
    ASSERT_TRUE(Done(Fob()));
    EXPECT_EQ(device->State().pairCode, 2024);
    // The runner is local and ends before TearDown, so the host and the link using its path are
    // closed first, then the runner is stopped.
    host.reset();
    link.reset();
    runner.Stop();
}

}  // namespace
