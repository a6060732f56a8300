// Main window: the one way out to the device (command lines, raw bytes,
// pings), the pending command and the line queues, polling, and the
// communications log entry points.
#include "recorder/app/Corvane2Dlg.h"

#include <cinttypes>

#include <wx/stattext.h>

#include "common/CommsLogDlg.h"
#include "common/SystemHelpers.h"
#include "links/PortCode.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/CommandLineRules.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"

using platform::ResString;

namespace {

constexpr int kIdsSendFailed = 37791;
constexpr int kIdsLinkClosedForReconnect = 37792;
constexpr int kIdsListing = 37796;
constexpr int kIdsListFailureUnknown = 37948;
constexpr int kIdsListFailure = 37949;
constexpr int kIdsNotConnected = 37762;
constexpr int kIdsCommandRefused = 39101;
constexpr uint32_t kReconnectMs = 4000;
constexpr uint32_t kVirtualPortSettleMs = 100;

// The sign is tested before the cast, since a negative code would become a large unsigned number.
bool IsComLinkCode(int code) { return code > 0 && IsValidComPortCode(static_cast<unsigned>(code)); }

}  // namespace

void CCorvane2Dlg::AppendToCommsLog(const wxString& text) {
    if (m_pCommsLogDlg) m_pCommsLogDlg->AppendText(text);
}

void CCorvane2Dlg::LogText(const std::string& text) { AppendToCommsLog(wxString::FromUTF8(text)); }

void CCorvane2Dlg::LogStringId(int id) { AppendToCommsLog(" " + ResString(id) + "\r\n"); }

// Besides logging, this sets m_ListFailed; an empty reason is replaced by the text for an unknown
// failure.
void CCorvane2Dlg::LogListFailure(const std::string& text) {
    const std::string reason = text.empty() ? platform::LoadResString(kIdsListFailureUnknown) : text;
    m_ListFailed = true;
    LogText(platform::StrPrintf(" %s %s.\r\n", platform::LoadResString(kIdsListFailure).c_str(), reason.c_str()));
}

bool CCorvane2Dlg::IsVirtualLinkPort() const {
    const int code = m_Settings.port;
    return IsComLinkCode(code) && IsVirtualComPort(platform::StrPrintf("COM%d", code));
}

// The pause comes before the purge, so bytes that arrive during those 100 ms are discarded too.
// Clearing the line buffer keeps half of an old line from being joined to the new reply. The sleep
// blocks the calling thread.
void CCorvane2Dlg::PrepareLinkForCommand() {
    if (IsVirtualLinkPort()) platform::SleepMs(kVirtualPortSettleMs);
    m_LineBuffer.clear();
    m_LineOverflow = false;
    m_Serial.Purge();
}

// True means that the bytes were written, not that the device answered. A refused line returns
// false with the link untouched, while a failed write also resets the session and closes the link,
// so a caller must not count on session state after false.
bool CCorvane2Dlg::SendCommand(const std::string& line, bool armReplyTimer) {
    if (!recorder::IsSendableCommandLine(line)) {
        LogStringId(kIdsCommandRefused);
        return false;
    }
    auto& clock = platform::GetClock();
    PrepareLinkForCommand();
    // Matches both ping forms that Ping sends. Any other command stops the ping timer, so that no
    // ping cuts in before its reply; ResumePolling can start it again.
    const bool isPing = line.find("PING") != std::string::npos;
    if (!isPing) {
        clock.KillTimer(this, TimerPing);
        m_PingArmed = false;
    }
    if (auto logged = recorder::LoggedCommandText(line)) LogText("<< " + *logged);

    const std::string bytes = recorder::CommandBytes(line);
    const int written = m_Serial.WritePaced(bytes.data(), static_cast<unsigned>(bytes.size()));
    m_CurrentReply.clear();
    m_ReplyExpected = armReplyTimer;
    // A partial write counts as a failure: 9 bytes written out of 10 takes the same path as none.
    if (written == static_cast<int>(bytes.size())) {
        if (armReplyTimer) clock.SetTimer(this, TimerReply, static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutReply]));
        return true;
    }
    OnLinkWriteFailed(false);
    return false;
}

bool CCorvane2Dlg::SendByte(char c) {
    if (m_Serial.Write(&c, 1) == 1) return true;
    OnLinkWriteFailed(true);
    return false;
}

// The download is marked interrupted and its files closed before ResetSession clears the session.
// The reconnect timer is set last, after CloseLink, and fires 4 seconds later. A failed raw byte
// also stops the cancel-retry and watchdog timers.
void CCorvane2Dlg::OnLinkWriteFailed(bool rawByte) {
    auto& clock = platform::GetClock();
    clock.KillTimer(this, TimerBlock);
    clock.KillTimer(this, TimerTransferReply);
    if (rawByte) {
        clock.KillTimer(this, TimerCancelRetry);
        clock.KillTimer(this, TimerWatchdog);
    }
    if (m_DownloadRunning) MarkDownloadInterrupted();
    CloseSegmentFiles();
    LogText(platform::StrPrintf("%s\r\n%s\r\n", platform::LoadResString(kIdsSendFailed).c_str(),
                                platform::LoadResString(kIdsLinkClosedForReconnect).c_str()));
    ResetSession();
    SetStatusText(ResString(kIdsNotConnected));
    CloseLink(true);
    clock.SetTimer(this, TimerReconnect, kReconnectMs);
}

bool CCorvane2Dlg::Ping(bool armReplyTimer) {
    const char* line = m_Settings.port > PortPX1Base ? "$KSC,,PING\r\n" : "$V2,PING\r\n";
    return SendCommand(line, armReplyTimer);
}

void CCorvane2Dlg::ListRecordings() {
    LogStringId(kIdsListing);
    SendCommand("$V2,LST\r\n", true);
}

// Holds one command, not a list: a different line replaces the waiting one and restarts the delay,
// so of two sent within 200 ms only the second goes out. Repeating the held line returns false and
// leaves the timer alone. During a download nothing is accepted and the delay is stopped.
bool CCorvane2Dlg::QueueCommand(const std::string& line) {
    if (m_DownloadRunning) {
        platform::GetClock().KillTimer(this, TimerSendDelay);
        return false;
    }
    if (line == m_PendingCommand) return false;
    m_PendingCommand = line;
    platform::GetClock().SetTimer(this, TimerSendDelay,
                                  static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutSendDelay]));
    return true;
}

// The line stays in m_PendingCommand after sending, so QueueCommand keeps refusing the same line
// until that member changes.
void CCorvane2Dlg::SendPendingCommand() {
    if (!m_PendingCommand.empty()) SendCommand(m_PendingCommand, true);
}

void CCorvane2Dlg::QueueTimerLine(const std::string& line) { m_TimerQueue.push_back(line); }
void CCorvane2Dlg::ClearTimerQueue() { m_TimerQueue.clear(); }

void CCorvane2Dlg::SendNextTimerLine() {
    if (m_TimerQueue.empty()) return;
    // Copied because pop_front destroys the element. It is removed before sending, so a failed
    // line is not tried again.
    const std::string line = m_TimerQueue.front();
    m_TimerQueue.pop_front();
    SendCommand(line, false);
}

void CCorvane2Dlg::QueueTransmitterLine(const std::string& line) { m_TransmitterQueue.push_back(line); }
void CCorvane2Dlg::ClearTransmitterQueue() { m_TransmitterQueue.clear(); }

void CCorvane2Dlg::SendNextTransmitterLine() {
    if (m_TransmitterQueue.empty()) return;
    const std::string line = m_TransmitterQueue.front();
    m_TransmitterQueue.pop_front();
    SendCommand(line, false);
}

// Waiting to ping and waiting for a reply exclude each other, hence the cleared m_ReplyExpected.
void CCorvane2Dlg::StartPingTimer() {
    m_PingArmed = true;
    m_ReplyExpected = false;
    platform::GetClock().SetTimer(this, TimerPing, static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutPing]));
}

// Within a session, polling resumes only in line mode and when nothing is busy. Without one, only
// the SnF and PX1 kinds are polled, each when its own work is done.
void CCorvane2Dlg::ResumePolling() {
    if (m_SessionEstablished) {
        if ((m_ReceiveMode & ReceiveMode::LineMode) && !IsBusy()) StartPingTimer();
        return;
    }
    if (m_DeviceKind == DeviceSnF) {
        if (!SnfIsBusy()) StartPingTimer();
    } else if (m_DeviceKind == DevicePX1) {
        if (PX1QueueEmpty()) StartPingTimer();
    }
}

// Fills both the working set and the defaults, so each array needs room for seven values.
void CCorvane2Dlg::SetLinkTimeouts() {
    const recorder::LinkTimeouts t = recorder::LinkTimeoutsFor(m_Settings.port, IsVirtualLinkPort());
    std::copy(t.begin(), t.end(), std::begin(m_LinkTimeouts));
    std::copy(t.begin(), t.end(), std::begin(m_DefaultLinkTimeouts));
}

void CCorvane2Dlg::SetReplyEchoSuppressed(bool on) { m_ReplyEchoSuppressed = on; }

// A quiet text matches anywhere in the line; with an empty list every reply is echoed.
bool CCorvane2Dlg::IsEchoedReply(const std::string& line) const {
    for (const std::string& quiet : m_QuietReplyList)
        if (line.find(quiet) != std::string::npos) return false;
    return true;
}

void CCorvane2Dlg::SendResetLine() { SendCommand(recorder::GuardedLine("RST"), false); }

void CCorvane2Dlg::SetStatusText(const wxString& text) {
    if (m_StatusText) m_StatusText->SetLabel(text);
}
