// Recorder session: the identification chain. Each reply handler sends the
// next query: PONG, (speed change), VER, LST, TYP, FLASH, FREE, TIME, then
// HOLD polling or the VOX query.
#include <cinttypes>

#include "common/DateTime.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "links/PortCode.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/RecorderClock.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/dialect/RecorderSession.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

namespace {

// A missing or non-numeric field comes back as 0, so a caller that must tell absence from a real 0
// has to look at the field's text first, as OnPong does for field 3.
int32_t FieldNumber(const std::string& line, int16_t index) {
    int32_t value = 0;
    return ParseLong(value, GetField(line, index)) ? value : 0;
}

}  // namespace

// Leaves V2U mode when any other kind is shown. For DeviceV2U nothing is done here, because the
// subtype is known only from the PONG, where OnPong enters the mode itself.
void RecorderSession::OnKindShown(int kind) {
    if (kind != DeviceV2U) SetV2UMode(false, 0);
}

// The link's device kind is written only on entering the mode. Leaving it must not touch the kind,
// since the caller may already have set another one.
void RecorderSession::SetV2UMode(bool isV2U, int16_t subType) {
    m_Host.SetV2UMenus(isV2U);
    if (isV2U) m_Link.SetDeviceKind(DeviceV2U);
    m_V2USubType = subType;
}

// Takes two paths. The first PONG identifies the recorder and runs BeginSession; later ones can
// only correct the kind, and restart the send delay while the chain is still under way.
void RecorderSession::OnPong() {
    const std::string reply = m_Link.CurrentReply();
    const std::string typeText = GetField(reply, 4);
    const auto identify = [&](int kind) {
        m_Link.SetDeviceKind(kind);
        // A log id of 0 in the family's traits means there is no message for that kind.
        if (const uint32_t logged = m_Link.Families().Traits(kind).identifiedLogId) m_Link.LogStringId(logged);
        if (kind == DeviceV2U) {
            int32_t sub = 0;
            ParseLong(sub, GetField(reply, 5));
            SetV2UMode(true, static_cast<int16_t>(sub));
        }
        m_Link.ShowIntegrationsEntry(m_Link.DeviceKind());
    };
    if (m_RecorderIdentified) {
        // A PONG answering a ping during the session: a V2+ and a V3+ keep
        // the kind they were identified as.
        const int kind = DeviceKindFromTypeText(typeText);
        // The two plus tests look at the kind this PONG reports, not at the session's:
        // DeviceV2Plus or DeviceV3Plus never causes a switch here, while another known kind that
        // differs does. Empty text or DeviceNone leaves the kind alone.
        if (!typeText.empty() && kind != DeviceNone && kind != m_Link.DeviceKind() && kind != DeviceV2Plus &&
            kind != DeviceV3Plus)
            identify(kind);
        if (!m_ChainComplete) m_Link.RestartSendDelay();
        return;
    }
    // A PONG that arrives while the first one is handled (a notice is open)
    // is ignored.
    if (m_HandlingFirstPong) return;
    // Stays set until just before BeginSession, which sets m_RecorderIdentified; from then on the
    // branch above takes the PONGs.
    m_HandlingFirstPong = true;
    identify(DeviceKindFromTypeText(typeText));

    const std::string field3 = GetField(reply, 3);
    // The test for empty text is needed because FieldNumber gives 0 for a missing field too. So
    // "0" warns, "1" does not, and a reply without field 3 does not either.
    if (!field3.empty() && FieldNumber(reply, 3) == 0) {
        m_Link.LogStringId(ids::IDS_RECORDER_WARNS);
        // Posted rather than shown here, so that the open box does not hold up BeginSession and
        // the next query.
        Later([] {
            platform::ShowMessage(platform::LoadResString(ids::IDS_RECORDER_PROBLEM), platform::LoadResString(ids::IDS_RECORDER_WARNING),
                                  platform::MB_ICONEXCLAMATION);
        });
    }
    if (FieldNumber(reply, 2) > 0) {
        m_Link.LogStringId(ids::IDS_IN_TEST_MODE);
        Later([this] { m_Host.ShowTestModeNotice(); });
        m_TestMode = true;
    } else {
        m_TestMode = false;
    }
    m_HandlingFirstPong = false;
    BeginSession();
}

// Puts the session into its starting state and sends the chain's first query. Besides the first
// PONG, OnTimerModeOff comes here, so each value that a former session may have left must be reset
// here.
void RecorderSession::BeginSession() {
    m_Link.LogStringId(ids::IDS_RECORDER_FOUND);
    m_Pull.SetMode(ReceiveMode::LineMode);
    m_Link.SetSessionEstablished(true);
    m_RecorderIdentified = true;
    // Arms one clock check for the session; OnTimeReply disarms it when it compares the clocks.
    m_ClockCheckDue = true;
    // Marks the VOX query as owed by the chain. It stays set until OnVoxReply or OnVoxRefused,
    // which also use it to tell the chain's own query from one the user asked for.
    m_VoxQueryPending = true;
    m_Recording = false;
    m_RecorderLocked = false;
    m_ChainComplete = false;
    // A new session: the windows of an erase or format that never ended go.
    if (m_EraseRunning) {
        m_EraseRunning = false;
        Later([this] {
            m_Host.CloseEraseNotice();
            m_Host.CloseFormatProgress();
        });
    }
    // Over the Bluetooth bridge a block may come twice: every block is checked.
    if (m_Link.Settings().port == PortBluetooth) m_Download.SetAlwaysCheck(true);
    m_Link.UpdateControls();

    // When the speed request returns 1, the method ends before VER is queued, and the chain does
    // not go on from here. With commsOverride set no speed is requested and VER follows at once.
    if (!m_Link.Settings().commsOverride && m_Link.RequestLinkSpeed(IsV2Plus()) == 1) return;

    int baud = 0;
    m_Link.Link().GetBaud(&baud);
    m_Link.LogText(platform::StrPrintf(" %s %" PRId32 " bps\r\n", platform::LoadResString(ids::IDS_LINK_SPEED).c_str(),
                                       static_cast<int32_t>(baud)));
    if (m_Link.QueueCommand("$V2,VER\r\n")) m_Link.LogStringId(ids::IDS_ASKING_VERSION);
}

void RecorderSession::OnVersionReply() {
    m_Link.LogStringId(ids::IDS_FIRMWARE_RECEIVED);
    const std::string& reply = m_Link.CurrentReply();
    // The text starts at character 12, the length of a prefix such as "$V2,ACK,TYP,". A reply of
    // 12 characters or fewer gives an empty text, and the chain still goes on.
    m_FirmwareText = reply.size() > 12 ? reply.substr(12) : std::string();
    m_Host.SetExtendedFirmware(IsExtendedFirmware(m_FirmwareText));
    // The listing spans many lines, so the next query is sent not by the next reply but by
    // OnListEnd, through RequestType.
    m_Link.QueueCommand("$V2,LST\r\n");
}

// Called at the end of every listing that does not lead to a lower link speed. A listing asked for
// by ListRecordings, for example after an erase, therefore runs TYP, FLASH, FREE and TIME again.
void RecorderSession::RequestType() {
    if (m_Link.QueueCommand("$V2,TYP\r\n")) m_Link.LogStringId(ids::IDS_ASKING_SETTINGS);
}

void RecorderSession::RequestFlash() {
    if (m_Link.QueueCommand("$V2,FLASH\r\n")) m_Link.LogStringId(ids::IDS_ASKING_MEMORY_CHIPS);
}

void RecorderSession::RequestFree() {
    if (m_Link.QueueCommand("$V2,FREE\r\n")) {
        m_Link.LogStringId(ids::IDS_ASKING_FREE_MEMORY);
        // This reply gets 2000 more than the usual timeout. It is added only if the query was
        // queued, and OnFreeReply takes it off again.
        m_Link.SetTimeout(TimeoutReply, m_Link.Timeout(TimeoutReply) + 2000);
    }
}

void RecorderSession::RequestTime() {
    if (m_Link.QueueCommand("$V2,TIME\r\n")) m_Link.LogStringId(ids::IDS_ASKING_CLOCK);
}

void RecorderSession::OnTypeReply() {
    m_Link.LogStringId(ids::IDS_SETTINGS_RECEIVED);
    const std::string prefix = "$V2,ACK,TYP,";
    const std::string& reply = m_Link.CurrentReply();
    // A reply without the expected prefix leaves this empty: the fields below then read as empty
    // or 0, and the chain goes on regardless.
    const std::string rest = reply.rfind(prefix, 0) == 0 ? reply.substr(prefix.size()) : std::string();

    // Cleared first because each branch fills only its own part, the name or the numbers; values
    // of a former recorder would otherwise remain in the other part.
    m_RecorderFormat = Format{};
    if (m_Link.DeviceKind() == DeviceV2U) {
        m_RecorderFormat.profileName = GetField(rest, 0);
        m_Host.SelectProfileByName(m_RecorderFormat.profileName);
    } else {
        m_RecorderFormat.sampleRate = FieldNumber(rest, 0);
        m_RecorderFormat.bits = FieldNumber(rest, 1);
        m_RecorderFormat.channels = FieldNumber(rest, 2);
        // Gain is field 4 of the rest; field 3 is not read. With "48000,16,2,x,30" the rate is
        // 48000, the bits 16, the channels 2 and the gain 30.
        m_RecorderFormat.gain = FieldNumber(rest, 4);
        m_Host.SelectProfileForSettings(m_RecorderFormat.sampleRate, m_RecorderFormat.bits, m_RecorderFormat.channels,
                                        m_RecorderFormat.gain);
    }
    RequestFlash();
}

void RecorderSession::OnFlashReply() {
    const FlashMemory memory = ParseFlashReply(m_Link.CurrentReply());
    // Kept for OnBadBlockReply, which hands it to the report text.
    m_TotalEraseBlocks = memory.eraseBlocks;
    // An empty text after this handler tells OnFreeReply to build one from the page total instead.
    m_MemoryText.clear();
    if (memory.counted) {
        m_MemoryText = platform::StrPrintf(
            "%s:\r\n\r\n       %s:  %X\r\n       %s:    %X\r\n\r\n %s: %u MB", platform::LoadResString(ids::IDS_MEMORY).c_str(),
            platform::LoadResString(ids::IDS_MAKER_CODE).c_str(), memory.makerCode, platform::LoadResString(ids::IDS_DEVICE_CODE).c_str(),
            memory.deviceCode, platform::LoadResString(ids::IDS_MEMORY_SIZE).c_str(), memory.totalMB);
    }
    RequestFree();
}

void RecorderSession::OnFreeReply() {
    const int32_t reply = m_Link.Timeout(TimeoutReply) - 2000;
    // The default is the lower bound. With a default of 3000 raised to 5000 the result is 3000;
    // had it not been raised, 1000 would come out and the bound gives 3000 again.
    m_Link.SetTimeout(TimeoutReply, std::max(reply, m_Link.DefaultTimeout(TimeoutReply)));
    m_Link.LogStringId(ids::IDS_FREE_MEMORY_RECEIVED);
    const std::string& line = m_Link.CurrentReply();
    // Page counts of large memories outgrow 32 bits.
    if (!ParseInt64(m_FreePages, GetField(line, 3))) m_FreePages = 0;
    m_Host.ShowProfileCapacity();
    if (m_MemoryText.empty()) {
        int64_t total = 0;
        if (!ParseInt64(total, GetField(line, 4))) total = 0;
        m_MemoryText = platform::StrPrintf("%s:\r\n\r\n%s: %s", platform::LoadResString(ids::IDS_MEMORY).c_str(),
                                           platform::LoadResString(ids::IDS_MEMORY_SIZE).c_str(), FormatPagesAsMB(total).c_str());
    }
    RequestTime();
}

// Receives the clock for the chain, the clock dialog and the schedule dialog alike. The flags set
// by those who asked decide who gets it.
void RecorderSession::OnTimeReply() {
    const std::string& line = m_Link.CurrentReply();
    const std::string date = GetField(line, 3);
    const std::string time = GetField(line, 4);
    const std::optional<DateTime> recorderClock = ParseRecorderClock(date, time);
    if (!recorderClock)
        m_Link.LogText(" " +
                       platform::StrPrintf(
                           platform::LoadFormatString(ids::IDS_CLOCK_REPLY_UNREADABLE, "%s%s", "%s %s").c_str(),
                           date.c_str(), time.c_str()) +
                       "\r\n");
    bool warned = false;
    // While ignoreRtc is set the check stays due, so switching the option off later still lets the
    // next clock reply be checked.
    if (m_ClockCheckDue && m_Link.Settings().ignoreRtc == 0) {
        m_ClockCheckDue = false;
        // Both clocks are local calendar times: compare them as such.
        if (!recorderClock || IsClockOff(recorderClock->ToSeconds(), ComputerClockNow().ToSeconds())) {
            m_Link.LogStringId(ids::IDS_CLOCK_DRIFTS);
            const DateTime shown = recorderClock ? *recorderClock : DateTime::Invalid();
            const bool setAllowed = m_Link.IsActionAllowed(RightsTimeSync);
            // The clock and the right are captured by value, because the warning opens only after
            // this handler has returned and the reply may have changed by then.
            Later([this, shown, setAllowed] { m_Host.ShowClockWarning(shown, setAllowed); });
            warned = true;
        }
    }
    if (!warned) {
        if (recorderClock)
            OnDeviceTime(*recorderClock);
        else
            // The schedule dialog asked for the clock: it is told the reply was unreadable.
            TakeClockForTimerProgramme(std::nullopt);
    }
    m_ChainComplete = true;
    m_Link.ClearPendingCommand();
    // After a warning the chain goes on from the clock's next reading.
    if (!warned) {
        // An interrupted download bypasses the hold: the VOX query goes out directly, and its
        // reply or refusal leads to CheckInterruptedDownload.
        if (m_Link.Families().Traits(m_Link.DeviceKind()).holdsAfterIdentification && !m_Download.Interrupted().set) {
            m_Link.SendCommand("$V2,HOLD,ON\r\n", false);
            platform::GetClock().SetTimer(this, TimerHoldPoll, static_cast<uint32_t>(ReplyTimeout(TimeoutHoldPoll)));
        } else if (m_VoxQueryPending) {
            SendVoxQuery();
        }
    }
    m_Link.UpdateControls();
}

// Support counts as absent until OnVoxReply says otherwise. Both OnVoxReply and OnVoxRefused stop
// the timer started here.
void RecorderSession::SendVoxQuery() {
    m_VoxSupported = false;
    m_Link.SendCommand("$V2,VOX\r\n", false);
    platform::GetClock().SetTimer(this, TimerVox, static_cast<uint32_t>(ReplyTimeout(TimeoutVox)));
}

void RecorderSession::OnHoldReply(bool acknowledged) {
    auto& clock = platform::GetClock();
    clock.KillTimer(this, TimerHoldPoll);
    if (acknowledged) {
        // An acknowledged hold rearms the timer with a quarter of the reply timeout: 4000 would
        // give 1000.
        clock.SetTimer(this, TimerHoldPoll, static_cast<uint32_t>(ReplyTimeout(TimeoutHoldPoll) / 4));
        return;
    }
    // The hold has ended: the identification chain still owes the VOX query.
    if (m_VoxQueryPending) SendVoxQuery();
}

}  // namespace recorder
