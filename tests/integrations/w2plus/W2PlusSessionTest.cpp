// The W2 Plus window logic against the simulated receiver: the 100 ms pump,
// Apply, the signal poll, the watchdog and its recovery, and bad replies.
#include "integrations/w2plus/W2PlusSession.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/integrations/w2plus/W2PlusTestHost.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/w2plus/W2PlusSim.h"

namespace {

using integrations::W2PlusSession;
using testsupport::HostStandIn;
using testsupport::W2PlusTestHost;

// Drives the session without a window, on a virtual clock, so the long waits below take no real
// time. Clock and prompt are installed as process-wide services and must be taken out again before
// the fixture is destroyed.
class W2PlusSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
        testsupport::LoadSourceStrings("strings-w2plus.xml");
    }
    void TearDown() override {
        // The host owns the session, whose timers live on the clock, so host and link go first,
        // while the clock is still installed.
        host.reset();
        link.reset();
        platform::SetClock(nullptr);
        platform::SetPrompt(nullptr);
    }
    // Builds device, link and host in the order in which they refer to each other. The lines of
    // the identification are dropped before Init(), so SentLines() afterwards holds the session's
    // own traffic.
    void Connect(sim::W2PlusSimConfig config = {}) {
        device = std::make_unique<sim::W2PlusSim>(config, [this] { return clock.NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        host = std::make_unique<W2PlusTestHost>(*link);
        ASSERT_TRUE(link->Identify());
        link->ClearSent();
        S().Init();
    }
    W2PlusSession& S() { return host->Session(); }
    const integrations::W2PlusValues& V() { return S().Values(); }
    void Show() {
        S().OnShowWindow(true);
        link->RunFor(3000);
    }
    // The gaps between the sends of this line, in ms (a send itself takes 14 ms a byte).
    std::vector<uint64_t> Gaps(const std::string& line) const {
        // N sends give N-1 gaps, and fewer than two sends give an empty list. The raw bytes are
        // compared, so the caller has to include the closing \r\n.
        std::vector<uint64_t> at, gaps;
        for (const auto& w : link->Writes())
            if (w.bytes == line) at.push_back(w.atMs);
        for (size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
        return gaps;
    }
    void Unsolicited(const std::string& line) {
        device->SendUnsolicited(line);
        // 20 ms delivers the line but is short against the poll interval of at least 1600 ms, so a
        // poll answer is unlikely to overwrite the value under test.
        link->RunFor(20);
    }

    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
    std::unique_ptr<sim::W2PlusSim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<W2PlusTestHost> host;
};

TEST_F(W2PlusSessionTest, ShowingPumpsTheQueriesAndFillsTheWindow) {
    Connect();
    EXPECT_TRUE(S().LinkLost());
    EXPECT_FALSE(V().othersEnabled);
    EXPECT_EQ(V().signalIcon, ids::IDI_W2_NO_LINK);
    Show();
    // The versions, the state, then (the link has just come up) the state again.
    const std::vector<std::string> expected = {"$KRC,,VER", "$KPC,,VER", "$KRC,,CHN", "$KRC,,LNA",
                                               "$KRC,,LED", "$KRC,,TON", "$KPC,,RSQ", "$KRC,,CHN"};
    // Asserted rather than expected, because the next line takes eight elements from the start of
    // the list.
    ASSERT_GE(link->SentLines().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(link->SentLines().begin(), link->SentLines().begin() + 8), expected);
    // One line per pump step at most.
    for (size_t i = 1; i < 8; ++i) EXPECT_GE(link->Writes()[i].atMs - link->Writes()[i - 1].atMs, 100u) << i;
    EXPECT_FALSE(S().LinkLost());
    EXPECT_EQ(V().channel, 3);
    EXPECT_EQ(S().Level(), 3);
    // The level icons have consecutive ids, so level 3 is found by adding 3 to the first.
    EXPECT_EQ(V().signalIcon, ids::IDI_W2_LEVEL0 + 3);
    EXPECT_FALSE(V().channelEnabled);
    EXPECT_TRUE(V().othersEnabled);
    EXPECT_EQ(V().lnaRadio, 1);
    EXPECT_EQ(V().ledRadio, 0);
    EXPECT_EQ(V().toneRadio, 1);
    EXPECT_EQ(V().signalBar, 67);
}

TEST_F(W2PlusSessionTest, ApplyQueuesFourLinesAndTheReceiverTakesThem) {
    Connect();
    Show();
    link->ClearSent();
    // Radio values are positions in their group: 0 turns LNA or LED on and 1 turns it off, while
    // tone 2 stands for no tone and is sent as OFF,OFF. Channel text 1 becomes 0 on the wire.
    S().Values().channelText = "1";
    S().Values().lnaRadio = 0;
    S().Values().toneRadio = 2;
    S().Values().ledRadio = 1;
    ASSERT_TRUE(S().OnApply());
    link->RunFor(1000);
    const std::vector<std::string> lines(link->SentLines().begin(), link->SentLines().begin() + 4);
    EXPECT_EQ(lines, (std::vector<std::string>{"$KRC,,CHN,0", "$KRC,,LNA,ON", "$KRC,,TON,OFF,OFF", "$KRC,,LED,OFF"}));
    const auto state = device->State();
    EXPECT_EQ(state.channel, 0);
    EXPECT_TRUE(state.lna);
    EXPECT_FALSE(state.tone1 || state.tone2);
    EXPECT_FALSE(state.led);

    // Read back: hidden and shown again.
    S().OnShowWindow(false);
    // Spoils the value while hidden, so the 0 expected below can only come from the receiver's
    // answer.
    S().Values().lnaRadio = 1;
    Show();
    EXPECT_EQ(V().channel, 1);
    EXPECT_EQ(V().lnaRadio, 0);
    EXPECT_EQ(V().toneRadio, 2);
    EXPECT_EQ(V().ledRadio, 1);
}

TEST_F(W2PlusSessionTest, ChannelOutsideOneToSixIsRefused) {
    Connect();
    Show();
    // Covers both sides of the range, text, an empty field and a list. The last entry begins with
    // a valid 3 but carries a second command after the line break, so the whole text must be
    // judged and not just its leading digits.
    for (const char* bad : {"0", "7", "-1", "abc", "", "1,2", "3\r\n$KRC,,LED,ON"}) {
        link->ClearSent();
        prompt.ClearHistory();
        S().Values().channelText = bad;
        EXPECT_FALSE(S().OnApply()) << bad;
        // Refusal happens before anything is queued; a line left here would go out with the next
        // pump step.
        EXPECT_EQ(S().QueueSize(), 0u) << bad;
        link->RunFor(500);
        EXPECT_TRUE(link->SentLinesStartingWith("$KRC,,CHN,").empty()) << bad;
        ASSERT_EQ(prompt.History().size(), 1u) << bad;
        EXPECT_EQ(prompt.History()[0].text, platform::LoadResString(ids::IDS_W2_CHANNEL_RANGE));
    }
    // The upper end is accepted and reaches the receiver as 5.
    S().Values().channelText = "6";
    EXPECT_TRUE(S().OnApply());
    link->RunFor(500);
    EXPECT_EQ(device->State().channel, 5);
}

TEST_F(W2PlusSessionTest, SignalIsPolledWhileTheLinkIsUp) {
    Connect();
    Show();
    link->ClearSent();
    link->RunFor(10000);
    // The expected list takes its length from the actual one, so this states that nothing but the
    // poll was sent. It would hold for no lines too; the gap count below rules that out.
    EXPECT_EQ(link->SentLines(), std::vector<std::string>(link->SentLines().size(), "$KPC,,RSQ"));
    const std::vector<uint64_t> gaps = Gaps("$KPC,,RSQ\r\n");
    // With gaps of at most 1800 ms, 10 seconds hold at least five polls and so four gaps.
    ASSERT_GE(gaps.size(), 4u);
    for (uint64_t g : gaps) EXPECT_TRUE(g >= 1600 && g <= 1800) << g;
    // While the link is up the poll leaves the main window's reply timer alone; on a lost link it
    // arms it.
    EXPECT_FALSE(link->ReplyTimerArmed());
}

TEST_F(W2PlusSessionTest, WatchdogMarksTheLinkLostAndTheNextReplyQueriesAgain) {
    sim::W2PlusSimConfig config;
    Connect(config);
    Show();
    config.silent = true;
    device->SetState(config);
    link->ClearSent();
    const uint64_t silentFrom = clock.NowMs();
    // The result is not checked here, since running into the limit of 20000 ms would fail the
    // upper bound below. The accepted range is 7800 to 9610 ms.
    link->RunUntil([&] { return S().LinkLost(); }, 20000);
    // 9600 ms after the last reply, which came at most one poll before the silence.
    EXPECT_GE(clock.NowMs() - silentFrom, 9600u - 1800u);
    EXPECT_LE(clock.NowMs() - silentFrom, 9610u);
    EXPECT_FALSE(V().othersEnabled);
    EXPECT_FALSE(V().channelEnabled);
    EXPECT_EQ(V().signalBar, 0);
    // The search animation, one icon a second.
    std::vector<int> icons;
    for (int i = 0; i < 7; ++i) {
        link->RunFor(1000);
        icons.push_back(V().signalIcon);
    }
    // The phase at the first sample is unknown, so it serves as the start. If it is the fifth
    // icon, the sixth and then the first must follow, and the seventh sample equals the first
    // again.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(icons[i], ids::IDI_W2_SEARCH1 + (icons[0] - ids::IDI_W2_SEARCH1 + i) % 6);
    // Polls every 5200 ms, each with the main window's reply timer.
    link->RunUntil([&] { return !link->ReplyTimerArmed(); }, 6000);
    link->ClearSent();
    link->RunUntil([&] { return link->ReplyTimerArmed(); }, 6000);
    EXPECT_EQ(link->SentLines(), std::vector<std::string>{"$KPC,,RSQ"});
    // The poll just seen stays in the list. In 16200 ms three more fit even at 5400 ms each, and a
    // fourth would need at least 20800 ms, hence exactly three gaps.
    link->RunFor(5400 * 3);
    const std::vector<uint64_t> gaps = Gaps("$KPC,,RSQ\r\n");
    ASSERT_EQ(gaps.size(), 3u);
    for (uint64_t g : gaps) EXPECT_TRUE(g >= 5200 && g <= 5400) << g;

    config.silent = false;
    device->SetState(config);
    link->ClearSent();
    link->RunUntil([&] { return !S().LinkLost(); }, 6000);
    link->RunFor(1000);
    EXPECT_TRUE(V().othersEnabled);
    // The four are the channel, LNA, LED and tone queries. The receiver's version query has the
    // same prefix and would make five, so it must not be repeated on recovery.
    EXPECT_EQ(link->SentLinesStartingWith("$KRC,,").size(), 4u);
    EXPECT_EQ(V().signalIcon, ids::IDI_W2_LEVEL0 + 3);
}

TEST_F(W2PlusSessionTest, GarbageLevelsAreIgnoredAndTheBarIsClamped) {
    Connect();
    Show();
    const int channel = V().channel;
    Unsolicited("$KPA,,RSQ,abc");
    EXPECT_EQ(V().signalBar, 67);
    Unsolicited("$KPA,,RSQ");
    EXPECT_EQ(V().signalBar, 67);
    Unsolicited("$KPA,,RSQ,150");
    EXPECT_EQ(V().signalBar, 100);
    Unsolicited("$KPA,,RSQ,-7");
    EXPECT_EQ(V().signalBar, 0);
    // Unlike 150, this value is not clamped to 100: it is ignored, and the bar keeps the 0 from
    // the line before.
    Unsolicited("$KPA,,RSQ,99999");
    EXPECT_EQ(V().signalBar, 0);
    Unsolicited("$KRA,,CHN,x,y");
    EXPECT_EQ(V().channel, channel);
    EXPECT_EQ(S().Level(), 3);
    // The two fields are judged separately: channel 9 is dropped while level 4 from the same line
    // is taken.
    Unsolicited("$KRA,,CHN,9,4");  // a channel the receiver cannot have
    EXPECT_EQ(V().channel, channel);
    EXPECT_EQ(S().Level(), 4);
    // Text before the talker is cut off by the host, and wire channel 4 becomes 5 in the window.
    Unsolicited("zz$KRM,,CHN,4,5");
    EXPECT_EQ(V().channel, 5);
    EXPECT_EQ(V().signalIcon, ids::IDI_W2_LEVEL0 + 5);
    // Level -1 means nothing is heard, which also hands the channel field back to the user.
    Unsolicited("$KRA,,CHN,1,-1");
    EXPECT_EQ(V().channel, 5);  // still searching: the spin stays
    EXPECT_TRUE(V().channelEnabled);
    EXPECT_EQ(V().signalIcon, ids::IDI_W2_NO_LEVEL);
    Unsolicited("$KRA,,CHN,1,17");
    EXPECT_EQ(V().signalIcon, ids::IDI_W2_NO_LEVEL);  // an unknown level keeps the icon
    Unsolicited("$KRN,,CHN");
    Unsolicited("$KRX,,LNA,ON");
    // Still off, although the second line says ON: its talker is not one the session takes a value
    // from.
    EXPECT_EQ(V().lnaRadio, 1);

    sim::W2PlusSimConfig noisy;
    noisy.noise = "\x01\x7f";
    noisy.garbage = {{"TON", "ON"}, {"LED", ""}};
    // The new state also puts the receiver back on its default channel. The window last held 5, so
    // the 3 below shows that the queries were answered and read despite the noise.
    device->SetState(noisy);
    S().OnShowWindow(false);
    Show();
    EXPECT_EQ(V().toneRadio, 1);  // a TON answer with one field is left alone
    EXPECT_EQ(V().channel, 3);
}

TEST_F(W2PlusSessionTest, HiddenWindowNeitherWatchesNorQueues) {
    sim::W2PlusSimConfig config;
    config.silent = true;
    Connect(config);
    Show();
    link->RunFor(10000);
    ASSERT_TRUE(S().LinkLost());
    // Counted beforehand because a lost link may already have caused resumes; hiding must add
    // exactly one.
    const int resumes = link->Resumes();
    S().OnShowWindow(false);
    EXPECT_EQ(link->Resumes(), resumes + 1);
    // The loop relies on the timer ids from kPumpTimer to kPollTimer being consecutive.
    for (int id = W2PlusSession::kPumpTimer; id <= W2PlusSession::kPollTimer; ++id)
        EXPECT_FALSE(clock.IsTimerSet(&S(), id)) << id;
    // A late reply still clears the lost state, but while hidden it must neither queue the state
    // queries nor start the watchdog, as it would in a visible window.
    Unsolicited("$KRM,,CHN,1,2");
    EXPECT_FALSE(S().LinkLost());
    EXPECT_EQ(S().QueueSize(), 0u);
    EXPECT_FALSE(clock.IsTimerSet(&S(), W2PlusSession::kWatchdogTimer));
    link->ClearSent();
    link->RunFor(20000);
    EXPECT_TRUE(link->Written().empty());
}

TEST_F(W2PlusSessionTest, StopActivityEndsEverything) {
    Connect();
    Show();
    S().Values().channelText = "2";
    ASSERT_TRUE(S().OnApply());
    // Called before any time passes, so the lines Apply has queued are dropped unsent.
    S().StopActivity();
    EXPECT_EQ(S().QueueSize(), 0u);
    EXPECT_TRUE(S().LinkLost());
    // 1 is the reset value: the window showed 3 and the text asked for 2, so neither has survived.
    EXPECT_EQ(V().channel, 1);
    link->ClearSent();
    link->RunFor(20000);
    EXPECT_TRUE(link->Written().empty());
}

TEST_F(W2PlusSessionTest, OverAPseudoTerminal) {
    device = std::make_unique<sim::W2PlusSim>(sim::W2PlusSimConfig{}, [this] { return clock.NowMs(); });
    sim::PtyDeviceRunner runner(*device);
    ASSERT_TRUE(runner.Start());
    // The link opens a device path here instead of being given the simulator object, which is why
    // Connect() is not used.
    link = std::make_unique<HostStandIn>(runner.DevicePath());
    host = std::make_unique<W2PlusTestHost>(*link);
    ASSERT_TRUE(link->Identify());
    EXPECT_EQ(link->DeviceKind(), 6);
    S().Init();
    S().OnShowWindow(true);
    ASSERT_TRUE(link->RunUntil([&] { return V().signalBar == 67; }, 5000));
    S().Values().channelText = "5";
    ASSERT_TRUE(S().OnApply());
    ASSERT_TRUE(link->RunUntil([&] { return device->State().channel == 4; }, 5000));
    S().OnShowWindow(false);
    // The link closes its end of the terminal before the runner that serves the other end stops.
    host.reset();
    link.reset();
    runner.Stop();
}

}  // namespace
