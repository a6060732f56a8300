// Link session: the one way out to the device (command lines, raw bytes,
// pings), the pending command and the line queues, polling, and the
// communications log entry points.
#include <cinttypes>

#include "common/SystemHelpers.h"
#include "language/ids.h"
#include "links/PortCode.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/app/LinkSession.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/CommandLineRules.h"

namespace recorder {

namespace {

// Every command line sent on a virtual port pays this wait once, before the link is read or
// purged; raw bytes from SendByte do not.
constexpr uint32_t kVirtualPortSettleMs = 100;

}  // namespace

void LinkSession::LogText(const std::string& text) { m_Host.AppendToCommsLog(text); }

void LinkSession::LogStringId(uint32_t id) { LogText(" " + platform::LoadResString(id) + "\r\n"); }

// An empty text is logged as an unknown reason, and the flag is raised either way.
void LinkSession::LogListFailure(const std::string& text) {
    const std::string reason = text.empty() ? platform::LoadResString(ids::IDS_REASON_UNKNOWN) : text;
    m_ListFailed = true;
    LogText(platform::StrPrintf(" %s %s.\r\n", platform::LoadResString(ids::IDS_LIST_HAS_ERRORS).c_str(), reason.c_str()));
}

// Both stores are emptied: text already moved into m_Lines and bytes the link still holds.
// Emptying only one could join an old fragment to the start of the next reply.
void LinkSession::PrepareLinkForCommand() {
    if (IsVirtualLinkPort()) platform::SleepMs(kVirtualPortSettleMs);
    m_Lines.Clear();
    m_Serial.Purge();
}

void LinkSession::PrepareLinkForLine() {
    if (!m_Families.Traits(m_DeviceKind).keepsWholeRepliesOnSend) {
        PrepareLinkForCommand();
        return;
    }
    if (IsVirtualLinkPort()) platform::SleepMs(kVirtualPortSettleMs);
    // Inside a handler this only reads: the whole lines stay in m_Lines, because the loop that
    // called the handler will take them next.
    DispatchReceivedLines();
    // If a handler of line A sends a command while B is whole and C is half received, B must
    // survive for the outer loop and only C is dropped.
    if (m_Dispatching)
        m_Lines.ClearOpenLine();
    else
        m_Lines.Clear();
    m_Serial.Purge();
}

// False means the line was refused, the link closed during preparation, or the write failed; in
// the last case the session has already been reset and a reconnect scheduled.
bool LinkSession::SendCommand(const std::string& line, bool armReplyTimer) {
    if (!IsSendableCommandLine(line)) {
        LogStringId(ids::IDS_COMMAND_REFUSED);
        return false;
    }
    auto& clock = platform::GetClock();
    const bool wasOpen = IsLinkOpen();
    PrepareLinkForLine();
    // A reply handled just now may have closed the link.
    if (wasOpen && !IsLinkOpen()) return false;
    const bool isPing = line.find("PING") != std::string::npos;
    // Any other line stops polling until its reply has been handled. The search is for "PING"
    // anywhere, so both forms that Ping sends match.
    if (!isPing) {
        clock.KillTimer(this, TimerPing);
        m_PingArmed = false;
    }
    if (auto logged = LoggedCommandText(line)) LogText("<< " + m_Families.MaskForLog(*logged));

    const std::string bytes = CommandBytes(line);
    const int written = m_Serial.WritePaced(bytes.data(), static_cast<unsigned>(bytes.size()));
    // HandleReply resumes polling only if this is still filled. Clearing it here keeps polling off
    // when a handler has just sent a command of its own.
    m_CurrentReply.clear();
    m_ReplyExpected = armReplyTimer;
    // A partial write counts as a lost link too, since the device would hold a cut line.
    if (written == static_cast<int>(bytes.size())) {
        if (armReplyTimer) {
            clock.SetTimer(this, TimerReply, static_cast<uint32_t>(m_LinkTimeouts[TimeoutReply]));
            // Repeats keep the first time: with pings at 1000 and 2000 ms and a reply at 2600 ms,
            // NoteReplyTime sees 1600 ms, not 600.
            if (m_FirstUnansweredMs == 0) m_FirstUnansweredMs = clock.NowMs();
        }
        return true;
    }
    OnLinkWriteFailed(false);
    return false;
}

// Goes out with no purge, log entry or reply timer, so it can be used while received data is still
// waiting.
bool LinkSession::SendByte(char c) {
    if (m_Serial.Write(&c, 1) == 1) return true;
    OnLinkWriteFailed(true);
    return false;
}

void LinkSession::OnLinkWriteFailed(bool rawByte) {
    // The host comes first, before the session state is reset, so that it can keep what a running
    // download needs.
    m_Host.OnLinkLost(rawByte);
    LogText(platform::StrPrintf("%s\r\n%s\r\n", platform::LoadResString(ids::IDS_SEND_FAILED).c_str(),
                                platform::LoadResString(ids::IDS_LINK_REOPENS).c_str()));
    ResetSession();
    SetStatusText(platform::LoadResString(ids::IDS_NOT_CONNECTED));
    CloseLink(true);
    ScheduleReconnect();
}

bool LinkSession::Ping(bool armReplyTimer) {
    const char* line = m_Settings.port > PortPX1Base ? "$KSC,,PING\r\n" : "$V2,PING\r\n";
    return SendCommand(line, armReplyTimer);
}

// There is one slot: a different line replaces one still waiting and starts the delay again.
// Sending does not empty the slot, so the same line stays refused until the slot is cleared or
// changed.
bool LinkSession::QueueCommand(const std::string& line) {
    if (m_Host.IsDownloadRunning()) {
        platform::GetClock().KillTimer(this, TimerSendDelay);
        return false;
    }
    if (line == m_PendingCommand) return false;
    m_PendingCommand = line;
    RestartSendDelay();
    return true;
}

void LinkSession::RestartSendDelay() {
    platform::GetClock().SetTimer(this, TimerSendDelay, static_cast<uint32_t>(m_LinkTimeouts[TimeoutSendDelay]));
}

void LinkSession::SendPendingCommand() {
    if (!m_PendingCommand.empty()) SendCommand(m_PendingCommand, true);
}

void LinkSession::QueueTimerLine(const std::string& line) { m_TimerQueue.push_back(line); }
void LinkSession::ClearTimerQueue() { m_TimerQueue.clear(); }

void LinkSession::SendNextTimerLine() {
    if (m_TimerQueue.empty()) return;
    const std::string line = m_TimerQueue.front();
    // The line is copied and removed before the send, because SendCommand may handle replies or
    // reset the session, and either may touch the queue. A failed send does not put it back.
    m_TimerQueue.pop_front();
    SendCommand(line, false);
}

void LinkSession::QueueTransmitterLine(const std::string& line) { m_TransmitterQueue.push_back(line); }
void LinkSession::ClearTransmitterQueue() { m_TransmitterQueue.clear(); }

void LinkSession::SendNextTransmitterLine() {
    if (m_TransmitterQueue.empty()) return;
    const std::string line = m_TransmitterQueue.front();
    m_TransmitterQueue.pop_front();
    SendCommand(line, false);
}

void LinkSession::StartPingTimer() {
    m_PingArmed = true;
    m_ReplyExpected = false;
    platform::GetClock().SetTimer(this, TimerPing, static_cast<uint32_t>(m_LinkTimeouts[TimeoutPing]));
}

void LinkSession::KillPingTimer() { platform::GetClock().KillTimer(this, TimerPing); }

void LinkSession::KillReplyAndPingTimers() {
    platform::GetClock().KillTimer(this, TimerReply);
    KillPingTimer();
}

// An established session polls only in line mode with neither the window nor the family busy.
// Without a session, only kinds whose traits ask for it are polled.
void LinkSession::ResumePolling() {
    const DeviceFamily* family = m_Families.ForKind(m_DeviceKind);
    // A family in the middle of an exchange (an event download) must not
    // have its lines cut by the ping's purge.
    const bool familyBusy = family && family->IsBusy(m_DeviceKind);
    if (m_SessionEstablished) {
        if ((!m_Blocks || m_Blocks->IsLineMode()) && !IsBusy() && !familyBusy) StartPingTimer();
        return;
    }
    if (family && family->Traits(m_DeviceKind).pollsOutsideSession && !familyBusy) StartPingTimer();
}

// One listed text found anywhere in the line keeps it out of the log; with an empty list every
// line is echoed.
bool LinkSession::IsEchoedReply(const std::string& line) const {
    for (const std::string& quiet : m_QuietReplyList)
        if (line.find(quiet) != std::string::npos) return false;
    return true;
}

void LinkSession::SendResetLine() { SendCommand(GuardedLine("RST"), false); }

}  // namespace recorder
