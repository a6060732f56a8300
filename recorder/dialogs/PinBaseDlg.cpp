/*
 * Gives the PIN dialogs their common parts: finding and filtering edits, refusing input, moving
 * the focus on Enter and running modally. Each text event of a bound edit passes through
 * FilterPinEdit, so a disallowed character is removed as soon as it is typed or pasted. A modal
 * run goes from RunModal to EndWith, which share m_Result.
 */
#include "recorder/dialogs/PinBaseDlg.h"

#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/PinResponse.h"

bool CPinBaseDlg::LoadTemplate(wxWindow* parent, int templateId) {
    return platform::LoadDialogTemplate(this, parent, templateId);
}

wxTextCtrl* CPinBaseDlg::PinEdit(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

void CPinBaseDlg::BindPinEdit(int id) {
    if (wxTextCtrl* edit = PinEdit(id)) {
        edit->SetMaxLength(4);
        edit->Bind(wxEVT_TEXT, &CPinBaseDlg::OnPinText, this);
    }
}

void CPinBaseDlg::OnPinText(wxCommandEvent& event) {
    FilterPinEdit(dynamic_cast<wxTextCtrl*>(event.GetEventObject()));
    event.Skip();
}

void CPinBaseDlg::FilterPinEdit(wxTextCtrl* edit) const {
    if (!edit) return;
    const std::string text = edit->GetValue().utf8_string();
    const std::string kept = recorder::FilterPinText(text, m_ExtendedFirmware);
    // Allowed text is left untouched, which keeps the caret in place while the user edits in the
    // middle.
    if (kept == text) return;
    // ChangeValue sends no second text event.
    edit->ChangeValue(wxString::FromUTF8(kept));
    // Replacing the text can move the caret, so it is put back where typing goes on.
    edit->SetInsertionPointEnd();
}

std::string CPinBaseDlg::PinText(int id) const {
    const wxTextCtrl* edit = PinEdit(id);
    return edit ? recorder::TrimPin(edit->GetValue().utf8_string()) : std::string();
}

void CPinBaseDlg::RefusePin(int messageId, int editId) {
    platform::ShowMessage(platform::LoadResString(static_cast<uint32_t>(messageId)),
                          platform::LoadResString(ids::IDS_APP_NAME), platform::MB_ICONINFORMATION);
    if (wxTextCtrl* edit = PinEdit(editId)) {
        edit->ChangeValue(wxString());
        edit->SetFocus();
    }
}

bool CPinBaseDlg::CheckNewPin(const std::string& newPin, bool complete, const std::string& confirm) {
    // Completeness comes first, so two equal but short PINs are refused for their length and not
    // accepted as a match.
    if (!complete) {
        RefusePin(FourDigitsMessage(), ids::IDC_PIN_NEW);
        return false;
    }
    if (confirm != newPin) {
        RefusePin(ids::IDS_PIN_CONFIRM_DIFFERS, ids::IDC_PIN_CONFIRM);
        return false;
    }
    return true;
}

bool CPinBaseDlg::EnterMovesOn(const wxWindow* focus, int fromId, wxWindow* next) const {
    if (focus != PinEdit(fromId)) return false;
    // An empty edit keeps the focus, yet the result is still true, so the caller treats the key as
    // handled and does not go on to OK.
    if (!PinText(fromId).empty() && next) next->SetFocus();
    return true;
}

int CPinBaseDlg::RunModal(int focusEditId) {
    if (!m_Ready) return platform::IDCANCEL;
    // Cancel is assumed until EndWith says otherwise, so a run that ends without it counts as
    // cancelled.
    m_Result = platform::IDCANCEL;
    if (wxTextCtrl* edit = PinEdit(focusEditId)) edit->SetFocus();
    return platform::GetPrompt().RunDialog(GetTitle().utf8_string(), [this] {
        ShowModal();
        // The value of ShowModal is a wx id such as wxID_OK, while callers expect IDOK or
        // IDCANCEL, so m_Result is returned instead.
        return m_Result;
    });
}

void CPinBaseDlg::EndWith(int result) {
    m_Result = result;
    // EndModal is only valid inside a modal loop; outside one just the result is stored.
    if (IsModal()) EndModal(result == platform::IDOK ? wxID_OK : wxID_CANCEL);
}

int CPinBaseDlg::FourDigitsMessage() const {
    return m_ExtendedFirmware ? ids::IDS_PIN_FOUR_DIGITS_WITH_ZERO : ids::IDS_PIN_FOUR_DIGITS_NO_ZERO;
}
