#include "recorder/dialogs/SetPinDlg.h"

#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/dialect/PinResponse.h"

namespace {
constexpr int kIdsConfirmDiffers = 37721;
}  // namespace

CSetPin::CSetPin(wxWindow* parent, bool extendedFirmware) : CPinBaseDlg(extendedFirmware) {
    m_Ready = LoadTemplate(parent, ids::IDD_SETPIN) && PinEdit(ids::IDC_PIN_NEW) && PinEdit(ids::IDC_PIN_CONFIRM);
    if (!m_Ready) return;
    BindPinEdit(ids::IDC_PIN_NEW);
    BindPinEdit(ids::IDC_PIN_CONFIRM);
    Bind(wxEVT_CHAR_HOOK, &CSetPin::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CSetPin::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSetPin::OnCancelButton, this, wxID_CANCEL);
}

CSetPin::~CSetPin() { recorder::WipeSecret(m_NewPIN); }

int CSetPin::DoModal() {
    if (!m_Ready) return platform::IDCANCEL;
    m_Result = platform::IDCANCEL;
    PinEdit(ids::IDC_PIN_NEW)->SetFocus();
    return platform::GetPrompt().RunDialog(GetTitle().utf8_string(), [this] {
        ShowModal();
        return m_Result;
    });
}

bool CSetPin::OnOK() {
    if (!m_Ready) return false;
    std::string newPin = PinText(ids::IDC_PIN_NEW);
    std::string confirm = PinText(ids::IDC_PIN_CONFIRM);
    bool ok = false;
    if (!recorder::IsCompletePin(newPin, ExtendedFirmware()))
        RefusePin(FourDigitsMessage(), ids::IDC_PIN_NEW);
    else if (confirm != newPin)
        RefusePin(kIdsConfirmDiffers, ids::IDC_PIN_CONFIRM);
    else
        ok = true;
    recorder::WipeSecret(confirm);
    if (!ok) {
        recorder::WipeSecret(newPin);
        return false;
    }
    m_NewPIN = std::move(newPin);
    m_Result = platform::IDOK;
    if (IsModal()) EndModal(wxID_OK);
    return true;
}

void CSetPin::OnCancel() {
    m_Result = platform::IDCANCEL;
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CSetPin::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    wxWindow* focus = FindFocus();
    if (focus == PinEdit(ids::IDC_PIN_NEW)) {
        // Enter in the first edit moves on, never closes.
        if (!PinText(ids::IDC_PIN_NEW).empty()) PinEdit(ids::IDC_PIN_CONFIRM)->SetFocus();
        return;
    }
    if (focus == PinEdit(ids::IDC_PIN_CONFIRM) && PinText(ids::IDC_PIN_CONFIRM).empty()) return;
    OnOK();
}

void CSetPin::OnOkButton(wxCommandEvent&) { OnOK(); }
void CSetPin::OnCancelButton(wxCommandEvent&) { OnCancel(); }
