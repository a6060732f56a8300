// Recorder session: record on and off, and the LED mode.
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "recorder/dialect/RecorderCommandTable.h"
#include "recorder/dialect/RecorderSession.h"

namespace recorder {

void RecorderSession::OnRecordOn() {
    m_Link.KillPingTimer();
    m_Link.LogStringId(ids::IDS_RECORDING_ON);
    m_Link.SendCommand(kRecordOnLine, true);
}

void RecorderSession::OnRecordOff() {
    m_Link.LogStringId(m_Recording ? ids::IDS_RECORDING_OFF : ids::IDS_RECORDING_OFF_IDLE);
    m_Link.SendCommand(kRecordOffLine, false);
}

void RecorderSession::OnRecordReply(bool on) {
    if (on && m_Link.CurrentReply().find("ON") != std::string::npos) {
        m_Link.LogStringId(ids::IDS_RECORDER_RECORDING);
        m_Recording = true;
    } else {
        m_Recording = false;
        m_Host.FocusRecordingList();
    }
    m_Link.UpdateControls();
}

void RecorderSession::OnRecordOffReply() {
    m_Link.LogStringId(ids::IDS_RECORDER_STOPPED);
    m_Recording = false;
    // A resume waiting for the recording to end lists the recordings again.
    if (m_Download.UnattendedResume()) ListRecordings();
    m_Link.UpdateControls();
}

void RecorderSession::OnBusyReply() {
    m_Link.LogStringId(m_Recording ? ids::IDS_RECORDING_OFF : ids::IDS_RECORDING_OFF_IDLE);
    m_Link.SendCommand(kRecordOffLine, false);
    m_Recording = false;
    m_Link.RequestLinkSpeed(IsV2Plus());
    m_Link.UpdateControls();
}

void RecorderSession::OnLedMode(int mode) {
    if (mode < 1 || mode > 3 || !m_Link.IsActionAllowed(RightsLedMode)) return;
    m_Link.LogStringId(ids::IDS_SETTING_LED_MODE);
    m_Link.SendCommand(kLedModeLines[mode - 1], false);
}

void RecorderSession::OnLedReply() {
    m_Link.LogStringId(ids::IDS_LED_MODE_SET);
    int mode = 0;
    // Only the three modes the menu offers are shown; anything else leaves the checks.
    if (!ParseInt(mode, GetField(m_Link.CurrentReply(), 3)) || mode < 1 || mode > 3) return;
    m_Host.ShowLedMode(mode);
}

}  // namespace recorder
