// Link session: state, reset, the timers that supervise the link, link
// opening and closing, and the speed changes of both sides.
#include "recorder/app/LinkSession.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <memory>

#include "common/SystemHelpers.h"
#include "common/TextHelpers.h"
#include "common/SecuritySettings.h"
#include "language/ids.h"
#include "links/BridgePipe.h"
#include "links/Connection.h"
#include "links/PortCode.h"
#include "links/TransportFactory.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/UiQueue.h"
#include "platform/StringTable.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/CommandLineRules.h"

namespace recorder {

using platform::LoadResString;

namespace {

constexpr uint32_t kReconnectMs = 4000;
constexpr uint32_t kDefaultOpenBaud = 115200;
constexpr uint32_t kOpenSettleMs = 100;
constexpr uint32_t kCloseSettleMs = 14;
constexpr uint32_t kBridgeOpenPauseMs = 100;
constexpr uint32_t kBaudSettleMs = 1;
constexpr int kLinkNotifications = EV_RXCHAR | EV_ERR;

// The sign is tested before the cast, since -1 would turn into a huge unsigned code.
bool IsComLinkCode(int code) { return code > 0 && IsValidComPortCode(static_cast<unsigned>(code)); }

bool IsVirtualCode(int code) {
    return IsComLinkCode(code) && IsVirtualComPort(platform::StrPrintf("COM%d", code));
}

// A speed of 57600 gives "$V2,COM,57600" and the line end.
std::string SpeedLine(uint32_t speed) { return platform::StrPrintf("$V2,COM,%" PRIu32 "\r\n", speed); }

// The reply from its token on, so that text before the talker does not
// shift the fields.
std::string FromToken(const std::string& line, const char* token) {
    // "xx$V2,ACK,COM,57600" is cut to "$V2,ACK,COM,57600", so the speed is field 3 either way. A
    // line without the token comes back whole.
    const size_t at = line.find(token);
    return at == std::string::npos ? line : line.substr(at);
}

// Accepts a number only when it fills the text and fits 16 bits: "528" passes, while "", "528x"
// and "70000" fail.
bool ParseWholeU16(const std::string& text, uint16_t& out) {
    if (text.empty()) return false;
    const auto* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

LinkSession::LinkSession(LinkSessionHost& host) : m_Host(host) {
    // OnComReply sends this as the last field of the HSP line when high speed is wanted.
    m_Settings.hspOverride = 528;
    m_QuietReplyList = {"$V2,PONG", "$V2,TIMER", "$V2,PASSWORD", "PWD", ",DEVICE,SNF", ",PONG,PX1"};
    SetBluetoothBridgeLog([this](const std::string& text) { LogText(" " + text + "\r\n"); });
}

LinkSession::~LinkSession() {
    // The bridge log's callback holds this, so it is taken away before the object goes.
    SetBluetoothBridgeLog({});
    platform::GetClock().KillAllTimers(this);
    // Cleared here, not by member destruction, because families closing their windows may still
    // ask the session, whose members must then exist.
    m_Families.Clear();
}

void LinkSession::Shutdown() {
    m_ShutDown = true;
    platform::GetClock().KillAllTimers(this);
}

// Puts the session back to its state before identification, without closing the link. The kind and
// the session flag are cleared before the families are told, so whatever they ask while closing
// windows already sees no device.
void LinkSession::ResetSession() {
    auto& clock = platform::GetClock();
    clock.KillTimer(this, TimerPing);
    clock.KillTimer(this, TimerSendDelay);

    m_SessionEstablished = false;
    m_DeviceKind = DeviceNone;
    m_PendingCommand.clear();
    m_PingArmed = false;
    for (const auto& family : m_Families.All()) family->OnSessionReset();

    // Must come before m_HighSpeed is cleared, as the flag tells whether the link has a mode to
    // leave.
    if (IsLinkOpen() && m_HighSpeed) LeaveHighSpeed();
    m_HighSpeed = false;
    if (m_Blocks) m_Blocks->ResetToLineMode();
    std::copy(std::begin(m_DefaultLinkTimeouts), std::end(m_DefaultLinkTimeouts), std::begin(m_LinkTimeouts));
    // The speed search resets the session at each step; without this line the copy above would
    // undo the longer reply wait it has just chosen.
    if (m_ReplyBackoffMs > m_LinkTimeouts[TimeoutReply]) m_LinkTimeouts[TimeoutReply] = m_ReplyBackoffMs;
    m_Host.OnSessionReset();
}

// The timers are killed before their work, not after it, because the work may set them again: a
// failed OpenLink schedules the next reconnect, which a later kill would cancel.
void LinkSession::OnTimerTick(int id) {
    auto& clock = platform::GetClock();
    // A tick that still arrives after Shutdown must not reopen the link or send anything.
    if (m_ShutDown) {
        clock.KillTimer(this, id);
        return;
    }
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
        default:
            clock.KillTimer(this, id);
            break;
    }
}

// Escalates with each unanswered ping. The family of the current kind may take the timeout over;
// otherwise the first one is logged and pinged again, the search may grant one more ping, and
// after that each timeout takes a search step and resets the session.
void LinkSession::OnReplyTimeout() {
    platform::GetClock().KillTimer(this, TimerReply);
    m_ReplyExpected = false;
    if (DeviceFamily* family = m_Families.ForKind(m_DeviceKind); family && family->OnReplyTimeout(m_DeviceKind)) {
        // The link is still watched: a ping that goes unanswered comes back here.
        ResumePolling();
        return;
    }
    if (!m_PingArmed) {
        LogText(LoadResString(ids::IDS_NO_REPLY) + "\r\n");
        m_PingArmed = true;
        Ping(true);
        return;
    }
    LinkSpeedSearch& search = ProcessLinkSpeedSearch();
    if (search.TakeFirstUnansweredPing()) {
        m_PingArmed = true;
        Ping(true);
        return;
    }
    const int code = m_Settings.port;
    const SpeedSearchStep step = search.Step(code, IsVirtualCode(code), m_Settings.commsOverride);
    // Steps that keep the speed are counted. Once kSearchSteps of them have passed, the reply wait
    // doubles: from a default of 500 ms it goes to 1000, then 2000, up to the larger of
    // kMaxBackoffReplyMs and the default.
    if (step.baud)
        SetLinkBaud(*step.baud);
    else if (++m_StepsKeepingSpeed >= kSearchSteps)
        // A whole round of the search went unanswered at this speed: perhaps the recorder answers late.
        m_ReplyBackoffMs = std::min(2 * std::max(m_ReplyBackoffMs, m_DefaultLinkTimeouts[TimeoutReply]),
                                    std::max(kMaxBackoffReplyMs, m_DefaultLinkTimeouts[TimeoutReply]));
    // Follows the speed change and the new back-off, so that the reset picks up the longer reply
    // time before the next ping.
    ResetSession();
    switch (step.status) {
        case SearchStatus::Family:
            SetStatusText(platform::StrPrintf("%s %s%s", LoadResString(ids::IDS_SEARCHING_ON).c_str(),
                                              GetPortFamilyName(code).c_str(), step.dots.c_str()));
            break;
        case SearchStatus::QuickUSB:
            SetStatusText(LoadResString(ids::IDS_SEARCHING_SNF) + step.dots);
            break;
        case SearchStatus::NotConnected:
            SetStatusText(LoadResString(ids::IDS_NOT_CONNECTED));
            break;
    }
    // ResetSession cleared the flag. Left clear, the next timeout would log the missing reply
    // again and spend a ping before the search could go on.
    m_PingArmed = true;
    if (Ping(false)) Ping(true);
}

// The rights are built from the settings at every call, so a changed setting counts from the next
// question on.
bool LinkSession::IsActionAllowed(uint32_t mask) const {
    return SecuritySettings::FromStored(m_Settings.active, m_Settings.config, {}).IsAllowed(mask);
}

void LinkSession::GoOffline() {
    CloseLink(false);
    CancelReconnect();
    // CloseLink returns early when the link is not open and then leaves these timers running, so
    // they are killed here as well.
    KillReplyAndPingTimers();
    m_PingArmed = false;
}

// OpenLink comes back here after a failure, so tries follow about four seconds apart until one
// succeeds and cancels the timer.
void LinkSession::ScheduleReconnect() { platform::GetClock().SetTimer(this, TimerReconnect, kReconnectMs); }
void LinkSession::CancelReconnect() { platform::GetClock().KillTimer(this, TimerReconnect); }

// Opens the configured port and starts the session with a ping. The speed is 115200 unless
// commsOverride selects the one in the settings; the search in OnReplyTimeout changes it later if
// nobody answers.
void LinkSession::OpenLink() {
    const int code = m_Settings.port;
    TransportRequest request;
    request.portCode = code;
    request.baud = m_Settings.commsOverride ? static_cast<uint32_t>(m_Settings.baud) : kDefaultOpenBaud;
    request.portConfig = m_Settings.portCfg;
    request.owner = this;
    if (LinkKindOf(code) == LinkKind::Bluetooth) platform::SleepMs(kBridgeOpenPauseMs);
    TransportResult opened = OpenTransport(request);
    // A transport that opened but could not be attached counts as a failed open too.
    if (!opened.link || m_Serial.Attach(std::move(opened.link)) != 0) {
        OnOpenFailed(opened);
        return;
    }
    m_OpenNotes.LinkOpened();
    m_LastOpenAdvice.clear();
    CancelReconnect();
    // Has to precede the ping, which is the first exchange to need this port's reply time.
    SetLinkTimeouts();
    LogText(platform::StrPrintf(" %s [%s]\r\n", LoadResString(ids::IDS_LINK_OPENED).c_str(),
                                GetPortFamilyName(code).c_str()));
    SetLinkNotifications(kLinkNotifications);
    platform::SleepMs(kOpenSettleMs);
    Ping(true);
}

void LinkSession::OnOpenFailed(const TransportResult& opened) {
    m_LastOpenAdvice = opened.advice;
    // Each cause is told once, not at every retry.
    if (!opened.advice.empty() && m_OpenNotes.IsNews(opened)) {
        LogText(" " + opened.advice + "\r\n");
        // Returns without a reconnect, since the program is about to end.
        if (opened.closeProgram) {
            m_Host.EndProgram(opened.advice);
            return;
        }
        if (opened.tellUser) {
            // Shown once the timer's handler has returned.
            const std::string text = opened.advice;
            // The text is captured by value: the result it came from belongs to OpenLink and is
            // gone when the message is shown.
            platform::PostToUi([text] {
                platform::ShowMessage(text, LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
            });
        }
    }
    ScheduleReconnect();
}

// Quiets the link before closing it: timers first, then notifications, then a short pause, and
// only then the purge and the close. Does nothing on a link that is already closed.
void LinkSession::CloseLink(bool afterFailure) {
    if (!IsLinkOpen()) return;
    KillReplyAndPingTimers();
    SetLinkNotifications(0);
    platform::SleepMs(kCloseSettleMs);
    m_Serial.Purge();
    m_Serial.Close(afterFailure ? 1 : 0);
    // Leftovers of the closed link must not run into the first data of the next one.
    m_Lines.Clear();
}

bool LinkSession::IsLinkOpen() const { return m_Serial.IsOpen() != 0; }

void LinkSession::LeaveHighSpeed() {
    // Links without a high-speed mode fail the cast and are left alone.
    if (auto* link = dynamic_cast<CSerialHighSpeedBase*>(m_Serial.GetLink())) link->SetHighSpeedMode(false);
}

void LinkSession::SetLinkNotifications(unsigned mask) { m_Serial.SetNotifyMask(static_cast<int>(mask)); }

void LinkSession::SetLinkBaud(unsigned baud) {
    m_Serial.SetBaud(baud);
    platform::SleepMs(kBaudSettleMs);
}

int32_t LinkSession::CurrentBaud() const {
    int baud = 0;
    // A failed query or a speed of zero falls back to the configured speed, so callers need no
    // check of their own.
    if (m_Serial.GetBaud(&baud) == 0 && baud > 0) return baud;
    return m_Settings.baud;
}

bool LinkSession::IsVirtualLinkPort() const { return IsVirtualCode(m_Settings.port); }

// Loads the port's times twice: the working set may change during a session, and ResetSession
// restores it from the default set. The back-off and its counters start again from zero, as they
// belong to the link opened before.
void LinkSession::SetLinkTimeouts() {
    m_ReplyBackoffMs = 0;
    m_StepsKeepingSpeed = 0;
    m_LateReplyLogged = false;
    m_FirstUnansweredMs = 0;
    const LinkTimeouts t = LinkTimeoutsFor(m_Settings.port, IsVirtualLinkPort());
    std::copy(t.begin(), t.end(), std::begin(m_LinkTimeouts));
    std::copy(t.begin(), t.end(), std::begin(m_DefaultLinkTimeouts));
}

// Asks the recorder to change speed and returns 1, or returns 0 when RecorderSpeedFor names no
// speed to ask for. This side keeps its own speed until the acknowledgement reaches OnComReply.
int LinkSession::RequestLinkSpeed(bool isV2Plus) {
    const int portCode = m_Settings.port;
    const uint32_t baud = static_cast<uint32_t>(m_Settings.baud);
    if (portCode == PortTetherI || portCode == PortTether2 || portCode == PortTether3)
        platform::WriteProfileInt("Options", "Baud", m_Settings.baud);
    if (portCode == PortBluetooth) m_Settings.baud = static_cast<int32_t>(kAlternateHighSpeed);
    const std::optional<uint32_t> speed = RecorderSpeedFor(portCode, baud, isV2Plus, IsVirtualCode(portCode));
    if (!speed) return 0;
    // A ping due now could otherwise fall into the middle of the speed change.
    KillPingTimer();
    if (QueueCommand(SpeedLine(*speed))) LogStringId(ids::IDS_ASKING_SPEED_CHANGE);
    m_SpeedChangePending = true;
    return 1;
}

// Finishes a speed change: the recorder has acknowledged it, so this side follows and pings at the
// new speed. The version query and the saving of the settings wait for this point.
void LinkSession::OnComReply() {
    LogStringId(ids::IDS_SPEED_ACCEPTED);
    int32_t speed = 0;
    // "$V2,ACK,COM,57600" holds the speed in field 3, counted from zero. Without a positive number
    // there the link keeps its speed and nothing is saved.
    if (!ParseLong(speed, GetField(FromToken(m_CurrentReply, "$V2,ACK,COM"), 3)) || speed <= 0) return;
    SetLinkBaud(static_cast<unsigned>(speed));
    UpdateControls();
    if (Ping(false)) Ping(true);
    LogText(platform::StrPrintf(" %s %" PRId32 " bps\r\n", LoadResString(ids::IDS_LINK_SPEED).c_str(), speed));

    const int code = m_Settings.port;
    if (code == PortTether2 || code == PortTether3) {
        const bool on = m_Settings.tether2HiSpeed;
        LogText(" " + platform::StrPrintf(platform::LoadFormatString(ids::IDS_HIGH_SPEED_MODE, "%s", "%s").c_str(),
                                          on ? "On" : "Off") + "\r\n");
        // The HSP line goes out only if the blank line before it could be sent. With a size of 528
        // it reads "$V2,HSP,ON,528", or "$V2,HSP,OFF" when the mode is not wanted.
        if (SendCommand("    \r\n", false)) {
            const std::string size = on ? platform::StrPrintf(",%" PRId32, m_Settings.hspOverride) : std::string();
            SendCommand(platform::StrPrintf("$V2,HSP,%s%s\r\n", on ? "ON" : "OFF", size.c_str()), false);
        }
    }
    if (m_SpeedChangePending) {
        m_SpeedChangePending = false;
        if (QueueCommand("$V2,VER\r\n")) LogStringId(ids::IDS_ASKING_VERSION);
    }
    // Changed port settings are stored only now, so a speed the recorder never acknowledged does
    // not end up in the profile.
    if (m_LinkSettingsChanged) {
        m_LinkSettingsChanged = false;
        m_Settings.baud = speed;
        platform::WriteProfileInt("Options", "Port", code);
        platform::WriteProfileInt("Options", "Baud", speed);
        platform::WriteProfileString("Options", "PortCfg", m_Settings.portCfg);
        if (IsComLinkCode(code)) platform::WriteProfileInt("Options", "LastSerial", code);
    }
}

void LinkSession::OnHighSpeedReply() {
    LogStringId(ids::IDS_HIGH_SPEED_ANSWERED);
    std::vector<std::string> fields;
    SplitString(fields, FromToken(m_CurrentReply, "$V2,ACK,HSP"), ',');
    // "$V2,ACK,HSP,ON,528" splits into five fields, with ON at 3 and the size at 4. An ON without
    // a size field counts as off.
    m_HighSpeed = fields.size() > 4 && fields[3].rfind("ON", 0) == 0;
    uint16_t size = 0;
    // The size is passed on only if it parses and the open link is itself in high speed.
    if (m_HighSpeed && ParseWholeU16(fields[4], size) && m_Serial.IsHighSpeed()) {
        if (auto* link = dynamic_cast<CSerialHighSpeedBase*>(m_Serial.GetLink())) link->SetTxSize(size);
    }
}

// Asks for the next lower speed; false means there is none and nothing was sent. The change itself
// is made by OnComReply, as for RequestLinkSpeed.
bool LinkSession::StepDownLinkSpeed() {
    m_ListFailed = false;
    // Stays zero if the query fails, and the configured speed is then the starting point.
    int inUse = 0;
    m_Serial.GetBaud(&inUse);
    const uint32_t current = inUse > 0 ? static_cast<uint32_t>(inUse) : static_cast<uint32_t>(m_Settings.baud);
    const std::optional<uint32_t> lower = StepDownSpeed(m_Settings.port, current);
    if (!lower) return false;
    LogText(platform::StrPrintf(" %s\r\n", LoadResString(ids::IDS_SPEED_LOWERED).c_str()));
    KillPingTimer();
    m_SpeedChangePending = true;
    // A command still waiting for the send delay is dropped, so that it cannot follow the speed
    // line while the two sides are changing over.
    m_PendingCommand.clear();
    LogStringId(ids::IDS_ASKING_SPEED_CHANGE);
    SendCommand(SpeedLine(*lower), false);
    return true;
}

}  // namespace recorder
