// The PX1 window's session against the simulated unit on the virtual
// clock: the read sequence with and without the network right, resends and
// give-ups, refusals, sequences that refuse to start over a running one,
// hiding mid-sequence, the offline mode, the advanced send and the PIN
// reset, and the settings files through the choosers.
#include "storeforward/px1/PX1Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/VirtualClock.h"
#include "storeforward/px1/PX1DevicePin.h"
#include "tests/integrations/qseries/QSeriesSimLink.h"
#include "tests/platform/TempFolder.h"
#include "tests/sim/px1/PX1Sim.h"
#include "tests/storeforward/px1/PX1TestStrings.h"

namespace {

using namespace px1;
using qseries_test::SimLink;

// The window's part: its controls (settings without the advanced values),
// its progress window and its visibility; the main window's services.
class SessionRig : public PX1SessionHost {
public:
    // Members are built in the order they are declared, not in the order of this list: the unit,
    // then the link on it, then the session. The session gets this host while controls,
    // refusedRights and the counters below it are not built yet, so a member that the session's
    // constructor needs has to be declared above it.
    SessionRig(sim::PX1SimConfig config, platform::VirtualClock& clock)
        : clock(clock), unit(std::move(config)), link(unit), session(*this), start(clock.NowMs()) {
        // The date seen by the session is fixed apart from the virtual clock that times the
        // resends. The timer rows of 2031 in the tests below lie after it, whatever day the tests
        // run.
        session.SetNowSource([] { return int64_t{1700000000}; });  // November 2023
    }

    void SendToDevice(const std::string& line) override { link.Send(line); }
    void LogStringId(int id) override { link.LogStringId(id); }
    void ResumePolling() override { ++link.resumePollingCalls; }
    // One refused bit is enough to refuse a mask of several. With refusedRights at 0 every action
    // is allowed.
    bool IsActionAllowed(uint32_t mask) override { return (mask & refusedRights) == 0; }
    void ScheduleReconnect() override { ++reconnects; }
    void ShowProgress(int textId, int total) override {
        progressShown = true;
        progressText = textId;
        progressTotal = total;
    }
    void SetProgressPos(int pos) override { progressPos = pos; }
    void HideProgress() override { progressShown = false; }
    bool IsProgressCancelled() override { return cancelled; }
    void ClearProgressCancelled() override { cancelled = false; }
    void ShowWindow() override { ++shown; }
    // The advanced values are not on the controls, so the session's own are put aside and restored
    // after the copy. Without that, each pull would replace them with whatever controls.advanced
    // holds.
    void PullSettings(PX1Settings& s) override {
        const PX1AdvancedValues advanced = s.advanced;
        s = controls;
        s.advanced = advanced;
    }
    void PushSettings(const PX1Settings& s) override { controls = s; }
    void OnModeChanged(int mode) override { modes.push_back(mode); }

    // Hands over the unit's lines until it has nothing more to say.
    void Deliver() {
        // A reply can make the session send its next line, and the unit's answer to that is
        // waiting by the next pass. The loop therefore runs a whole sequence through without
        // moving the clock, as long as the unit answers.
        while (link.Deliver([this](const std::string& line) { return session.ParseReply(line); }) > 0) {
        }
    }
    // Lines are delivered before the clock first moves, so a sequence that is answered at once
    // ends at 0 ms. After that the time goes on in steps of 10 ms, up to 10 virtual minutes by
    // default. False means the limit was reached; a predicate that is never true simply lets
    // limitMs pass.
    bool RunUntil(const std::function<bool()>& pred, uint64_t limitMs = 600000) {
        Deliver();
        for (uint64_t t = 0; t < limitMs && !pred(); t += 10) {
            clock.Advance(10);
            Deliver();
        }
        return pred();
    }
    // A sequence also ends when lines were given up, so true does not mean that the unit answered
    // them all.
    bool RunToEnd() { return RunUntil([this] { return !session.IsSequenceActive(); }); }
    // The unit's lines sent, without their line ends.
    std::vector<std::string> Sent() const { return link.Sent(); }

    platform::VirtualClock& clock;
    sim::PX1Sim unit;
    SimLink link;
    PX1Session session;
    // SendTimes counts from here. The clock belongs to the fixture and runs on from one rig to the
    // next, so absolute times would depend on what ran before.
    uint64_t start;
    PX1Settings controls = PX1Settings::Initial();
    uint32_t refusedRights = 0;
    int reconnects = 0;
    bool progressShown = false;
    int progressText = 0, progressTotal = 0, progressPos = 0;
    bool cancelled = false;
    int shown = 0;
    std::vector<int> modes;
};

// Each test runs on one virtual clock and one scripted prompt, which are set for the whole
// platform layer in SetUp. Rigs come and go on top of them through Make, while the time and the
// prompt's history carry on.
class PX1SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
        px1_test::LoadPX1Strings();
    }
    void TearDown() override {
        // The rig goes first, while the clock and the prompt are still set, so its session never
        // outlives what it runs on.
        rig.reset();
        platform::SetPrompt(nullptr);
        platform::SetClock(nullptr);
    }
    SessionRig& Make(sim::PX1SimConfig config = {}) {
        // The new rig is built before the assignment destroys the old one. A reference from an
        // earlier Make is dangling afterwards, so whatever is still needed from the old rig has to
        // be copied first.
        rig = std::make_unique<SessionRig>(std::move(config), clock);
        return *rig;
    }
    // Counts every entry of the history, file choosers as well as messages.
    size_t Messages() const { return prompt.History().size(); }
    std::string LastMessage() const { return prompt.History().empty() ? std::string() : prompt.History().back().text; }

    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
    std::unique_ptr<SessionRig> rig;
};

// ReadQueries gives lines with their line ends while the link's record has none. A line without CR
// or LF stays whole, since substr then gets npos as its length.
std::vector<std::string> Trimmed(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(l.substr(0, l.find_first_of("\r\n")));
    return out;
}

TEST_F(PX1SessionTest, TheReadAsksEveryQueryInOrderAndShowsTheWindowAtTheEnd) {
    for (bool network : {true, false}) {
        SCOPED_TRACE(network ? "network right" : "no network right");
        SessionRig& r = Make();
        if (!network) r.refusedRights = RightsNetworkSettings;
        r.session.ReadDevice();
        EXPECT_TRUE(r.progressShown);
        EXPECT_EQ(r.progressText, ids::IDS_INTEG_READING);
        // Four queries are asked only with the network right, so the progress runs to 16 or to 12.
        EXPECT_EQ(r.progressTotal, network ? 16 : 12);
        ASSERT_TRUE(r.RunToEnd());
        EXPECT_EQ(r.Sent(), Trimmed(ReadQueries(network)));
        EXPECT_EQ(r.shown, 1);
        EXPECT_FALSE(r.progressShown);
        EXPECT_EQ(r.progressPos, network ? 16 : 12);
        EXPECT_GE(r.link.resumePollingCalls, 1);
        // Every query answered at once: no resend, nothing given up.
        EXPECT_EQ(r.clock.NowMs(), r.start);
        EXPECT_FALSE(r.link.Logged(ids::IDS_INTEG_COMMAND_GIVEN_UP));
        EXPECT_EQ(r.controls.motionValue, "30");
        // Slot 3 is the FTP host. Without the right the FTP query is not sent, so host and
        // password both stay empty although the unit holds them.
        EXPECT_EQ(r.session.AdvancedValues()[3], network ? "ftp.example.org" : "");
        EXPECT_EQ(r.session.AdvancedValues()[kPX1FtpPasswordSlot], network ? "secret-ftp" : "");
    }
}

TEST_F(PX1SessionTest, AnUnansweredLineGoesFiveTimesEightSecondsApartThenTheNextFollows) {
    SessionRig& r = Make();
    sim::PX1SimFaults f;
    // Five ignored lines use up all the sends of GEN: at 0, 8, 16, 24 and 32 s. The last one gets
    // its 8 s too, so GEN is given up and MOV goes out at 40 s. The queries ahead of GEN are
    // answered at once and add no time.
    f.ignoreFirst["GEN"] = 5;
    r.unit.SetFaults(f);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunToEnd());
    EXPECT_EQ(r.link.SendTimes("$KSC,,GEN", r.start), (std::vector<uint64_t>{0, 8000, 16000, 24000, 32000}));
    EXPECT_EQ(r.link.SendTimes("$KSC,,MOV", r.start), (std::vector<uint64_t>{40000}));
    EXPECT_EQ(r.link.LoggedCount(ids::IDS_INTEG_COMMAND_GIVEN_UP), 1u);
    EXPECT_EQ(r.shown, 1);
}

TEST_F(PX1SessionTest, ARefusalLeavesTheLinePendingUntilItsTimeOut) {
    SessionRig& r = Make();
    sim::PX1SimFaults f;
    // A refusal is neither an answer nor a reason to give up. The line stays pending, goes out
    // again after 8 s, and TGR behind it has to wait.
    f.refuse.insert("VLT");
    r.unit.SetFaults(f);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunUntil([&] { return r.link.Count("$KSC,,VLT") == 2; }));
    EXPECT_EQ(r.link.SendTimes("$KSC,,VLT", r.start), (std::vector<uint64_t>{0, 8000}));
    EXPECT_EQ(r.link.Count("$KSC,,TGR,0"), 0);
    // Two of the five sends are used, so the next resend of VLT still finds a unit that answers,
    // and the queue moves on to TGR.
    r.unit.SetFaults({});
    ASSERT_TRUE(r.RunToEnd());
    EXPECT_EQ(r.link.Count("$KSC,,TGR,0"), 1);
}

TEST_F(PX1SessionTest, WriteFormatClockAndSendWaitForARunningSequence) {
    SessionRig& r = Make();
    sim::PX1SimFaults f;
    f.silent = true;
    r.unit.SetFaults(f);
    r.session.ReadDevice();
    // 100 ms is far below the 8 s to a resend, so the number of lines sent can change only through
    // the calls below.
    r.RunUntil([] { return false; }, 100);
    const size_t before = r.Sent().size();
    EXPECT_FALSE(r.session.WriteSettings());
    EXPECT_FALSE(r.session.FormatUnit());
    EXPECT_FALSE(r.session.SyncTime(2, DateTime(2024, 5, 17, 10, 0, 0)));
    EXPECT_FALSE(r.session.SendAdvanced(r.session.AdvancedValues()));
    EXPECT_FALSE(r.session.ResetPin("6193"));
    EXPECT_EQ(r.Sent().size(), before);
    // Each of the five refused calls tells the user once.
    ASSERT_EQ(Messages(), 5u);
    EXPECT_EQ(LastMessage(), platform::LoadResString(ids::IDS_PX1_BUSY));
    // The read goes on where it was.
    EXPECT_EQ(*r.session.Queue().PendingLine(), "$KSC,,VER\r\n");
}

TEST_F(PX1SessionTest, AReadStartsAfreshAndHidingStopsItAndResumesPolling) {
    SessionRig& r = Make();
    sim::PX1SimFaults f;
    f.silent = true;
    r.unit.SetFaults(f);
    r.session.ReadDevice();
    r.RunUntil([] { return false; }, 20000);
    // 20 s cover the sends at 0, 8 and 16 s. The line is still pending, as it may go five times.
    EXPECT_EQ(r.link.Count("$KSC,,VER"), 3);
    // A second read does not run on behind the leftovers of the first.
    r.session.ReadDevice();
    EXPECT_EQ(r.session.Queue().Lines().size(), 16u);
    // The count of sends starts again with the new read, so the three sends of the first do not
    // use up its five.
    EXPECT_EQ(r.session.Queue().SendsOfPending(), 1);

    const int polls = r.link.resumePollingCalls;
    r.session.OnHidden();
    EXPECT_FALSE(r.session.IsSequenceActive());
    EXPECT_FALSE(r.progressShown);
    EXPECT_EQ(r.link.resumePollingCalls, polls + 1);
    EXPECT_EQ(r.reconnects, 0) << "connected: the link stays as it is";
    const size_t sent = r.Sent().size();
    // A pending line would be resent and given up within 40 s, so one minute of silence shows that
    // no timer is left running.
    r.RunUntil([] { return false; }, 60000);
    EXPECT_EQ(r.Sent().size(), sent) << "nothing is resent after the window was hidden";
}

TEST_F(PX1SessionTest, OfflineTheWindowShowsAtOnceAndLeavingItOpensTheLinkAgain) {
    SessionRig& r = Make();
    r.session.SetMode(PX1Offline);
    EXPECT_EQ(r.modes.back(), PX1Offline);
    r.session.ReadDevice();
    EXPECT_EQ(r.shown, 1);
    EXPECT_TRUE(r.Sent().empty());
    // Offline there is no sequence whose end could resume the polling, so the read does it itself.
    EXPECT_EQ(r.link.resumePollingCalls, 1);
    // Nothing goes out offline.
    EXPECT_FALSE(r.session.WriteSettings());
    EXPECT_FALSE(r.session.FormatUnit());
    EXPECT_FALSE(r.session.SendAdvanced(r.session.AdvancedValues()));
    EXPECT_FALSE(r.session.ResetPin("6193"));
    EXPECT_TRUE(r.Sent().empty());
    r.session.OnHidden();
    // Hiding the window asks for the link only when the mode was offline; the test above expects
    // no reconnect when connected.
    EXPECT_EQ(r.reconnects, 1);
}

TEST_F(PX1SessionTest, WriteSendsTheTenLinesAndTheUnitHoldsThem) {
    SessionRig& r = Make();
    r.controls.general = {false, true, false};
    // The group's values are upload, record and notify, in that order, so this row is sent as
    // UPL,SMS. Interval index 4 goes out as 3600 seconds, while the repeat is already in seconds.
    r.controls.timers[1] = {{true, false, true}, DateTime(2031, 6, 1), DateTime::TimeOfDay(6, 30, 0), 4, 86400};
    r.controls.triggers[0].notify = true;
    r.controls.motionValue = "45";
    // A decimal comma is accepted, and the voltage goes out in tenths: 12,5 becomes 125. The
    // separator never reaches the line, where it would split the field.
    r.controls.voltageValue = "12,5";
    ASSERT_TRUE(r.session.WriteSettings());
    EXPECT_EQ(r.progressText, ids::IDS_INTEG_WRITING);
    ASSERT_TRUE(r.RunToEnd());
    EXPECT_EQ(r.shown, 0) << "a write leaves the window as it is";
    const std::vector<std::string> sent = r.Sent();
    // One line each for GEN, MOV and VLT, two for the triggers and five for the timer rows, so row
    // 1 is found at index 6. The settings file puts the timer rows directly after GEN instead.
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent[0], "$KSC,,GEN,REC,OFF");
    EXPECT_EQ(sent[2], "$KSC,,VLT,OFF,OFF,,,OFF,125,");
    EXPECT_EQ(sent[3], "$KSC,,TGR,0,OFF,ON,,");
    EXPECT_EQ(sent[6], "$KSC,,TMR,PGM,1,UPL,SMS,20310601,063000,3600,86400,");
    const sim::PX1SimConfig held = r.unit.Config();
    EXPECT_EQ(held.motionValue, "45");
    EXPECT_EQ(held.voltageValue, "125");
    EXPECT_EQ(held.timers[1].time, "063000");
}

TEST_F(PX1SessionTest, NothingMalformedGoesOut) {
    SessionRig& r = Make();
    // The first and third case lie just beyond a limit, the other two would change the shape of
    // the line. A line break inside the voltage would end the VLT line early and let the rest go
    // out as an FMT command of its own.
    const struct {
        const char* name;
        std::function<void(PX1Settings&)> change;
    } cases[] = {
        {"motion out of range", [](PX1Settings& s) { s.motionValue = "256"; }},
        {"motion with a comma", [](PX1Settings& s) { s.motionValue = "1,2"; }},
        {"voltage beyond 25.5", [](PX1Settings& s) { s.voltageValue = "25.6"; }},
        {"voltage no number", [](PX1Settings& s) { s.voltageValue = "12\r\n$KSC,,FMT"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PX1Settings s = PX1Settings::Initial();
        c.change(s);
        r.controls = s;
        EXPECT_FALSE(r.session.WriteSettings());
    }
    EXPECT_TRUE(r.Sent().empty());
    // Each refused write gives one message, and none of them leaves part of its lines behind in
    // the link.
    EXPECT_EQ(Messages(), std::size(cases));

    // With the controls back at their initial values, the password is the only thing left to
    // refuse.
    r.controls = PX1Settings::Initial();
    PX1AdvancedValues values = r.session.AdvancedValues();
    // A comma would start a new field, a CR would end the line and a dollar sign would begin
    // another one. The last value holds a plain control character; the y after it is no hex digit,
    // so the escape ends where it should.
    for (const char* bad : {"pa,ss", "pa\rss", "pa$ss", "x\x01y"}) {
        values[kPX1FtpPasswordSlot] = bad;
        EXPECT_FALSE(r.session.SendAdvanced(values));
    }
    values[kPX1FtpPasswordSlot] = std::string(300, 'p');
    EXPECT_FALSE(r.session.SendAdvanced(values));
    EXPECT_TRUE(r.Sent().empty());
    // The message names the slot by its number, 2 for the FTP password, and the rig has read
    // nothing, so the stored value is still empty below.
    EXPECT_NE(LastMessage().find("advanced value 2"), std::string::npos) << LastMessage();
    EXPECT_EQ(r.session.AdvancedValues()[kPX1FtpPasswordSlot], "") << "a refused send changes nothing";
}

TEST_F(PX1SessionTest, GarbageInRepliesLeavesTheSettingsAsTheyWere) {
    sim::PX1SimConfig c;
    // Only the group of this row can be read. Fields are judged one by one, so REC is taken while
    // the date, time, interval and repeat are not.
    c.timers[2] = {"REC", "SMS", "2024x101", "25:61:00", "12ab", "-5"};
    SessionRig& r = Make(c);
    sim::PX1SimFaults f;
    // Here too the group UPL,SMS counts although 99999 is no valid motion value, which is why
    // motion.upload is true below and the value still 30. The FTP reply has three values in place
    // of five and is passed over whole, its readable host included.
    f.replaceReply["MOV"] = "$KSA,PX1-0007,MOV,UPL,SMS,,,99999";
    f.replaceReply["VLT"] = "$KSA,PX1-0007,VLT,OFF,OFF,,,1e9,abc,";
    f.replaceReply["FTP"] = "$KSA,PX1-0007,FTP,host,21,user";
    r.unit.SetFaults(f);
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunToEnd());
    const PX1TimerRow& row = r.controls.timers[2];
    EXPECT_TRUE(row.group.record);
    EXPECT_EQ(row.date, DateTime(2000, 1, 1));
    EXPECT_EQ(row.time, DateTime::TimeOfDay(0, 0, 0));
    EXPECT_EQ(row.intervalIndex, 0);
    EXPECT_EQ(row.repeatSeconds, 0u);
    EXPECT_EQ(r.controls.motionValue, "30");
    EXPECT_TRUE(r.controls.motion.upload);
    EXPECT_EQ(r.controls.voltageValue, "13.5");
    EXPECT_TRUE(r.session.AdvancedValues()[3].empty()) << "a short FTP reply changes no value";
    // What came back garbled goes out again as a well-formed line.
    ASSERT_TRUE(r.session.WriteSettings());
    ASSERT_TRUE(r.RunToEnd());
    // HostLines holds the queries of the read and the lines of the write. A lower-case letter,
    // colon or minus sign carried over from the garbled fields would show up here.
    for (const std::string& line : r.unit.HostLines())
        EXPECT_EQ(line.find_first_not_of("$,.+0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << line;
}

TEST_F(PX1SessionTest, TheAdvancedSendGoesInItsOrderAndThePinResetUsesTheSetting) {
    SessionRig& r = Make();
    // Slots do not follow the order of the lines. FTP takes host, port, user, password and path
    // from slots 3, 4, 1, 2 and 5; slot 0 goes into the VLT line as tenths, 9 into SEGSIZE and 10
    // into NOT. An empty port is sent as an empty field, an empty path as OFF.
    PX1AdvancedValues v{};
    v[0] = "12.5";
    v[1] = "user";
    v[2] = "pw";
    v[3] = "host";
    v[9] = "20";
    v[10] = "+44123";
    ASSERT_TRUE(r.session.SendAdvanced(v));
    ASSERT_TRUE(r.RunToEnd());
    EXPECT_EQ(r.Sent(), (std::vector<std::string>{"$KSC,,FTP,host,,user,pw,OFF", "$KSC,,PPP,OFF,OFF,OFF",
                                                  "$KSC,,SEGSIZE,20", "$KSC,,VLT,,,,,125,", "$KSC,,NOT,+44123,OFF"}));
    // The values are the window's now, as the unit acknowledged them (an
    // empty port leaves the unit's own).
    EXPECT_EQ(r.session.AdvancedValues()[kPX1FtpPasswordSlot], "pw");
    EXPECT_EQ(r.session.AdvancedValues()[4], "21");
    EXPECT_EQ(r.unit.Config().voltageSlot, "125");

    platform_test::TempFolder folder;
    const std::string ini = folder.Path() + "/corvane2.ini";
    std::ofstream(ini) << "[Options]\nDefaultPIN=2468\n";
    platform::SetProfilePath(ini);
    // The advanced lines are dropped from the record, so that Sent holds the reset alone.
    r.link.sends.clear();
    ASSERT_TRUE(r.session.ResetPin(DefaultDevicePin()));
    ASSERT_TRUE(r.RunToEnd());
    // The new PIN goes out twice in the one line, and the unit takes it over.
    EXPECT_EQ(r.Sent(), (std::vector<std::string>{"$KSC,PWD,2468,2468"}));
    EXPECT_EQ(r.unit.Config().pin, "2468");
    EXPECT_FALSE(r.link.Logged(ids::IDS_INTEG_COMMAND_GIVEN_UP)) << "the unit's PWD answer ends the reset";
    // A setting that is no PIN counts as not configured.
    std::ofstream(ini) << "[Options]\nDefaultPIN=24,8\n";
    platform::SetProfilePath(ini);
    EXPECT_EQ(DefaultDevicePin(), "6193");
    platform::SetProfilePath({});
}

TEST_F(PX1SessionTest, SettingsFilesGoThroughTheChoosersWithTheRightsOfTheLock) {
    platform_test::TempFolder folder;
    const std::string path = folder / "unit.set";
    SessionRig& r = Make();
    // The read fills in the advanced values, so the file saved below has network lines for the two
    // loads to take or pass over.
    r.session.ReadDevice();
    ASSERT_TRUE(r.RunToEnd());
    r.controls.timers[0] = {{false, true, false}, DateTime(2031, 1, 2), DateTime::TimeOfDay(8, 0, 0), 4, 0};
    prompt.QueuePath(path);
    ASSERT_TRUE(r.session.SaveSettingsFile());
    ASSERT_FALSE(prompt.History().empty());
    EXPECT_EQ(prompt.History().back().kind, platform::ScriptedPrompt::Asked::SaveFile);
    EXPECT_EQ(prompt.History().back().caption, "set files (*.set)|*.set||");
    // The file holds the FTP password as plain text, so nobody but its owner may read it.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Offline, a fresh window takes the file in; without the network right
    // its network lines are passed over. (Each Make replaces the rig.)
    const auto savedTimers = r.controls.timers;
    const auto savedGeneral = r.controls.general;
    for (bool network : {true, false}) {
        SCOPED_TRACE(network ? "network right" : "no network right");
        SessionRig& offline = Make();
        offline.session.SetMode(PX1Offline);
        if (!network) offline.refusedRights = RightsNetworkSettings;
        prompt.QueuePath(path);
        ASSERT_TRUE(offline.session.LoadSettingsFile());
        EXPECT_EQ(offline.controls.timers, savedTimers);
        EXPECT_EQ(offline.controls.general, savedGeneral);
        EXPECT_EQ(offline.session.AdvancedValues()[kPX1FtpPasswordSlot], network ? "secret-ftp" : "");
        // Loading fills in the window only; sending the settings is a separate step.
        EXPECT_TRUE(offline.Sent().empty());
    }

    // Two rows at the same time: nothing is asked and nothing written.
    SessionRig& clash = Make();
    clash.controls.timers[0] = {{}, DateTime(2031, 1, 2), DateTime::TimeOfDay(8, 0, 0), 4, 0};
    // Row 0 starts at 08:00 with index 4, which is 3600 seconds, and so lasts until 09:00. Row 3
    // starts at 08:30 inside that hour: the rows clash although their start times differ.
    clash.controls.timers[3] = {{}, DateTime(2031, 1, 2), DateTime::TimeOfDay(8, 30, 0), 1, 0};
    const size_t asked = prompt.History().size();
    EXPECT_FALSE(clash.session.SaveSettingsFile());
    // The one new entry is the message. A chooser opened before the check would have made it two.
    ASSERT_EQ(prompt.History().size(), asked + 1);
    EXPECT_EQ(prompt.History().back().kind, platform::ScriptedPrompt::Asked::Message);
    EXPECT_EQ(prompt.History().back().caption, platform::LoadResString(ids::IDS_PX1_CLASH_TITLE));
}

TEST_F(PX1SessionTest, FileErrorsAreToldWithTheirTitles) {
    platform_test::TempFolder folder;
    SessionRig& r = Make();
    prompt.QueuePath(folder / "missing/unit.set");
    EXPECT_FALSE(r.session.SaveSettingsFile());
    EXPECT_EQ(prompt.History().back().caption, platform::LoadResString(ids::IDS_PX1_SAVE_TITLE));
    EXPECT_EQ(prompt.History().back().style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    prompt.QueuePath(folder / "none.set");
    EXPECT_FALSE(r.session.LoadSettingsFile());
    EXPECT_EQ(prompt.History().back().caption, platform::LoadResString(ids::IDS_PX1_LOAD_TITLE));
    const size_t asked = prompt.History().size();
    prompt.QueuePath(std::nullopt);
    EXPECT_FALSE(r.session.LoadSettingsFile()) << "a cancelled chooser does nothing";
    // The new entry is the chooser itself; no message follows it.
    EXPECT_EQ(prompt.History().size(), asked + 1);
}

TEST_F(PX1SessionTest, ALoadedFileDoesNotAnswerTheLinePending) {
    platform_test::TempFolder folder;
    const std::string path = folder / "unit.set";
    // The second line of the file equals the query that is pending. If loaded lines went through
    // the queue like replies, it would end that query without the unit having answered.
    std::ofstream(path, std::ios::binary) << "$KSC,,GEN,UPL,SMS\r\n$KSC,,VER\r\n";
    SessionRig& r = Make();
    sim::PX1SimFaults f;
    f.silent = true;
    r.unit.SetFaults(f);
    r.session.ReadDevice();
    prompt.QueuePath(path);
    ASSERT_TRUE(r.session.LoadSettingsFile());
    EXPECT_TRUE(r.controls.general.upload);
    EXPECT_EQ(*r.session.Queue().PendingLine(), "$KSC,,VER\r\n");
    // The pending query is still the first one and nothing counts as done, although the file's GEN
    // line has changed the controls.
    EXPECT_EQ(r.session.Queue().Done(), 0);
}

TEST_F(PX1SessionTest, OnlyTheUnitsTalkersAreTaken) {
    SessionRig& r = Make();
    // ParseReply gives 0 for a line it does not take: another talker, plain text, or a header
    // without both its fields, such as $KSA,X. Noise ahead of the dollar sign does no harm.
    for (const char* line : {"$V2,PONG,0,1,V3+", "hello", "$KS", "$KSA", "$KSA,X"}) EXPECT_EQ(r.session.ParseReply(line), 0) << line;
    for (const char* line : {"$KSA,,PONG,PX1", "noise$KSM,P,LOG", "$KSN,P,GEN"}) EXPECT_EQ(r.session.ParseReply(line), 1) << line;
    // PWD stands in the field that is empty in the other commands, so the match has to look for
    // the command's word in both places.
    EXPECT_TRUE(PX1QueueMatch("$KSC,PWD,1234,1234\r\n", "$KSA,P7,PWD"));
    EXPECT_FALSE(PX1QueueMatch("$KSC,,GEN\r\n", "$KSA,P7,PWD"));
    // Only the word TMR is compared, not the row: a reply for row 0 also answers the query for row
    // 3.
    EXPECT_TRUE(PX1QueueMatch("$KSC,,TMR,QRY,3\r\n", "$KSA,P7,TMR,PGM,0,OFF,OFF,20240101,000000,0,0,"));
}

}  // namespace
