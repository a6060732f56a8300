/*
 * Runs a modal name prompt that strips separators while the user types. The constructor binds the
 * events only if the template, edit and OK button are there; otherwise Ask returns none at once.
 * OnNameChanged keeps m_Name current, and Ask returns it only when OnOK has set the result.
 */
#include "recorder/dialogs/ProfileSaveAsDlg.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/WxResources.h"

namespace {
wxTextCtrl* NameEdit(const wxWindow* dlg) { return dynamic_cast<wxTextCtrl*>(dlg->FindWindow(ids::IDC_PROF_NAME)); }
}  // namespace

CProfileSaveAs::CProfileSaveAs(wxWindow* parent) {
    m_Ready = platform::LoadDialogTemplate(this, parent, ids::IDD_PROFILESAVEAS) && NameEdit(this) &&
              FindWindow(wxID_OK);
    if (!m_Ready) return;
    NameEdit(this)->Bind(wxEVT_TEXT, &CProfileSaveAs::OnText, this);
    Bind(wxEVT_BUTTON, &CProfileSaveAs::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CProfileSaveAs::OnCancelButton, this, wxID_CANCEL);
}

std::optional<std::string> CProfileSaveAs::Ask(const std::string& initial) {
    if (!m_Ready) return std::nullopt;
    m_Name = initial;
    NameEdit(this)->ChangeValue(wxString::FromUTF8(m_Name));
    // ChangeValue fires no text event, so the filter and the OK button's state are brought up to
    // date by hand.
    OnNameChanged();
    NameEdit(this)->SetFocus();
    // Any way of closing that does not pass through OnOK thus counts as cancelled.
    m_Result = platform::IDCANCEL;
    const int answer = platform::GetPrompt().RunDialog(GetTitle().utf8_string(), [this] {
        ShowModal();
        return m_Result;
    });
    if (answer != platform::IDOK) return std::nullopt;
    return m_Name;
}

void CProfileSaveAs::OnNameChanged() {
    wxTextCtrl* edit = NameEdit(this);
    if (!edit) return;
    const wxString typed = edit->GetValue();
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    // Every separator goes at once: a pasted text fires one event only.
    wxString text;
    long removedBeforeFrom = 0, removedBeforeTo = 0;
    for (size_t i = 0; i < typed.length(); ++i) {
        const wxUniChar c = typed[i];
        if (c == ':' || c == ',') {
            // Counts what vanishes before each selection end. In "a:b,c" with the caret at 4, two
            // go, so it lands at 2 in "abc".
            if (static_cast<long>(i) < from) ++removedBeforeFrom;
            if (static_cast<long>(i) < to) ++removedBeforeTo;
            continue;
        }
        text += c;
    }
    if (text.length() != typed.length()) {
        edit->ChangeValue(text);
        edit->SetSelection(from - removedBeforeFrom, to - removedBeforeTo);
    }
    // Taken before the trimming below, which alters text in place; m_Name keeps its outer blanks.
    m_Name = text.utf8_string();
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->Enable(!text.Trim(true).Trim(false).IsEmpty());
}

bool CProfileSaveAs::OnOK() {
    if (!m_Ready) return false;
    OnNameChanged();
    if (wxString::FromUTF8(m_Name).Trim(true).Trim(false).IsEmpty()) return false;
    m_Result = platform::IDOK;
    if (IsModal()) EndModal(wxID_OK);
    return true;
}

void CProfileSaveAs::OnCancel() {
    m_Result = platform::IDCANCEL;
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CProfileSaveAs::OnText(wxCommandEvent&) { OnNameChanged(); }
void CProfileSaveAs::OnOkButton(wxCommandEvent&) { OnOK(); }
void CProfileSaveAs::OnCancelButton(wxCommandEvent&) { OnCancel(); }
