// Main window: the timers that supervise the link, link opening and
// closing, and the speed changes of both sides.
#include "recorder/app/Corvane2Dlg.h"

#include <charconv>
#include <cinttypes>
#include <memory>

#include "common/SystemHelpers.h"
#include "common/TextHelpers.h"
#include "links/PortCode.h"
#include "links/SerialCOM.h"
#include "links/TransportFactory.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/app/MainWindowTimers.h"
#include "links/Connection.h"

using platform::LoadResString;
using platform::ResString;

namespace {

constexpr int kIdsNotConnected = 37762;
constexpr int kIdsLinkOpened = 37790;
constexpr int kIdsNoReply = 37801;
constexpr int kIdsSearching = 37802;
constexpr int kIdsSpeedChangeAsked = 37866;
constexpr int kIdsSpeedAccepted = 37921;
constexpr int kIdsLinkSpeed = 37922;
constexpr int kIdsVersionAsked = 37923;
constexpr int kIdsSpeedLowered = 37950;
constexpr int kIdsHighSpeedMode = 38001;
constexpr int kIdsHighSpeedAnswer = 38002;
constexpr int kIdsSearchingQuickUSB = 38059;

constexpr uint32_t kReconnectMs = 4000;
constexpr uint32_t kDefaultOpenBaud = 115200;
constexpr uint32_t kOpenSettleMs = 100;
constexpr uint32_t kCloseSettleMs = 14;
constexpr uint32_t kBaudSettleMs = 1;
// Received characters and line errors are the two events the link reports to the window.
constexpr int kLinkNotifications = EV_RXCHAR | EV_ERR;

// The sign is tested before the cast, because a negative code would turn into a huge unsigned one:
// -1 becomes 4294967295.
bool IsComLinkCode(int code) { return code > 0 && IsValidComPortCode(static_cast<unsigned>(code)); }

bool IsVirtualCode(int code) {
    return IsComLinkCode(code) && IsVirtualComPort(platform::StrPrintf("COM%d", code));
}

// Both speed changes, up in RequestLinkSpeed and down in StepDownLinkSpeed, use this line; 115200
// gives "$V2,COM,115200" and the line end.
std::string SpeedLine(uint32_t speed) { return platform::StrPrintf("$V2,COM,%" PRIu32 "\r\n", speed); }

// The reply from its token on, so that text before the talker does not
// shift the fields.
std::string FromToken(const std::string& line, const char* token) {
    // If the token is absent the line comes back whole, and the caller's own field checks decide
    // what to make of it.
    const size_t at = line.find(token);
    return at == std::string::npos ? line : line.substr(at);
}

// Accepts only text that is a number from 0 to 65535 in full. "4096" passes; an empty text,
// "4096x" and "65536" (out of range for the type) are refused.
bool ParseWholeU16(const std::string& text, uint16_t& out) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

// One-shot timers are stopped before their action runs, since the action may start the same timer
// again: OpenLink sets TimerReconnect when it fails, and a KillTimer after it would end the
// retries.
void CCorvane2Dlg::OnTimerTick(int id) {
    auto& clock = platform::GetClock();
    switch (id) {
        case TimerReconnect:
            clock.KillTimer(this, id);
            OpenLink();
            break;
        case TimerPing:
            clock.KillTimer(this, id);
            Ping(true);
            break;
        case TimerReply:
            OnReplyTimeout();
            break;
        case TimerSendDelay:
            clock.KillTimer(this, id);
            SendPendingCommand();
            break;
        case TimerPlayback:
            OnPlaybackTimer();
            break;
        case TimerVox:
            OnVoxRefused();
            break;
        case TimerHoldPoll:
            OnHoldReply(false);
            break;
        default:
            // Other ids are offered to the download code first. A timer that it does not claim is
            // stopped, so that it does not go on ticking without a handler.
            if (!OnDownloadTimer(id)) clock.KillTimer(this, id);
            break;
    }
}

// Escalates step by step. An unanswered command leads to a ping, the first unanswered ping to one
// more, and after that each timeout moves the speed search on by a step, drops the session and
// pings at the speed now set.
void CCorvane2Dlg::OnReplyTimeout() {
    platform::GetClock().KillTimer(this, TimerReply);
    m_ReplyExpected = false;
    if (!m_PingArmed) {
        AppendToCommsLog(ResString(kIdsNoReply) + "\r\n");
        m_PingArmed = true;
        Ping(true);
        return;
    }
    // The search comes from a process-wide accessor and keeps its progress between timeouts, so
    // each call here continues where the last one stopped.
    recorder::LinkSpeedSearch& search = recorder::ProcessLinkSpeedSearch();
    if (search.TakeFirstUnansweredPing()) {
        m_PingArmed = true;
        Ping(true);
        return;
    }
    const int code = m_Settings.port;
    const recorder::SpeedSearchStep step = search.Step(code, IsVirtualCode(code), m_Settings.commsOverride);
    // No baud in the step means that the port keeps its speed. The change comes before the pings
    // below, which have to go out at the new speed.
    if (step.baud) SetLinkBaud(*step.baud);
    // Whatever was known about the recorder is dropped before searching on, so the next PONG
    // counts as the first of a session and runs the chain again.
    ResetSession();
    switch (step.status) {
        case recorder::SearchStatus::Family:
            SetStatusText(wxString::FromUTF8(platform::StrPrintf("%s %s%s", LoadResString(kIdsSearching).c_str(),
                                                                 GetPortFamilyName(code).c_str(),
                                                                 step.dots.c_str())));
            break;
        case recorder::SearchStatus::QuickUSB:
            SetStatusText(wxString::FromUTF8(LoadResString(kIdsSearchingQuickUSB) + step.dots));
            break;
        case recorder::SearchStatus::NotConnected:
            SetStatusText(ResString(kIdsNotConnected));
            break;
    }
    m_PingArmed = true;
    // The second ping depends on the first call succeeding.
    if (Ping(false)) Ping(true);
}

// Opens the port from the settings and pings the recorder; the PONG then starts the identification
// chain. A failure ends in a retry after 4 seconds through TimerReconnect, which calls this method
// again, so the retries go on until a link opens.
void CCorvane2Dlg::OpenLink() {
    const int code = m_Settings.port;
    // The stored speed counts only with commsOverride. Otherwise the port opens at 115200 and a
    // higher speed is agreed later, in RequestLinkSpeed.
    const uint32_t baud = m_Settings.commsOverride ? static_cast<uint32_t>(m_Settings.baud) : kDefaultOpenBaud;
    TransportRequest request;
    request.portCode = code;
    request.baud = baud;
    request.portConfig = m_Settings.portCfg;
    request.owner = this;
    std::unique_ptr<CSerialBase> link = OpenTransport(request).link;
    // Attach takes over ownership of the link, so the local pointer must not be used after this
    // line.
    if (!link || m_Serial.Attach(std::move(link)) != 0) {
        platform::GetClock().SetTimer(this, TimerReconnect, kReconnectMs);
        return;
    }
    platform::GetClock().KillTimer(this, TimerReconnect);
    SetLinkTimeouts();
    LogText(platform::StrPrintf(" %s [%s]\r\n", LoadResString(kIdsLinkOpened).c_str(),
                                GetPortFamilyName(code).c_str()));
    // Notifications have to be on before the ping, or its answer would go unnoticed.
    SetLinkNotifications(kLinkNotifications);
    platform::SleepMs(kOpenSettleMs);
    Ping(true);
}

// Does nothing when no link is open. Otherwise the order matters: the timers stop first, so that
// no ping or timeout meets a closed port, then the notifications, and after a short pause the port
// is purged and closed.
void CCorvane2Dlg::CloseLink(bool afterFailure) {
    if (!IsLinkOpen()) return;
    auto& clock = platform::GetClock();
    clock.KillTimer(this, TimerReply);
    clock.KillTimer(this, TimerPing);
    SetLinkNotifications(0);
    platform::SleepMs(kCloseSettleMs);
    m_Serial.Purge();
    m_Serial.Close(afterFailure ? 1 : 0);
    // A half-received line must not become the start of the first line on the next link.
    m_LineBuffer.clear();
    m_LineOverflow = false;
}

bool CCorvane2Dlg::IsLinkOpen() const { return m_Serial.IsOpen() != 0; }

void CCorvane2Dlg::LeaveHighSpeed() {
    // The cast gives null for a link without a high-speed mode, and then there is nothing to
    // leave.
    if (auto* link = dynamic_cast<CSerialHighSpeedBase*>(m_Serial.GetLink())) link->SetHighSpeedMode(false);
}

void CCorvane2Dlg::SetLinkNotifications(unsigned mask) { m_Serial.SetNotifyMask(static_cast<int>(mask)); }

// Changes the computer's side only. The recorder's side changes through the COM command, and both
// have to agree before anything can be read.
void CCorvane2Dlg::SetLinkBaud(unsigned baud) {
    m_Serial.SetBaud(baud);
    platform::SleepMs(kBaudSettleMs);
}

// Returns 1 when the recorder is asked for another speed, in which case the caller must not send
// its next query, and 0 when the present speed stays. The port itself keeps its speed until
// OnComReply has the recorder's agreement.
int CCorvane2Dlg::RequestLinkSpeed(int portCode) {
    const uint32_t baud = static_cast<uint32_t>(m_Settings.baud);
    if (portCode == PortTetherI || portCode == PortTether2 || portCode == PortTether3)
        platform::WriteProfileInt("Options", "Baud", m_Settings.baud);
    if (portCode == PortBluetooth) m_Settings.baud = static_cast<int32_t>(recorder::kAlternateHighSpeed);
    const std::optional<uint32_t> speed =
        recorder::RecorderSpeedFor(portCode, baud, m_DeviceKind == DeviceV2Plus, IsVirtualCode(portCode));
    if (!speed) return 0;
    // No ping may cut in between the request and its answer, while the two sides are about to
    // change speed.
    platform::GetClock().KillTimer(this, TimerPing);
    if (QueueCommand(SpeedLine(*speed))) LogStringId(kIdsSpeedChangeAsked);
    m_SpeedChangePending = true;
    return 1;
}

// The recorder has accepted a speed: the port follows, pings at that speed, and only then do the
// waiting steps run (high-speed mode, the rest of the chain, saving the settings). In
// "$V2,ACK,COM,460800" the speed is field 3. An unreadable or non-positive speed leaves the port
// as it is.
void CCorvane2Dlg::OnComReply() {
    LogStringId(kIdsSpeedAccepted);
    int32_t speed = 0;
    if (!ParseLong(speed, GetField(FromToken(m_CurrentReply, "$V2,ACK,COM"), 3)) || speed <= 0)
        return;
    SetLinkBaud(static_cast<unsigned>(speed));
    UpdateControls();
    if (Ping(false)) Ping(true);
    LogText(platform::StrPrintf(" %s %" PRId32 " bps\r\n", LoadResString(kIdsLinkSpeed).c_str(), speed));

    const int code = m_Settings.port;
    if (code == PortTether2 || code == PortTether3) {
        const bool on = m_Settings.tether2HiSpeed;
        LogText(" " + platform::StrPrintf(platform::LoadFormatString(kIdsHighSpeedMode, "%s", "%s").c_str(),
                                          on ? "On" : "Off") + "\r\n");
        // HSP is sent only if the blank line before it went out. With hspOverride 4096 the command
        // is "$V2,HSP,ON,4096"; switched off it is "$V2,HSP,OFF", without a size.
        if (SendCommand("    \r\n", false)) {
            const std::string size = on ? platform::StrPrintf(",%" PRId32, m_Settings.hspOverride) : std::string();
            SendCommand(platform::StrPrintf("$V2,HSP,%s%s\r\n", on ? "ON" : "OFF", size.c_str()), false);
        }
    }
    // Set by RequestLinkSpeed and StepDownLinkSpeed. VER takes up the chain that the speed change
    // held back or, after a step down, runs it again from there.
    if (m_SpeedChangePending) {
        m_SpeedChangePending = false;
        if (QueueCommand("$V2,VER\r\n")) LogStringId(kIdsVersionAsked);
    }
    // Changed link settings are stored only here, after the recorder has answered on them, with
    // the speed it accepted and not the one asked for. LastSerial is written for COM ports alone.
    if (m_LinkSettingsChanged) {
        m_LinkSettingsChanged = false;
        m_Settings.baud = speed;
        platform::WriteProfileInt("Options", "Port", code);
        platform::WriteProfileInt("Options", "Baud", speed);
        platform::WriteProfileString("Options", "PortCfg", m_Settings.portCfg);
        if (IsComLinkCode(code)) platform::WriteProfileInt("Options", "LastSerial", code);
    }
}

// "$V2,ACK,HSP,ON,4096" splits into five fields, with the state in field 3 and the size in field
// 4. An ON without a size field counts as off.
void CCorvane2Dlg::OnHighSpeedReply() {
    LogStringId(kIdsHighSpeedAnswer);
    std::vector<std::string> fields;
    SplitString(fields, FromToken(m_CurrentReply, "$V2,ACK,HSP"), ',');
    m_HighSpeed = fields.size() > 4 && fields[3].rfind("ON", 0) == 0;
    uint16_t size = 0;
    // The size is passed on only if it is a whole 16-bit number and the link is in high-speed mode
    // itself.
    if (m_HighSpeed && ParseWholeU16(fields[4], size) && m_Serial.IsHighSpeed()) {
        if (auto* link = dynamic_cast<CSerialHighSpeedBase*>(m_Serial.GetLink())) link->SetTxSize(size);
    }
}

// Retries at a lower speed. When a lower one exists, the COM reply leads to VER and so through the
// version and list queries again; when there is none, the chain carries on with TYP.
void CCorvane2Dlg::StepDownLinkSpeed() {
    m_ListFailed = false;
    int inUse = 0;
    m_Serial.GetBaud(&inUse);
    // The speed the port really has comes first; the stored one serves only if the port reports
    // none.
    const uint32_t current = inUse > 0 ? static_cast<uint32_t>(inUse) : static_cast<uint32_t>(m_Settings.baud);
    const std::optional<uint32_t> lower = recorder::StepDownSpeed(m_Settings.port, current);
    if (!lower) {
        RequestType();
        UpdateControls();
        return;
    }
    LogText(platform::StrPrintf(" %s\r\n", LoadResString(kIdsSpeedLowered).c_str()));
    platform::GetClock().KillTimer(this, TimerPing);
    m_SpeedChangePending = true;
    // A command still waiting belongs to the old speed, so it is dropped and the COM line is sent
    // directly instead of being queued.
    m_PendingCommand.clear();
    LogStringId(kIdsSpeedChangeAsked);
    SendCommand(SpeedLine(*lower), false);
}
