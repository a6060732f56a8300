// The real main window against the recorder simulator: the timer programme
// read into the schedule dialog, changed, written back with timer mode, and
// read again; Clear All slot by slot; the recorder's refusals, silences and
// malformed slot lines; timer mode and its options.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <wx/datectrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>

#include "language/ids.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/dialect/RecorderClock.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "tests/recorder/app/RecorderDialogsFixture.h"

namespace {

using recorder::TimerSlot;
using testsupport::Clock;
using testsupport::Prompt;
using Slots = std::vector<sim::SimTimerSlot>;

// A slot is its number, date, time and length in seconds. The three lengths add up to 12600 s,
// which the time checks of the first test rely on, and the dates all lie in 2030, which tells
// these lines from clearing lines dated 20000101.
sim::RecorderSimConfig ScheduledRecorder() {
    sim::RecorderSimConfig c;
    c.timerSlots = {{0, "20300517", "100000", 3600}, {1, "20300518", "083000", 1800}, {2, "20300601", "200000", 7200}};
    sim::SimRecording r;
    r.pages = 50;
    c.recordings = {r};
    return c;
}

class RecorderTimerWindowTest : public testsupport::RecorderDialogsFixture {
protected:
    CSetTimerDlg* Dialog() const { return wnd->TimerProgrammeDialog(); }
    // The pointer is tested first, because the window may have no schedule dialog before the first
    // reading. The other helpers dereference it and belong after ReadProgramme().
    bool DialogShown() const { return Dialog() && Dialog()->IsShown(); }
    // Menu 32785 until the schedule dialog shows.
    void ReadProgramme() {
        // A dialog still up from an earlier reading would satisfy the wait below at once, before
        // the new listing has arrived.
        if (Dialog()) Dialog()->Hide();
        Command(ids::ID_TIMER_PROGRAMME);
        ASSERT_TRUE(Drive([&] { return DialogShown(); }));
        // Gives the dialog time on the virtual clock to bring its labels and buttons up to date;
        // tests check them right after this.
        Wait(200);
    }
    // Reads the row controls, so changes made in the dialog but not yet sent are included.
    std::vector<TimerSlot> Rows() const {
        std::vector<TimerSlot> rows;
        EXPECT_TRUE(Dialog()->ReadRows(rows));
        return rows;
    }
    std::vector<std::string> HostLinesFrom(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : recorderSim->HostLines())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    std::string Text(int id) const {
        auto* text = dynamic_cast<wxStaticText*>(Dialog()->FindWindow(id));
        // An id that is no static text gives an empty string, so a comparison fails where a null
        // pointer would end the run.
        return text ? text->GetLabel().utf8_string() : std::string();
    }
};

TEST_F(RecorderTimerWindowTest, ProgrammeReadChangedWrittenBackAndReadAgainEqual) {
    StartConfigured(ScheduledRecorder());
    OpenAndIdentify();
    // The available and remaining times are compared with this estimate, so it has to be there
    // before the dialog is read.
    ASSERT_GT(wnd->EstimatedRecordingSeconds(), 0);
    ReadProgramme();
    // Slots 0, 1 and 2 show as rows 1, 2 and 3.
    EXPECT_EQ(Dialog()->HighestRow(), 3);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(Dialog()->Row(row)->label->GetLabel(), std::to_string(row));
    EXPECT_EQ(Rows(), (std::vector<TimerSlot>{{0, DateTime(2030, 5, 17, 10, 0, 0), 3600},
                                              {1, DateTime(2030, 5, 18, 8, 30, 0), 1800},
                                              {2, DateTime(2030, 6, 1, 20, 0, 0), 7200}}));
    // The main window is disabled while the schedule is up and must be enabled again once it
    // closes; otherwise the program would stay blocked.
    EXPECT_FALSE(wnd->IsEnabled());
    // The running clock, the time the memory holds and what is left after the slots.
    const std::string clock = Text(ids::IDC_TMR_CLOCK);
    // The form is that of "Fri, 17 May 2030, 10:00:00".
    EXPECT_TRUE(std::regex_match(clock, std::regex(R"(\w{3}, \d{2} \w{3} \d{4}, \d{2}:\d{2}:\d{2})"))) << clock;
    Wait(5000);
    EXPECT_NE(Text(ids::IDC_TMR_CLOCK), clock);
    // The text would also differ from the first reading if the link had dropped, so that case is
    // ruled out here.
    EXPECT_NE(Text(ids::IDC_TMR_CLOCK), platform::LoadResString(ids::IDS_NOT_CONNECTED));
    EXPECT_EQ(Text(ids::IDC_TMR_AVAILABLE), recorder::FormatSpan(wnd->EstimatedRecordingSeconds()));
    EXPECT_EQ(Dialog()->RequiredSeconds(), 3600 + 1800 + 7200);
    EXPECT_EQ(Text(ids::IDC_TMR_REMAINING), recorder::FormatSpan(wnd->EstimatedRecordingSeconds() - 12600));
    EXPECT_TRUE(Dialog()->FindWindow(wxID_OK)->IsEnabled());

    // Row 2 gets another start and 2 h 5 min 3 s.
    const CSetTimerDlg::RowControls* row = Dialog()->Row(2);
    row->date->SetValue(wxDateTime(2, wxDateTime::Jan, 2031));
    row->time->SetTime(23, 59, 58);
    // 2 h, 5 min and 3 s are 7200 + 300 + 3 = 7503 s, the length expected in the line for slot 1.
    row->hours->SetValue(2);
    row->minutes->SetValue(5);
    row->seconds->SetValue(3);
    recorderSim->ClearTranscript();
    ASSERT_TRUE(Dialog()->OnOK());
    EXPECT_FALSE(Dialog()->IsShown());
    EXPECT_TRUE(wnd->IsEnabled());
    ASSERT_TRUE(Drive([&] { return recorderSim->InTimerMode(); }));
    // The slots go first and "$V2,TMR,ON" last, so timer mode starts with the whole programme in
    // the recorder. Row 2 is sent as slot 1, because rows count from 1 and slots from 0.
    EXPECT_EQ(HostCommands(), (std::vector<std::string>{"$V2,TMR,PGM,0,20300517,100000,3600",
                                                        "$V2,TMR,PGM,1,20310102,235958,7503",
                                                        "$V2,TMR,PGM,2,20300601,200000,7200", "$V2,TMR,ON"}));

    // The recorder in timer mode: its options show; OK leaves timer mode
    // and the recorder is identified again.
    CTimerModeOptionsDlg* options = wnd->TimerModeOptionsDialog();
    ASSERT_TRUE(Drive([&] { return options->IsShown(); }));
    EXPECT_TRUE(wnd->Recorder().RecorderLocked());
    auto* status = dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_STATUS));
    EXPECT_EQ(status->GetLabel(), platform::ResString(ids::IDS_TIMER_MODE_STATUS));
    // Pings are answered "$V2,TIMER" meanwhile: the options stay up, shown once.
    const int pings = CountHost("$V2,PING");
    // At least two further pings are answered in timer mode while the options are up, and neither
    // may hide them.
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,PING") > pings + 1; }));
    EXPECT_TRUE(options->IsShown());
    options->OnOK();
    // The transcript was cleared before OK in the schedule, so a single "$V2,VOX" belongs to the
    // new identification and shows that it ran once.
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,VOX") == 1 && ChainEnded(); }));
    EXPECT_FALSE(recorderSim->InTimerMode());
    EXPECT_FALSE(wnd->Recorder().RecorderLocked());
    EXPECT_TRUE(Logged(" " + platform::LoadResString(ids::IDS_TIMER_MODE_LEAVING) + "\r\n"));

    ReadProgramme();
    // Comes from a second listing, so it compares what the recorder stored and not what the dialog
    // still held.
    EXPECT_EQ(Rows(), (std::vector<TimerSlot>{{0, DateTime(2030, 5, 17, 10, 0, 0), 3600},
                                              {1, DateTime(2031, 1, 2, 23, 59, 58), 7503},
                                              {2, DateTime(2030, 6, 1, 20, 0, 0), 7200}}));
}

TEST_F(RecorderTimerWindowTest, ClearAllSendsOneLineAfterEachAcknowledgementAndOkWaitsForThem) {
    StartConfigured(ScheduledRecorder());
    OpenAndIdentify();
    ReadProgramme();
    recorderSim->ClearTranscript();
    Dialog()->OnClearAll();
    // The lines are queued at once but sent one by one, so they are pending as soon as Clear All
    // returns. While that lasts, OnOK returns false and both buttons are disabled.
    EXPECT_TRUE(wnd->Recorder().TimerLinesPending());
    // Written now, the rows would be followed by clearing lines: OK waits.
    EXPECT_FALSE(Dialog()->OnOK());
    Wait(200);
    EXPECT_FALSE(Dialog()->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_FALSE(Dialog()->FindWindow(ids::IDC_TMR_CLEAR_ALL)->IsEnabled());
    ASSERT_TRUE(Drive([&] { return !wnd->Recorder().TimerLinesPending(); }));
    // Sent and received lines must alternate: the line for a slot waits for the acknowledgement of
    // the one before. A slot is cleared by writing it with the date 20000101 and a length of 0.
    EXPECT_EQ(recorderSim->Dialogue(),
              (std::vector<std::string>{"> $V2,TMR,PGM,0,20000101,000000,0", "< $V2,ACK,TMR,PGM,0,20000101,000000,0",
                                        "> $V2,TMR,PGM,1,20000101,000000,0", "< $V2,ACK,TMR,PGM,1,20000101,000000,0",
                                        "> $V2,TMR,PGM,2,20000101,000000,0", "< $V2,ACK,TMR,PGM,2,20000101,000000,0"}));
    EXPECT_TRUE(recorderSim->Config().timerSlots.empty());
    // The rows show what the recorder acknowledged; nothing is pending any more.
    EXPECT_EQ(Rows()[1], (TimerSlot{1, DateTime(2000, 1, 1), 0}));
    Wait(200);
    EXPECT_EQ(Dialog()->RequiredSeconds(), 0);
    // A programme of 0 s in total is nothing to write, so OK stays disabled although no line is
    // pending any more; Clear All is available again.
    EXPECT_FALSE(Dialog()->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_TRUE(Dialog()->FindWindow(ids::IDC_TMR_CLEAR_ALL)->IsEnabled());
}

TEST_F(RecorderTimerWindowTest, WritingTheProgrammeDropsClearingLinesStillQueued) {
    StartConfigured(ScheduledRecorder());
    OpenAndIdentify();
    ReadProgramme();
    std::vector<TimerSlot> rows = Rows();
    // A length the recorder did not hold before, so the final comparison tells a written slot from
    // one left as it was.
    rows[0].durationSeconds = 60;
    recorderSim->ClearTranscript();
    // A Clear All, and the programme written before its first acknowledgement came.
    wnd->Recorder().ClearTimerSlots({0, 1, 2});
    // Called straight after the clearing, with no events served in between, so no acknowledgement
    // can have come. Slots 1 and 2 are still queued then; if they were sent after the new
    // programme, they would wipe what it had just written.
    wnd->Recorder().WriteTimerProgramme(rows);
    ASSERT_TRUE(Drive([&] { return wnd->Recorder().RecorderLocked(); }));
    EXPECT_FALSE(wnd->Recorder().TimerLinesPending());
    Settle();
    // The prefix ends in the year 2000, which matches clearing lines and not those of the
    // programme, dated 2030. Slot 0 is left out of this check because its clearing line was not
    // waiting in the queue.
    EXPECT_EQ(HostLinesFrom("$V2,TMR,PGM,1,2000"), std::vector<std::string>{});
    EXPECT_EQ(HostLinesFrom("$V2,TMR,PGM,2,2000"), std::vector<std::string>{});
    Slots held = recorderSim->Config().timerSlots;
    // Sorted by slot, so that the comparison does not depend on the order in which the simulator
    // keeps them.
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    EXPECT_EQ(held,
              (Slots{{0, "20300517", "100000", 60}, {1, "20300518", "083000", 1800}, {2, "20300601", "200000", 7200}}));
}

TEST_F(RecorderTimerWindowTest, SlotLinesOutOfRangeAreLeftOutWithOneMessage) {
    sim::RecorderSimConfig config = ScheduledRecorder();
    // Four lines are refused: month 13, a length of -5, a length of 99999999 s and one without
    // time and length. The line for slot 25 is well formed, so it is not counted among them, and
    // the one for slot 1 repeats a listed slot.
    config.extraTimerLines = {"$V2,MSG,TMR,PGM,3,20301301,000000,60", "$V2,MSG,TMR,PGM,4,20300101,000000,-5",
                              "$V2,MSG,TMR,PGM,5,20300101,000000,99999999", "$V2,MSG,TMR,PGM,6,20300101",
                              "$V2,MSG,TMR,PGM,25,20300101,000000,60", "$V2,MSG,TMR,PGM,1,20300520,120000,900"};
    StartConfigured(config);
    OpenAndIdentify();
    ReadProgramme();
    // Slot 25 has no row; slot 1 listed twice shows its last listing.
    EXPECT_EQ(Dialog()->HighestRow(), 3);
    EXPECT_EQ(Rows()[1], (TimerSlot{1, DateTime(2030, 5, 20, 12, 0, 0), 900}));
    const std::string refused = platform::LoadResString(ids::IDS_TIMER_SLOT_REFUSED);
    EXPECT_EQ(CountAsked(refused), 1);
    size_t logged = 0;
    // Counts the entries in the log: one for each refused line, so 4, against the single message
    // box for the whole listing.
    for (size_t at = Log().find(refused); at != std::string::npos; at = Log().find(refused, at + 1)) ++logged;
    EXPECT_EQ(logged, 4u);
}

TEST_F(RecorderTimerWindowTest, RefusedOrUnansweredLinesAreToldAndNothingMoreIsSent) {
    sim::RecorderSimConfig config = ScheduledRecorder();
    // Both faults strike once. The first Clear All meets the silence at slot 0; the second gets
    // slot 0 through and meets the refusal at slot 1.
    config.lineFaults = {{"TMR,PGM,1,", sim::LineFault::Kind::Nak, 1}, {"TMR,PGM,0,", sim::LineFault::Kind::Silent, 1}};
    StartConfigured(config);
    OpenAndIdentify();
    ReadProgramme();

    // The first clearing line gets no answer: Clear All stops after the reply time.
    Dialog()->OnClearAll();
    const std::string unanswered = platform::LoadResString(ids::IDS_TIMER_LINE_UNANSWERED);
    ASSERT_TRUE(Drive([&] { return CountAsked(unanswered) == 1; }));
    EXPECT_FALSE(wnd->Recorder().TimerLinesPending());
    // The queue is dropped when the reply time runs out, so the line for slot 1 must not follow.
    EXPECT_TRUE(HostLinesFrom("$V2,TMR,PGM,1,").empty());

    // The second is refused: the third is not sent.
    Dialog()->OnClearAll();
    const std::string refused = platform::LoadResString(ids::IDS_TIMER_LINE_REFUSED);
    ASSERT_TRUE(Drive([&] { return CountAsked(refused) == 1; }));
    Settle();
    EXPECT_FALSE(wnd->Recorder().TimerLinesPending());
    EXPECT_TRUE(HostLinesFrom("$V2,TMR,PGM,2,").empty());
    // Slot 0 was cleared in the second attempt; slot 1 was refused and slot 2 not sent, so two
    // remain.
    EXPECT_EQ(recorderSim->Config().timerSlots.size(), 2u);
    EXPECT_TRUE(wnd->IsLinkOpen());

    // A programme request the recorder leaves unanswered: the log says so and polling goes on.
    Dialog()->OnCancel();
    recorderSim->SetLineFaults({{"TMR,PGM", sim::LineFault::Kind::Silent, -1}});
    Command(ids::ID_TIMER_PROGRAMME);
    const int pings = CountHost("$V2,PING");
    // Passes the link's own reply time with 100 ms to spare, so the test holds for whatever
    // timeout is configured.
    testsupport::Advance(static_cast<uint64_t>(wnd->Link().Timeout(recorder::TimeoutReply)) + 100);
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,PING") > pings + 1; }));
    EXPECT_TRUE(Logged(platform::LoadResString(ids::IDS_NO_REPLY)));
    EXPECT_FALSE(DialogShown());
}

TEST_F(RecorderTimerWindowTest, TheScheduleShowsOnlyWithTheClockReadingItAskedFor) {
    sim::RecorderSimConfig config = ScheduledRecorder();
    // Has the form of a clock reply, but month 13, day 99 and hour 25 make no valid time.
    config.timeReplyOverride = "$V2,ACK,TIME,20301399,250000";
    StartConfigured(config, "IgnoreRTC=1\n");
    OpenAndIdentify();
    const std::string unreadable = platform::LoadResString(ids::IDS_TIMER_CLOCK_UNREADABLE);
    // Identifying the recorder brings no such message with this option, so the one counted below
    // comes from the schedule's own request.
    EXPECT_EQ(CountAsked(unreadable), 0);

    // The listing's clock request gets an answer that is no clock: told, the dialog stays hidden.
    Command(ids::ID_TIMER_PROGRAMME);
    ASSERT_TRUE(Drive([&] { return CountAsked(unreadable) == 1; }));
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(Logged(" " + unreadable + "\r\n"));
    EXPECT_TRUE(wnd->IsEnabled());
    // Starts the fixture afresh inside the test, with a new window and simulator; config is a
    // local and carries over to the second half.
    TearDown();
    SetUp();

    // The clock request goes unanswered: a clock reading that comes later is not the schedule's.
    config.timeReplyOverride.clear();
    StartConfigured(config);
    OpenAndIdentify();
    // Set after the identification, which has sent the first "$V2,TIME", so the fault strikes the
    // schedule's request, the second one.
    recorderSim->SetLineFaults({{"TIME", sim::LineFault::Kind::Silent, 1}});
    Command(ids::ID_TIMER_PROGRAMME);
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,TIME") == 2; }));
    testsupport::Advance(static_cast<uint64_t>(wnd->Link().Timeout(recorder::TimeoutReply)) + 100);
    Settle();
    const auto clockReplies = [&] {
        const auto dialogue = recorderSim->Dialogue();
        return std::count_if(dialogue.begin(), dialogue.end(),
                             [](const std::string& l) { return l.rfind("< $V2,ACK,TIME,", 0) == 0; });
    };
    const auto repliesBefore = clockReplies();
    // Setting the clock brings a valid time reply outside the listing. If the abandoned request
    // still counted, this reply would open the schedule.
    ASSERT_TRUE(wnd->Recorder().SetRecorderClock(recorder::ComputerClockNow()));
    // The reply timer must be off as well, which shows that the link has taken the reply in and
    // the exchange is over.
    ASSERT_TRUE(Drive([&] { return clockReplies() > repliesBefore && !Clock().IsTimerSet(&wnd->Link(), TimerReply); }));
    Wait(500);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(CountAsked(unreadable), 0);

    // Asked again, the schedule shows with the recorder's answer.
    ReadProgramme();
    EXPECT_EQ(Dialog()->HighestRow(), 3);
    EXPECT_TRUE(Logged(" " + platform::LoadResString(ids::IDS_TIMER_PROGRAMME_SHOWN) + "\r\n"));
}

TEST_F(RecorderTimerWindowTest, TimerModeOptionsCancelEndsTheProgramAndLeavesTimerMode) {
    sim::RecorderSimConfig config = ScheduledRecorder();
    // The simulator is in timer mode from the start, so the options come up on opening the link,
    // without a programme written from here.
    config.timerMode = true;
    StartConfigured(config);
    OpenLink();
    ASSERT_TRUE(Drive([&] { return wnd->TimerModeOptionsDialog() && wnd->TimerModeOptionsDialog()->IsShown(); }));
    EXPECT_TRUE(wnd->Link().SessionEstablished());
    EXPECT_TRUE(wnd->Recorder().RecorderLocked());
    wnd->TimerModeOptionsDialog()->OnCancel();
    testsupport::PumpEvents();
    EXPECT_EQ(CCorvane2Dlg::ShutdownCount(), 1);
    // Cleared so that the fixture does not touch the destroyed window when it is torn down.
    wnd = nullptr;  // destroyed by its own exit
    testsupport::PumpEvents();
    // Cancel ends the program without taking the recorder out of timer mode, so its programme
    // stays in force; OK, in the first test, is what ends timer mode.
    EXPECT_TRUE(recorderSim->InTimerMode());
}

}  // namespace
