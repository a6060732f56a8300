// Main window: menus and control state, the small recorder commands' menu
// side (LED and VOX checks, V2U mode), information boxes, help documents
// and the families' menu commands.
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "common/CommsLogDlg.h"
#include "common/SecurityDlg.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "controls/RecordingListCtrl.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/OpenDocument.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/ControlStateMap.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/DeviceKind.h"

using platform::LoadResString;

namespace {

// Positions count from 0, so this is the fifth entry of the recorder menu. Moving entries in that
// menu means changing these two constants with it.
constexpr int kLedSubmenuPosition = 4;
// The VOX submenu sits at position 5 of the recorder menu.
constexpr int kVoxSubmenuPosition = 5;

// Searches by the caption in the language now loaded, so the id has to be the one the menu bar was
// built with. A missing bar or caption gives null, which the helpers below accept.
wxMenu* MenuByCaption(wxMenuBar* bar, uint32_t captionId) {
    if (!bar) return nullptr;
    const int pos = bar->FindMenu(platform::ResString(captionId));
    return pos == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(pos));
}

// A null menu or an absent entry is passed over: wxMenu::Enable expects the id to exist.
void EnableIn(wxMenu* menu, int id, bool enable) {
    if (menu && menu->FindItem(id)) menu->Enable(id, enable);
}

wxMenuItem* SubmenuItemByLabel(wxMenu* menu, const wxString& label) {
    if (!menu) return nullptr;
    for (size_t i = 0; i < menu->GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu->FindItemByPosition(i);
        // Only entries that open a submenu can match. The comparison uses the label without its
        // mnemonic and shortcut, so the label passed in must not contain them either.
        if (item->GetSubMenu() && item->GetItemLabelText() == label) return item;
    }
    return nullptr;
}

// The submenu at position of the recorder menu (the second one).
wxMenuItem* RecorderSubmenu(wxMenuBar* bar, size_t position) {
    // The bar needs at least two menus and the menu more than `position` entries: with five
    // entries position 4 is valid and position 5 gives null.
    wxMenu* recorderMenu = bar && bar->GetMenuCount() > 1 ? bar->GetMenu(1) : nullptr;
    if (!recorderMenu || recorderMenu->GetMenuItemCount() <= position) return nullptr;
    wxMenuItem* item = recorderMenu->FindItemByPosition(position);
    return item->GetSubMenu() ? item : nullptr;
}

}  // namespace

// Connects the fixed commands. The help documents are bound as one range, which requires
// ID_HELP_DOC1 to ID_HELP_DOC5 to be consecutive.
void CCorvane2Dlg::BindMenuCommands() {
    static const int menuIds[] = {ids::ID_LED_MODE1,      ids::ID_LED_MODE2,   ids::ID_LED_MODE3,
                                  ids::ID_INFO_LINK,      ids::ID_SHOW_COMMS_LOG, ids::ID_HELP_MAIN,
                                  ids::ID_INFO_VERSION,   ids::ID_INFO_MEMORY, ids::ID_LIST_RECORDINGS,
                                  ids::ID_USER_RIGHTS};
    for (int id : menuIds) Bind(wxEVT_MENU, &CCorvane2Dlg::OnMenuCommand, this, id);
    Bind(wxEVT_MENU, &CCorvane2Dlg::OnMenuCommand, this, ids::ID_HELP_DOC1, ids::ID_HELP_DOC5);
    for (int button : {ids::IDC_RECORD_ON, ids::IDC_RECORD_OFF})
        Bind(wxEVT_BUTTON, &CCorvane2Dlg::OnMenuCommand, this, button);
    BindMaintenanceCommands();
}

// The families name their commands by their own numbers. ids::MenuId turns each into a menu id
// here, and OnFamilyCommand goes the other way with ids::MenuCommand, so the two have to remain
// inverse to each other.
void CCorvane2Dlg::BindFamilyCommands() {
    for (const auto& family : m_Link.Families().All())
        for (int command : family->MenuCommands())
            Bind(wxEVT_MENU, &CCorvane2Dlg::OnFamilyCommand, this, ids::MenuId(command));
}

void CCorvane2Dlg::OnFamilyCommand(wxCommandEvent& event) {
    const int command = ids::MenuCommand(event.GetId());
    // The families are asked in order and the first to return true ends the search, so a command
    // number shared by two families would reach only the earlier one that takes it.
    for (const auto& family : m_Link.Families().All())
        if (family->OnMenuCommand(command)) return;
    event.Skip();
}

void CCorvane2Dlg::OnMenuCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    recorder::RecorderSession& recorder = *m_Recorder;
    switch (id) {
        case ids::IDC_RECORD_ON: recorder.OnRecordOn(); break;
        case ids::IDC_RECORD_OFF: recorder.OnRecordOff(); break;
        case ids::ID_LED_MODE1: case ids::ID_LED_MODE2: case ids::ID_LED_MODE3:
            // Turns the id into a mode counted from 1: ID_LED_MODE1 gives 1 and ID_LED_MODE3 gives
            // 3, provided the three ids are consecutive.
            recorder.OnLedMode(id - ids::ID_LED_MODE1 + 1);
            break;
        case ids::ID_INFO_LINK: ShowLinkInformation(); break;
        case ids::ID_INFO_VERSION: {
            // The firmware text is a comma-separated list without the reply's head: field 0 is
            // shown as the firmware, fields 1 and 2 as date and build.
            const std::string& firmware = recorder.FirmwareText();
            platform::ShowMessage(platform::StrPrintf("    %s: %s \r\n\r\n%s: %s, %s", LoadResString(ids::IDS_FIRMWARE).c_str(),
                                                      GetField(firmware, 0).c_str(), LoadResString(ids::IDS_DATE_AND_BUILD).c_str(),
                                                      GetField(firmware, 1).c_str(), GetField(firmware, 2).c_str()),
                                  LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
            break;
        }
        case ids::ID_INFO_MEMORY:
            platform::ShowMessage(recorder.MemoryText(), LoadResString(ids::IDS_APP_NAME),
                                  platform::MB_ICONEXCLAMATION);
            break;
        case ids::ID_LIST_RECORDINGS: recorder.ListRecordings(); break;
        case ids::ID_SHOW_COMMS_LOG: ToggleCommsLog(); break;
        case ids::ID_USER_RIGHTS: OnUserRights(); break;
        case ids::ID_HELP_MAIN: OpenHelpDocument(LoadResString(ids::IDS_HELP_USER_GUIDE)); break;
        default:
            // The id's distance from the first one is the index into the name table, so
            // ID_HELP_DOC3 opens entry 2.
            if (id >= ids::ID_HELP_DOC1 && id <= ids::ID_HELP_DOC5)
                OpenHelpDocument(LoadResString(ids::IDS_HELP_DOC[id - ids::ID_HELP_DOC1]));
            else
                event.Skip();
            break;
    }
}

// The dialog starts from the stored settings and gives back a value only if they are to change.
// Without one, neither the settings nor the profile are touched.
void CCorvane2Dlg::OnUserRights() {
    const recorder::MainWindowSettings& s = m_Link.Settings();
    const SecuritySettings current =
        SecuritySettings::FromStored(s.active, s.config, s.rpw, m_Recorder->ProfilesUsable());
    if (const auto changed = RunUserRightsDialog(this, current))
        OnSecurityChanged(changed->active, changed->restrictions, changed->passwordHash);
}

// Takes the new rights into the settings in memory, writes them to the profile and then refreshes
// the controls, so that a restriction takes effect at once and not only after the next start.
int CCorvane2Dlg::OnSecurityChanged(bool active, uint32_t restrictions, const std::string& passwordHash) {
    recorder::MainWindowSettings& s = m_Link.Settings();
    s.active = active ? 1 : 0;
    s.config = static_cast<int32_t>(restrictions);
    s.rpw = passwordHash;
    platform::WriteProfileInt("Options", "Active", s.active);
    platform::WriteProfileInt("Options", "Config", s.config);
    platform::WriteProfileString("Options", "RPW", s.rpw);
    UpdateControls();
    return 1;
}

// Collects the state of session, link and list into one input, has the states computed from it and
// applies them. Nothing is decided here, so a new condition belongs in ComputeControlStates or in
// a family; code that changes one of these inputs has to call this method afterwards.
void CCorvane2Dlg::UpdateControls() {
    const recorder::RecorderSession& rec = *m_Recorder;
    const recorder::MainWindowSettings& s = m_Link.Settings();
    recorder::ControlInputs in;
    in.sessionEstablished = m_Link.SessionEstablished();
    in.busy = rec.IsBusy();
    in.converting = IsConverting();
    in.identified = rec.RecorderIdentified();
    in.recorderLocked = rec.RecorderLocked();
    in.testMode = rec.TestMode();
    // Before the list exists, no row counts as selected.
    in.rowSelected = m_RecordingList && m_RecordingList->GetSelectedItemCount() > 0;
    in.cancelInProgress = rec.CancelInProgress();
    in.downloadRunning = rec.IsDownloadRunning();
    in.recording = rec.Recording();
    in.localFileOpen = m_PlaybackLocal;
    in.deviceKind = m_Link.DeviceKind();
    in.voxSupported = rec.VoxSupported();
    in.lockActive = s.active != 0;
    // The reverse of the cast in OnSecurityChanged: the profile holds a signed number, the
    // restrictions are bits.
    in.restrictions = static_cast<uint32_t>(s.config);

    recorder::ControlStates states = recorder::ComputeControlStates(in);
    // The families add theirs to the computed states before anything is applied, so both kinds go
    // through the same loop.
    m_Link.Families().AddControlStates(in, states);
    wxMenuBar* bar = GetMenuBar();
    for (const auto& [id, on] : states) {
        // One map holds two kinds of id. Those from ids::MenuCommand(0) upwards are menu commands
        // and are converted to menu ids; the smaller ones are controls looked up on the panel.
        // Whatever is not present is passed over.
        if (id >= ids::MenuCommand(0)) {
            if (bar && bar->FindItem(ids::MenuId(id))) bar->Enable(ids::MenuId(id), on);
        } else if (wxWindow* w = m_pPanel ? m_pPanel->FindWindow(id) : nullptr) {
            w->Enable(on);
        }
    }
}

// Closes five entries for a V2U and opens them again for other devices, so it has to be called in
// both directions.
void CCorvane2Dlg::SetV2UMenus(bool isV2U) {
    wxMenuBar* bar = GetMenuBar();
    wxMenu* fileMenu = MenuByCaption(bar, ids::IDS_MENU_FILE);
    wxMenu* recorderMenu = MenuByCaption(bar, ids::IDS_MENU_RECORDER);
    EnableIn(fileMenu, ids::ID_PROFILES, !isV2U);
    // VOX is a submenu, so it is found by its label and disabled as a whole, not entry by entry.
    if (wxMenuItem* vox = SubmenuItemByLabel(recorderMenu, platform::ResString(ids::IDS_MENU_VOX))) vox->Enable(!isV2U);
    EnableIn(recorderMenu, ids::ID_TIMER_PROGRAMME, !isV2U);
    EnableIn(recorderMenu, ids::ID_DEVICE_PIN, !isV2U);
    EnableIn(fileMenu, ids::ID_USER_RIGHTS, !isV2U);
}

// Shows the state the recorder reported and makes the submenu available.
void CCorvane2Dlg::ShowVoxState(bool on) {
    // Noted before the menu is looked up, so the state is kept even without a menu.
    // OnMaintenanceCommand uses it to undo the mark that a click leaves.
    m_VoxChecked = on ? 1 : 0;
    wxMenuItem* item = RecorderSubmenu(GetMenuBar(), kVoxSubmenuPosition);
    if (!item) return;
    item->Enable(true);
    // The entries by their commands: the submenu's order may change.
    wxMenu* vox = item->GetSubMenu();
    // Both entries are set at each call, so exactly the one for the present state ends up checked,
    // whatever the click did.
    for (const auto& [command, checked] : {std::pair{ids::ID_VOX_OFF, !on}, std::pair{ids::ID_VOX_ON, on}})
        if (wxMenuItem* entry = vox->FindItem(command); entry && entry->IsCheckable()) entry->Check(checked);
}

// Modes count from 1 and menu positions from 0: mode 2 checks the entry at position 1. The first
// three entries are cleared beforehand, so no earlier mode keeps its mark.
void CCorvane2Dlg::ShowLedMode(int mode) {
    wxMenuItem* ledItem = RecorderSubmenu(GetMenuBar(), kLedSubmenuPosition);
    if (!ledItem) return;
    wxMenu* led = ledItem->GetSubMenu();
    ledItem->Enable(true);
    for (size_t i = 0; i < 3 && i < led->GetMenuItemCount(); ++i)
        if (wxMenuItem* item = led->FindItemByPosition(i); item->IsCheckable()) item->Check(false);
    if (wxMenuItem* item = led->FindItemByPosition(static_cast<size_t>(mode - 1)); item && item->IsCheckable())
        item->Check(true);
}

void CCorvane2Dlg::CloseAllPages() {
    for (const auto& family : m_Link.Families().All()) family->CloseWindows();
}

void CCorvane2Dlg::ShowLinkInformation() {
    // Without a link, why it did not open says more than that there is none.
    const std::string& why = m_Link.LastOpenAdvice();
    const std::string text = !IsLinkOpen() && !why.empty() ? why : m_Link.Link().GetDescription();
    platform::ShowMessage(text, LoadResString(ids::IDS_LINK_CAPTION), platform::MB_ICONEXCLAMATION);
}

void CCorvane2Dlg::ToggleCommsLog() {
    if (!m_pCommsLogDlg) return;
    // The window is hidden and not destroyed, so it can be shown again. The menu's check mark is
    // set from the same value and therefore matches what is on screen.
    const bool show = !m_pCommsLogDlg->IsShown();
    m_pCommsLogDlg->Show(show);
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->FindItem(ids::ID_SHOW_COMMS_LOG))
        bar->Check(ids::ID_SHOW_COMMS_LOG, show);
}

void CCorvane2Dlg::OpenHelpDocument(const std::string& name) {
    const std::string path = platform::JoinPath(platform::ProgramFolder(), name);
    // An empty name is caught before the call, because the joined path would then lead to the
    // program folder and not to a document. It gets the same message as a document that does not
    // open.
    if (name.empty() || platform::OpenDocument(path) != platform::OpenDocumentResult::Opened)
        platform::ShowMessage(LoadResString(ids::IDS_HELP_MISSING), LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
}
