#include "recorder/dialogs/PinBaseDlg.h"

#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/PinResponse.h"

namespace {
constexpr int kIdsFourDigitsWithZero = 37719, kIdsFourDigitsNoZero = 37720;
}  // namespace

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
    if (kept == text) return;
    // ChangeValue sends no second text event.
    edit->ChangeValue(wxString::FromUTF8(kept));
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

int CPinBaseDlg::FourDigitsMessage() const { return m_ExtendedFirmware ? kIdsFourDigitsWithZero : kIdsFourDigitsNoZero; }
