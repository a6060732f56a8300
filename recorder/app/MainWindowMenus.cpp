// Main window: menus and control state, the small recorder commands (record
// on and off, LED mode, hold polling, RF-switch mode), information boxes,
// help documents and the accessors other windows use.
#include "recorder/app/Corvane2Dlg.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

#include "common/CommsLogDlg.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/OpenDocument.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/ControlStateMap.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/dialect/RecorderCommandTable.h"
#include "controls/RecordingListCtrl.h"

using platform::LoadResString;

namespace {

constexpr uint32_t kIdsAppName = 146, kIdsRecordOn = 37798, kIdsRecordOff = 37799, kIdsRecordOffIdle = 37800,
                   kIdsRecorderStopped = 37818, kIdsLedMode = 37882, kIdsRecording = 37913, kIdsLedSet = 37920,
                   kIdsLinkCaption = 37875, kIdsHelpMain = 37778, kIdsHelpMissing = 37779,
                   kIdsHelpFirst = 38145, kIdsFileMenu = 37979, kIdsRecorderMenu = 37980, kIdsVoxMenu = 37981,
                   kIdsIntegrationsMenu = 38019;
constexpr int kLedSubmenuPosition = 4;

wxMenu* MenuByCaption(wxMenuBar* bar, uint32_t captionId) {
    if (!bar) return nullptr;
    const int pos = bar->FindMenu(platform::ResString(captionId));
    return pos == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(pos));
}

void EnableIn(wxMenu* menu, int command, bool enable) {
    if (menu && menu->FindItem(ids::MenuId(command))) menu->Enable(ids::MenuId(command), enable);
}

wxMenuItem* SubmenuItemByLabel(wxMenu* menu, const wxString& label) {
    if (!menu) return nullptr;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->GetSubMenu() && item->GetItemLabelText() == label) return item;
    }
    return nullptr;
}

}  // namespace

void CCorvane2Dlg::BindMenuCommands() {
    static const int commands[] = {32816, 32817, 32818, 32831, 32786, 32774, 57666, 32850, 32851, 32852,
                                   32853, 32854, 32823, 32829, 32841, 32781, 32782, 32811};
    for (int command : commands) Bind(wxEVT_MENU, &CCorvane2Dlg::OnMenuCommand, this, ids::MenuId(command));
    for (int button : {ids::IDC_RECORD_ON, ids::IDC_RECORD_OFF})
        Bind(wxEVT_BUTTON, &CCorvane2Dlg::OnMenuCommand, this, button);
}

void CCorvane2Dlg::OnMenuCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    const int command = id == ids::IDC_RECORD_ON || id == ids::IDC_RECORD_OFF ? id : id + 32768;
    switch (command) {
        case ids::IDC_RECORD_ON: OnRecordOn(); break;
        case ids::IDC_RECORD_OFF: OnRecordOff(); break;
        case 32816: case 32817: case 32818: OnLedMode(command - 32815); break;
        case 32831: OnRfSwitchModeCommand(); break;
        case 32786: ShowLinkInformation(); break;
        case 32781:
            platform::ShowMessage(platform::StrPrintf("    %s: %s \r\n\r\n%s: %s, %s", LoadResString(37870).c_str(),
                                                      GetField(m_FirmwareText, 0).c_str(), LoadResString(37871).c_str(),
                                                      GetField(m_FirmwareText, 1).c_str(),
                                                      GetField(m_FirmwareText, 2).c_str()),
                                  LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
            break;
        case 32782:
            platform::ShowMessage(m_MemoryText, LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
            break;
        case 32811: ListRecordings(); break;
        case 32774: ToggleCommsLog(); break;
        case 57666: OpenHelpDocument(LoadResString(kIdsHelpMain)); break;
        case 32850: case 32851: case 32852: case 32853: case 32854:
            OpenHelpDocument(LoadResString(kIdsHelpFirst + static_cast<uint32_t>(command - 32850)));
            break;
        case 32823: if (m_pDX10Dlg) m_pDX10Dlg->Show(); break;
        case 32829: if (m_pW2PlusDlg) m_pW2PlusDlg->Show(); break;
        case 32841:
            if (m_pPX1Dlg) {
                m_pPX1Dlg->SetMode(1);
                m_pPX1Dlg->ReadDevice();
            }
            break;
        default: event.Skip(); break;
    }
}

bool CCorvane2Dlg::IsActionAllowed(uint32_t mask) const {
    return IsRightAllowed(m_Settings.active != 0, static_cast<uint32_t>(m_Settings.config), mask);
}

int CCorvane2Dlg::OnSecurityChanged(bool active, uint32_t restrictions, const std::string& passwordHash) {
    m_Settings.active = active ? 1 : 0;
    m_Settings.config = static_cast<int32_t>(restrictions);
    m_Settings.rpw = passwordHash;
    platform::WriteProfileInt("Options", "Active", m_Settings.active);
    platform::WriteProfileInt("Options", "Config", m_Settings.config);
    platform::WriteProfileString("Options", "RPW", m_Settings.rpw);
    UpdateControls();
    return 1;
}

bool CCorvane2Dlg::IsBusy() const { return m_Recording || m_DownloadRunning || m_TransferRunning; }

void CCorvane2Dlg::UpdateControls() {
    recorder::ControlInputs in;
    in.sessionEstablished = m_SessionEstablished;
    in.busy = IsBusy();
    in.converting = m_Converting != 0 || m_Enhancing;
    in.identified = m_RecorderIdentified;
    in.recorderLocked = m_RecorderLocked;
    in.testMode = m_TestMode;
    in.rowSelected = m_RecordingList && m_RecordingList->GetSelectedItemCount() > 0;
    in.downloadRunning = m_DownloadRunning;
    in.recording = m_Recording;
    in.localFileOpen = m_PlaybackLocal;
    in.deviceKind = m_DeviceKind;
    in.voxSupported = m_VoxSupported;
    in.lockActive = m_Settings.active != 0;
    in.restrictions = static_cast<uint32_t>(m_Settings.config);

    wxMenuBar* bar = GetMenuBar();
    for (const auto& [id, on] : recorder::ComputeControlStates(in)) {
        if (id >= 32768) {
            if (bar && bar->FindItem(ids::MenuId(id))) bar->Enable(ids::MenuId(id), on);
        } else if (wxWindow* w = m_pPanel ? m_pPanel->FindWindow(id) : nullptr) {
            w->Enable(on);
        }
    }
}

void CCorvane2Dlg::EnableRecorderMenus(wxMenuBar* menu, bool enable) {
    if (!menu) return;
    recorder::ControlInputs in;
    in.lockActive = m_Settings.active != 0;
    in.restrictions = static_cast<uint32_t>(m_Settings.config);
    recorder::ControlStates states;
    recorder::AddRecorderMenuStates(states, enable, in);
    for (const auto& [id, on] : states)
        if (menu->FindItem(ids::MenuId(id))) menu->Enable(ids::MenuId(id), on);
}

void CCorvane2Dlg::UpdateProfileMenu(wxMenuBar* menu) {
    if (menu && menu->FindItem(ids::ID_PROFILES))
        menu->Enable(ids::ID_PROFILES, IsActionAllowed(RightsProfiles) && m_DeviceKind != DeviceV2U);
}

bool CCorvane2Dlg::EnableIntegrationsItem(int command, bool enable) {
    wxMenu* menu = MenuByCaption(GetMenuBar(), kIdsIntegrationsMenu);
    if (!menu) return false;
    EnableIn(menu, command, enable);
    return true;
}

void CCorvane2Dlg::ShowIntegrationsEntry(int kind) {
    if (kind != DeviceV2U) {
        SetV2UMode(false, 0);
        if (const int entry = recorder::IntegrationsEntryOf(kind))
            EnableIntegrationsItem(entry, kind != DeviceT2 || IsActionAllowed(RightsTransmitter));
    }
    EnableIntegrationsItem(32849, false);
}

void CCorvane2Dlg::SetV2UMode(bool isV2U, int16_t subType) {
    wxMenuBar* bar = GetMenuBar();
    wxMenu* fileMenu = MenuByCaption(bar, kIdsFileMenu);
    wxMenu* recorderMenu = MenuByCaption(bar, kIdsRecorderMenu);
    EnableIn(fileMenu, 32803, !isV2U);
    if (wxMenuItem* vox = SubmenuItemByLabel(recorderMenu, platform::ResString(kIdsVoxMenu))) vox->Enable(!isV2U);
    EnableIn(recorderMenu, 32785, !isV2U);
    EnableIn(recorderMenu, 32779, !isV2U);
    EnableIn(fileMenu, 32820, !isV2U);
    if (isV2U) m_DeviceKind = DeviceV2U;
    m_V2USubType = subType;
}

void CCorvane2Dlg::CloseAllPages() {
    for (wxDialog* dlg : std::initializer_list<wxDialog*>{m_pQ1Dlg, m_pW2PlusDlg, m_pSnfDlg, m_pV5PairingDlg,
                                                           m_pV5SwitchingDlg, m_pV5ChooserDlg, m_pQ2Dlg})
        if (dlg) dlg->Close();
    if (m_pPX1Dlg && m_pPX1Dlg->GetMode() == 1) m_pPX1Dlg->Close();
}

void CCorvane2Dlg::OnRecordOn() {
    platform::GetClock().KillTimer(this, TimerPing);
    LogStringId(kIdsRecordOn);
    SendCommand(recorder::kRecordOnLine, true);
}

void CCorvane2Dlg::OnRecordOff() {
    LogStringId(m_Recording ? kIdsRecordOff : kIdsRecordOffIdle);
    SendCommand(recorder::kRecordOffLine, false);
}

void CCorvane2Dlg::OnRecordReply(bool on) {
    if (on && m_CurrentReply.find("ON") != std::string::npos) {
        LogStringId(kIdsRecording);
        m_Recording = true;
    } else {
        m_Recording = false;
        if (m_RecordingList) m_RecordingList->SetFocus();
    }
    UpdateControls();
}

void CCorvane2Dlg::OnRecordOffReply() {
    LogStringId(kIdsRecorderStopped);
    m_Recording = false;
    UpdateControls();
}

void CCorvane2Dlg::OnBusyReply() {
    LogStringId(m_Recording ? kIdsRecordOff : kIdsRecordOffIdle);
    SendCommand(recorder::kRecordOffLine, false);
    m_Recording = false;
    RequestLinkSpeed(m_Settings.port);
    UpdateControls();
}

void CCorvane2Dlg::OnLedMode(int mode) {
    if (mode < 1 || mode > 3 || !IsActionAllowed(RightsLedMode)) return;
    LogStringId(kIdsLedMode);
    SendCommand(recorder::kLedModeLines[mode - 1], false);
}

void CCorvane2Dlg::OnLedReply() {
    LogStringId(kIdsLedSet);
    int mode = 0;
    // Only the three modes the menu offers are shown; anything else leaves the checks.
    if (!ParseInt(mode, GetField(m_CurrentReply, 3)) || mode < 1 || mode > 3) return;
    wxMenuBar* bar = GetMenuBar();
    wxMenu* recorderMenu = bar && bar->GetMenuCount() > 1 ? bar->GetMenu(1) : nullptr;
    if (!recorderMenu || recorderMenu->GetMenuItemCount() <= kLedSubmenuPosition) return;
    wxMenuItem* ledItem = recorderMenu->FindItemByPosition(kLedSubmenuPosition);
    wxMenu* led = ledItem->GetSubMenu();
    if (!led) return;
    ledItem->Enable(true);
    for (size_t i = 0; i < 3 && i < led->GetMenuItemCount(); ++i)
        if (wxMenuItem* item = led->FindItemByPosition(i); item->IsCheckable()) item->Check(false);
    if (wxMenuItem* item = led->FindItemByPosition(static_cast<size_t>(mode - 1)); item && item->IsCheckable())
        item->Check(true);
}

void CCorvane2Dlg::OnHoldReply(bool acknowledged) {
    auto& clock = platform::GetClock();
    clock.KillTimer(this, TimerHoldPoll);
    if (acknowledged) {
        clock.SetTimer(this, TimerHoldPoll, static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutHoldPoll] / 4));
        return;
    }
    // The hold has ended: the identification chain still owes the VOX query.
    if (m_VoxQueryPending) {
        m_VoxSupported = false;
        SendCommand("$V2,VOX\r\n", false);
        clock.SetTimer(this, TimerVox, static_cast<uint32_t>(m_LinkTimeouts[recorder::TimeoutVox]));
    }
}

void CCorvane2Dlg::OnRfSwitchModeCommand() {
    m_RfSwitchModeRequested = true;
    SendCommand(recorder::kRfSwitchModeLine, true);
}

void CCorvane2Dlg::OnRfSwitchMode() {
    if (!m_RfSwitchModeRequested) return;
    m_RfSwitchModeRequested = false;
    int mode = 0;
    if (ParseInt(mode, GetField(m_CurrentReply, 4)) && mode == 2) {
        if (m_pV5ChooserDlg) m_pV5ChooserDlg->Show();
    } else {
        OpenFobSettings();
    }
}

void CCorvane2Dlg::OpenFobSettings() {
    if (m_pV5PairingDlg && !m_pV5PairingDlg->IsShown()) m_pV5PairingDlg->Show();
}

void CCorvane2Dlg::OpenSwitchingSettings() {
    if (m_pV5SwitchingDlg && !m_pV5SwitchingDlg->IsShown()) m_pV5SwitchingDlg->Show();
}

void CCorvane2Dlg::ShowLinkInformation() {
    platform::ShowMessage(m_Serial.GetDescription(), LoadResString(kIdsLinkCaption), platform::MB_ICONEXCLAMATION);
}

void CCorvane2Dlg::ToggleCommsLog() {
    if (!m_pCommsLogDlg) return;
    const bool show = !m_pCommsLogDlg->IsShown();
    m_pCommsLogDlg->Show(show);
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->FindItem(ids::ID_SHOW_COMMS_LOG))
        bar->Check(ids::ID_SHOW_COMMS_LOG, show);
}

void CCorvane2Dlg::OpenHelpDocument(const std::string& name) {
    const std::string path = platform::JoinPath(platform::ProgramFolder(), name);
    if (name.empty() || platform::OpenDocument(path) != platform::OpenDocumentResult::Opened)
        platform::ShowMessage(LoadResString(kIdsHelpMissing), LoadResString(kIdsAppName), platform::MB_ICONEXCLAMATION);
}

void CCorvane2Dlg::SetLinkDataReadSize(int /*bytes*/) {}
void CCorvane2Dlg::EnableLinkSerialPolling(bool /*on*/) {}
