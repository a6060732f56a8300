// The recorder session: construction, reset, its timers, the reply
// handlers' dispatch and the page transfers' side of the receive path.
#include "recorder/dialect/RecorderSession.h"

#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/dialect/ReplyRoutingTable.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

// DeviceNone counts as a recorder, so RecorderDeviceFamily::Serves also says yes while no kind is
// known. Kinds such as DeviceT2 and DeviceV3C do not belong here, although DeviceKindFromTypeText
// can return them.
bool IsRecorderKind(int kind) {
    return kind == DeviceNone || kind == DeviceV2U || kind == DeviceV2Plus || kind == DeviceV3Plus;
}

// Both transfers work on the one m_Pull, each with its own running flag. Members are initialised
// in the order the header declares them, so m_Pull and the two flags must stay declared above
// m_Download and m_Preview.
RecorderSession::RecorderSession(LinkSession& link, RecorderSessionHost& host, DownloadHost& downloadHost,
                                 PreviewHost& previewHost)
    : m_Link(link),
      m_Host(host),
      m_DownloadHost(downloadHost),
      m_Download(downloadHost, m_Pull, m_DownloadRunning),
      m_Preview(previewHost, m_Pull, m_PreviewRunning) {}

bool RecorderSession::IsV2Plus() const { return m_Link.DeviceKind() == DeviceV2Plus; }
// True for every kind but the V2U, and so also before a kind is known.
bool RecorderSession::ProfilesUsable() const { return m_Link.DeviceKind() != DeviceV2U; }

// The timers are registered under this object, so they must stop before it goes or a tick would
// reach a destroyed session.
RecorderSession::~RecorderSession() { platform::GetClock().KillAllTimers(this); }

// Clears what was learned from the last recorder, then lets the download engine and the PIN and
// timer programme dialogs reset their own state. Anything that still needs the recorder's id has
// to take it before this call.
void RecorderSession::ResetSession() {
    m_RecorderIdentified = m_ChainComplete = false;
    m_DownloadRunning = m_Recording = m_TestMode = m_RecorderLocked = false;
    m_ClockCheckDue = m_VoxQueryPending = m_VoxSupported = false;
    // A tick left over from the old session would run OnVoxRefused in the new one.
    platform::GetClock().KillTimer(this, TimerVox);
    m_EraseRunning = m_ClockDialogRequested = m_VoxEnableRequested = false;
    m_BadBlockMode = 0;
    // Windows asked for by the old session are not opened any more.
    ++m_Generation;
    m_FirmwareText.clear();
    m_MemoryText.clear();
    m_TotalEraseBlocks = 0;
    m_FreePages = 0;
    // The next recorder names itself in its listing.
    m_RecorderId.clear();
    m_RecorderFamily = 0;
    m_Download.ResetSession();
    ResetRecorderDialogs();
}

int32_t RecorderSession::ReplyTimeout(int which) const { return m_Link.Timeout(which); }

// A wait that runs out takes the same path as a refusal where one exists: TimerVox ends in
// OnVoxRefused, as the VoxRefused reply does, and TimerHoldPoll passes false to OnHoldReply.
void RecorderSession::OnTimerTick(int id) {
    switch (id) {
        case TimerVox:
            OnVoxRefused();
            return;
        case TimerHoldPoll:
            OnHoldReply(false);
            return;
        case TimerPinProbe:
            OnPinProbeTimeout();
            return;
        case TimerProgrammeLine:
            OnTimerLineTimeout();
            return;
        case TimerProgrammeClock:
            OnProgrammeClockTimeout();
            return;
        default:
            // The transfer timers go to the transfer being pulled.
            if (m_Pull.OnTimer(id)) return;
            // An id that neither the cases above nor the pull claims is stopped, so that it does
            // not keep arriving here.
            platform::GetClock().KillTimer(this, id);
            return;
    }
}

// The receive mode is kept in m_Pull alone, and IsLineMode reads it from there, so no second copy
// has to follow.
void RecorderSession::ResetToLineMode() { m_Pull.SetMode(ReceiveMode::LineMode); }

void RecorderSession::OnLinkLost(bool rawByte) {
    auto& clock = platform::GetClock();
    clock.KillTimer(this, TimerBlock);
    clock.KillTimer(this, TimerTransferReply);
    // Only a failed pull byte also stops the cancel retry and the watchdog; after other failures
    // these two are left alone here.
    if (rawByte) {
        clock.KillTimer(this, TimerCancelRetry);
        clock.KillTimer(this, TimerWatchdog);
    }
    // Noted before the engine hears of the loss, while the receive mode and running flag are still
    // as the failure found them.
    if (m_DownloadRunning) MarkDownloadInterrupted();
    m_Download.OnLinkLost();
}

// Either a receive mode with download state or the running flag is enough, so a download is also
// noted when only one of them is set. It must run before ResetSession, which clears both the flag
// and m_RecorderId, or the id would be empty.
void RecorderSession::MarkDownloadInterrupted() {
    if (ReceiveMode::HasDownloadState(m_Pull.Mode()) || m_DownloadRunning) m_Download.Interrupted().Set(m_RecorderId);
}

// RecorderIdentified() becomes true for such a unit too, so it does not prove that the recorder's
// chain has run; m_ChainComplete is not set here.
void RecorderSession::OnOtherUnitIdentified() {
    m_Recording = m_RecorderLocked = false;
    m_RecorderIdentified = true;
    // No identification chain runs for such a unit: no clock check, no VOX
    // query, and the recorder's query asked before it came is not waited for.
    m_ClockCheckDue = m_VoxQueryPending = false;
    platform::GetClock().KillTimer(this, TimerVox);
}

// Carries out what a matched reply route asks for. The meaning of arg depends on the handler: a
// yes or no for record, password, test mode and hold replies, a number for the timer programme and
// bad block replies, and unused by the others.
void RecorderSession::RunReplyHandler(int handler, int arg) {
    using H = ReplyHandler;
    // There is no default case, so a number outside the listed handlers does nothing. A new
    // ReplyHandler value needs its own case here.
    switch (static_cast<H>(handler)) {
        case H::Pong: OnPong(); break;
        case H::ListAck: OnListAck(); break;
        case H::ListEntry: OnListEntry(); break;
        case H::CheckReply: OnCheckReply(); break;
        case H::TypeReply: OnTypeReply(); break;
        case H::FreeReply: OnFreeReply(); break;
        case H::RecordReply: OnRecordReply(arg != 0); break;
        case H::RecordOffReply: OnRecordOffReply(); break;
        case H::FormatReply: OnFormatReply(); break;
        case H::DownloadEnd: m_Download.OnDownloadEnd(); break;
        case H::DownloadCancelled: m_Download.OnDownloadCancelled(); break;
        // This reply ends in the same engine method that deals with a download timeout.
        case H::FinishRecordingDownload: m_Download.OnDownloadTimeout(); break;
        case H::DownloadAck: m_Download.OnDownloadAck(); break;
        case H::DownloadNak: m_Download.OnDownloadNak(); break;
        case H::PreviewEnd: m_Preview.OnEnd(); break;
        case H::PreviewCancelled: m_Preview.OnCancelled(); break;
        case H::PreviewAck: m_Preview.OnAck(); break;
        case H::PasswordReply: OnPasswordReply(arg != 0); break;
        case H::LedReply: OnLedReply(); break;
        case H::ComReply: m_Link.OnComReply(); break;
        case H::BeginSession: BeginSession(); break;
        case H::TimerModeOn: OnTimerModeOn(); break;
        case H::TimerModeOff: OnTimerModeOff(); break;
        case H::TimerProgramReply: OnTimerProgramReply(arg); break;
        case H::TimeReply: OnTimeReply(); break;
        case H::PasswordChallenge: OnPasswordChallenge(); break;
        case H::VersionReply: OnVersionReply(); break;
        case H::BadBlockReply: OnBadBlockReply(arg); break;
        case H::FlashReply: OnFlashReply(); break;
        case H::TestModeReply: OnTestModeReply(arg != 0); break;
        case H::HighSpeedReply: m_Link.OnHighSpeedReply(); break;
        case H::VoxReply: OnVoxReply(); break;
        case H::VoxRefused: OnVoxRefused(); break;
        case H::T2Ready:
            // OnPong takes no argument, so the added fields must be in the link's current reply
            // before it is called. A type text containing T2 is what DeviceKindFromTypeText maps
            // to DeviceT2.
            m_Link.SetCurrentReply(m_Link.CurrentReply() + ",1,T2");
            OnPong();
            break;
        case H::HoldReply: OnHoldReply(arg != 0); break;
        case H::TimerProgramRefused: OnTimerProgramRefused(); break;
    }
}

}  // namespace recorder
