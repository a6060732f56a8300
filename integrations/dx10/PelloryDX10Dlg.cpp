/*
 * Shows the session's values in a wxWidgets frame and passes the user's actions back to it.
 * Buttons and menu items go straight to the session, which calls TakeControls to collect the
 * window's values and RefreshControls to display its own. Both walk the session's control map and
 * find the widgets by id. Closing normally just hides the frame, and DetachSession ends the link
 * to the session.
 */
#include "integrations/dx10/PelloryDX10Dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "language/ids.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CDlgPelloryDX10, wxFrame)
    EVT_BUTTON(ids::IDC_DX10_READ, CDlgPelloryDX10::OnRead)
    EVT_BUTTON(ids::IDC_DX10_WRITE, CDlgPelloryDX10::OnWrite)
    EVT_BUTTON(ids::IDC_DX10_CHECK, CDlgPelloryDX10::OnCheck)
    EVT_BUTTON(ids::IDC_DX10_CODE80, CDlgPelloryDX10::OnCode80)
    EVT_BUTTON(ids::IDC_DX10_CODE81, CDlgPelloryDX10::OnCode81)
    EVT_BUTTON(ids::IDC_DX10_CUSTOM, CDlgPelloryDX10::OnCustomCommand)
    EVT_CHECKBOX(wxID_ANY, CDlgPelloryDX10::OnCheckBox)
    EVT_MENU(ids::ID_DX10_IMPORT_PROFILE, CDlgPelloryDX10::OnImportProfile)
    EVT_MENU(ids::ID_DX10_EXPORT_PROFILE, CDlgPelloryDX10::OnExportProfile)
    EVT_CLOSE(CDlgPelloryDX10::OnClose)
wxEND_EVENT_TABLE()

namespace {

const wxColour kValid(255, 255, 255);
const wxColour kInvalid(255, 0, 0);

// Tells the boxes that head a command entry from those that are merely a setting's value.
bool IsEntryCheckBox(int id) {
    for (const auto& e : integrations::dx10::CommandTable())
        if (e.checkBox == id) return true;
    return false;
}

}  // namespace

CDlgPelloryDX10::CDlgPelloryDX10(wxWindow* parent, integrations::DX10Session& session)
    : wxFrame(parent, wxID_ANY, platform::ResString(ids::IDS_DX10_TITLE), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)),
      m_session(&session) {
    if (wxMenuBar* menu = platform::LoadMenuBar(ids::IDR_DX10MENU)) SetMenuBar(menu);
    auto* panel = new wxPanel;
    // On failure the constructor leaves before m_panel is set and before the session knows this
    // view, so the owner has to test IsCreated.
    if (!platform::LoadPanelTemplate(panel, this, ids::IDD_DX10)) {
        delete panel;
        return;
    }
    m_panel = panel;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    for (const auto& [id, control] : m_session->Controls()) {
        auto* edit = wxDynamicCast(FindWindow(id), wxTextCtrl);
        // This one edit gets neither the digit filter nor a length limit here.
        if (!edit || id == ids::IDC_DX10_LP_ID) continue;
        edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        // A maximum of 0 means no limit is set.
        if (const int max = integrations::dx10::EditMaxLength(id)) edit->SetMaxLength(static_cast<unsigned long>(max));
    }
    // The order counts: Init refreshes through the view, and RefreshControls needs m_panel, so
    // both have to be in place first.
    m_session->SetView(this);
    m_session->Init();
}

CDlgPelloryDX10::~CDlgPelloryDX10() { DetachSession(); }

// Can be called twice: the owner calls it before Destroy and the destructor calls it again, when
// the null session ends it at once.
void CDlgPelloryDX10::DetachSession() {
    if (!m_session) return;
    if (m_panel) {
        // Saving reads the controls through the view, so it has to come before the view is
        // removed. Without a panel the session was never given this view, and nothing is saved.
        m_session->SaveSettings();
        m_session->SetView(nullptr);
    }
    m_session = nullptr;
}

void CDlgPelloryDX10::TakeControls() {
    // m_refreshing keeps a call that arrives during RefreshControls from reading half-updated
    // widgets back into the session.
    if (!m_panel || !m_session || m_refreshing) return;
    for (const auto& [id, unused] : m_session->Controls()) {
        integrations::DX10Control& c = m_session->Control(id);
        wxWindow* w = FindWindow(id);
        if (auto* check = wxDynamicCast(w, wxCheckBox))
            c.checked = check->GetValue();
        else if (auto* edit = wxDynamicCast(w, wxTextCtrl))
            c.text = edit->GetValue().utf8_string();
        else if (auto* choice = wxDynamicCast(w, wxChoice))
            c.index = std::max(choice->GetSelection(), 0);
    }
}

void CDlgPelloryDX10::RefreshControls() {
    if (!m_panel || !m_session) return;
    m_refreshing = true;
    for (const auto& [id, c] : m_session->Controls()) {
        wxWindow* w = FindWindow(id);
        if (!w) continue;
        if (auto* check = wxDynamicCast(w, wxCheckBox)) {
            check->SetValue(c.checked);
        } else if (auto* edit = wxDynamicCast(w, wxTextCtrl)) {
            const wxString text = wxString::FromUTF8(c.text);
            // ChangeValue sends no text event, unlike SetValue, and skipping equal text leaves the
            // caret where the user has it.
            if (edit->GetValue() != text) edit->ChangeValue(text);
            const wxColour& colour = c.valid ? kValid : kInvalid;
            if (edit->GetBackgroundColour() != colour) {
                edit->SetBackgroundColour(colour);
                edit->Refresh();
            }
        } else if (auto* choice = wxDynamicCast(w, wxChoice)) {
            // An index outside the list leaves the selection alone.
            if (c.index >= 0 && c.index < static_cast<int>(choice->GetCount())) choice->SetSelection(c.index);
        }
        w->Enable(c.enabled);
    }
    m_icons.Show(this, ids::IDC_DX10_STATUS_ICON, m_session->StatusIcon());
    m_icons.Show(this, ids::IDC_DX10_CLOCK_ICON, m_session->ClockIcon());
    if (wxWindow* write = FindWindow(ids::IDC_DX10_WRITE)) write->Enable(m_session->WriteEnabled());
    if (wxWindow* custom = FindWindow(ids::IDC_DX10_CUSTOM)) {
        // The layout is redone on a change alone, because showing or hiding the button alters the
        // space the sizer hands out.
        if (custom->IsShown() != m_session->CustomVisible()) {
            custom->Show(m_session->CustomVisible());
            m_panel->Layout();
        }
    }
    m_refreshing = false;
}

void CDlgPelloryDX10::OnRead(wxCommandEvent&) {
    if (m_session) m_session->OnRead();
}
void CDlgPelloryDX10::OnWrite(wxCommandEvent&) {
    if (m_session) m_session->OnWrite();
}
void CDlgPelloryDX10::OnCheck(wxCommandEvent&) {
    if (m_session) m_session->OnCheck();
}
void CDlgPelloryDX10::OnCode80(wxCommandEvent&) {
    if (m_session) m_session->OnCode80();
}
void CDlgPelloryDX10::OnCode81(wxCommandEvent&) {
    if (m_session) m_session->OnCode81();
}
void CDlgPelloryDX10::OnCustomCommand(wxCommandEvent&) {
    if (m_session) m_session->OnCustomCommand();
}
void CDlgPelloryDX10::OnImportProfile(wxCommandEvent&) {
    if (m_session) m_session->OnImportProfile();
}
void CDlgPelloryDX10::OnExportProfile(wxCommandEvent&) {
    if (m_session) m_session->OnExportProfile();
}

void CDlgPelloryDX10::OnCheckBox(wxCommandEvent& event) {
    // The event table catches the check boxes by wxID_ANY, so the boxes that are plain values are
    // filtered out here; the session reads those at the next TakeControls.
    if (m_session && IsEntryCheckBox(event.GetId())) m_session->OnEntryClicked(event.GetId());
}

void CDlgPelloryDX10::OnClose(wxCloseEvent& event) {
    // Hiding keeps the window, its values and a run in progress, and the menu entry shows it
    // again. A close that can't be vetoed destroys the frame.
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    Destroy();
}
