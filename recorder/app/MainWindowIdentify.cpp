// Main window: the recorder identification chain. Each reply handler sends
// the next query: PONG, (speed change), VER, LST, TYP, FLASH, FREE, TIME,
// then HOLD polling or the VOX query.
#include "recorder/app/Corvane2Dlg.h"

#include <wx/stattext.h>

#include <chrono>
#include <cinttypes>
#include <ctime>

#include "common/DateTime.h"
#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/LocalTime.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2App.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/RecorderIdentity.h"

namespace {

// An absent field and text that is no number both read as 0, so a caller that must tell "missing"
// from "zero" has to look at the field's text first, as OnPong does for field 3.
int32_t FieldNumber(const std::string& line, int16_t index) {
    int32_t value = 0;
    return ParseLong(value, GetField(line, index)) ? value : 0;
}

}  // namespace

// Has two roles, chosen by m_RecorderIdentified. The first PONG of a session takes the device kind
// from field 4, shows the notices for fields 3 and 2 and starts the chain through BeginSession. A
// later one only refreshes the kind and keeps the chain moving. Fields count from 0, with "$V2" as
// field 0.
void CCorvane2Dlg::OnPong() {
    const std::string typeText = GetField(m_CurrentReply, 4);
    if (m_RecorderIdentified) {
        // A PONG answering a ping during the session.
        const int kind = recorder::DeviceKindFromTypeText(typeText);
        // The kind is replaced only by a known, different one. DeviceV2Plus and DeviceV3Plus in a
        // later PONG do not displace the kind already held.
        if (!typeText.empty() && kind != DeviceNone && kind != m_DeviceKind && kind != DeviceV2Plus &&
            kind != DeviceV3Plus) {
            m_DeviceKind = kind;
            if (kind == DeviceT2) LogStringId(37973);
            if (kind == DeviceV2U) {
                int32_t sub = 0;
                ParseLong(sub, GetField(m_CurrentReply, 5));
                SetV2UMode(true, static_cast<int16_t>(sub));
            }
            ShowIntegrationsEntry(m_DeviceKind);
        }
        // The tick of TimerSendDelay calls SendPendingCommand, so a PONG inside the chain leads on
        // to the waiting query. Once OnTimeReply has set m_ChainComplete, a PONG starts no such
        // send.
        if (!m_ChainComplete)
            platform::GetClock().SetTimer(this, TimerSendDelay,
                                          static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutSendDelay]));
        return;
    }
    // A PONG that arrives while the first one is handled (a notice is open)
    // is ignored.
    if (m_HandlingFirstPong) return;
    m_HandlingFirstPong = true;
    // The notices below let further input arrive, which can replace m_CurrentReply while they are
    // open. The remaining fields are therefore read from this copy.
    const std::string reply = m_CurrentReply;

    m_DeviceKind = recorder::DeviceKindFromTypeText(typeText);
    if (m_DeviceKind == DeviceT2) LogStringId(37973);
    if (m_DeviceKind == DeviceV2U) {
        int32_t sub = 0;
        ParseLong(sub, GetField(reply, 5));
        SetV2UMode(true, static_cast<int16_t>(sub));
    }
    ShowIntegrationsEntry(m_DeviceKind);

    const std::string field3 = GetField(reply, 3);
    // The text is tested first because FieldNumber gives 0 for a missing field too: a field "0"
    // brings the notice, a reply without field 3 does not.
    if (!field3.empty() && FieldNumber(reply, 3) == 0) {
        LogStringId(37902);
        platform::ShowMessage(platform::LoadResString(130), platform::LoadResString(37903),
                              platform::MB_ICONEXCLAMATION);
    }
    // A positive field 2 marks test mode. Zero, a negative number or a missing field leaves it
    // off.
    if (FieldNumber(reply, 2) > 0) {
        LogStringId(37905);
        platform::ShowMessage(platform::LoadResString(37905), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_ICONINFORMATION);
        m_TestMode = true;
    } else {
        m_TestMode = false;
    }
    // Released before the chain starts. From BeginSession on, m_RecorderIdentified sends further
    // PONGs into the branch at the top.
    m_HandlingFirstPong = false;
    BeginSession();
}

// Sets the session flags back to their starting values and sends the first query. That is either a
// speed change or VER, not both: after a speed change it is OnComReply that sends VER.
void CCorvane2Dlg::BeginSession() {
    LogStringId(37924);
    m_ReceiveMode = ReceiveMode::LineMode;
    m_SessionEstablished = m_RecorderIdentified = true;
    // Due once per session; OnTimeReply clears it when it compares the clocks.
    m_ClockCheckDue = true;
    m_VoxQueryPending = true;
    m_Recording = false;
    m_RecorderLocked = false;
    m_ChainComplete = false;
    UpdateControls();

    // A result of 1 means that a COM command is on its way and the chain waits for its answer.
    // With commsOverride set the recorder is not asked to change speed and VER follows at once.
    if (!m_Settings.commsOverride && RequestLinkSpeed(m_Settings.port) == 1) return;

    int baud = 0;
    m_Serial.GetBaud(&baud);
    LogText(platform::StrPrintf(" %s %" PRId32 " bps\r\n", platform::LoadResString(37922).c_str(),
                                static_cast<int32_t>(baud)));
    if (QueueCommand("$V2,VER\r\n")) LogStringId(37923);
}

void CCorvane2Dlg::OnVersionReply() {
    LogStringId(37933);
    // Drops the 12 characters of a head such as "$V2,ACK,VER," (three groups of 4). A reply of 12
    // characters or fewer leaves the firmware text empty instead of making substr throw.
    m_FirmwareText = m_CurrentReply.size() > 12 ? m_CurrentReply.substr(12) : std::string();
    if (CCorvane2App* app = TheApp()) app->m_ExtendedFirmware = recorder::IsExtendedFirmware(m_FirmwareText);
    QueueCommand("$V2,LST\r\n");
}

void CCorvane2Dlg::RequestType() {
    if (QueueCommand("$V2,TYP\r\n")) LogStringId(37793);
}

void CCorvane2Dlg::RequestFlash() {
    if (QueueCommand("$V2,FLASH\r\n")) LogStringId(37991);
}

// The longer reply timeout belongs to this one query: it is added only if the command was queued,
// and OnFreeReply takes it off again.
void CCorvane2Dlg::RequestFree() {
    if (QueueCommand("$V2,FREE\r\n")) {
        LogStringId(37794);
        m_LinkTimeouts[recorder::TimeoutReply] += 2000;
    }
}

void CCorvane2Dlg::RequestTime() {
    if (QueueCommand("$V2,TIME\r\n")) LogStringId(37795);
}

// The reply has two forms. DeviceV2U gives a profile name in its first field; the other kinds give
// numbers. For "$V2,ACK,TYP,8000,16,1,0,3" the rest after the prefix yields sampleRate 8000, bits
// 16, channels 1 and gain 3; the fourth field is not read.
void CCorvane2Dlg::OnTypeReply() {
    LogStringId(37911);
    const std::string prefix = "$V2,ACK,TYP,";
    // Without the exact prefix at the start the rest is empty, so the numbers become 0 and the
    // chain still goes on.
    const std::string rest = m_CurrentReply.rfind(prefix, 0) == 0 ? m_CurrentReply.substr(prefix.size()) : std::string();
    // Cleared first, so that a field which this device's form lacks does not keep a value from an
    // earlier reply.
    m_RecorderFormat = RecorderFormat{};
    if (m_DeviceKind == DeviceV2U) {
        m_RecorderFormat.profileName = GetField(rest, 0);
    } else {
        m_RecorderFormat.sampleRate = FieldNumber(rest, 0);
        m_RecorderFormat.bits = FieldNumber(rest, 1);
        m_RecorderFormat.channels = FieldNumber(rest, 2);
        m_RecorderFormat.gain = FieldNumber(rest, 4);
    }
    RequestFlash();
}

void CCorvane2Dlg::OnFlashReply() {
    const recorder::FlashMemory memory = recorder::ParseFlashReply(m_CurrentReply);
    m_TotalEraseBlocks = memory.eraseBlocks;
    // An empty text tells OnFreeReply that the flash reply gave no counted size, and that it has
    // to build the memory text from its own reply.
    m_MemoryText.clear();
    if (memory.counted) {
        m_MemoryText = platform::StrPrintf(
            "%s:\r\n\r\n       %s:  %X\r\n       %s:    %X\r\n\r\n %s: %u MB", platform::LoadResString(37936).c_str(),
            platform::LoadResString(37937).c_str(), memory.makerCode, platform::LoadResString(37938).c_str(),
            memory.deviceCode, platform::LoadResString(37939).c_str(), memory.totalMB);
    }
    RequestFree();
}

void CCorvane2Dlg::OnFreeReply() {
    // Undoes the increase made by RequestFree. The floor covers a reply for which nothing was
    // added: with a default of 3000, 5000 returns to 3000, and 3000 would fall to 1000 but is
    // lifted back to 3000.
    m_LinkTimeouts[recorder::TimeoutReply] -= 2000;
    if (m_LinkTimeouts[recorder::TimeoutReply] < m_DefaultLinkTimeouts[recorder::TimeoutReply])
        m_LinkTimeouts[recorder::TimeoutReply] = m_DefaultLinkTimeouts[recorder::TimeoutReply];
    LogStringId(37912);
    m_FreePages = FieldNumber(m_CurrentReply, 3);
    if (m_MemoryText.empty()) {
        int64_t total = 0;
        const std::string field4 = GetField(m_CurrentReply, 4);
        int32_t pages = 0;
        if (ParseLong(pages, field4)) total = pages;
        m_MemoryText = platform::StrPrintf("%s:\r\n\r\n%s: %s", platform::LoadResString(37936).c_str(),
                                           platform::LoadResString(37939).c_str(),
                                           recorder::FormatPagesAsMB(total).c_str());
    }
    RequestTime();
}

// Last reply of the chain: checks the recorder's clock if that is still due, marks the chain
// complete and starts either HOLD polling or the VOX query.
void CCorvane2Dlg::OnTimeReply() {
    const std::string date = GetField(m_CurrentReply, 3);
    const std::string time = GetField(m_CurrentReply, 4);
    DateTime day, clock;
    const bool clockRead = ParseDateYMD(date, day) && ParseTimeHMS(time, clock);
    if (m_ClockCheckDue && m_Settings.ignoreRtc == 0) {
        m_ClockCheckDue = false;
        // Both clocks are local calendar times: compare them as such.
        const std::tm now = platform::LocalTimeNow();
        // std::tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024.
        const int64_t computer =
            DateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec).ToSeconds();
        // The -1 is only a filler: when the clock could not be read, the test below is already
        // true and IsClockOff is not called.
        const int64_t device =
            clockRead ? DateTime(day.Year(), day.Month(), day.Day(), clock.Hour(), clock.Minute(), clock.Second())
                            .ToSeconds()
                      : -1;
        if (!clockRead || recorder::IsClockOff(device, computer)) {
            LogStringId(37930);
            // Until the clock window is built, a message tells the user; its
            // dismissal stands for the window's Cancel, after which the chain
            // goes on as for a clock in range.
            platform::ShowMessage(platform::LoadResString(37930), platform::LoadResString(ids::IDS_APP_NAME),
                                  platform::MB_ICONEXCLAMATION);
        }
    }
    m_ChainComplete = true;
    m_PendingCommand.clear();
    // A Q1 or Q2 with an interrupted download does not start polling here; it falls through to the
    // VOX query like the other kinds.
    if ((m_DeviceKind == DeviceQ1 || m_DeviceKind == DeviceQ2) && !IsDownloadInterrupted()) {
        SendCommand("$V2,HOLD,ON\r\n", false);
        platform::GetClock().SetTimer(this, TimerHoldPoll,
                                      static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutHoldPoll]));
    } else if (m_VoxQueryPending) {
        // VOX counts as unsupported until an answer says otherwise. If none comes in time, the
        // tick of TimerVox calls OnVoxRefused.
        m_VoxSupported = false;
        SendCommand("$V2,VOX\r\n", false);
        platform::GetClock().SetTimer(this, TimerVox, static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutVox]));
    }
    UpdateControls();
}
