// Recorder session: the timer programme (reading it into the schedule
// dialog, writing it back, clearing it slot by slot) and timer mode.
#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/RecorderSession.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

namespace {

// The numbers must agree with the step that callers pass to OnTimerProgramReply as a plain int.
// SlotAcknowledged is handled like Slot, but can also release the next queued line.
enum ProgrammeStep { Start = 0, Slot = 1, End = 2, SlotAcknowledged = 3 };

}  // namespace

void RecorderSession::OnReadTimerProgram() {
    if (!m_Link.IsActionAllowed(RightsTimerProgram)) return;
    m_Link.LogStringId(ids::IDS_TIMER_PROGRAMME_READING);
    // With the reply timer: a recorder that does not answer is told in the log and polled again.
    m_Link.SendCommand(kTimerProgramReadLine, true);
}

// Drives the reading: Start resets the counters, each slot line fills the host's programme, and
// End asks for the clock, whose reply opens the schedule dialog through
// TakeClockForTimerProgramme.
void RecorderSession::OnTimerProgramReply(int step) {
    const std::string line = m_Link.CurrentReply();
    const auto logStep = [&](uint32_t id) {
        m_Link.LogText(" " + platform::LoadResString(ids::IDS_TIMER_PROGRAMME_LOG) + " " + platform::LoadResString(id) +
                       "\r\n");
    };
    switch (step) {
        case Start:
            logStep(ids::IDS_TIMER_PROGRAMME_START);
            // Lines of an earlier Clear All must not follow the new listing's acknowledgements.
            DropTimerLines();
            m_TimerSlotsRefused = 0;
            // If the host does not begin a programme this is false, and End then asks for no clock
            // and opens nothing.
            m_TimerListing = m_Host.BeginTimerProgramme();
            break;
        case Slot:
        case SlotAcknowledged: {
            logStep(ids::IDS_TIMER_PROGRAMME_SLOT);
            const std::optional<TimerSlot> slot = ParseTimerSlotLine(line);
            if (!slot) {
                m_Link.LogStringId(ids::IDS_TIMER_SLOT_REFUSED);
                // Counted so that the user gets one message at the end instead of one for each bad
                // line.
                ++m_TimerSlotsRefused;
            } else if (slot->slot < kTimerSlots) {
                m_Host.ShowTimerSlot(*slot, step == SlotAcknowledged);
            }
            // Only the acknowledgement of the line sent lets the next one go.
            if (step == SlotAcknowledged && m_TimerLineSent && slot && m_AwaitedSlot && *slot == *m_AwaitedSlot) {
                platform::GetClock().KillTimer(this, TimerProgrammeLine);
                m_TimerLineSent = false;
                SendNextTimerLine();
            }
            break;
        }
        case End:
            logStep(ids::IDS_TIMER_PROGRAMME_END);
            if (!m_TimerListing) break;
            m_TimerListing = false;
            if (m_TimerSlotsRefused > 0)
                m_Host.ShowMessageLater(platform::LoadResString(ids::IDS_TIMER_SLOT_REFUSED),
                                        platform::MB_ICONEXCLAMATION);
            m_Link.LogStringId(ids::IDS_ASKING_CLOCK);
            // OnDeviceTime serves the clock dialog's request first; clearing it lets this reply
            // reach the schedule dialog.
            m_ClockDialogRequested = false;
            m_TimerDialogRequested = true;
            // Limits how long the request stays open; OnProgrammeClockTimeout withdraws it if no
            // clock comes.
            platform::GetClock().SetTimer(this, TimerProgrammeClock,
                                          static_cast<uint32_t>(ReplyTimeout(TimeoutReply)));
            m_Link.SendCommand(kClockReadLine, true);
            break;
        default:
            break;
    }
}

// Called with a clock or, after an unreadable reply, with nullopt. The flag is cleared before
// either outcome, so one request takes only one reply.
void RecorderSession::TakeClockForTimerProgramme(const std::optional<DateTime>& clock) {
    if (!m_TimerDialogRequested) return;
    m_TimerDialogRequested = false;
    platform::GetClock().KillTimer(this, TimerProgrammeClock);
    if (!clock) {
        m_Link.LogStringId(ids::IDS_TIMER_CLOCK_UNREADABLE);
        m_Host.ShowMessageLater(platform::LoadResString(ids::IDS_TIMER_CLOCK_UNREADABLE),
                                platform::MB_ICONEXCLAMATION);
        return;
    }
    m_Host.ShowTimerProgramme(*clock);
    m_Link.LogStringId(ids::IDS_TIMER_PROGRAMME_SHOWN);
}

void RecorderSession::OnProgrammeClockTimeout() {
    platform::GetClock().KillTimer(this, TimerProgrammeClock);
    // A clock reply that comes later (asked by someone else) must not open the dialog.
    m_TimerDialogRequested = false;
}

void RecorderSession::WriteTimerProgramme(const std::vector<TimerSlot>& rows) {
    // Nothing of an earlier Clear All may follow: its lines would clear the slots written now.
    DropTimerLines();
    // Each line waits for the acknowledgement of the one before, timer mode
    // last: a line the recorder refuses or leaves unanswered stops the rest.
    for (const TimerSlot& row : rows) {
        const std::string line = TimerSlotLine(row.slot, row.start, row.durationSeconds);
        // A row for which no line can be made is skipped; the others are still written.
        if (!line.empty()) m_Link.QueueTimerLine(line);
    }
    m_Link.QueueTimerLine(kTimerModeOnLine);
    m_TimerLinesLogged = true;
    SendNextTimerLine();
}

void RecorderSession::ClearTimerSlots(const std::vector<unsigned>& slots) {
    DropTimerLines();
    // No timer mode line is queued here, so clearing slots does not switch the mode on. The lines
    // are not logged one by one either.
    for (unsigned slot : slots) m_Link.QueueTimerLine(TimerSlotClearLine(slot));
    m_TimerLinesLogged = false;
    SendNextTimerLine();
}

// Stops a running write. Queue, sent flag, awaited slot and timer go together: a leftover flag
// could let a late acknowledgement send a line of the next batch too early.
void RecorderSession::DropTimerLines() {
    m_Link.ClearTimerQueue();
    m_TimerLineSent = false;
    m_AwaitedSlot.reset();
    platform::GetClock().KillTimer(this, TimerProgrammeLine);
}

void RecorderSession::SendNextTimerLine() {
    if (m_Link.TimerQueueSize() == 0) return;
    m_TimerLineSent = true;
    const std::string line = m_Link.NextTimerLine();
    // What is awaited is recorded and the timer started before the line goes out, so the reply
    // finds both in place.
    m_AwaitedSlot = ParseTimerSetLine(line);
    if (m_TimerLinesLogged) LogTimerLine(line);
    platform::GetClock().SetTimer(this, TimerProgrammeLine, static_cast<uint32_t>(ReplyTimeout(TimeoutReply)));
    m_Link.SendNextTimerLine();
}

void RecorderSession::LogTimerLine(const std::string& line) {
    m_Link.LogStringId(line == kTimerModeOnLine ? ids::IDS_TIMER_MODE_ASKED : ids::IDS_TIMER_WRITING_SLOT);
}

// The line in flight counts as well as those still queued, so the last line is pending until it is
// answered.
bool RecorderSession::TimerLinesPending() const { return m_TimerLineSent || m_Link.TimerQueueSize() > 0; }

void RecorderSession::OnTimerLineTimeout() {
    platform::GetClock().KillTimer(this, TimerProgrammeLine);
    // If the line was answered or dropped meanwhile, a late timer reports nothing.
    if (!m_TimerLineSent) return;
    DropTimerLines();
    m_Link.LogStringId(ids::IDS_TIMER_LINE_UNANSWERED);
    m_Host.ShowMessageLater(platform::LoadResString(ids::IDS_TIMER_LINE_UNANSWERED), platform::MB_ICONEXCLAMATION);
    m_Link.ResumePolling();
}

void RecorderSession::OnTimerProgramRefused() {
    DropTimerLines();
    m_Link.LogStringId(ids::IDS_TIMER_LINE_REFUSED);
    m_Host.ShowMessageLater(platform::LoadResString(ids::IDS_TIMER_LINE_REFUSED), platform::MB_ICONEXCLAMATION);
}

void RecorderSession::OnTimerModeOn() {
    // The programme's last line was taken.
    if (m_Link.TimerQueueSize() == 0) DropTimerLines();
    // A recorder may already be in timer mode when first heard. The session is then marked as
    // established without the chain, which runs only when OnTimerModeOff calls BeginSession.
    if (!m_RecorderIdentified) {
        m_Pull.SetMode(ReceiveMode::LineMode);
        m_Link.SetSessionEstablished(true);
        m_RecorderIdentified = true;
    }
    m_RecorderLocked = true;
    m_Link.SetStatusText(platform::LoadResString(ids::IDS_TIMER_MODE_STATUS));
    m_Link.UpdateControls();
    m_Host.ShowTimerModeOptions();
}

void RecorderSession::OnTimerModeOff() {
    m_RecorderLocked = false;
    BeginSession();
}

void RecorderSession::LeaveTimerMode() {
    m_Link.LogStringId(ids::IDS_TIMER_MODE_LEAVING);
    // Polling resumes only if the command was sent; the locked state lasts until OnTimerModeOff.
    if (m_Link.SendCommand(kTimerModeOffLine, false)) m_Link.ResumePolling();
}

// Forgets every PIN and timer programme exchange under way. The timers are stopped along with the
// flags, so none can fire for a dialog step that no longer exists.
void RecorderSession::ResetRecorderDialogs() {
    auto& clock = platform::GetClock();
    for (int id : {TimerPinProbe, TimerProgrammeLine, TimerProgrammeClock}) clock.KillTimer(this, id);
    m_ChallengeId.clear();
    m_ChallengeIndex.clear();
    m_ChallengeRefused = m_PinChangeRequested = false;
    // m_AwaitedSlot may keep an old value, but it has no effect while m_TimerLineSent is false,
    // and SendNextTimerLine overwrites it.
    m_TimerListing = m_TimerDialogRequested = m_TimerLineSent = false;
    m_TimerSlotsRefused = 0;
    m_Link.ClearTimerQueue();
}

}  // namespace recorder
