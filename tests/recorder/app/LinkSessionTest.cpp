// The link session's dispatch asks the families: a family whose kind takes
// every line sees it first, then the reply tables in registry order, then
// the current kind's family, then every family's recognition, and polling
// and the 'c' byte follow the current kind's traits.
#include "recorder/app/LinkSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "links/SerialBase.h"
#include "platform/VirtualClock.h"
#include "recorder/app/MainWindowTimers.h"
#include "tests/sim/InProcessLink.h"
#include "tests/sim/w2plus/W2PlusSim.h"

namespace {

using namespace recorder;

// The session reaches its window only through this interface. The host keeps the log, the status
// and the number of resets for the tests to read, and lets them set the busy flag; the other
// callbacks do nothing and leave no trace.
class RecordingHost : public LinkSessionHost {
public:
    void AppendToCommsLog(const std::string& text) override { log += text; }
    void SetStatusText(const std::string& text) override { status = text; }
    void UpdateControls() override {}
    bool IsBusy() override { return busy; }
    bool IsDownloadRunning() override { return false; }
    void OnSessionReset() override { ++resets; }
    void ShowIntegrationsEntry(int) override {}
    void OnUnitIdentified() override {}
    void EndProgram(const std::string&) override {}
    void OnLinkLost(bool) override {}

    std::string log, status;
    bool busy = false;
    int resets = 0;
};

// A family that writes down what reached it.
class Probe : public DeviceFamily {
public:
    Probe(std::string name, int kind, KindTraits traits, std::vector<FamilyRoute> routes = {})
        : m_name(std::move(name)), m_kind(kind), m_traits(traits), m_routes(std::move(routes)) {}

    std::string_view Name() const override { return m_name; }
    bool Serves(int kind) const override { return kind == m_kind; }
    KindTraits Traits(int) const override { return m_traits; }
    const std::vector<FamilyRoute>& Routes() const override { return m_routes; }
    // Writes route and argument into the entry as numbers, so a test can tell which row of which
    // table matched: "route 4/40 ..." is the row with route 4 and argument 40.
    void OnRoute(const FamilyRoute& route, const std::string& line) override {
        seen.push_back("route " + std::to_string(route.route) + "/" + std::to_string(route.arg) + " " + line);
    }
    // The line is noted before the hook runs, so the order in seen stays the order of arrival even
    // when the hook sends and further lines are handled inside that send. The result is read last,
    // so a hook could still change it.
    int OnLine(int, const std::string& line) override {
        seen.push_back("line " + line);
        if (onLine) onLine(line);
        return takes;
    }
    // An empty pattern recognises nothing. A refusal is not noted, so an empty seen means that
    // nothing was recognised, not that the family was never asked.
    bool Recognise(const std::string& line) override {
        if (recognises.empty() || line.find(recognises) == std::string::npos) return false;
        seen.push_back("recognised " + line);
        return true;
    }
    bool IsBusy(int) const override { return busy; }
    std::string MaskForLog(const std::string& line) const override {
        std::string out = line;
        // The empty secret needs its own test: find would report it at position 0 and the stars
        // would be put in front of every line. Only the first occurrence is replaced.
        if (const size_t at = secret.empty() ? std::string::npos : out.find(secret); at != std::string::npos)
            out.replace(at, secret.size(), "****");
        return out;
    }

    std::vector<std::string> seen;
    std::function<void(const std::string&)> onLine;
    std::string secret;
    // What OnLine answers: 1 takes the line and ends the dispatch, 0 passes it on.
    int takes = 0;
    std::string recognises;
    bool busy = false;

private:
    std::string m_name;
    int m_kind;
    KindTraits m_traits;
    std::vector<FamilyRoute> m_routes;
};

// A simulated device in process behind the link session's link: what it
// answers waits in the link until the session reads it.
class SimTransport : public CSerialBase {
public:
    explicit SimTransport(sim::SimulatedDevice& device) : m_link(device) {}
    int Close(int) override {
        m_open = false;
        return 0;
    }
    int Write(const void* data, int length) override {
        m_link.Write(std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)));
        return length;
    }
    // Moves what the device has answered behind the bytes already held, then hands out at most
    // maxLength of them. With 10 bytes held and room for 4, the other 6 wait for the next call, so
    // a short buffer loses nothing.
    int Read(void* buffer, unsigned maxLength) override {
        ++reads;
        m_held += m_link.Read();
        const size_t n = std::min<size_t>(maxLength, m_held.size());
        std::copy_n(m_held.begin(), n, static_cast<char*>(buffer));
        m_held.erase(0, n);
        return static_cast<int>(n);
    }
    int SetBaud(unsigned) override { return 0; }
    bool ReadNeverWaits() const override { return neverWaits; }
    std::string GetTypeName() const override { return "Sim"; }
    int SetNotifyMask(int) override { return 1; }
    int IsOpen() const override { return m_open; }
    // Both places must be emptied: answers still in the in-process link and bytes already moved or
    // injected into m_held. This does not go through Read, so the read counter stays as it was.
    void Purge() override {
        m_link.Read();
        m_held.clear();
    }
    // Bytes as if the device had sent them.
    void Inject(const std::string& bytes) { m_held += bytes; }

    // A cable whose read asks the device (and may wait for it) says false.
    bool neverWaits = true;
    // Counts calls of Read, so a test can prove that a send did not read the link.
    int reads = 0;

private:
    sim::InProcessLink m_link;
    std::string m_held;
    bool m_open = true;
};

class LinkSessionTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override {
        // The session goes while its clock is still installed, because its timers were set on that
        // clock.
        link.reset();
        platform::SetClock(nullptr);
    }
    // The reference is taken before the pointer is moved away and stays good because the object
    // itself does not move. The order of the calls is the registry order that the dispatch
    // follows.
    Probe& Add(std::string name, int kind, KindTraits traits, std::vector<FamilyRoute> routes = {}) {
        auto family = std::make_unique<Probe>(std::move(name), kind, traits, std::move(routes));
        Probe& ref = *family;
        link->Families().Add(std::move(family));
        return ref;
    }

    platform::VirtualClock clock;
    RecordingHost host;
    // Built with the fixture, so before SetUp installs the clock. It is declared after the host it
    // is given, and TearDown destroys it ahead of both host and clock.
    std::unique_ptr<LinkSession> link = std::make_unique<LinkSession>(host);
};

TEST_F(LinkSessionTest, ReplyTablesAreTriedInRegistryOrderAndTheFirstRowWins) {
    // The short first row also fits the LST line and wins over the longer row behind it, so a
    // table must put its more specific rows first. The second family has a row for LST as well but
    // comes later in the registry.
    Probe& first = Add("first", 1, {}, {{"$V2,ACK,", 1, 10}, {"$V2,ACK,LST", 2, 20}});
    Probe& second = Add("second", 2, {}, {{"$V2,ACK,LST", 3, 30}, {"$T2,ACK,TX,", 4, 40}});
    EXPECT_TRUE(link->DispatchReply("$V2,ACK,LST,V3-1,4"));
    EXPECT_TRUE(link->DispatchReply("junk $T2,ACK,TX,5"));
    EXPECT_EQ(first.seen, (std::vector<std::string>{"route 1/10 $V2,ACK,LST,V3-1,4"}));
    // The handler sees the line from the row's text on.
    EXPECT_EQ(second.seen, (std::vector<std::string>{"route 4/40 $T2,ACK,TX,5"}));
}

TEST_F(LinkSessionTest, AFamilyThatTakesEveryLineSeesItBeforeTheTables) {
    // This family is registered first and has a row for the PONG, yet it must see nothing while
    // the unit's kind is current.
    Probe& recorder = Add("recorder", DeviceNone, {}, {{"$V2,PONG", 0, 0}});
    KindTraits every;
    every.takesEveryLine = true;
    Probe& unit = Add("unit", DeviceSnF, every);
    link->SetDeviceKind(DeviceSnF);

    // A taken line ends the dispatch with true and leaves the ping timer alone; the family then
    // looks after its own polling.
    unit.takes = 1;
    EXPECT_TRUE(link->DispatchReply("$V2,PONG,0,1,V3+"));
    EXPECT_FALSE(clock.IsTimerSet(link.get(), TimerPing));
    unit.takes = 0;
    EXPECT_FALSE(link->DispatchReply("$KSA,,X"));
    // A line the family did not take re-arms the ping.
    EXPECT_TRUE(clock.IsTimerSet(link.get(), TimerPing));
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(unit.seen, (std::vector<std::string>{"line $V2,PONG,0,1,V3+", "line $KSA,,X"}));
}

TEST_F(LinkSessionTest, EveryFamilyMasksItsSecretsInTheLogBothWays) {
    Probe& a = Add("a", 1, {});
    Probe& b = Add("b", 2, {});
    a.secret = "alpha-pass";
    b.secret = "beta-pass";
    // Only the first family's kind is current, but the command below carries the second family's
    // secret. Masking therefore has to ask every registered family, not just the current one.
    link->SetDeviceKind(1);
    link->SendCommand("$KSC,,FTP,host,21,user,beta-pass,/\r\n", false);
    link->DispatchReply("$KSA,P7,PPP,apn,user,alpha-pass");
    // Both secrets contain "pass", so one search covers the command and the reply.
    EXPECT_EQ(host.log.find("pass"), std::string::npos) << host.log;
    EXPECT_NE(host.log.find("<< $KSC,,FTP,host,21,user,****,/"), std::string::npos) << host.log;
    EXPECT_NE(host.log.find(">> $KSA,P7,PPP,apn,user,****"), std::string::npos) << host.log;
}

TEST_F(LinkSessionTest, UnmatchedLinesGoToTheCurrentKindThenToRecognition) {
    KindTraits unmatched;
    unmatched.takesUnmatchedLines = true;
    unmatched.busyLineStopsRecording = true;
    Probe& q = Add("q", DeviceQ1, unmatched);
    Probe& px1 = Add("px1", DevicePX1, {});
    px1.recognises = "$KSA,";
    int busyLines = 0;
    link->SetBusyLineHandler([&] { ++busyLines; });

    link->SetDeviceKind(DeviceQ1);
    // While the family takes the line, the dispatch ends there and the busy handler is not called.
    q.takes = 1;
    EXPECT_TRUE(link->DispatchReply("$KQA,,VER,1.2"));
    EXPECT_EQ(busyLines, 0);
    // Now the family declines. The BUSY line calls the handler, through the busyLineStopsRecording
    // trait, and the dispatch still returns false, because px1 looks for "$KSA," and does not find
    // it.
    q.takes = 0;
    EXPECT_FALSE(link->DispatchReply("$V2,MSG,BUSY"));
    EXPECT_EQ(busyLines, 1);
    EXPECT_TRUE(px1.seen.empty());

    // A recorder kind takes no unmatched line: recognition gets it.
    link->SetDeviceKind(DeviceV3Plus);
    EXPECT_TRUE(link->DispatchReply("$KSA,,PONG,PX1"));
    EXPECT_FALSE(link->DispatchReply("$XYZ"));
    EXPECT_EQ(px1.seen, (std::vector<std::string>{"recognised $KSA,,PONG,PX1"}));
    // Still the two lines from the time when its own kind was current; the lines for the recorder
    // kind went past it.
    EXPECT_EQ(q.seen.size(), 2u);
}

TEST_F(LinkSessionTest, PollingOutsideASessionFollowsTheKindsTraitsAndBusyFlag) {
    KindTraits polls;
    polls.pollsOutsideSession = true;
    Probe& unit = Add("unit", DevicePX1, polls);
    // This family has default traits, so its kind is not polled before a session is established.
    Add("other", DeviceV3C, {});

    link->SetDeviceKind(DeviceV3C);
    link->ResumePolling();
    EXPECT_FALSE(clock.IsTimerSet(link.get(), TimerPing));

    link->SetDeviceKind(DevicePX1);
    unit.busy = true;
    link->ResumePolling();
    EXPECT_FALSE(clock.IsTimerSet(link.get(), TimerPing));
    unit.busy = false;
    link->ResumePolling();
    EXPECT_TRUE(clock.IsTimerSet(link.get(), TimerPing));

    // In a session the window's busy flag decides.
    link->KillPingTimer();
    // From here on the session is established, so the host's busy flag is asked as well. The timer
    // is killed before each refusal that follows a set timer, otherwise the old one would still be
    // found.
    link->SetSessionEstablished(true);
    host.busy = true;
    link->ResumePolling();
    EXPECT_FALSE(clock.IsTimerSet(link.get(), TimerPing));
    host.busy = false;
    link->ResumePolling();
    EXPECT_TRUE(clock.IsTimerSet(link.get(), TimerPing));
    // Nor while the current family is busy (an event download).
    link->KillPingTimer();
    unit.busy = true;
    link->ResumePolling();
    EXPECT_FALSE(clock.IsTimerSet(link.get(), TimerPing));
}

TEST_F(LinkSessionTest, ResetForgetsTheKindThePendingLineAndTellsEveryFamily) {
    Probe& unit = Add("unit", DeviceQ1, {});
    link->SetDeviceKind(DeviceQ1);
    link->SetSessionEstablished(true);
    EXPECT_TRUE(link->QueueCommand("$V2,LST\r\n"));
    // The same line is refused while it is still pending, so a repeated request does not go out
    // twice.
    EXPECT_FALSE(link->QueueCommand("$V2,LST\r\n"));
    link->ResetSession();
    EXPECT_EQ(link->DeviceKind(), DeviceNone);
    EXPECT_FALSE(link->SessionEstablished());
    EXPECT_TRUE(link->PendingCommand().empty());
    // Without this the send delay would run out after the reset, with a command of the old session
    // behind it.
    EXPECT_FALSE(clock.IsTimerSet(link.get(), TimerSendDelay));
    EXPECT_EQ(host.resets, 1);
    EXPECT_TRUE(unit.seen.empty());
}

// Puts a simulated receiver behind the session and registers two families that take every line.
// The unit's kind keeps whole replies when a line is sent, the other kind does not, so a test
// chooses the behaviour by setting the device kind.
class LinkSessionReceiveTest : public LinkSessionTest {
protected:
    void SetUp() override {
        LinkSessionTest::SetUp();
        KindTraits every;
        every.takesEveryLine = true;
        every.keepsWholeRepliesOnSend = true;
        unit = &Add("w2plus", DeviceW2P, every);
        KindTraits purging;
        purging.takesEveryLine = true;
        other = &Add("recorder", DeviceNone, purging);
        unit->takes = 1;
        link->SetDeviceKind(DeviceW2P);
        // The transport is handed over to the link, so tests that need it get it back through
        // GetLink. Attach returns 0 on success.
        ASSERT_EQ(link->Link().Attach(std::make_unique<SimTransport>(receiver)), 0);
    }
    // The session is told of what the link holds, as the reader tells it.
    void Notify() { link->OnLinkData(1, 4096); }

    // The transport is built on this object. The base TearDown destroys the session and its link
    // before the members of this fixture go, so the receiver outlives its user.
    sim::W2PlusSim receiver{sim::W2PlusSimConfig{}, [this] { return clock.NowMs(); }};
    Probe* unit = nullptr;
    Probe* other = nullptr;
};

TEST_F(LinkSessionReceiveTest, AReplyThatArrivedBeforeTheNextSendIsHandledNotPurged) {
    ASSERT_TRUE(link->SendCommand("$KRC,,CHN\r\n", false));
    // The answer is in the link, not yet read, when the next line goes out.
    ASSERT_TRUE(link->SendCommand("$KPC,,RSQ\r\n", false));
    // The first answer is here before any Notify: the second send read the link and dispatched the
    // whole line before it wrote its own.
    EXPECT_EQ(unit->seen, (std::vector<std::string>{"line $KRA,,CHN,2,3"}));
    Notify();
    EXPECT_EQ(unit->seen, (std::vector<std::string>{"line $KRA,,CHN,2,3", "line $KPA,,RSQ,67"}));
    // Both requests reached the receiver in order and unchanged, so handling the reply in between
    // did not disturb the line being sent.
    EXPECT_EQ(receiver.OwnLines(), (std::vector<std::string>{"$KRC,,CHN", "$KPC,,RSQ"}));
}

TEST_F(LinkSessionReceiveTest, ALineSentWhileOneIsHandledKeepsTheWholeLinesBehindIt) {
    // Two answers come in one read; the first one's handler sends at once.
    unit->onLine = [this](const std::string& line) {
        if (line.find(",CHN,") != std::string::npos) link->SendCommand("$KRC,,LED\r\n", false);
    };
    // Fed straight to the receiver, both requests leave their answers waiting in the link without
    // a send by the session that could clear them.
    receiver.Feed("$KRC,,CHN\r$KRC,,LNA\r");
    Notify();
    // The LED request went out while the LNA answer was still unhandled behind the CHN one. The
    // LNA line survives that send, and the LED answer waits for the next notification.
    EXPECT_EQ(unit->seen, (std::vector<std::string>{"line $KRA,,CHN,2,3", "line $KRA,,LNA,OFF"}));
    Notify();
    EXPECT_EQ(unit->seen.back(), "line $KRA,,LED,ON");
}

TEST_F(LinkSessionReceiveTest, OnlyWhatNoWholeLineHoldsIsStaleBeforeASend) {
    auto* transport = dynamic_cast<SimTransport*>(link->Link().GetLink());
    // One whole line and the start of another. The first is dispatched on Notify, while "$KRA,,CH"
    // stays in the session's line buffer.
    transport->Inject("$KRA,,TON,OFF,ON\r$KRA,,CH");
    Notify();
    // This continues the cut line in the link but still brings no CR. The send must drop both the
    // buffered part and these bytes, or the next reply would be read as "$KRA,,CHN,2$KRA,,LED,ON".
    transport->Inject("N,2");
    ASSERT_TRUE(link->SendCommand("$KRC,,LED\r\n", false));
    Notify();
    // The cut line does not join the next reply.
    EXPECT_EQ(unit->seen, (std::vector<std::string>{"line $KRA,,TON,OFF,ON", "line $KRA,,LED,ON"}));
}

TEST_F(LinkSessionReceiveTest, ALinkWhoseReadMayWaitIsNotReadBeforeASend) {
    auto* transport = dynamic_cast<SimTransport*>(link->Link().GetLink());
    // From now on a read could block, so a send may only purge. The answer to CHN is lost that way
    // when LED is sent, which is why it is absent from the lines seen at the end.
    transport->neverWaits = false;
    transport->Inject("$KRA,,TON,OFF,ON\r$KRA,,CH");
    Notify();
    const int reads = transport->reads;
    ASSERT_TRUE(link->SendCommand("$KRC,,CHN\r\n", false));
    ASSERT_TRUE(link->SendCommand("$KRC,,LED\r\n", false));
    // The count is unchanged after two sends; the purge takes a different path and does not add to
    // it.
    EXPECT_EQ(transport->reads, reads);
    Notify();
    EXPECT_EQ(unit->seen, (std::vector<std::string>{"line $KRA,,TON,OFF,ON", "line $KRA,,LED,ON"}));
}

TEST_F(LinkSessionReceiveTest, AKindThatDoesNotKeepRepliesStillHasThemPurged) {
    // A stale answer is not taken for the answer to the next request.
    link->SetDeviceKind(DeviceNone);
    other->takes = 1;
    other->onLine = [this](const std::string& line) {
        if (line.find(",CHN,") != std::string::npos) link->SendCommand("$KRC,,LED\r\n", false);
    };
    ASSERT_TRUE(link->SendCommand("$KRC,,LNA\r\n", false));
    // This send purges the waiting LNA answer, so only the RSQ answer is left when the next two
    // requests are fed.
    ASSERT_TRUE(link->SendCommand("$KPC,,RSQ\r\n", false));
    receiver.Feed("$KRC,,CHN\r$KRC,,TON\r");
    // The RSQ, CHN and TON answers arrive together. The handler of the CHN line sends LED, and
    // that send drops the TON line behind it; the second Notify then brings the LED answer.
    Notify();
    Notify();
    EXPECT_EQ(other->seen, (std::vector<std::string>{"line $KPA,,RSQ,67", "line $KRA,,CHN,2,3", "line $KRA,,LED,ON"}));
    EXPECT_TRUE(unit->seen.empty());
}

TEST_F(LinkSessionReceiveTest, TheTransfersPurgeStillDropsWhatTheLinkHolds) {
    receiver.Feed("$KRC,,CHN\r");
    // Called directly, this purge does not look at the kind's trait: the unit's kind keeps replies
    // on a send, yet the waiting CHN answer is gone.
    link->PrepareLinkForCommand();
    Notify();
    EXPECT_TRUE(unit->seen.empty());
}

}  // namespace
