/*
 * Asks for a new PIN twice and keeps it in m_NewPIN when the base class's check accepts the pair.
 * OK and Enter both lead to OnOK, which ends the dialog only on success. Copies of the digits are
 * wiped when they are refused or no longer needed.
 */
#include "recorder/dialogs/SetPinDlg.h"

#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "recorder/dialect/PinResponse.h"

CSetPin::CSetPin(wxWindow* parent, bool extendedFirmware) : CPinBaseDlg(extendedFirmware) {
    // The template is loaded first, as the edit controls exist only after it; if either is
    // missing, no events are bound and OnOK refuses.
    m_Ready = LoadTemplate(parent, ids::IDD_SETPIN) && PinEdit(ids::IDC_PIN_NEW) && PinEdit(ids::IDC_PIN_CONFIRM);
    if (!m_Ready) return;
    BindPinEdit(ids::IDC_PIN_NEW);
    BindPinEdit(ids::IDC_PIN_CONFIRM);
    Bind(wxEVT_CHAR_HOOK, &CSetPin::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CSetPin::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSetPin::OnCancelButton, this, wxID_CANCEL);
}

CSetPin::~CSetPin() { recorder::WipeSecret(m_NewPIN); }

int CSetPin::DoModal() { return RunModal(ids::IDC_PIN_NEW); }

bool CSetPin::OnOK() {
    if (!m_Ready) return false;
    std::string newPin = PinText(ids::IDC_PIN_NEW);
    std::string confirm = PinText(ids::IDC_PIN_CONFIRM);
    const bool ok = CheckNewPin(newPin, recorder::IsCompletePin(newPin, ExtendedFirmware()), confirm);
    // The confirmation is wiped whatever the result. The new PIN is wiped on refusal, and the
    // dialog stays open for another try.
    recorder::WipeSecret(confirm);
    if (!ok) {
        recorder::WipeSecret(newPin);
        return false;
    }
    m_NewPIN = std::move(newPin);
    EndWith(platform::IDOK);
    return true;
}

void CSetPin::OnCancel() { EndWith(platform::IDCANCEL); }

void CSetPin::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    const wxWindow* focus = FindFocus();
    if (EnterMovesOn(focus, ids::IDC_PIN_NEW, PinEdit(ids::IDC_PIN_CONFIRM))) return;
    // Enter in an empty confirmation field does nothing, so the user gets no failed check before
    // having typed the PIN again.
    if (focus == PinEdit(ids::IDC_PIN_CONFIRM) && PinText(ids::IDC_PIN_CONFIRM).empty()) return;
    OnOK();
}

void CSetPin::OnOkButton(wxCommandEvent&) { OnOK(); }
void CSetPin::OnCancelButton(wxCommandEvent&) { OnCancel(); }
