#include "recorder/dialogs/PINChangeDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/PinResponse.h"

namespace {
constexpr int kIdsConfirmDiffers = 37721, kIdsChangePin = 37722, kIdsRemovePin = 37723;
}  // namespace

CPINChangeDlg::CPINChangeDlg(wxWindow* parent, bool extendedFirmware, std::string defaultPin)
    : CPinBaseDlg(extendedFirmware), m_DefaultPin(std::move(defaultPin)) {
    m_Ready = LoadTemplate(parent, ids::IDD_PINCHANGE) && PinEdit(ids::IDC_PIN_OLD) && PinEdit(ids::IDC_PIN_NEW) &&
              PinEdit(ids::IDC_PIN_CONFIRM) && NoPinBox();
    if (!m_Ready) return;
    for (int id : {ids::IDC_PIN_OLD, ids::IDC_PIN_NEW, ids::IDC_PIN_CONFIRM}) BindPinEdit(id);
    Bind(wxEVT_CHAR_HOOK, &CPINChangeDlg::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CPINChangeDlg::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CPINChangeDlg::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CHECKBOX, &CPINChangeDlg::OnNoPinBox, this, ids::IDC_PIN_NONE);
}

CPINChangeDlg::~CPINChangeDlg() {
    recorder::WipeSecret(m_NewPIN);
    recorder::WipeSecret(m_OldPIN);
    recorder::WipeSecret(m_DefaultPin);
}

wxCheckBox* CPINChangeDlg::NoPinBox() const { return dynamic_cast<wxCheckBox*>(FindWindow(ids::IDC_PIN_NONE)); }

int CPINChangeDlg::DoModal() {
    if (!m_Ready) return platform::IDCANCEL;
    for (int id : {ids::IDC_PIN_OLD, ids::IDC_PIN_NEW, ids::IDC_PIN_CONFIRM}) PinEdit(id)->ChangeValue(wxString());
    NoPinBox()->SetValue(false);
    OnNoPin();
    PinEdit(ids::IDC_PIN_OLD)->SetFocus();
    m_Result = platform::IDCANCEL;
    return platform::GetPrompt().RunDialog(GetTitle().utf8_string(), [this] {
        ShowModal();
        return m_Result;
    });
}

void CPINChangeDlg::OnNoPin() {
    if (!m_Ready) return;
    m_NoPIN = NoPinBox()->GetValue();
    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK)))
        ok->SetLabel(platform::ResString(m_NoPIN ? kIdsRemovePin : kIdsChangePin));
    const wxString value = m_NoPIN ? wxString::FromUTF8(m_DefaultPin) : wxString();
    for (int id : {ids::IDC_PIN_NEW, ids::IDC_PIN_CONFIRM}) {
        wxTextCtrl* edit = PinEdit(id);
        edit->ChangeValue(value);
        edit->Enable(!m_NoPIN);
    }
}

bool CPINChangeDlg::OnOK() {
    if (!m_Ready) return false;
    std::string oldPin = PinText(ids::IDC_PIN_OLD);
    if (oldPin.empty()) oldPin = m_DefaultPin;
    std::string newPin = m_NoPIN ? m_DefaultPin : PinText(ids::IDC_PIN_NEW);
    std::string confirm = m_NoPIN ? m_DefaultPin : PinText(ids::IDC_PIN_CONFIRM);
    bool ok = false;
    // The default PIN may hold digits the firmware's filter would not let
    // the user type; it is taken as it is set.
    const auto complete = [&](const std::string& pin) {
        return pin == m_DefaultPin || recorder::IsCompletePin(pin, ExtendedFirmware());
    };
    if (!complete(oldPin))
        RefusePin(FourDigitsMessage(), ids::IDC_PIN_OLD);
    else if (!complete(newPin))
        RefusePin(FourDigitsMessage(), ids::IDC_PIN_NEW);
    else if (confirm != newPin)
        RefusePin(kIdsConfirmDiffers, ids::IDC_PIN_CONFIRM);
    else
        ok = true;
    recorder::WipeSecret(confirm);
    if (!ok) {
        recorder::WipeSecret(oldPin);
        recorder::WipeSecret(newPin);
        return false;
    }
    m_OldPIN = std::move(oldPin);
    m_NewPIN = std::move(newPin);
    m_Result = platform::IDOK;
    if (IsModal()) EndModal(wxID_OK);
    return true;
}

void CPINChangeDlg::OnCancel() {
    m_Result = platform::IDCANCEL;
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CPINChangeDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    wxWindow* focus = FindFocus();
    if (focus == PinEdit(ids::IDC_PIN_OLD)) {
        if (!PinText(ids::IDC_PIN_OLD).empty()) NoPinBox()->SetFocus();
        return;
    }
    if (focus == NoPinBox() && !NoPinBox()->GetValue()) {
        PinEdit(ids::IDC_PIN_NEW)->SetFocus();
        return;
    }
    if (focus == PinEdit(ids::IDC_PIN_NEW)) {
        if (!PinText(ids::IDC_PIN_NEW).empty()) PinEdit(ids::IDC_PIN_CONFIRM)->SetFocus();
        return;
    }
    if (focus == PinEdit(ids::IDC_PIN_CONFIRM) && PinText(ids::IDC_PIN_CONFIRM).empty()) return;
    OnOK();
}

void CPINChangeDlg::OnOkButton(wxCommandEvent&) { OnOK(); }
void CPINChangeDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }
void CPINChangeDlg::OnNoPinBox(wxCommandEvent&) { OnNoPin(); }
