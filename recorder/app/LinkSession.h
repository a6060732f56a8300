#pragma once
// The main window's link session: opens and supervises the one link, sends
// command lines and bytes, cuts received text into lines and hands each to
// the device families, and keeps the session state every family shares
// (the device kind, whether a session is established, the pending command,
// the link's time-outs). It knows no window: the main window is its host.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "links/OpenFailureNotes.h"
#include "links/Serial.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/FamilyRegistry.h"
#include "recorder/app/ReplyLineAssembler.h"
#include "recorder/app/SettingsKeyTable.h"

namespace recorder {

// What the link session needs of the window above it.
class LinkSessionHost {
public:
    virtual ~LinkSessionHost() = default;
    virtual void AppendToCommsLog(const std::string& utf8) = 0;
    virtual void SetStatusText(const std::string& utf8) = 0;
    virtual void UpdateControls() = 0;
    // Recording, downloading or a transfer running: no polling then.
    virtual bool IsBusy() = 0;
    // No command is queued while a download runs.
    virtual bool IsDownloadRunning() = 0;
    // The session was reset: the window clears what showed the device.
    virtual void OnSessionReset() = 0;
    // The Integrations entry of the kind that answered.
    virtual void ShowIntegrationsEntry(int kind) = 0;
    // A unit that establishes no recorder session was identified.
    virtual void OnUnitIdentified() = 0;
    // The link cannot be used as it stands: the program tells why and ends.
    virtual void EndProgram(const std::string& why) = 0;
    // A write failed (of a single pull byte when rawByte): the transfer
    // timers stop and a running download keeps what is needed to resume.
    virtual void OnLinkLost(bool rawByte) = 0;
};

// The block side of the receive path (the recorder's page transfers).
class BlockTransfer {
public:
    virtual ~BlockTransfer() = default;
    virtual bool IsLineMode() const = 0;
    // Bytes received outside line mode; false when no transfer takes them.
    virtual bool OnBlockBytes(const uint8_t* data, size_t length) = 0;
    virtual void ResetToLineMode() = 0;
};

class LinkSession : public platform::TimerHost, public ISerialNotifySink {
public:
    explicit LinkSession(LinkSessionHost& host);
    ~LinkSession() override;
    LinkSession(const LinkSession&) = delete;
    LinkSession& operator=(const LinkSession&) = delete;

    MainWindowSettings& Settings() { return m_Settings; }
    const MainWindowSettings& Settings() const { return m_Settings; }
    FamilySet& Families() { return m_Families; }
    const FamilySet& Families() const { return m_Families; }
    void SetBlockTransfer(BlockTransfer* blocks) { m_Blocks = blocks; }
    // What a "$V2,MSG,BUSY" among a family's unmatched lines does (the
    // recorder stops recording).
    void SetBusyLineHandler(std::function<void()> handler) { m_BusyLineHandler = std::move(handler); }

    // Back to the unconnected state.
    void ResetSession();
    // No further notification or timer is served (the window is closing).
    void Shutdown();

    // --- The link ---
    void OpenLink();
    // afterFailure: a write failed.
    void CloseLink(bool afterFailure);
    bool IsLinkOpen() const;
    CSerial& Link() { return m_Serial; }
    void LeaveHighSpeed();
    void SetLinkNotifications(unsigned mask);
    void SetLinkBaud(unsigned baud);
    // The link's speed as set, else the configured one.
    int32_t CurrentBaud() const;
    bool IsVirtualLinkPort() const;
    // Arms the reconnect timer (4 s).
    void ScheduleReconnect();
    void CancelReconnect();
    // Closes the link and stops polling and reconnecting until someone
    // arms the reconnect timer again (offline editing).
    void GoOffline();
    // Why the link did not open the last time it was tried; empty once open.
    const std::string& LastOpenAdvice() const { return m_LastOpenAdvice; }

    // --- Commands, queues and polling ---
    // The one way out to the device. line ends in "\r\n"; one with a CR, LF
    // or NUL inside is refused. A failed write is a lost link: the session
    // is reset, the link closed and opened again 4 s later.
    bool SendCommand(const std::string& line, bool armReplyTimer);
    bool SendByte(char c);
    bool Ping(bool armReplyTimer);
    // Sends line after the send delay; refuses a repeat of the pending line
    // and anything while a download runs.
    bool QueueCommand(const std::string& line);
    void ClearPendingCommand() { m_PendingCommand.clear(); }
    const std::string& PendingCommand() const { return m_PendingCommand; }
    // Restarts the send-delay timer (a PONG during the chain).
    void RestartSendDelay();
    void QueueTimerLine(const std::string& line);
    void ClearTimerQueue();
    void SendNextTimerLine();
    size_t TimerQueueSize() const { return m_TimerQueue.size(); }
    // The line SendNextTimerLine sends next; empty when none is queued.
    std::string NextTimerLine() const { return m_TimerQueue.empty() ? std::string() : m_TimerQueue.front(); }
    void QueueTransmitterLine(const std::string& line);
    void ClearTransmitterQueue();
    void SendNextTransmitterLine();
    void StartPingTimer();
    void KillPingTimer();
    void KillReplyAndPingTimers();
    void ResumePolling();
    void SetReplyEchoSuppressed(bool on) { m_ReplyEchoSuppressed = on; }
    bool IsEchoedReply(const std::string& line) const;
    // Drops whatever the link holds (the transfers' purge before a block).
    void PrepareLinkForCommand();
    void SendResetLine();

    // --- Session state every family shares ---
    int DeviceKind() const { return m_DeviceKind; }
    void SetDeviceKind(int kind) { m_DeviceKind = kind; }
    bool SessionEstablished() const { return m_SessionEstablished; }
    void SetSessionEstablished(bool on) { m_SessionEstablished = on; }
    bool PingArmed() const { return m_PingArmed; }
    bool ReplyExpected() const { return m_ReplyExpected; }
    bool HighSpeed() const { return m_HighSpeed; }
    // The line being handled (a handler may extend it, as the T2's READY does).
    const std::string& CurrentReply() const { return m_CurrentReply; }
    void SetCurrentReply(std::string line) { m_CurrentReply = std::move(line); }
    const std::string& LineBuffer() const { return m_Lines.Buffer(); }
    int32_t Timeout(int which) const { return m_LinkTimeouts[which]; }
    void SetTimeout(int which, int32_t ms) { m_LinkTimeouts[which] = ms; }
    int32_t DefaultTimeout(int which) const { return m_DefaultLinkTimeouts[which]; }
    void SetLinkTimeouts();

    // --- Speed changes of both sides ---
    // 1 when a "$V2,COM" line was queued.
    int RequestLinkSpeed(bool isV2Plus);
    void OnComReply();
    void OnHighSpeedReply();
    // After a listing with errors: a lower speed; false at the lowest one.
    bool StepDownLinkSpeed();
    void SetLinkSettingsChanged() { m_LinkSettingsChanged = true; }
    void SetSpeedChangePending() { m_SpeedChangePending = true; }
    bool ListFailed() const { return m_ListFailed; }
    void SetListFailed(bool failed) { m_ListFailed = failed; }
    // Logs the reason and sets the list-failure flag the speed step-down reads.
    void LogListFailure(const std::string& text);

    // --- The communications log and the status line ---
    void LogText(const std::string& utf8);
    // Logs " " + the string + "\r\n".
    void LogStringId(uint32_t id);
    void SetStatusText(const std::string& utf8) { m_Host.SetStatusText(utf8); }
    void UpdateControls() { m_Host.UpdateControls(); }
    bool IsBusy() { return m_Host.IsBusy(); }
    void ShowIntegrationsEntry(int kind) { m_Host.ShowIntegrationsEntry(kind); }
    void OnUnitIdentified() { m_Host.OnUnitIdentified(); }
    // True unless the user-rights lock is active and refuses a bit of mask.
    bool IsActionAllowed(uint32_t mask) const;

    // --- Receive path ---
    void OnSerialNotify(unsigned msg, int channel, long bytes) override;
    long OnLinkData(int channel, long count);
    // TRUE when a family recognised the line or took it.
    bool DispatchReply(const std::string& line);
    // Reads what the link holds in line mode (when its read never waits)
    // and hands every whole line to DispatchReply; true when a family
    // recognised one.
    bool DispatchReceivedLines();

    void OnTimerTick(int id) override;
    // Pings again, then steps the speed search; once a whole round of steps
    // kept the speed, each further one doubles the reply time-out (up to
    // kMaxBackoffReplyMs), for a recorder that answers late. A reply that
    // comes late lengthens it too.
    void OnReplyTimeout();
    static constexpr int32_t kMaxBackoffReplyMs = 4000;

private:
    void OnOpenFailed(const TransportResult& opened);
    bool HandleReply(const std::string& line);
    // A reply came: one that came after its time-out, within the longest
    // one, lengthens the reply time-out to what it needed.
    void NoteReplyTime();
    bool RouteUnmatchedReply(const std::string& line);
    // Received bytes into the line buffer (at most max); the number read.
    int ReadLineBytes(long max);
    bool DispatchWaitingLines();
    // Before a command line: for a kind that keeps them, replies that
    // arrived whole are handled, not purged, and only what no whole line
    // holds is stale; for the others everything the link holds is.
    void PrepareLinkForLine();
    void OnLinkWriteFailed(bool rawByte);
    void SendPendingCommand();

    LinkSessionHost& m_Host;
    MainWindowSettings m_Settings;
    FamilySet m_Families;
    BlockTransfer* m_Blocks = nullptr;
    std::function<void()> m_BusyLineHandler;
    CSerial m_Serial;
    bool m_ShutDown = false;
    OpenFailureNotes m_OpenNotes;
    std::string m_LastOpenAdvice;

    int m_DeviceKind = DeviceNone;
    bool m_SessionEstablished = false;
    std::string m_PendingCommand;
    std::string m_CurrentReply;
    ReplyLineAssembler m_Lines;
    // A line is being handled: a command sent meanwhile leaves the whole
    // lines behind it to the receive loop.
    bool m_Dispatching = false;
    bool m_ReplyExpected = false;
    bool m_PingArmed = false;
    bool m_ReplyEchoSuppressed = false;
    bool m_HighSpeed = false;
    int32_t m_LinkTimeouts[7] = {};
    int32_t m_DefaultLinkTimeouts[7] = {};
    // A reply time-out lengthened while the speed search keeps the speed
    // (0: none); it outlasts session resets until the link opens again.
    int32_t m_ReplyBackoffMs = 0;
    // Search steps that kept the speed since the last reply or link opening.
    int m_StepsKeepingSpeed = 0;
    bool m_LateReplyLogged = false;
    // The first command with a reply timer since the last reply (0: none).
    uint64_t m_FirstUnansweredMs = 0;
    std::vector<std::string> m_QuietReplyList;
    std::deque<std::string> m_TimerQueue;
    std::deque<std::string> m_TransmitterQueue;
    bool m_ListFailed = false;
    bool m_SpeedChangePending = false;
    bool m_LinkSettingsChanged = false;
};

}  // namespace recorder
