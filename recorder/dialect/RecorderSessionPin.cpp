// Recorder session: the PIN. A locked recorder's challenge, the response
// to it, and the PIN change: a probe with the default PIN, then the change
// the user asked for. PINs and responses never reach the log in the clear.
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/PinResponse.h"
#include "recorder/dialect/RecorderSession.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

namespace {

// Where "$V2,ACK,PWD," leaves off: the PIN the recorder now has.
constexpr size_t kPwdPinAt = 12;

std::string PwdLine(const std::string& oldPin, const std::string& newPin) {
    return "$V2,PWD," + oldPin + "," + newPin + "\r\n";
}

}  // namespace

void RecorderSession::OnPasswordChallenge() {
    const std::string line = m_Link.CurrentReply();
    if (!m_RecorderIdentified) {
        m_Pull.SetMode(ReceiveMode::LineMode);
        m_Link.SetSessionEstablished(true);
        m_RecorderIdentified = true;
    }
    m_RecorderLocked = true;
    const std::string id = GetField(line, 2);
    const std::string index = GetField(line, 3);
    m_Host.ShowRecorderId(id);
    m_Link.SetStatusText(platform::StrPrintf("%s%s %s", platform::LoadResString(ids::IDS_PIN_LOCKED_BEFORE).c_str(),
                                             id.c_str(), platform::LoadResString(ids::IDS_PIN_LOCKED_AFTER).c_str()));
    m_Link.UpdateControls();
    if (!IsWellFormedChallenge(id, index)) {
        // Answering would read outside the digit table: nothing is sent.
        m_ChallengeId.clear();
        m_ChallengeIndex.clear();
        if (!m_ChallengeRefused) {
            m_ChallengeRefused = true;
            m_Link.LogStringId(ids::IDS_PIN_CHALLENGE_REFUSED);
            m_Host.ShowMessageLater(platform::LoadResString(ids::IDS_PIN_CHALLENGE_REFUSED),
                                    platform::MB_ICONEXCLAMATION);
        }
        return;
    }
    m_ChallengeRefused = false;
    m_ChallengeId = id;
    m_ChallengeIndex = index;
    m_Host.ShowPinEntry();
}

bool RecorderSession::SendPinResponse(std::string pin) {
    std::string response = MakeResponse(m_ChallengeId, m_ChallengeIndex, pin, PinDigitTable());
    WipeSecret(pin);
    if (response.empty()) {
        m_Link.LogStringId(ids::IDS_PIN_NOT_SENT);
        return false;
    }
    std::string line = "$V2,PIN," + response + "\r\n";
    WipeSecret(response);
    m_Link.SendCommand(line, false);
    WipeSecret(line);
    // Polling goes on whatever the recorder makes of the response.
    m_Link.ResumePolling();
    return true;
}

void RecorderSession::OnChangePin() {
    if (!m_Link.IsActionAllowed(RightsDevicePin)) return;
    m_PinChangeRequested = true;
    m_Link.SendCommand(PwdLine(DefaultPin(), DefaultPin()), false);
    // The probe is sent without the reply timer: an unanswered one must not
    // leave the next PIN reply misread.
    platform::GetClock().SetTimer(this, TimerPinProbe, static_cast<uint32_t>(ReplyTimeout(TimeoutReply)));
}

void RecorderSession::OnPinProbeTimeout() {
    platform::GetClock().KillTimer(this, TimerPinProbe);
    if (!m_PinChangeRequested) return;
    m_PinChangeRequested = false;
    m_Link.LogStringId(ids::IDS_PIN_PROBE_UNANSWERED);
    m_Host.ShowMessageLater(platform::LoadResString(ids::IDS_PIN_PROBE_UNANSWERED), platform::MB_ICONEXCLAMATION);
    m_Link.ResumePolling();
}

void RecorderSession::OnPasswordReply(bool accepted) {
    if (m_PinChangeRequested) {
        m_PinChangeRequested = false;
        platform::GetClock().KillTimer(this, TimerPinProbe);
        m_Host.AskForNewPin(accepted);
        return;
    }
    uint32_t message = ids::IDS_PIN_REFUSED;
    if (accepted) {
        m_Host.SetExtendedFirmware(true);
        const std::string& line = m_Link.CurrentReply();
        const bool cleared = line.size() >= kPwdPinAt && line.compare(kPwdPinAt, DefaultPin().size(), DefaultPin()) == 0;
        message = cleared ? ids::IDS_PIN_CLEARED : ids::IDS_PIN_CHANGED;
    }
    m_Link.LogStringId(message);
    m_Host.ShowMessageLater(platform::LoadResString(message), platform::MB_ICONEXCLAMATION);
}

void RecorderSession::SendPinChange(std::string oldPin, std::string newPin) {
    std::string line = PwdLine(oldPin.empty() ? DefaultPin() : oldPin, newPin);
    WipeSecret(oldPin);
    WipeSecret(newPin);
    m_Link.SendCommand(line, false);
    WipeSecret(line);
    m_Link.ResumePolling();
}

}  // namespace recorder
