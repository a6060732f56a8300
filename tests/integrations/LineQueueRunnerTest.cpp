// The line queue on the virtual clock: resend limit and give-up, cancel at
// the next send, the pause before sends, the match policies, and a host that
// stops the queue from inside a send.
#include "integrations/LineQueueRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "language/ids.h"
#include "platform/VirtualClock.h"

namespace {

using integrations::LineQueuePolicy;
using integrations::LineQueueRunner;
using integrations::MatchKeywordInFieldThree;
using integrations::MatchTalkerAndKeyword;

// The notes the queue logs, by what they say, so that the traces read as text.
std::string LoggedNote(int id) {
    if (id == ids::IDS_INTEG_COMMAND_GIVEN_UP) return "given up";
    if (id == ids::IDS_INTEG_CANCELLED) return "cancelled";
    // An unexpected note shows up in the trace by its number and so fails the comparison visibly.
    return std::to_string(id);
}

// Everything the queue asked of its host, stamped with the virtual time
// since the start of the test.
class RecordingHost : public integrations::LineQueueHost {
public:
    // The start time is taken once, so the stamps count from 0 whatever the clock reads at first.
    explicit RecordingHost(platform::VirtualClock& clock) : m_clock(clock), m_start(clock.NowMs()) {}

    void SendQueuedLine(const std::string& line) override {
        // Cut at the CR to keep the traces readable; a line without one is kept whole.
        events.push_back(Stamp() + " send " + line.substr(0, line.find('\r')));
        // Called after the line has been recorded, so a callback that stops the queue still leaves
        // the send in the trace.
        if (onSend) onSend(line);
    }
    void LogStringId(int id) override { events.push_back(Stamp() + " log " + LoggedNote(id)); }
    bool IsCancelRequested() override { return cancel; }
    // The cancel flag lives in the host. The queue asks for it before a send and clears it once it
    // has acted on it.
    void ClearCancelRequest() override { cancel = false; }
    void OnQueueProgress(int done, int total) override {
        progress.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    // Counted apart from the send itself, because a queue stopped inside a send does not get as
    // far as this call.
    void OnLineSent(const std::string&) override { ++sentHooks; }
    void OnQueueFinished(bool cancelled) override {
        events.push_back(Stamp() + (cancelled ? " finished cancelled" : " finished"));
    }

    std::string Stamp() const { return std::to_string(m_clock.NowMs() - m_start); }

    std::vector<std::string> events;
    std::vector<std::string> progress;
    std::function<void(const std::string&)> onSend;
    bool cancel = false;
    int sentHooks = 0;

private:
    platform::VirtualClock& m_clock;
    uint64_t m_start;
};

class LineQueueRunnerTest : public ::testing::Test {
protected:
    // The runner sets its timers on the clock installed here, so a test moves time by calling
    // Advance. It is taken out again afterwards, before the member goes away.
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override { platform::SetClock(nullptr); }

    // The policy most tests start from: no pause before sends, five seconds for a reply, and
    // cancelling allowed.
    static LineQueuePolicy QSeries() {
        LineQueuePolicy p;
        p.replyTimerId = 3;
        p.replyTimeoutMs = 5000;
        p.matches = MatchTalkerAndKeyword;
        return p;
    }

    platform::VirtualClock clock;
    // Declared after the clock, which it reads while being constructed.
    RecordingHost host{clock};
};

TEST_F(LineQueueRunnerTest, UnansweredLineGoesOutFiveTimesThenTheNextFollowsAt25Seconds) {
    LineQueueRunner runner(host, QSeries());
    runner.Load({"$KQC,,VER\r\n", "$KQC,,CTL\r\n"});
    runner.Start();
    // The sends fall at 0, 5, 10, 15 and 20 seconds. The fifth time-out, at 25 seconds, gives the
    // line up and sends the next at the same moment.
    clock.Advance(25000);
    EXPECT_EQ(host.events, (std::vector<std::string>{"0 send $KQC,,VER", "5000 send $KQC,,VER", "10000 send $KQC,,VER",
                                                     "15000 send $KQC,,VER", "20000 send $KQC,,VER", "25000 log given up",
                                                     "25000 send $KQC,,CTL"}));
    // A line given up counts as done, so the progress moves on without a reply.
    EXPECT_EQ(host.progress, (std::vector<std::string>{"1/2"}));
    EXPECT_EQ(clock.DueTime(&runner, 3), clock.NowMs() + 5000);
    ASSERT_TRUE(runner.OnReply("$KQA,,CTL,ON,OFF,ON"));
    EXPECT_EQ(host.events.back(), "25000 finished");
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(clock.IsTimerSet(&runner, 3));
    // Five sends of the first line and one of the second; resends are counted too.
    EXPECT_EQ(host.sentHooks, 6);
}

TEST_F(LineQueueRunnerTest, AnsweredLinesAdvanceAtOnceAndCountProgress) {
    LineQueueRunner runner(host, QSeries());
    runner.Load({"$KQC,,VER\r\n", "$KQC,,CTL\r\n", "$KQC,,MIC\r\n"});
    runner.Start();
    clock.Advance(1200);
    // A reply to a line further down the queue is refused and leaves the pending one in place.
    EXPECT_FALSE(runner.OnReply("$KQA,,CTL,ON,OFF,ON"));  // not the pending line
    EXPECT_TRUE(runner.OnReply("$KQA,,VER,1.02"));
    clock.Advance(4900);  // the first time-out was stopped: CTL has its own 5 s from 1200
    EXPECT_EQ(runner.SendsOfPending(), 1);
    // 1200 + 4900 is 6100, still short of 6200; this step reaches it and brings the second send.
    clock.Advance(100);
    EXPECT_EQ(runner.SendsOfPending(), 2);
    // Advance finishes the pending line without a reply: the first call sends MIC, the second
    // finds nothing left and ends the run.
    runner.Advance();
    runner.Advance();
    EXPECT_EQ(host.progress, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"0 send $KQC,,VER", "1200 send $KQC,,CTL", "6200 send $KQC,,CTL",
                                                     "6200 send $KQC,,MIC", "6200 finished"}));
}

TEST_F(LineQueueRunnerTest, CancelEndsTheRunAtTheNextSendAndIsLogged) {
    LineQueueRunner runner(host, QSeries());
    runner.Load({"$KQC,,CTL,ON,OFF,ON\r\n", "$KQC,,SHK,30\r\n", "$KQC,,MIC,BOTH\r\n"});
    runner.Start();
    host.cancel = true;
    clock.Advance(2000);  // a pending line is not cut off: Cancel waits for the next send
    EXPECT_TRUE(runner.IsRunning());
    // The reply ends the wait for CTL, and the cancel is noticed before SHK would go out.
    runner.OnReply("$KQA,,CTL,ON,OFF,ON");
    EXPECT_EQ(host.events, (std::vector<std::string>{"0 send $KQC,,CTL,ON,OFF,ON", "2000 log cancelled",
                                                     "2000 finished cancelled"}));
    // The request is used up, so it cannot end a later run as well.
    EXPECT_FALSE(host.cancel);
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(runner.HasLines());
    // More than any reply time-out: nothing further happens, so no timer was left running.
    clock.Advance(30000);
    EXPECT_EQ(host.events.size(), 3u);
}

TEST_F(LineQueueRunnerTest, CancelAlsoEndsAResend) {
    LineQueueRunner runner(host, QSeries());
    runner.Load({"$KQC,,VER\r\n"});
    runner.Start();
    host.cancel = true;
    // The time-out would bring the second send, but the cancel is looked at first, so the line
    // goes out just once.
    clock.Advance(5000);
    EXPECT_EQ(host.events, (std::vector<std::string>{"0 send $KQC,,VER", "5000 log cancelled", "5000 finished cancelled"}));
}

TEST_F(LineQueueRunnerTest, CancelPressedBeforeTheStartSendsNothing) {
    LineQueueRunner runner(host, QSeries());
    runner.Load({"$KQC,,VER\r\n"});
    host.cancel = true;
    // Start looks at the request before its first send as well, so the trace holds no send at all.
    runner.Start();
    EXPECT_EQ(host.events, (std::vector<std::string>{"0 log cancelled", "0 finished cancelled"}));
}

TEST_F(LineQueueRunnerTest, EmptyQueueFinishesAtOnce) {
    LineQueueRunner runner(host, QSeries());
    // Nothing was loaded. The host is still told of the end, so it need not treat an empty run
    // differently.
    runner.Start();
    EXPECT_EQ(host.events, (std::vector<std::string>{"0 finished"}));
    EXPECT_FALSE(runner.IsRunning());
}

TEST_F(LineQueueRunnerTest, WithoutCancelTheRunGoesOnToTheEnd) {
    LineQueuePolicy p = QSeries();
    p.replyTimeoutMs = 8000;
    // With this off the queue does not act on the host's cancel request, which is already set when
    // the run starts.
    p.cancelEndsRun = false;
    LineQueueRunner runner(host, p);
    runner.Load({"$KSC,,VER\r\n", "$KSC,,TIME\r\n"});
    host.cancel = true;
    runner.Start();
    // Five time-outs of 8 seconds: the last of the five sends is at 32000 and the line is given up
    // at 40000.
    clock.Advance(40000);
    runner.OnReply("$KSA,,TIME,20240101,120000");
    EXPECT_EQ(host.events.front(), "0 send $KSC,,VER");
    EXPECT_EQ(host.events[4], "32000 send $KSC,,VER");
    EXPECT_EQ(host.events[5], "40000 log given up");
    EXPECT_EQ(host.events[6], "40000 send $KSC,,TIME");
    EXPECT_EQ(host.events.back(), "40000 finished");
    EXPECT_TRUE(host.cancel);  // not this queue's to clear
}

TEST_F(LineQueueRunnerTest, StepPauseComesBeforeTheFirstAndAnsweredLinesButNotAfterAGiveUp) {
    LineQueuePolicy p = QSeries();
    // The pause and the reply time-out need different timer ids, as both are set for the same
    // runner.
    p.replyTimerId = 1;
    p.stepTimerId = 2;
    p.stepDelayMs = 250;
    LineQueueRunner runner(host, p);
    runner.Load({"$KSC,,OFFLINE\r\n", "$KSC,,LST\r\n", "$KSC,,VER\r\n"});
    runner.Start();
    EXPECT_TRUE(host.events.empty());
    clock.Advance(250);
    // The clock now reads 1250; the reply below starts a pause of 250, which puts LST at 1500.
    clock.Advance(1000);
    EXPECT_TRUE(runner.OnReply("$KSM,,OFFLINE,READY"));
    // Reaches 26500: five sends of LST from 1500 to 21500 and the last time-out. VER follows at
    // that same moment, without the pause.
    clock.Advance(250 + 25000);
    EXPECT_EQ(host.events, (std::vector<std::string>{"250 send $KSC,,OFFLINE", "1500 send $KSC,,LST",
                                                     "6500 send $KSC,,LST", "11500 send $KSC,,LST",
                                                     "16500 send $KSC,,LST", "21500 send $KSC,,LST", "26500 log given up",
                                                     "26500 send $KSC,,VER"}));
    // Still working: the time-out starts again and the sends are not counted.
    clock.Advance(4000);
    // VER went out at 26500 and was due again at 31500. Restarting at 30500 moves that to 35500,
    // so at 34500 it has still been sent once.
    runner.RestartTimeout();
    clock.Advance(4000);
    EXPECT_EQ(runner.SendsOfPending(), 1);
    clock.Advance(1000);
    EXPECT_EQ(runner.SendsOfPending(), 2);
}

TEST_F(LineQueueRunnerTest, StopEndsSilentlyAndSaysWhetherARunWasCutShort) {
    LineQueueRunner runner(host, QSeries());
    // With nothing loaded there is no run to cut short.
    EXPECT_FALSE(runner.Stop());
    runner.Load({"$KQC,,VER\r\n", "$KQC,,CTL\r\n"});
    EXPECT_TRUE(runner.Stop());  // loaded, not started: still a sequence waiting
    runner.Load({"$KQC,,VER\r\n", "$KQC,,CTL\r\n"});
    runner.Start();
    EXPECT_TRUE(runner.Stop());
    EXPECT_FALSE(clock.IsTimerSet(&runner, 3));
    // The line that was pending is forgotten, so even its proper reply is not taken, and the
    // Advance below sends nothing.
    EXPECT_FALSE(runner.OnReply("$KQA,,VER,1"));
    runner.Advance();
    clock.Advance(60000);
    // The host hears neither a cancel nor a finish: whoever calls Stop has to do the tidying up
    // itself.
    EXPECT_EQ(host.events, (std::vector<std::string>{"0 send $KQC,,VER"}));
}

TEST_F(LineQueueRunnerTest, HostThatStopsTheQueueInsideASendLeavesNoTimer) {
    LineQueueRunner runner(host, QSeries());
    // The runner is stopped while its own send is still on the stack. When the call returns it has
    // to notice this and leave the reply timer unset.
    host.onSend = [&](const std::string&) { runner.Stop(); };
    runner.Load({"$KQC,,VER\r\n", "$KQC,,CTL\r\n"});
    runner.Start();
    EXPECT_FALSE(clock.IsTimerSet(&runner, 3));
    EXPECT_EQ(host.sentHooks, 0);
    clock.Advance(60000);
    EXPECT_EQ(host.events.size(), 1u);
}

TEST_F(LineQueueRunnerTest, HostThatStartsANewRunWhenOneFinishes) {
    // Starts another run from within the finish callback, so the runner has to have put its old
    // run away before it makes that call.
    struct Chain : RecordingHost {
        using RecordingHost::RecordingHost;
        LineQueueRunner* runner = nullptr;
        void OnQueueFinished(bool cancelled) override {
            RecordingHost::OnQueueFinished(cancelled);
            // Only the first finish starts a new run; without the count each end would lead to
            // another start.
            if (runner && rounds++ == 0) {
                runner->Load({"$KQC,,MIC\r\n"});
                runner->Start();
            }
        }
        int rounds = 0;
    } chain(clock);
    LineQueueRunner second(chain, QSeries());
    // Set afterwards, because the runner needs its host first.
    chain.runner = &second;
    second.Load({"$KQC,,VER\r\n"});
    second.Start();
    second.OnReply("$KQA,,VER,1");
    EXPECT_EQ(chain.events, (std::vector<std::string>{"0 send $KQC,,VER", "0 finished", "0 send $KQC,,MIC"}));
    // The second run has to survive the return from the callback that ended the first one.
    EXPECT_TRUE(second.IsRunning());
    // Load replaces the lines, so the finished run does not add to the total.
    EXPECT_EQ(second.Total(), 1);
}

struct MatchCase {
    const char* pending;
    const char* reply;
    bool answers;
};

// Empty fields count, which makes CTL the third field of "$KQC,,CTL". Noise ahead of the "$" is
// passed over, and the fields behind the keyword play no part.
TEST(LineQueueMatchTest, TalkerAndKeyword) {
    const MatchCase cases[] = {
        {"$KQC,,CTL\r\n", "$KQA,,CTL,ON,1,OFF", true},
        {"$KQC,,CTL,ON,OFF,ON\r\n", "$KQA,,CTL,ON,OFF,ON", true},
        // Only talker and keyword: the ack of timer 2 answers the query of timer 0.
        {"$KQC,,TMR,PGM,0\r\n", "$KQA,,TMR,PGM,2,20240101,000000,0,0,OFF,OFF,OFF", true},
        {"$KQC,,CTL\r\n", "xx\x01junk$KQA,,CTL,ON,1,OFF", true},
        {"$KQC,,CTL\r\n", "$KQA,,CTL", true},  // a short reply still answers
        {"$KQC,,CTL\r\n", "$KQA,,VER,1.0", false},
        {"$KQC,,TMR,PGM,0\r\n", "$KQA,,T", false},     // part of a keyword is not the keyword
        {"$KQC,,TMR,PGM,0\r\n", "$KQA,,,", false},     // nor is an empty one
        {"$KQC,,CTL\r\n", "$KQ,,CTL", false},          // talker too short
        {"$KQC,,CTL\r\n", "$KQA,CTL", false},          // fewer than three fields
        {"$KSC,,LST\r\n", "$KSM,,LST,3,REC", true},    // the reply's letter goes into the pending line
        {"$KSC,,LST\r\n", "$KSA,,LSTX", false},
        {"$KQC,,VLT,,135\r\n", "$KQA,,VLT,,135", true},
        {"", "$KQA,,CTL", false},
    };
    // Both strings are printed on a failure, since the line number is the same for every row.
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchTalkerAndKeyword(c.pending, c.reply), c.answers) << c.pending << " / " << c.reply;
}

// The acknowledgement has one more field in front, so the third field of the pending line is
// compared with the fourth of the reply: FOB in "$V2,RFSWITCH,FOB,PAIRED" meets FOB in
// "$V2,ACK,RFSWITCH,FOB,3". A trailing space in the pending keyword does no harm, and a missing
// keyword does not match an empty field.
TEST(LineQueueMatchTest, KeywordInFieldThree) {
    const MatchCase cases[] = {
        {"$V2,RFSWITCH,FOB,PAIRED\r\n", "$V2,ACK,RFSWITCH,FOB,3", true},
        {"$V2,RFSWITCH,PAIR,4711\r\n", "$V2,ACK,RFSWITCH,FOB,3", false},
        {"$V2,RFSWITCH,SWITCHING\r\n", "noise$V2,ACK,RFSWITCH,SWITCHING,1", true},
        {"$V2,RFSWITCH,SWITCHING \r\n", "$V2,ACK,RFSWITCH,SWITCHING", true},
        {"$V2,RFSWITCH\r\n", "$V2,ACK,RFSWITCH,,1", false},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(MatchKeywordInFieldThree(c.pending, c.reply), c.answers) << c.pending << " / " << c.reply;
}

}  // namespace
