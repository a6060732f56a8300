/*
 * Collects an old and a new PIN in a modal dialog and keeps them in members for the caller.
 * DoModal resets the controls and runs the loop; OnOK checks the input and ends the loop only when
 * it is valid. The checkbox state, mirrored in m_NoPIN, decides whether the new PIN comes from the
 * edits or from the default. The caller reads the results while the dialog object still exists,
 * since the destructor wipes them.
 */
#include "recorder/dialogs/PINChangeDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/PinResponse.h"

CPINChangeDlg::CPINChangeDlg(wxWindow* parent, bool extendedFirmware, std::string defaultPin)
    : CPinBaseDlg(extendedFirmware), m_DefaultPin(std::move(defaultPin)) {
    // The controls are looked up once here, so methods that test m_Ready first can use them
    // without null tests. If one is absent, no handler is bound and DoModal returns IDCANCEL at
    // once.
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
    // Setting the box from code sends no event, so this call brings m_NoPIN, the button caption
    // and the two edits into step with it.
    OnNoPin();
    return RunModal(ids::IDC_PIN_OLD);
}

void CPINChangeDlg::OnNoPin() {
    if (!m_Ready) return;
    m_NoPIN = NoPinBox()->GetValue();
    if (auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK)))
        ok->SetLabel(platform::ResString(m_NoPIN ? ids::IDS_PIN_REMOVE_CAPTION : ids::IDS_PIN_CHANGE_CAPTION));
    const wxString value = m_NoPIN ? wxString::FromUTF8(m_DefaultPin) : wxString();
    for (int id : {ids::IDC_PIN_NEW, ids::IDC_PIN_CONFIRM}) {
        wxTextCtrl* edit = PinEdit(id);
        // ChangeValue sends no text event, so the digit filter does not run over the default PIN
        // and cut it.
        edit->ChangeValue(value);
        edit->Enable(!m_NoPIN);
    }
}

bool CPINChangeDlg::OnOK() {
    if (!m_Ready) return false;
    std::string oldPin = PinText(ids::IDC_PIN_OLD);
    if (oldPin.empty()) oldPin = m_DefaultPin;
    // With the box ticked both values come from m_DefaultPin, not from the edits, so they are
    // equal and count as complete.
    std::string newPin = m_NoPIN ? m_DefaultPin : PinText(ids::IDC_PIN_NEW);
    std::string confirm = m_NoPIN ? m_DefaultPin : PinText(ids::IDC_PIN_CONFIRM);
    // The default PIN may hold digits the firmware's filter would not let
    // the user type; it is taken as it is set.
    const auto complete = [&](const std::string& pin) {
        return pin == m_DefaultPin || recorder::IsCompletePin(pin, ExtendedFirmware());
    };
    bool ok = false;
    if (!complete(oldPin))
        RefusePin(FourDigitsMessage(), ids::IDC_PIN_OLD);
    else
        ok = CheckNewPin(newPin, complete(newPin), confirm);
    recorder::WipeSecret(confirm);
    // On refusal the dialog stays open and m_OldPIN and m_NewPIN keep their earlier values.
    if (!ok) {
        recorder::WipeSecret(oldPin);
        recorder::WipeSecret(newPin);
        return false;
    }
    m_OldPIN = std::move(oldPin);
    m_NewPIN = std::move(newPin);
    EndWith(platform::IDOK);
    return true;
}

void CPINChangeDlg::OnCancel() { EndWith(platform::IDCANCEL); }

void CPINChangeDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    // Enter walks from the old PIN to the box, then to the new PIN and its confirmation, and an
    // empty edit holds it where it is. With the box ticked the new edits are disabled, so Enter on
    // the box goes straight to OnOK.
    const wxWindow* focus = FindFocus();
    if (EnterMovesOn(focus, ids::IDC_PIN_OLD, NoPinBox())) return;
    if (focus == NoPinBox() && !NoPinBox()->GetValue()) {
        PinEdit(ids::IDC_PIN_NEW)->SetFocus();
        return;
    }
    if (EnterMovesOn(focus, ids::IDC_PIN_NEW, PinEdit(ids::IDC_PIN_CONFIRM))) return;
    if (focus == PinEdit(ids::IDC_PIN_CONFIRM) && PinText(ids::IDC_PIN_CONFIRM).empty()) return;
    OnOK();
}

void CPINChangeDlg::OnOkButton(wxCommandEvent&) { OnOK(); }
void CPINChangeDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }
void CPINChangeDlg::OnNoPinBox(wxCommandEvent&) { OnNoPin(); }
