// Main window: the configuration dialog and applying what it chose.
#include "recorder/app/Corvane2Dlg.h"

#include "language/ids.h"
#include "links/PortCode.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialogs/ConfigurationDlg.h"
#include "recorder/dialogs/ConfigurationModel.h"
#include "recorder/app/MainWindowTimers.h"

// Shows the settings in a modal configuration dialog and, on OK, applies them to the link, the
// compare buffer and the stored settings. ClassifyLinkChange compares the old and chosen link
// values, and its answer decides whether the link is reopened, asked to change speed or mode, or
// left alone. All steps share the settings object s by reference, so the order in which it is
// changed matters. A reconnect cancelled on entry is scheduled again at the end unless this is the
// first use or the link was reopened here.
void CCorvane2Dlg::RunConfiguration(bool firstUse) {
    recorder::MainWindowSettings& s = m_Link.Settings();

    CConfigurationDlg dlg(this);
    dlg.m_PortCode = PortCodeFromSetting(s.port);
    dlg.m_Baud = s.baud;
    dlg.m_Acceleration = static_cast<int16_t>(s.acceleration);
    dlg.m_DownloadFolder = s.downloadFolder;
    dlg.m_DecryptFolder = s.decryptFolder;
    dlg.m_AutoDecrypt = s.autoDecrypt;
    dlg.m_WaveCutTime = s.waveCutTime;
    dlg.m_WaveCutSize = s.waveCutSize;
    dlg.m_IM2CutSize = s.im2CutSize;
    dlg.m_ProfileIni = s.profileIni;
    dlg.m_Tether2HiSpeed = s.tether2HiSpeed;
    dlg.m_PortCfg = s.portCfg;

    const bool linkWasOpen = IsLinkOpen();
    // With the link closed a reconnect may be pending; it is cancelled so that it does not open
    // the old port while the dialog is up.
    if (!linkWasOpen) m_Link.CancelReconnect();
    bool reopened = false;

    if (dlg.DoModal() == platform::IDOK) {
        // The old values are copied before any lambda below writes to s; otherwise the comparison
        // would see the new values on both sides.
        const recorder::LinkState before{s.port, s.baud, s.portCfg, s.tether2HiSpeed};
        const recorder::LinkState after{dlg.m_PortCode, dlg.m_Baud, dlg.m_PortCfg, dlg.m_Tether2HiSpeed};
        auto takeLink = [&] {
            s.port = after.portCode;
            s.baud = after.baud;
            s.portCfg = after.portCfg;
            s.tether2HiSpeed = after.hiSpeed;
        };
        // CloseLink runs while s still describes the old link, and OpenLink runs after takeLink so
        // that it finds the new values.
        auto reopen = [&] {
            m_Link.CloseLink(false);
            takeLink();
            ResetSession();
            m_Link.SetStatusText(platform::LoadResString(ids::IDS_NOT_CONNECTED));
            m_Link.OpenLink();
            reopened = true;
        };
        // Reads s at the moment of the call, so it has to follow takeLink to write the new port,
        // baud and port configuration.
        auto writeLink = [&] { recorder::WriteLinkSettings(platform::Profile(), {s.port, s.baud, s.portCfg}); };

        switch (recorder::ClassifyLinkChange(before, after)) {
            case recorder::LinkChange::OtherDevice:
                reopen();
                writeLink();
                break;
            case recorder::LinkChange::HighSpeed:
                s.tether2HiSpeed = after.hiSpeed;
                // The flag is stored even with no open link; the link is told of it just when one
                // is open and this is not the first use.
                if (!firstUse && IsLinkOpen()) {
                    m_Link.LogText(" " +
                                   platform::StrPrintf(platform::LoadFormatString(ids::IDS_HIGH_SPEED_MODE, "%s", "%s").c_str(),
                                                       s.tether2HiSpeed ? "On" : "Off") +
                                   "\r\n");
                    // The mode command follows only if the blank line could be sent.
                    if (m_Link.SendCommand("    \r\n", false))
                        m_Link.SendCommand(recorder::HighSpeedCommand(s.tether2HiSpeed, s.hspOverride), false);
                }
                break;
            case recorder::LinkChange::Speed:
                m_Link.KillPingTimer();
                takeLink();
                // With a session the recorder must agree to the new speed first, so the settings
                // are not written here. Without one there is nobody to ask and they are written at
                // once.
                if (!firstUse && m_Link.SessionEstablished()) {
                    m_Link.LogText(" " + platform::LoadResString(ids::IDS_ASKING_SPEED_CHANGE) + "\r\n");
                    m_Link.SetSpeedChangePending();
                    // The recorder's acknowledgement writes the link settings.
                    m_Link.SetLinkSettingsChanged();
                    m_Link.SendCommand(recorder::SpeedCommand(recorder::RequestedRecorderSpeed(
                                           s.port, m_Recorder->IsV2Plus(), s.baud)),
                                       false);
                } else {
                    writeLink();
                }
                break;
            case recorder::LinkChange::Kind:
                m_Link.KillPingTimer();
                m_Link.SetSessionEstablished(false);
                s.tether2HiSpeed = after.hiSpeed;
                // On first use the new link is stored without being opened here.
                if (firstUse)
                    takeLink();
                else
                    reopen();
                writeLink();
                break;
            case recorder::LinkChange::None:
                break;
        }

        // Must come before AllocateCompareBuffer, which sizes the new buffer from the acceleration
        // in the settings.
        s.acceleration = recorder::ClampAcceleration(dlg.m_Acceleration);
        FreeCompareBuffer();
        AllocateCompareBuffer();
        s.profileIni = dlg.m_ProfileIni;
        s.downloadFolder = dlg.m_DownloadFolder;
        s.decryptFolder = dlg.m_DecryptFolder;
        s.autoDecrypt = dlg.m_AutoDecrypt;
        s.waveCutTime = dlg.m_WaveCutTime;
        s.waveCutSize = dlg.m_WaveCutSize;
        s.im2CutSize = dlg.m_IM2CutSize;
        // Lets CutSettings use the cut values just chosen; while this flag is set it leaves the
        // conversion defaults in place.
        s.cutValuesIgnored = false;
        ReloadProfilesAfterConfiguration();
    }

    if (!linkWasOpen && !firstUse && !reopened) m_Link.ScheduleReconnect();
}
