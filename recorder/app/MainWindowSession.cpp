// Main window: the host of the link session and of the recorder session's
// link-wide needs (the communications log, the status line, a lost link,
// the Integrations entries).
#include <wx/menu.h>
#include <wx/stattext.h>

#include "common/CommsLogDlg.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/UiQueue.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2App.h"
#include "recorder/app/Corvane2Dlg.h"

namespace {
// ShowIntegrationsEntry disables this entry on every call, whatever the kind.
constexpr int kPX1OfflineCommand = ids::MenuCommand(ids::ID_PX1_OFFLINE);
}  // namespace

void CCorvane2Dlg::AppendToCommsLog(const wxString& text) {
    if (m_pCommsLogDlg) m_pCommsLogDlg->AppendText(text);
}

// FromUTF8 gives an empty string for invalid UTF-8, so such text adds nothing to the log.
void CCorvane2Dlg::AppendToCommsLog(const std::string& utf8) { AppendToCommsLog(wxString::FromUTF8(utf8)); }

void CCorvane2Dlg::LogStringId(int id) { m_Link.LogStringId(static_cast<uint32_t>(id)); }

void CCorvane2Dlg::SetStatusText(const std::string& utf8) {
    if (m_StatusText) m_StatusText->SetLabel(wxString::FromUTF8(utf8));
}

// This and the next three methods keep no state in the window: the recorder session answers or
// handles each call, so a change of behaviour belongs there.
bool CCorvane2Dlg::IsDownloadRunning() { return m_Recorder->IsDownloadRunning(); }

bool CCorvane2Dlg::IsBusy() { return m_Recorder->IsBusy(); }

void CCorvane2Dlg::OnUnitIdentified() { m_Recorder->OnOtherUnitIdentified(); }

void CCorvane2Dlg::OnLinkLost(bool rawByte) { m_Recorder->OnLinkLost(rawByte); }

void CCorvane2Dlg::EndProgram(const std::string& why) {
    // After the timer's handler has returned: a stop box, then the window closes.
    std::weak_ptr<int> alive = m_Lifetime;
    // The lambda holds a plain this, which is used only while m_Lifetime still exists. The reason
    // text is copied because the caller's string may be gone when the lambda runs.
    platform::PostToUi([this, alive, why] {
        if (alive.expired()) return;
        platform::ShowMessage(why, platform::LoadResString(ids::IDS_APP_NAME), platform::MB_ICONERROR);
        // Checked again because the message box runs its own event loop, in which the window can
        // be destroyed. Close(true) tells the close handler that it cannot veto.
        if (!alive.expired()) Close(true);
    });
}

// The menu is found by its title from the string table, so the title in the bar must be the same
// text. True means that the menu exists, even if it has no such item; false means no menu bar or
// no such menu.
bool CCorvane2Dlg::EnableIntegrationsItem(int command, bool enable) {
    wxMenuBar* bar = GetMenuBar();
    const int pos = bar ? bar->FindMenu(platform::ResString(ids::IDS_MENU_INTEGRATIONS)) : wxNOT_FOUND;
    if (pos == wxNOT_FOUND) return false;
    wxMenu* menu = bar->GetMenu(static_cast<size_t>(pos));
    if (menu->FindItem(ids::MenuId(command))) menu->Enable(ids::MenuId(command), enable);
    return true;
}

// A kind without a command changes no entry of its own. A right of 0 means that none is needed, so
// the entry is enabled for everyone.
void CCorvane2Dlg::ShowIntegrationsEntry(int kind) {
    m_Recorder->OnKindShown(kind);
    const recorder::KindTraits traits = m_Link.Families().Traits(kind);
    if (traits.integrationsCommand)
        EnableIntegrationsItem(traits.integrationsCommand,
                               !traits.integrationsRight || IsActionAllowed(traits.integrationsRight));
    EnableIntegrationsItem(kPX1OfflineCommand, false);
}

// The application holds a second copy of the flag; setting it here keeps the two equal.
void CCorvane2Dlg::SetExtendedFirmware(bool on) {
    m_ExtendedFirmware = on;
    if (CCorvane2App* app = TheApp()) app->m_ExtendedFirmware = on;
}
