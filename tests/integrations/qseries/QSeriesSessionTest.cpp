// The Q-series frame against the simulated unit on the virtual clock: the
// read with its GSM probe timeline, resends and give-ups, cancel, a late
// probe answer, hiding mid-sequence, the keep-alive, refusals and broken
// replies, writing and reading back, the menu commands and the event
// download.
#include "integrations/qseries/QSeriesSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/VirtualClock.h"
#include "tests/integrations/qseries/QSeriesSimLink.h"
#include "tests/integrations/qseries/QSeriesTestEvents.h"
#include "tests/sim/qseries/QSeriesSim.h"

namespace {

using namespace qseries;
using qseries_test::SimLink;
using sim::QSeriesSim;
using sim::QSeriesSimConfig;

// The window's part: its controls (a form), its progress window and its
// visibility.
class SessionRig : public QSeriesSessionHost {
public:
    // Members are built in the order of their declaration, not of this list: the unit before the
    // link that uses it, then the session. The session receives *this while the form and the other
    // members below it do not exist yet, so its constructor must not call back into the host.
    SessionRig(Model model, QSeriesSimConfig config, platform::VirtualClock& clock)
        : clock(clock), unit(Configured(model, std::move(config)), [&clock] { return clock.NowMs(); }), link(unit),
          session(model, *this), start(clock.NowMs()) {}

    // Static because it runs while the rig is still being built. The model overrides the q2
    // setting of the given configuration, so session and unit can't disagree about the model.
    static QSeriesSimConfig Configured(Model model, QSeriesSimConfig c) {
        c.q2 = model == Model::Q2;
        return c;
    }

    void SendToDevice(const std::string& line) override { link.Send(line); }
    void LogStringId(int id) override { link.LogStringId(id); }
    void AppendToCommsLog(const std::string& utf8) override { link.commsLog += utf8; }
    void SetReplyEchoSuppressed(bool on) override { link.echoSuppressed = on; }
    void ResumePolling() override { ++link.resumePollingCalls; }
    bool IsMainWindowBusy() override { return link.busy; }
    void ShowProgress(int textId, int total) override {
        progressShown = true;
        progressText.push_back(textId);
        progressTotal = total;
        progressPos = 0;
    }
    void SetProgressText(int id) override { progressText.push_back(id); }
    // The maximum is not cleared by ShowProgress, so it covers every sequence run on this rig. A
    // read up to 11 followed by a write up to 10 leaves 11.
    void SetProgressPos(int pos) override {
        progressPos = pos;
        maxProgressPos = std::max(maxProgressPos, pos);
    }
    void HideProgress() override { progressShown = false; }
    bool IsProgressCancelled() override { return cancelled; }
    void ClearProgressCancelled() override { cancelled = false; }
    // OnShown is passed on only when the window was hidden, while showCount goes up with each
    // call. The session calls this itself, so OnShown runs inside one of its own methods.
    void ShowWindow() override {
        if (!shown) session.OnShown();
        shown = true;
        ++showCount;
    }
    // The form stands for the controls on screen: a test that changes it acts as the user typing,
    // and the session sees the change when it next pulls the form.
    void PullForm(QSeriesForm& form) override { form = controls; }
    void PushForm(const QSeriesForm& form) override { controls = form; }
    void FocusControl(int id) override { focused = id; }
    void OnEventsDownloaded(const std::vector<QSeriesEvent>& e) override {
        events = e;
        ++downloads;
    }

    void Hide() {
        shown = false;
        session.OnHidden();
    }
    void Deliver() {
        link.Deliver([this](const std::string& line) { return session.ParseReply(line); });
    }
    // Moves time on in 10 ms steps, the unit's lines handed over after each.
    void Run(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10) {
            clock.Advance(10);
            Deliver();
        }
    }
    // The condition is tested before each step, so no time passes if it holds already. When the
    // limit is reached it is tested once more, and the result tells a timeout from success.
    bool RunUntil(const std::function<bool()>& pred, uint64_t limitMs) {
        for (uint64_t t = 0; t < limitMs && !pred(); t += 10) {
            clock.Advance(10);
            Deliver();
        }
        return pred();
    }
    uint64_t Since() const { return clock.NowMs() - start; }
    // Times count from the creation of the rig, not from the start of the clock, so a second rig
    // in the same test begins at zero again.
    std::vector<uint64_t> Times(const std::string& line) const { return link.SendTimes(line, start); }

    platform::VirtualClock& clock;
    QSeriesSim unit;
    SimLink link;
    QSeriesSession session;
    uint64_t start;
    QSeriesForm controls;
    bool progressShown = false;
    std::vector<int> progressText;
    int progressTotal = 0, progressPos = 0, maxProgressPos = 0;
    // Set by a test in place of the Cancel button. The session reads it and clears it through the
    // two methods above.
    bool cancelled = false;
    bool shown = false;
    int showCount = 0;
    int focused = 0;
    std::vector<QSeriesEvent> events;
    int downloads = 0;
};

class QSeriesSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
        qseries_test::LoadQSeriesStrings();
        m_savedTime = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
    }
    void TearDown() override {
        // The rig goes before the clock and the prompt are taken away, since its session keeps
        // timers on the clock and must still find it while it is being destroyed.
        rig.reset();
        platform::SetPrompt(nullptr);
        platform::SetClock(nullptr);
        std::setlocale(LC_TIME, m_savedTime.c_str());
    }
    // The new rig is built first and then replaces the old one, which is destroyed. References
    // from an earlier Make are invalid from then on; a test with two rigs has to finish with the
    // first before it asks for the second.
    SessionRig& Make(Model model, QSeriesSimConfig config = {}) {
        rig = std::make_unique<SessionRig>(model, std::move(config), clock);
        return *rig;
    }

    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
    std::unique_ptr<SessionRig> rig;

private:
    std::string m_savedTime;
};

// The same line serves as the probe before a read and as the keep-alive of an idle window, so a
// count of it includes both.
const std::string kProbe = "$QSC,,FON,PRM";

// The values cover the forms in which a unit may answer. Both "ON" and "1" mean set, voltage is in
// tenths, so "127" is shown as 12.7, and a call number with a closing semicolon is shown without
// it, while one without is shown with a leading D.
sim::QSeriesSimSettings SampleSettings() {
    sim::QSeriesSimSettings s;
    s.ctl = {"ON", "1", "OFF"};
    s.timers[0] = {"20240517", "081500", "3600", "86400", "OFF", "1", "ON"};
    s.timers[3] = {"20251231", "235959", "1000", "604800", "ON", "OFF", "OFF"};
    s.movement = {"0172555;", "0301234", "ON", "OFF", "ON"};
    s.shock = "45";
    s.voltage = "127";
    s.triggers[1] = {"TRIGGER", "0172555", "OFF", "OFF", "OFF", "ON", "1"};
    s.mic = "INT";
    return s;
}

TEST_F(QSeriesSessionTest, SilentModuleIsProbedFourTimesThenTheReadGoesOn) {
    QSeriesSimConfig config;
    config.gsm = sim::GsmBehaviour::Silent;
    config.settings = SampleSettings();
    SessionRig& r = Make(Model::Q1, config);
    r.session.ReadDevice();
    EXPECT_TRUE(r.progressShown);
    EXPECT_EQ(r.progressTotal, 11);
    // Stops one 10 ms step before the fourth probe has waited its 2.5 s. That shows the queue does
    // not start early; its first line follows at exactly 4 * 2500 = 10000 ms.
    r.Run(9990);
    EXPECT_EQ(r.Times(kProbe), (std::vector<uint64_t>{0, 2500, 5000, 7500}));
    EXPECT_EQ(r.link.Count("$KQC,,VER"), 0);
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 2000));
    EXPECT_EQ(r.Times("$KQC,,VER"), std::vector<uint64_t>{10000});
    std::vector<std::string> sent = r.link.Sent();
    // Drops the four probes, so what remains must be the read set in its own order, without a
    // resend.
    sent.erase(sent.begin(), sent.begin() + 4);
    std::vector<std::string> expected;
    for (const std::string& line : ReadSet()) expected.push_back(line.substr(0, line.size() - 2));
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(r.progressText, (std::vector<int>{ids::IDS_INTEG_READ_START, ids::IDS_INTEG_READING}));
    EXPECT_FALSE(r.progressShown);
    EXPECT_EQ(r.maxProgressPos, 11);

    const QSeriesForm& f = r.controls;
    EXPECT_TRUE(f.permA && f.permOut1 && !f.permC);
    EXPECT_EQ(f.timers[0].date, DateTime(2024, 5, 17));
    EXPECT_EQ(f.timers[0].time, DateTime::TimeOfDay(8, 15, 0));
    // A duration of 3600 seconds selects step 4 and one of 1000 selects step 1. A period of 86400
    // seconds, one day, selects item 2, and 604800, one week, item 3.
    EXPECT_EQ(f.timers[0].durationStep, 4);
    EXPECT_EQ(f.timers[0].periodItem, 2);
    EXPECT_TRUE(!f.timers[0].a && f.timers[0].out1 && f.timers[0].c);
    EXPECT_EQ(f.timers[3].durationStep, 1);
    EXPECT_EQ(f.timers[3].periodItem, 3);
    EXPECT_EQ(f.movementCall, (AlertNumber{true, "0172555"}));
    EXPECT_EQ(f.movementPlain, (AlertNumber{true, "0301234"}));
    EXPECT_EQ(f.shockText, "45");
    EXPECT_EQ(f.voltageText, "12.7");
    EXPECT_EQ(f.inputCall, (AlertNumber{true, "D0172555"}));
    EXPECT_FALSE(f.inputPlain.inUse);
    EXPECT_TRUE(f.inputC && !f.inputA && f.inputOut1);
    EXPECT_EQ(f.micMode, MicInternal);
    EXPECT_GT(r.link.resumePollingCalls, 0);
    EXPECT_TRUE(r.unit.BadHostLines().empty());
}

TEST_F(QSeriesSessionTest, NotReadyModuleIsAskedAgainAfterEachWait) {
    QSeriesSimConfig config;
    config.gsm = sim::GsmBehaviour::NotReadyFirst;
    config.notReadyAnswers = 3;
    SessionRig& r = Make(Model::Q1, config);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 20000));
    // Each not-ready answer is followed 1.5 s later by the next probe.
    const std::vector<uint64_t> probes = r.Times(kProbe);
    ASSERT_EQ(probes.size(), 4u);
    // The wait of 1500 ms begins when the answer is handed over, one 10 ms step after the probe,
    // which makes 1510. The tolerance allows for a step or two.
    for (size_t i = 1; i < probes.size(); ++i) EXPECT_NEAR(static_cast<double>(probes[i] - probes[i - 1]), 1510, 20);
    EXPECT_EQ(r.progressText, (std::vector<int>{ids::IDS_INTEG_READ_START, ids::IDS_INTEG_WAITING_FOR_MODULE,
                                                ids::IDS_INTEG_WAITING_FOR_MODULE, ids::IDS_INTEG_WAITING_FOR_MODULE,
                                                ids::IDS_INTEG_READING}));
    EXPECT_EQ(r.link.Count("$KQC,,VER"), 1);
}

TEST_F(QSeriesSessionTest, UnansweredLineIsSentFiveTimesThenSkipped) {
    SessionRig& r = Make(Model::Q1);
    sim::QSeriesFaults faults;
    faults.silent = {"CTL"};
    r.unit.SetFaults(faults);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.link.Count("$KQC,,CTL") > 0; }, 1000));
    // The time of the first send is taken as the base because it depends on how fast the probe was
    // answered.
    const uint64_t first = r.Times("$KQC,,CTL")[0];
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 40000));
    // Five sends at intervals of 5 s, and after the fifth another 5 s of waiting before the next
    // line goes out at 25 s. The skipped line still counts as progress, so the bar reaches its
    // full 11.
    EXPECT_EQ(r.Times("$KQC,,CTL"),
              (std::vector<uint64_t>{first, first + 5000, first + 10000, first + 15000, first + 20000}));
    EXPECT_EQ(r.Times("$KQC,,TMR,PGM,0"), std::vector<uint64_t>{first + 25000});
    EXPECT_EQ(r.link.LoggedCount(ids::IDS_INTEG_COMMAND_GIVEN_UP), 1u);
    EXPECT_EQ(r.maxProgressPos, 11);
}

TEST_F(QSeriesSessionTest, RefusedAndMessageRepliesLeaveTheLineToItsTimeout) {
    SessionRig& r = Make(Model::Q1);
    sim::QSeriesFaults faults;
    faults.refused = {"SHK"};
    r.unit.SetFaults(faults);
    r.session.ReadDevice();
    // Both replies are recognised, hence the result 1, but they do not count as the answer to the
    // line that waits. The queue is neither moved on nor stopped by them.
    EXPECT_EQ(r.session.ParseReply("$KQN,,CTL"), 1);
    EXPECT_EQ(r.session.ParseReply("$KQM,,CTL,BUSY"), 1);
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 40000));
    // A refusal is handled like silence: five sends, then one entry in the log. The field keeps
    // 30, the value the form starts with.
    EXPECT_EQ(r.link.Count("$KQC,,SHK"), 5);
    EXPECT_EQ(r.link.LoggedCount(ids::IDS_INTEG_COMMAND_GIVEN_UP), 1u);
    EXPECT_EQ(r.controls.shockText, "30");
}

TEST_F(QSeriesSessionTest, CancelEndsAReadAtTheNextSend) {
    SessionRig& r = Make(Model::Q1);
    sim::QSeriesFaults faults;
    // A line without an answer holds the queue at a known place, so the next send is its resend 5
    // s later. Running for 6 s passes that point, where the cancel is noticed.
    faults.silent = {"TMR"};
    r.unit.SetFaults(faults);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.link.Count("$KQC,,TMR,PGM,0") > 0; }, 1000));
    r.cancelled = true;
    r.Run(6000);
    EXPECT_EQ(r.link.Count("$KQC,,TMR,PGM,0"), 1);  // the resend was the next send
    EXPECT_TRUE(r.link.Logged(ids::IDS_INTEG_CANCELLED));
    // The flag must be cleared by the session, or the next sequence would be cancelled as soon as
    // it sends.
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.progressShown);
    EXPECT_TRUE(r.shown);  // a read ends with the window on screen
    EXPECT_FALSE(r.session.IsSequenceActive());
}

TEST_F(QSeriesSessionTest, CancelDuringAWriteLeavesTheWindowAsItWas) {
    SessionRig& r = Make(Model::Q2);
    // The first line leaves within this call, before the cancel is set. Its answer would bring the
    // second line, and there the write stops, so exactly one line has been sent.
    ASSERT_TRUE(r.session.WriteDevice());
    EXPECT_EQ(r.progressText.back(), ids::IDS_INTEG_WRITING);
    EXPECT_EQ(r.progressTotal, 10);
    r.cancelled = true;
    r.Run(100);
    EXPECT_EQ(r.link.Sent(), std::vector<std::string>{"$KQC,,CTL,OFF,OFF,OFF"});
    EXPECT_TRUE(r.link.Logged(ids::IDS_INTEG_CANCELLED));
    EXPECT_FALSE(r.shown);
    EXPECT_EQ(r.showCount, 0);
}

TEST_F(QSeriesSessionTest, LateModuleAnswersDoNotRestartTheQueue) {
    QSeriesSimConfig config;
    // The probes leave at 0, 2.5, 5 and 7.5 s, so their answers arrive at 12, 14.5, 17 and 19.5 s.
    // The read has already started without them at 10 s.
    config.gsmDelayMs = 12000;
    SessionRig& r = Make(Model::Q1, config);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 40000));
    r.Run(15000);  // every late READY has arrived
    EXPECT_EQ(r.Times("$KQC,,VER"), std::vector<uint64_t>{10000});
    for (const std::string& line : ReadSet()) EXPECT_EQ(r.link.Count(line.substr(0, line.size() - 2)), 1) << line;
    EXPECT_LE(r.maxProgressPos, 11);
    EXPECT_EQ(r.showCount, 1);

    // A keep-alive answered while a write runs: the write goes on to its end, once.
    r.link.sends.clear();
    // Together with the 15 s above this makes 60 s since the window appeared, just enough for one
    // keep-alive. Its answer takes another 12 s and therefore falls into the write below.
    r.Run(60000 - 15000);
    ASSERT_EQ(r.link.Sent(), std::vector<std::string>{kProbe});
    sim::QSeriesFaults faults;
    faults.silent = {"MOV"};  // the write is still at MOV when the READY comes
    r.unit.SetFaults(faults);
    ASSERT_TRUE(r.session.WriteDevice());
    ASSERT_TRUE(r.RunUntil([&] { return !r.session.IsSequenceActive(); }, 40000));
    const std::vector<std::string> sent = r.link.Sent();
    // One keep-alive, the ten lines of the write and four resends of the silent MOV make 15. A
    // queue started again by the late READY would show up as a second CTL line.
    ASSERT_EQ(sent.size(), 1u + 10u + 4u);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "$KQC,,CTL,OFF,OFF,OFF"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "$KQC,,MIC,BOTH"), 1);
    EXPECT_EQ(r.maxProgressPos, 11);  // 11 from the read, 10 from the write: never beyond the total
    EXPECT_EQ(r.showCount, 1);        // a write does not show the window
}

TEST_F(QSeriesSessionTest, HidingMidSequenceStopsIt) {
    SessionRig& r = Make(Model::Q1);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 5000));
    sim::QSeriesFaults faults;
    // The write stops at MOV and waits there, so the window is hidden while a line is unanswered
    // and its resend is due.
    faults.silent = {"MOV"};
    r.unit.SetFaults(faults);
    ASSERT_TRUE(r.session.WriteDevice());
    ASSERT_TRUE(r.RunUntil([&] { return r.link.Count("$KQC,,MOV,OFF,OFF,OFF,OFF,OFF") == 1; }, 1000));
    const size_t sentBefore = r.link.sends.size();
    r.Hide();
    EXPECT_FALSE(r.progressShown);
    EXPECT_EQ(r.link.LoggedCount(ids::IDS_INTEG_CANCELLED), 1u);
    EXPECT_FALSE(r.session.IsSequenceActive());
    // A late answer does not wake the hidden window's queue.
    r.session.ParseReply("$KQA,,MOV,OFF,OFF,OFF,OFF,OFF");
    // 70 s is longer than both the 5 s until a resend and the 60 s until a keep-alive, so a timer
    // left running would have sent something.
    r.Run(70000);
    EXPECT_EQ(r.link.sends.size(), sentBefore);
    for (int id : {1, 2, 3, 4, 6}) EXPECT_FALSE(clock.IsTimerSet(&r.session, id)) << id;
    // Hiding an idle window logs nothing.
    r.Hide();
    EXPECT_EQ(r.link.LoggedCount(ids::IDS_INTEG_CANCELLED), 1u);
}

TEST_F(QSeriesSessionTest, KeepAliveWhileShownAndIdle) {
    SessionRig& r = Make(Model::Q1);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 5000));
    // The link keeps clock times, so the start of the rig is subtracted. The 60 s count from the
    // last line sent, not from the moment the window was shown.
    const uint64_t lastSend = r.link.sends.back().first - r.start;
    r.link.sends.clear();
    r.RunUntil([&] { return !r.link.sends.empty(); }, 61000);
    ASSERT_EQ(r.link.Sent(), std::vector<std::string>{kProbe});
    EXPECT_NEAR(static_cast<double>(r.link.sends[0].first - r.start), static_cast<double>(lastSend + 60000), 20);
    EXPECT_FALSE(r.session.IsSequenceActive());
    // While the main window is busy nothing goes out.
    r.link.busy = true;
    r.link.sends.clear();
    // Covers two keep-alive periods, so it also shows that a skipped one is not made up for at the
    // next.
    r.Run(121000);
    EXPECT_TRUE(r.link.sends.empty());
    // An unanswered keep-alive gives the ping back after 5 s.
    QSeriesSimConfig silent;
    silent.gsm = sim::GsmBehaviour::Silent;
    SessionRig& s = Make(Model::Q1, silent);
    // Showing the window is enough to start the keep-alive; no read is needed. The rig used until
    // now no longer exists at this point.
    s.ShowWindow();
    s.Run(60000);
    const int before = s.link.resumePollingCalls;
    ASSERT_EQ(s.link.Count(kProbe), 1);
    s.Run(5000);
    EXPECT_EQ(s.link.resumePollingCalls, before + 1);
    EXPECT_TRUE(s.shown);
}

TEST_F(QSeriesSessionTest, JunkPrefixesAndShortRepliesStillAnswerTheirLines) {
    QSeriesSimConfig config;
    config.settings = SampleSettings();
    SessionRig& r = Make(Model::Q1, config);
    sim::QSeriesFaults faults;
    faults.junkPrefix = "\x7F#";
    // A short acknowledgement carries no values. It still settles its line, so MOV is sent once,
    // but the form keeps its own 30 although the unit is set to 45.
    faults.shortAcks = {"MOV", "SHK"};
    r.unit.SetFaults(faults);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 5000));
    EXPECT_EQ(r.link.Count("$KQC,,MOV"), 1);
    EXPECT_TRUE(r.controls.permA);           // from a prefixed reply
    EXPECT_FALSE(r.controls.movementA);      // a short reply changes nothing
    EXPECT_EQ(r.controls.shockText, "30");
    EXPECT_EQ(r.controls.micMode, MicInternal);
}

TEST_F(QSeriesSessionTest, BrokenRepliesChangeNothingThatCannotBeRead) {
    SessionRig& r = Make(Model::Q2);
    // Differs from the form's initial value, so a reply that wrongly resets the timer to its
    // defaults would be noticed as well.
    r.controls.timers[1].durationStep = 3;
    const QSeriesForm before = r.controls;
    // Replies with no fields, too few fields, an unknown type or event records without a download.
    // The -1 and the twenty-digit number stand where a timer number or a slot is read, and must be
    // rejected before they are used as an index.
    const char* lines[] = {
        "",  "$", "$KQA", "$KQA,,", ",,,,", "$KQA,,CTL,ON,1", "$KQA,,TMR,PGM,-1,20240101,000000,0,0,ON,1,ON",
        "$KQA,,TMR,PGM,12345678901234567890,x,x,x,x,x,x,x", "$KQA,,TRG,x,A,B,C,D,E,F,G", "$KQA,,DNL,EVT,IDX,-1",
        "$KQA,,DNL,EVT,IDX,12345678901234567890", "$KQA,,DNL,EVT,RNG,-1", "$KQA,,DNL,EVT,RNG,END", "$KQA,,VLT,,-1",
        "$KQA,,VLT,,12345678901234567890", "$KQA,,VLT", "0252E1C3A5", "FFFFFFFF", "$QSA,,FON", "$QSA,,FON,PRM",
        "\x01\x02\x03", "$KQX,,CTL,ON,1,ON",
    };
    for (const char* line : lines) r.session.ParseReply(line);
    EXPECT_EQ(r.controls, before);
    EXPECT_TRUE(r.link.Sent().empty());
    // Echo may be switched off only by a download that is running; otherwise nothing would switch
    // it on again.
    EXPECT_FALSE(r.link.echoSuppressed);
    // The bad indexes were noted in the log, made safe.
    EXPECT_NE(r.link.commsLog.find("\"-1\""), std::string::npos);
    EXPECT_NE(r.link.commsLog.find("\"12345678901234567890\""), std::string::npos);
}

TEST_F(QSeriesSessionTest, WriteThenReadBackGivesTheSameForm) {
    for (Model model : {Model::Q1, Model::Q2}) {
        SessionRig& r = Make(model);
        r.session.ReadDevice();
        ASSERT_TRUE(r.RunUntil([&] { return r.shown; }, 5000));
        QSeriesForm& f = r.controls;
        // Output 2 and the reaction name are filled in for the Q2 alone. On the Q1 they keep their
        // initial values, so the same comparison works for both models.
        f.timers[2] = {DateTime(2026, 2, 28), DateTime::TimeOfDay(6, 45, 0), 5, 1, true, true, model == Model::Q2,
                       false};
        f.shockText = "200";
        f.voltageText = "11.5";
        f.movementCall = {true, "D0049301234"};
        f.movementPlain = {true, "0172555"};
        f.inputCall = {true, "0301234"};
        f.inputPlain = {true, "112"};
        f.movementOut2 = model == Model::Q2;
        if (model == Model::Q2) f.reactionName = "DOOR 2";
        f.micMode = MicExternal;
        // A copy is needed, because f refers to the form that is cleared and read anew below.
        const QSeriesForm written = f;
        ASSERT_TRUE(r.session.WriteDevice());
        ASSERT_TRUE(r.RunUntil([&] { return !r.session.IsSequenceActive(); }, 5000));
        EXPECT_EQ(r.unit.Settings().shock, "200");
        EXPECT_EQ(r.unit.Settings().timers[2][0], "20260228");
        // With the form back at its initial values, the fields compared below must have come from
        // the unit. Timer 4 is carried over by hand, so the read is not expected to restore it.
        r.controls = QSeriesForm{};
        r.controls.timers[4] = written.timers[4];
        r.session.ReadDevice();
        // The window is already on screen from the first read, so its visibility says nothing here
        // and the end of the sequence is awaited.
        ASSERT_TRUE(r.RunUntil([&] { return !r.session.IsSequenceActive(); }, 5000));
        EXPECT_EQ(r.controls, written) << (model == Model::Q1 ? "Q1" : "Q2");
        EXPECT_TRUE(r.unit.BadHostLines().empty());
        // Output 1 on a timer and input numbers in use: the Q1 asks (and the default answer is yes).
        EXPECT_EQ(prompt.History().size(), model == Model::Q1 ? 1u : 0u);
        prompt.ClearHistory();
    }
}

TEST_F(QSeriesSessionTest, FormsThatCannotBeSentAreRefusedWithAMessage) {
    SessionRig& r = Make(Model::Q2);
    struct Case { void (*change)(QSeriesForm&); int control; };
    // A comma inside a number would add a field and shift those after it. A line end would close
    // the command early, and the unit would take the rest as a command of its own. A shock value
    // of 0 lies below the permitted range.
    const Case cases[] = {
        {[](QSeriesForm& f) { f.inputCall = {true, "0172,OFF"}; }, ids::IDC_Q_TRG_CALL},
        {[](QSeriesForm& f) { f.movementPlain = {true, "0172\r$KQC,,POW,0"}; }, ids::IDC_Q_MOV_PLAIN},
        {[](QSeriesForm& f) { f.reactionName = "OPEN\r\n$KQC,,POW,0"; }, ids::IDC_Q_TRG_NAME},
        {[](QSeriesForm& f) { f.shockText = "0"; }, ids::IDC_Q_SHOCK},
    };
    for (const Case& c : cases) {
        r.controls = QSeriesForm{};
        c.change(r.controls);
        prompt.ClearHistory();
        EXPECT_FALSE(r.session.WriteDevice());
        ASSERT_EQ(prompt.History().size(), 1u);
        EXPECT_FALSE(prompt.History()[0].text.empty());
        // The focus goes to the field at fault, so the user sees which entry the message means.
        EXPECT_EQ(r.focused, c.control);
        EXPECT_TRUE(r.link.Sent().empty());
        EXPECT_FALSE(r.progressShown);
    }
    // The history is cleared in each round, so this is the message about the shock value, which
    // names the upper limit 255.
    EXPECT_NE(prompt.History()[0].text.find("255"), std::string::npos);
}

TEST_F(QSeriesSessionTest, TheQ1AsksBeforeAWriteWhereOutputAndInputMeet) {
    SessionRig& r = Make(Model::Q1);
    // Output 1 on a timer together with an input number in use is the combination that makes the
    // Q1 ask. After No nothing may have been sent; after Yes the first line leaves at once, and
    // the others wait for its answer.
    r.controls.timers[1].out1 = true;
    r.controls.inputPlain = {true, "112"};
    prompt.QueueAnswer(platform::IDNO);
    EXPECT_FALSE(r.session.WriteDevice());
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_EQ(prompt.History()[0].text, platform::LoadResString(ids::IDS_Q_WRITE_QUESTION));
    EXPECT_EQ(prompt.History()[0].style & platform::MB_TYPEMASK, platform::MB_YESNO);
    EXPECT_TRUE(r.link.Sent().empty());
    prompt.QueueAnswer(platform::IDYES);
    EXPECT_TRUE(r.session.WriteDevice());
    EXPECT_EQ(r.link.Sent().size(), 1u);
}

TEST_F(QSeriesSessionTest, EraseAndPowerOffAskFirst) {
    SessionRig& r = Make(Model::Q1);
    r.unit.LogEvents({{100, 1, "A"}});
    // The answers are queued in advance and used up in order, one for each question. After two
    // times No the link must still be silent.
    prompt.QueueAnswer(platform::IDNO);
    prompt.QueueAnswer(platform::IDNO);
    r.session.ClearEventLog();
    r.session.PowerOff();
    EXPECT_TRUE(r.link.Sent().empty());
    EXPECT_EQ(prompt.History().size(), 2u);
    prompt.QueueAnswer(platform::IDYES);
    prompt.QueueAnswer(platform::IDYES);
    r.session.ClearEventLog();
    r.session.PowerOff();
    r.Run(50);
    EXPECT_EQ(r.link.Sent(), (std::vector<std::string>{"$KQC,,DNL,EVT,CLR", "$KQC,,POW,0"}));
    EXPECT_TRUE(r.unit.SurvivingEvents().empty());
    EXPECT_TRUE(r.unit.PoweredOff());
}

TEST_F(QSeriesSessionTest, MicrophoneMenuChangesTheModeOnlyThroughTheUnitsAnswer) {
    SessionRig& r = Make(Model::Q2);
    r.session.SetMicMode(MicExternal);
    // Sending alone leaves the form at its initial value. It changes with the unit's answer 20 ms
    // later, so the menu does not show a mode that the unit has not confirmed.
    EXPECT_EQ(r.controls.micMode, MicBoth);
    EXPECT_EQ(r.link.Sent(), std::vector<std::string>{"$KQC,,MIC,EXT"});
    r.Run(20);
    EXPECT_EQ(r.controls.micMode, MicExternal);
}

// Builds the expected list straight from the unit's events, without the decoder under test; only
// the text is converted to UTF-8.
std::vector<QSeriesEvent> AsDecoded(const std::vector<sim::QSeriesSimEvent>& events) {
    std::vector<QSeriesEvent> out;
    for (const auto& e : events) out.push_back({e.seconds, e.id, qseries_test::TextAsUtf8(e.text)});
    return out;
}

TEST_F(QSeriesSessionTest, EventDownloadOfAWrappedLogListsEverySurvivingEventInOrder) {
    SessionRig& r = Make(Model::Q1);
    const std::vector<sim::QSeriesSimEvent> logged = qseries_test::ManyEvents(1500, 7);
    const size_t overWrap = qseries_test::LogWithAnEventOverTheWrap(r.unit, logged);
    // An index equal to the size would mean that no event runs from the last slot into slot 0. The
    // test would then pass without having tried the join across the wrap.
    ASSERT_LT(overWrap, logged.size());
    const std::vector<QSeriesEvent> expected = AsDecoded(r.unit.SurvivingEvents());
    ASSERT_NE(std::find(expected.begin(), expected.end(), AsDecoded({logged[overWrap]})[0]), expected.end());
    // Makes sure that enough events are left for the comparison to mean something after the older
    // ones were overwritten.
    ASSERT_GT(expected.size(), 300u);
    r.session.DownloadEvents();
    ASSERT_TRUE(r.RunUntil([&] { return r.downloads == 1; }, 5000));
    EXPECT_EQ(r.events, expected);
    EXPECT_FALSE(r.link.echoSuppressed);
    EXPECT_FALSE(r.session.IsEventDownloadRunning());
    // Every event line reached the communications log, in the same order.
    std::string lines;
    for (const QSeriesEvent& e : expected) lines += FormatEventLine(e);
    EXPECT_EQ(r.link.commsLog, lines);
    const std::vector<std::string> sent = r.link.Sent();
    ASSERT_EQ(sent.size(), 3u);
    // The newest slot is a position and the range asks for a count, so slot n needs n + 1 records
    // from slot 0.
    EXPECT_EQ(sent[1], "$KQC,,DNL,EVT,RNG,0," + std::to_string(r.unit.NewestSlot() + 1));
    EXPECT_TRUE(r.unit.BadHostLines().empty());
}

TEST_F(QSeriesSessionTest, EventRecordsKeepThePingAwayAndSilenceEndsTheDownload) {
    SessionRig& r = Make(Model::Q2);
    r.unit.LogEvents(qseries_test::ManyEvents(20, 3));
    sim::QSeriesFaults faults;
    // The unit falls silent after five records without an END, so nothing but the silence timer
    // can finish the download.
    faults.recordsBeforeSilence = 5;
    r.unit.SetFaults(faults);
    r.session.DownloadEvents();
    r.Run(20);
    EXPECT_TRUE(r.link.echoSuppressed);
    EXPECT_TRUE(r.session.IsEventDownloadRunning());
    EXPECT_EQ(r.link.pollingResumed, 0);  // record lines are taken with more to come
    EXPECT_EQ(r.session.ParseReply("0252E1C3A5F0"), 1);
    // The silence limit is 10 s. At 9.9 s after the last record the download is still open, and
    // 200 ms later it has ended and delivered the events that came.
    r.Run(9900);
    EXPECT_EQ(r.downloads, 0);
    r.Run(200);
    EXPECT_EQ(r.downloads, 1);
    EXPECT_FALSE(r.link.echoSuppressed);
    EXPECT_FALSE(r.events.empty());
}

TEST_F(QSeriesSessionTest, EventDownloadCopesWithBadRecords) {
    SessionRig& r = Make(Model::Q1);
    r.unit.LogEvents({{100, 1, "FIRST"}});
    r.unit.SetSlot(1, "THIS IS NOT HEX AT ALL, NOT EVEN CLOSE, NOT EVEN A LITTLE BIT!!!!");
    r.unit.SetSlot(2, sim::QSeriesSim::EncodeEvent({200, 2, std::string(60, 'o')})[1]);  // orphan
    r.unit.SetSlot(3, "02");
    // Makes 401 records, which fill slots 4 to 404, so LAST goes into slot 405. The newest slot is
    // set to the same number by hand, because writing a slot directly does not log an event.
    const std::vector<std::string> huge = sim::QSeriesSim::EncodeEvent({300, 3, std::string(18 + 400 * 24, 'h')});
    for (size_t i = 0; i < huge.size(); ++i) r.unit.SetSlot(static_cast<int>(4 + i), huge[i]);
    r.unit.SetSlot(static_cast<int>(4 + huge.size()), sim::QSeriesSim::EncodeEvent({400, 4, "LAST"})[0]);
    r.unit.SetNewestSlot(static_cast<int>(4 + huge.size()));
    r.session.DownloadEvents();
    ASSERT_TRUE(r.RunUntil([&] { return r.downloads == 1; }, 5000));
    // FIRST, the empty one, the huge one and LAST. The line that is not hexadecimal and the orphan
    // give nothing, and neither disturbs the records after it.
    ASSERT_EQ(r.events.size(), 4u);
    EXPECT_EQ(r.events[0].text, "FIRST");
    EXPECT_EQ(r.events[1].text, "");  // "02": a start record without text
    EXPECT_EQ(r.events[2].text.size(), kMaxEventText);
    EXPECT_EQ(r.events[3].text, "LAST");
}

TEST_F(QSeriesSessionTest, IndexOutsideTheRingIsLoggedAndNothingIsAsked) {
    SessionRig& r = Make(Model::Q1);
    sim::QSeriesFaults faults;
    // The ring ends at slot 999, so no range can be formed from 1500. The download ends after its
    // index request, and the rejected value appears in the log.
    faults.indexAnswer = "1500";
    r.unit.SetFaults(faults);
    r.session.DownloadEvents();
    r.Run(100);
    EXPECT_EQ(r.link.Sent(), std::vector<std::string>{"$KQC,,DNL,EVT,IDX"});
    EXPECT_NE(r.link.commsLog.find("1500"), std::string::npos);
    EXPECT_FALSE(r.session.IsEventDownloadRunning());
}

}  // namespace
