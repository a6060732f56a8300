/*
 * Runs the exchange with one Q-series unit, driven by received lines and timer ticks. A read loads
 * the line queue and probes the GSM module; the queue starts once the module is ready or the
 * probes or waits are used up, while a write starts its queue at once. ParseReply sorts incoming
 * lines between the form, the queue, the event download and the probe logic. The queue and the
 * download call back into this object, which passes their output on to the host. When a queue
 * finishes, OnQueueFinished hands the link back through ResumePolling.
 */
#include "integrations/qseries/QSeriesSession.h"

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"

namespace qseries {

namespace {

constexpr uint32_t kProbeRetryMs = 2500;
constexpr uint32_t kNotReadyWaitMs = 1500;
constexpr uint32_t kAckTimeoutMs = 5000;
constexpr uint32_t kKeepAliveMs = 60000;
constexpr uint32_t kEventSilenceMs = 10000;
constexpr uint32_t kKeepAliveAnswerMs = 5000;
// ReadDevice sends the first probe and the ticks at 2.5, 5 and 7.5 s send three more; the fourth
// tick, at 10 s, starts the queue without an answer.
constexpr int kProbeRetriesBeforeReading = 3;
// The ninth expired wait starts the queue though the module is still not ready: 9 x 1500 ms is
// 13.5 s of waiting, besides the time the answers take.
constexpr int kNotReadyWaitsBeforeReading = 9;

integrations::LineQueuePolicy QueuePolicy() {
    integrations::LineQueuePolicy p;
    p.replyTimerId = QSeriesSession::TimerAckTimeout;
    p.replyTimeoutMs = kAckTimeoutMs;
    p.maxSends = 5;
    p.matches = integrations::MatchTalkerAndKeyword;
    return p;
}

std::string Caption() { return platform::LoadResString(ids::IDS_Q_CAPTION); }

}  // namespace

// The queue and the event download take this session as their host, and their callbacks go on to
// m_host. Members are built in the order the class declares them, so m_host has to stay declared
// ahead of both.
QSeriesSession::QSeriesSession(Model model, QSeriesSessionHost& host)
    : m_model(model), m_host(host), m_queue(*this, QueuePolicy()), m_events(*this) {}

QSeriesSession::~QSeriesSession() = default;

void QSeriesSession::KillTimers(std::initializer_list<int> timers) {
    for (int id : timers) platform::GetClock().KillTimer(this, id);
}

// The cancel flag is cleared along with the log entry; left set, it would be seen by the next
// sequence through IsCancelRequested.
void QSeriesSession::LogCutShort() {
    m_host.LogStringId(ids::IDS_INTEG_CANCELLED);
    m_host.ClearProgressCancelled();
}

// Goes straight to the host and not through the queue, so no queued line is pending for it. The
// answer comes back through ParseReply to OnGsmAnswer.
void QSeriesSession::SendProbe() { m_host.SendToDevice(kGsmProbe); }

// Loads the queue but leaves it stopped; OnGsmAnswer or a timer tick starts it later. Until then
// the loaded lines are what tells a waiting read from an idle keep-alive in StartQueueAfterProbe.
void QSeriesSession::ReadDevice() {
    KillTimers({TimerProbeRetry, TimerNotReadyWait, TimerKeepAlive, TimerKeepAliveAnswer});
    if (m_queue.Stop()) LogCutShort();
    m_queue.Load(ReadSet());
    m_mode = Reading;
    m_probeRetries = 0;
    m_host.ShowProgress(ids::IDS_INTEG_READ_START, static_cast<int>(m_queue.Lines().size()));
    SendProbe();
    platform::GetClock().SetTimer(this, TimerProbeRetry, kProbeRetryMs);
}

// The controls are pulled into the form first, so the check, the question and the write set all
// work on what the window shows. Both refusals return before a timer or the queue is touched, so a
// read under way goes on undisturbed.
bool QSeriesSession::WriteDevice() {
    m_host.PullForm(m_form);
    if (const std::optional<FormProblem> problem = CheckForm(m_model, m_form)) {
        std::string text = platform::LoadResString(static_cast<uint32_t>(problem->stringId));
        // The text for a bad name takes the length limit as its number; other problems show their
        // string as loaded.
        if (problem->stringId == ids::IDS_Q_BAD_NAME)
            text = platform::StrPrintf(
                platform::LoadFormatString(ids::IDS_Q_BAD_NAME, "%d",
                                           "The reaction name may hold at most %d printable characters, and no "
                                           "comma or dollar sign.")
                    .c_str(),
                static_cast<int>(kMaxReactionName));
        platform::ShowMessage(text, Caption(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        m_host.FocusControl(problem->controlId);
        return false;
    }
    if (NeedsWriteConfirmation(m_model, m_form) &&
        platform::ShowMessage(platform::LoadResString(ids::IDS_Q_WRITE_QUESTION),
                              platform::LoadResString(ids::IDS_Q_WRITE_CAPTION),
                              platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES)
        return false;
    // A write takes the place of a read still asking for the module.
    KillTimers({TimerProbeRetry, TimerNotReadyWait});
    if (m_queue.Stop()) LogCutShort();
    m_queue.Load(BuildWriteSet(m_model, m_form));
    // Set before Start, because OnQueueFinished goes by the mode to decide whether to show the
    // window.
    m_mode = Writing;
    m_probeRetries = 0;
    m_host.ShowProgress(ids::IDS_INTEG_WRITING, static_cast<int>(m_queue.Lines().size()));
    m_queue.Start();
    return true;
}

int QSeriesSession::ParseReply(const std::string& line) {
    Reply reply;
    if (!qseries::ParseReply(line, reply)) {
        // A line that fails to parse but has three or more fields is not taken for an event
        // record, even during a download; one with fewer counts as a record only while records are
        // expected.
        if (reply.fields.size() >= 3 || !m_events.IsReceiving()) return 0;
        // A blank line is taken without restarting the silence timer, so blank lines alone cannot
        // keep a download open.
        if (line.find_first_not_of(" \t\r\n\v\f") == std::string::npos) return 1;
        // Armed before the record is handed on: if handling it ends the download and calls
        // KillSilenceTimer, the timer stays off.
        platform::GetClock().SetTimer(this, TimerEventSilence, kEventSilenceMs);
        m_events.OnRecordLine(line);
        // The record that ends the download gives 0, which lets the main window resume polling.
        return m_events.IsReceiving() ? 1 : 0;
    }
    if (reply.family == 'Q') {
        if (reply.kind != 'A' && reply.kind != 'M' && reply.kind != 'N') return 0;
        // Messages and refusals leave the pending line to its time-out.
        if (reply.kind != 'A') return 1;
        const AckContent content = ClassifyAck(reply);
        if (content == AckContent::Events) {
            m_events.OnAck(reply.Field(4), reply.Field(5));
        } else if (content != AckContent::None) {
            // Pulled afresh, so that settings the acknowledgement leaves alone go back to the
            // controls as they stand there, edits included.
            m_host.PullForm(m_form);
            if (ApplyAck(m_model, reply, m_form)) m_host.PushForm(m_form);
        }
        // Comes after the form is filled, since the answer to the last line can finish the queue
        // and show the window. Acknowledgements without content get here too, as they may still
        // answer a queued line.
        m_queue.OnReply(line);
        return 1;
    }
    if (IsGsmAnswer(reply)) OnGsmAnswer(IsGsmReady(reply));
    return 0;
}

// Takes the answers to read probes and keep-alive probes alike, so both timers that wait for one
// are stopped. A module that is not ready is asked again after 1.5 s.
void QSeriesSession::OnGsmAnswer(bool ready) {
    KillTimers({TimerProbeRetry, TimerKeepAliveAnswer});
    // A late answer (to a keep-alive, or after the probes gave up) must not
    // start a queue that already runs.
    if (m_queue.IsRunning()) return;
    if (ready) {
        m_probeRetries = 0;
        m_host.SetProgressText(ids::IDS_INTEG_READING);
        m_mode = Reading;
        StartQueueAfterProbe();
    } else {
        m_host.SetProgressText(ids::IDS_INTEG_WAITING_FOR_MODULE);
        platform::GetClock().SetTimer(this, TimerNotReadyWait, kNotReadyWaitMs);
    }
}

void QSeriesSession::StartQueueAfterProbe() {
    if (m_queue.IsRunning()) return;
    if (m_queue.HasLines()) {
        m_queue.Start();
        return;
    }
    // Idle (a keep-alive was answered): nothing queued, the window as it is.
    KillTimers({TimerNotReadyWait});
    m_host.ResumePolling();
}

// With lines loaded, the queue itself winds up the sequence through OnQueueFinished. An empty
// queue has nothing to finish, so polling is resumed directly.
void QSeriesSession::EndSequenceEarly() {
    if (m_queue.HasLines()) m_queue.Start();  // sees the Cancel and ends the sequence
    else m_host.ResumePolling();
}

// Leaves polling as it is; OnHidden resumes it after this call.
void QSeriesSession::StopActivity() {
    m_host.HideProgress();
    KillTimers({TimerProbeRetry, TimerNotReadyWait, TimerKeepAlive, TimerKeepAliveAnswer});
    if (m_queue.Stop()) LogCutShort();
}

void QSeriesSession::OnShown() { platform::GetClock().SetTimer(this, TimerKeepAlive, kKeepAliveMs); }

void QSeriesSession::OnHidden() {
    StopActivity();
    m_host.ResumePolling();
}

// The result of Stop is dropped, so a sequence cut short is not logged here. KillAllTimers also
// ends the event silence timer, which StopActivity leaves running.
void QSeriesSession::Detach() {
    platform::GetClock().KillAllTimers(this);
    m_queue.Stop();
}

void QSeriesSession::DownloadEvents() { m_events.RequestIndex(); }

bool QSeriesSession::Ask(int questionId, unsigned style) {
    return platform::ShowMessage(platform::LoadResString(static_cast<uint32_t>(questionId)), Caption(),
                                 platform::MB_YESNO | style) == platform::IDYES;
}

// No is the default button, so a stray Enter does not erase the events. The command bypasses the
// queue and its repeats.
void QSeriesSession::ClearEventLog() {
    if (Ask(ids::IDS_Q_CLEAR_EVENTS_QUESTION, platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2))
        m_host.SendToDevice(kEventClearLine);
}

void QSeriesSession::PowerOff() {
    if (Ask(ids::IDS_Q_POWER_OFF_QUESTION, platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2))
        m_host.SendToDevice(kPowerOffLine);
}

void QSeriesSession::SetMicMode(int mode) { m_host.SendToDevice(MicLine(mode)); }

// Changes only the form and the controls; the unit gets the values with the next WriteDevice.
void QSeriesSession::ResetToDefaults(const DateTime& today) {
    m_host.PullForm(m_form);
    qseries::ResetToDefaults(m_model, m_form, today);
    m_host.PushForm(m_form);
}

void QSeriesSession::OnTimerTick(int id) {
    platform::Clock& clock = platform::GetClock();
    switch (id) {
        case TimerProbeRetry:
            // A cancel ends the probing early: the code below then starts the queue, which meets
            // the cancel and ends the sequence.
            if (m_probeRetries < kProbeRetriesBeforeReading && !m_host.IsProgressCancelled()) {
                ++m_probeRetries;
                SendProbe();
                return;
            }
            clock.KillTimer(this, TimerProbeRetry);
            m_probeRetries = 0;
            if (m_queue.IsRunning()) return;
            m_host.SetProgressText(ids::IDS_INTEG_READING);
            m_mode = Reading;
            StartQueueAfterProbe();
            return;
        case TimerNotReadyWait:
            clock.KillTimer(this, TimerNotReadyWait);
            if (m_queue.IsRunning()) return;
            // Waits one to eight lead to another probe or, in a cancelled read, to the end of the
            // sequence; the ninth starts the queue, which checks for a cancel itself.
            if (++m_notReadyWaits >= kNotReadyWaitsBeforeReading) {
                m_notReadyWaits = 0;
                m_probeRetries = 0;
                m_host.SetProgressText(ids::IDS_INTEG_READING);
                m_mode = Reading;
                StartQueueAfterProbe();
            } else if (m_mode == Reading && m_host.IsProgressCancelled()) {
                EndSequenceEarly();
            } else {
                SendProbe();
                clock.SetTimer(this, TimerProbeRetry, kProbeRetryMs);
            }
            return;
        case TimerKeepAlive:
            // A probe purges the link: not while the main window or an event download uses it.
            if (m_host.IsMainWindowBusy() || m_events.IsRunning()) return;
            SendProbe();
            clock.SetTimer(this, TimerKeepAliveAnswer, kKeepAliveAnswerMs);
            return;
        case TimerEventSilence:
            clock.KillTimer(this, TimerEventSilence);
            m_events.OnSilence();
            return;
        case TimerKeepAliveAnswer:
            // No answer came within 5 s: polling resumes all the same, so a silent module does not
            // hold up the main window.
            clock.KillTimer(this, TimerKeepAliveAnswer);
            m_host.ResumePolling();
            return;
        default:
            return;
    }
}

void QSeriesSession::SendQueuedLine(const std::string& line) { m_host.SendToDevice(line); }
bool QSeriesSession::IsCancelRequested() { return m_host.IsProgressCancelled(); }
void QSeriesSession::ClearCancelRequest() { m_host.ClearProgressCancelled(); }
void QSeriesSession::OnQueueProgress(int done, int /*total*/) { m_host.SetProgressPos(done); }

void QSeriesSession::OnLineSent(const std::string& /*line*/) {
    platform::Clock& clock = platform::GetClock();
    clock.KillTimer(this, TimerNotReadyWait);
    // The keep-alive counts from the last command.
    clock.SetTimer(this, TimerKeepAlive, kKeepAliveMs);
}

void QSeriesSession::OnQueueFinished(bool /*cancelled*/) {
    KillTimers({TimerNotReadyWait});
    m_host.HideProgress();
    m_host.ResumePolling();
    // The cancelled argument is ignored, so a read that was broken off also shows the window, with
    // what has arrived so far. A write leaves the window as it is.
    if (m_mode == Reading) m_host.ShowWindow();
}

void QSeriesSession::SendEventCommand(const std::string& line) { m_host.SendToDevice(line); }
void QSeriesSession::ArmSilenceTimer() { platform::GetClock().SetTimer(this, TimerEventSilence, kEventSilenceMs); }
void QSeriesSession::KillSilenceTimer() { platform::GetClock().KillTimer(this, TimerEventSilence); }
void QSeriesSession::LogEventText(const std::string& utf8) { m_host.AppendToCommsLog(utf8); }

void QSeriesSession::OnBadEventIndex(const std::string& fieldIn) {
    // The unit's text goes into the log: no control characters, no length beyond reason.
    std::string field = fieldIn.substr(0, 40);
    // The cast matters where char is signed: bytes from 0x80 up would be negative, count as below
    // 0x20 and turn UTF-8 text into question marks.
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    const std::string format = platform::LoadFormatString(
        ids::IDS_Q_BAD_EVENT_INDEX, "%s",
        "The unit named event slot \"%s\", which is not a slot from 0 to 999: no events were asked for.");
    m_host.AppendToCommsLog(" " + platform::StrPrintf(format.c_str(), field.c_str()) + "\r\n");
}

void QSeriesSession::OnEventsDownloaded(const std::vector<QSeriesEvent>& events) { m_host.OnEventsDownloaded(events); }
void QSeriesSession::SetReplyEchoSuppressed(bool on) { m_host.SetReplyEchoSuppressed(on); }
void QSeriesSession::LogStringId(int id) { m_host.LogStringId(id); }

}  // namespace qseries
