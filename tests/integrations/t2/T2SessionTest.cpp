// The T2 read chain and writes against the simulated transmitter, with the
// main window's part played by the stand-in and a stand-in dialog that
// keeps no values of its own.
#include "integrations/t2/T2Session.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/integrations/t2/T2TestHost.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/t2/T2Sim.h"

namespace {

using integrations::T2Session;
using integrations::T2Values;
using testsupport::HostStandIn;
using testsupport::T2TestHost;

// The window's part: visible or not, what the user typed.
struct ViewStandIn : integrations::T2View {
    bool visible = false;
    int shows = 0;
    int focus = 0;
    // Both do nothing, so what a test puts into the session's values is not overwritten by
    // controls.
    void RefreshControls() override {}
    void TakeControls() override {}
    // Counting the shows lets Read tell a new one from an earlier one.
    void ShowDialog() override {
        visible = true;
        ++shows;
    }
    bool IsDialogVisible() const override { return visible; }
    void FocusFrequency() override { ++focus; }
    std::string Title() const override { return "T2 transmitter"; }
};

// Puts a virtual clock and a scripted prompt in place of the platform's, then joins simulated
// device, link and session host. Tests call Connect first, change the session's values directly
// and look at the lines sent and the device's state.
class T2SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
        testsupport::LoadSourceStrings("strings-t2.xml");
    }
    void TearDown() override {
        platform::SetClock(nullptr);
        platform::SetPrompt(nullptr);
    }
    // Can be called again within a test for a fresh device, link and session. The lines sent are
    // cleared after identification, so PING and VER do not appear in the expected lists.
    void Connect(sim::T2SimConfig config = {}) {
        device = std::make_unique<sim::T2Sim>(config, [this] { return clock.NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        host = std::make_unique<T2TestHost>(*link, [this](T2Session&) { return &view; });
        ASSERT_TRUE(link->Identify());
        link->ClearSent();
    }
    T2Session& S() { return host->Session(); }
    const T2Values& V() { return S().Values(); }
    // True once the dialog is shown anew, within 10 seconds of virtual time. A read that ends
    // without showing it gives false.
    bool Read() {
        view.visible = false;
        const int shows = view.shows;
        S().OpenTransmitterSettings();
        return link->RunUntil([&] { return view.shows > shows; }, 10000);
    }
    // Three times the reply timeout of 1000 ms, and it runs in full even on a quiet link, so a
    // stray extra line would have time to appear.
    void Settle() { link->RunFor(3000); }

    // Members are destroyed in reverse order: the host before the link it uses, the link before
    // the device, and the clock after all of them.
    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
    ViewStandIn view;
    std::unique_ptr<sim::T2Sim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<T2TestHost> host;
};

TEST_F(T2SessionTest, ReadChainFillsTheDialogAndNarrowsTheLimits) {
    Connect();
    ASSERT_TRUE(Read());
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"$T2,TX", "$T2,SCR", "$T2,FRQ", "$T2,RANGE"}));
    EXPECT_EQ(V().frequencyText, "160.1250");
    // Radio 0 is high power and 1 is low; for the scrambler, 0 is on.
    EXPECT_EQ(V().powerRadio, 0);
    EXPECT_EQ(V().scramblerRadio, 1);
    EXPECT_TRUE(V().scramblerEnabled);
    EXPECT_DOUBLE_EQ(V().secondValue, 12.5);
    // The transmitter's own 152 to 172 MHz replace the default limits of 150 to 174 MHz.
    EXPECT_EQ(V().lowerHz, 152000000);
    EXPECT_EQ(V().upperHz, 172000000);
    EXPECT_FALSE(S().ReadRunning());
    EXPECT_EQ(host->DialogsMade(), 1);
    // Each query was guarded by the main window's reply timer.
    EXPECT_FALSE(link->ReplyTimerArmed());
}

// "T2 0.99 B80" shows that a high build does not make up for a version below 1.01. Where the
// limits are not asked, the defaults stay.
TEST_F(T2SessionTest, FirmwareDecidesWhetherTheLimitsAreAsked) {
    const struct {
        const char* firmware;
        bool rangeAsked;
    } cases[] = {{"T2 1.01 B43", false}, {"T2 1.01 B44", true}, {"T2 1.02", true}, {"T2 0.99 B80", false}};
    for (const auto& c : cases) {
        sim::T2SimConfig config;
        config.firmware = c.firmware;
        Connect(config);
        ASSERT_TRUE(Read()) << c.firmware;
        EXPECT_EQ(link->SentLinesStartingWith("$T2,RANGE").size(), c.rangeAsked ? 1u : 0u) << c.firmware;
        EXPECT_EQ(V().lowerHz, c.rangeAsked ? 152000000 : 150000000) << c.firmware;
        EXPECT_EQ(V().upperHz, c.rangeAsked ? 172000000 : 174000000) << c.firmware;
    }
}

// An unreadable version must not leave the read hanging: the range query is skipped, the dialog
// still opens with the frequency read, and the log says why.
TEST_F(T2SessionTest, UnreadableVersionShowsTheDialogWithDefaultLimitsAndANote) {
    sim::T2SimConfig config;
    config.firmware = "T2 unknown";
    Connect(config);
    ASSERT_TRUE(Read());
    EXPECT_TRUE(link->SentLinesStartingWith("$T2,RANGE").empty());
    EXPECT_FALSE(S().ReadRunning());
    EXPECT_EQ(V().lowerHz, 150000000);
    EXPECT_EQ(V().upperHz, 174000000);
    EXPECT_NE(link->Log().find(platform::LoadResString(ids::IDS_T2_VERSION_UNREADABLE)), std::string::npos);
    EXPECT_EQ(V().frequencyText, "160.1250");
}

// Each limit is taken by itself, then the pair is checked. "155000000," sets the lower one and
// keeps 174000000 above it; "180000000," would put the lower above that default, so it counts as
// reversed and both defaults stay.
TEST_F(T2SessionTest, BadRangeAnswersKeepTheDefaults) {
    const struct {
        const char* fields;  // empty: refused
        int64_t lower, upper;
        uint32_t note;
    } cases[] = {
        {"172000000,152000000", 150000000, 174000000, ids::IDS_T2_RANGE_REVERSED},
        {"180000000,", 150000000, 174000000, ids::IDS_T2_RANGE_REVERSED},
        {"155000000,", 155000000, 174000000, 0},
        {",", 150000000, 174000000, 0},
        {"abc,xyz", 150000000, 174000000, 0},
        {"", 150000000, 174000000, ids::IDS_T2_RANGE_REFUSED},
    };
    for (const auto& c : cases) {
        sim::T2SimConfig config;
        config.rangeFields = c.fields;
        config.answersRange = *c.fields != 0;
        Connect(config);
        ASSERT_TRUE(Read()) << c.fields;
        EXPECT_EQ(V().lowerHz, c.lower) << c.fields;
        EXPECT_EQ(V().upperHz, c.upper) << c.fields;
        // A zero note means only that no note is looked for.
        if (c.note) {
            EXPECT_NE(link->Log().find(platform::LoadResString(c.note)), std::string::npos) << c.fields;
        }
    }
}

// The write is a chain: the power line goes out directly, and each answer releases the next line
// from the queue.
TEST_F(T2SessionTest, WriteSendsOneLinePerAnswerAndReadsBackEqual) {
    Connect();
    ASSERT_TRUE(Read());
    link->ClearSent();
    T2Values& v = S().Values();
    v.frequencyText = "165.5";
    v.powerRadio = 1;
    v.scramblerRadio = 0;
    ASSERT_TRUE(S().WriteTransmitter());
    // The first line goes out at once, each further one after an answer.
    EXPECT_EQ(link->SentLines(), std::vector<std::string>{"$T2,TX,ON,LO"});
    Settle();
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"$T2,TX,ON,LO", "$T2,FRQ,165500000", "$T2,SCR,ON"}));
    EXPECT_EQ(device->State().frequencyHz, 165500000);
    EXPECT_FALSE(device->State().highPower);
    EXPECT_TRUE(device->State().scramblerOn);

    ASSERT_TRUE(Read());
    // 165.5 comes back as 165500000 Hz, shown with four decimals.
    EXPECT_EQ(V().frequencyText, "165.5000");
    EXPECT_EQ(V().powerRadio, 1);
    EXPECT_EQ(V().scramblerRadio, 0);
}

// Firmware 1.00 keeps the range query away, so the default limits apply, and the simulated
// transmitter is set to the same ones. The bad values lie 100 Hz outside or are no number.
TEST_F(T2SessionTest, LimitsAreInclusiveAndARefusedFrequencySendsNothing) {
    sim::T2SimConfig config;
    config.firmware = "T2 1.00";
    config.lowerHz = 150000000;
    config.upperHz = 174000000;
    Connect(config);
    ASSERT_TRUE(Read());
    for (const char* bad : {"174.0001", "149.9999", "abc", ""}) {
        link->ClearSent();
        prompt.ClearHistory();
        view.focus = 0;
        S().Values().frequencyText = bad;
        EXPECT_FALSE(S().WriteTransmitter()) << bad;
        Settle();
        // The power line would go first, so an empty link shows that the frequency is checked
        // before anything is sent. Written() also covers single bytes.
        EXPECT_TRUE(link->Written().empty()) << bad;
        ASSERT_EQ(prompt.History().size(), 1u) << bad;
        EXPECT_EQ(prompt.History()[0].text, platform::LoadResString(ids::IDS_T2_FREQUENCY_REFUSED));
        // The style holds other bits besides the icon, so only the icon part is compared.
        EXPECT_EQ(prompt.History()[0].style & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
        EXPECT_TRUE(V().frequencyText.empty());
        EXPECT_EQ(view.focus, 1);
    }
    for (const char* good : {"150", "174", "174.0000"}) {
        link->ClearSent();
        S().Values().frequencyText = good;
        EXPECT_TRUE(S().WriteTransmitter()) << good;
        Settle();
        EXPECT_EQ(link->SentLinesStartingWith("$T2,FRQ,").size(), 1u) << good;
    }
    EXPECT_EQ(device->State().frequencyHz, 174000000);
}

TEST_F(T2SessionTest, NoRadioChosenSendsLowAndOff) {
    Connect();
    ASSERT_TRUE(Read());
    link->ClearSent();
    S().Values().powerRadio = -1;
    S().Values().scramblerRadio = -1;
    ASSERT_TRUE(S().WriteTransmitter());
    Settle();
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"$T2,TX,ON,LO", "$T2,FRQ,160125000", "$T2,SCR,OFF"}));
}

// The read finds out that there is no scrambler, and the write then leaves out its line, which
// would be the third.
TEST_F(T2SessionTest, TransmitterWithoutScramblerGetsNoScramblerLine) {
    sim::T2SimConfig config;
    config.hasScrambler = false;
    Connect(config);
    ASSERT_TRUE(Read());
    EXPECT_FALSE(V().scramblerEnabled);
    link->ClearSent();
    ASSERT_TRUE(S().WriteTransmitter());
    Settle();
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"$T2,TX,ON,HI", "$T2,FRQ,160125000"}));
}

TEST_F(T2SessionTest, StalledReadNeitherEatsTheWriteNorSendsTwoLinesAtOnce) {
    sim::T2SimConfig config;
    config.silentKinds = "SCR";
    // Connected without the silent setting, so that the first read completes and fills the values.
    Connect();
    ASSERT_TRUE(Read());
    device->SetState(config);
    S().OpenTransmitterSettings();
    // Shorter than the 1000 ms reply timeout, so the read is still waiting for its SCR answer.
    link->RunFor(500);
    EXPECT_TRUE(S().ReadRunning());
    // The user writes into the dialog while the read hangs.
    view.visible = true;
    device->SetState(sim::T2SimConfig{});
    link->ClearSent();
    S().Values().frequencyText = "161";
    S().Values().powerRadio = 1;
    S().Values().scramblerRadio = 0;
    ASSERT_TRUE(S().WriteTransmitter());
    // The write must end the read at once. Otherwise the answer to the power line would pass for a
    // read step and set off another query among the write's lines.
    EXPECT_FALSE(S().ReadRunning());
    Settle();
    // Only the write's lines, one after the other: no SCR query from a read step.
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"$T2,TX,ON,LO", "$T2,FRQ,161000000", "$T2,SCR,ON"}));
    // No new read has run, so the four decimals show that the text was rewritten during the write.
    EXPECT_EQ(V().frequencyText, "161.0000");
    EXPECT_EQ(V().powerRadio, 1);
    EXPECT_EQ(V().scramblerRadio, 0);
}

TEST_F(T2SessionTest, ReplyTimeoutEndsTheRead) {
    sim::T2SimConfig config;
    config.silentKinds = "FRQ";
    Connect(config);
    // Started directly and not through Read, which would wait for a dialog that is not going to
    // open. TX and SCR are answered; the timer runs out on FRQ.
    S().OpenTransmitterSettings();
    link->RunFor(3000);
    EXPECT_FALSE(S().ReadRunning());
    EXPECT_NE(link->Log().find(platform::LoadResString(ids::IDS_T2_READ_TIMEOUT)), std::string::npos);
    EXPECT_EQ(view.shows, 0);
}

TEST_F(T2SessionTest, RefusedTransmitSettingIsNotedAndTheRestGoesOn) {
    sim::T2SimConfig config;
    config.refuseTx = true;
    Connect(config);
    ASSERT_TRUE(Read());
    // A refused power query leaves neither radio chosen.
    EXPECT_EQ(V().powerRadio, -1);
    link->ClearSent();
    ASSERT_TRUE(S().WriteTransmitter());
    Settle();
    EXPECT_EQ(link->SentLines().size(), 3u);
    const std::string note = platform::LoadResString(ids::IDS_T2_TX_REFUSED);
    size_t count = 0;
    // The note is expected twice, once from the query in the read and once from the setting in the
    // write.
    for (size_t at = link->Log().find(note); at != std::string::npos; at = link->Log().find(note, at + 1)) ++count;
    EXPECT_EQ(count, 2u);
}

TEST_F(T2SessionTest, FrequencyRefusedByTheTransmitterEmptiesTheText) {
    Connect();
    ASSERT_TRUE(Read());
    S().SetRange(-1, -1);  // the dialog's limits are wider than the transmitter's
    // 173 MHz passes the dialog's upper limit of 174 but not the transmitter's 172. So
    // WriteTransmitter returns true and the refusal comes later, as the answer to the FRQ line.
    S().Values().frequencyText = "173";
    prompt.ClearHistory();
    ASSERT_TRUE(S().WriteTransmitter());
    Settle();
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, platform::LoadResString(ids::IDS_T2_FREQUENCY_REFUSED));
    EXPECT_TRUE(V().frequencyText.empty());
    EXPECT_EQ(device->State().frequencyHz, 160125000);
    // The queue went on after the refusal.
    EXPECT_EQ(link->SentLinesStartingWith("$T2,SCR,").size(), 1u);
}

TEST_F(T2SessionTest, QueuedLinesGoOutWhileTheDialogIsHiddenAndAReadDropsThem) {
    Connect();
    ASSERT_TRUE(Read());
    view.visible = false;
    link->ClearSent();
    ASSERT_TRUE(S().WriteTransmitter());
    Settle();
    EXPECT_EQ(link->SentLines().size(), 3u);

    // A write cut short by a new read: its remaining lines are not sent between the queries.
    link->ClearSent();
    ASSERT_TRUE(S().WriteTransmitter());
    // The power line is already out; the frequency and scrambler lines wait for answers that the
    // read must not let them have.
    EXPECT_EQ(link->TransmitterQueueSize(), 2u);
    ASSERT_TRUE(Read());
    EXPECT_EQ(link->TransmitterQueueSize(), 0u);
    // The read sends "$T2,FRQ" without a comma, so a match here could only be the dropped setting.
    EXPECT_TRUE(link->SentLinesStartingWith("$T2,FRQ,").empty());
}

// The answers go straight to the parser while no read or write is running. They cover text for a
// number, empty fields, refusals and a power answer without its setting.
TEST_F(T2SessionTest, GarbageAnswersChangeNothingAndSendNothing) {
    Connect();
    ASSERT_TRUE(Read());
    // A copy, because V() refers to the live values and would compare them with themselves.
    const T2Values before = V();
    link->ClearSent();
    using K = integrations::T2ReplyKind;
    const std::pair<K, const char*> answers[] = {
        {K::Frq, "$T2,ACK,FRQ,abc,xyz"}, {K::Frq, "$T2,ACK,FRQ,"}, {K::Frq, "$T2,NAK,FRQ,"},
        {K::Range, "$T2,ACK,RANGE,1,2"}, {K::Scr, "$T2,NAK,SCR"},  {K::Tx, "$T2,ACK,TX"},
    };
    for (const auto& [kind, line] : answers) EXPECT_EQ(S().ParseT2Reply(kind, line), 0) << line;
    EXPECT_EQ(V().frequencyText, before.frequencyText);
    EXPECT_EQ(V().lowerHz, before.lowerHz);
    EXPECT_TRUE(link->Written().empty());
}

// The same chain through a real serial port. Connect is not used because it joins the link to the
// device object, while here the link opens the runner's device path.
TEST_F(T2SessionTest, ReadOverAPseudoTerminal) {
    device = std::make_unique<sim::T2Sim>(sim::T2SimConfig{}, [this] { return clock.NowMs(); });
    sim::PtyDeviceRunner runner(*device);
    ASSERT_TRUE(runner.Start());
    link = std::make_unique<HostStandIn>(runner.DevicePath());
    ASSERT_TRUE(link->IsOpen());
    host = std::make_unique<T2TestHost>(*link, [this](T2Session&) { return &view; });
    ASSERT_TRUE(link->Identify());
    EXPECT_EQ(link->DeviceKind(), 1);
    ASSERT_TRUE(Read());
    EXPECT_EQ(V().frequencyText, "160.1250");
    EXPECT_EQ(V().upperHz, 172000000);
    S().Values().frequencyText = "170";
    ASSERT_TRUE(S().WriteTransmitter());
    // Waits for the device's own state, as WriteTransmitter returns before the frequency line has
    // gone out.
    ASSERT_TRUE(link->RunUntil([&] { return device->State().frequencyHz == 170000000; }, 5000));
    // The link closes its port before the runner stops serving the other end.
    link.reset();
    runner.Stop();
}

}  // namespace
