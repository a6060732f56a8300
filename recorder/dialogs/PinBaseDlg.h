#pragma once
// What the three PIN dialogs share: their PIN edits take only the PIN
// characters the firmware allows (cut at the first other one, at most four)
// and are masked; messages come through the prompt service.
#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

class CPinBaseDlg : public wxDialog {
public:
    // extendedFirmware: whether 0 is a PIN digit.
    explicit CPinBaseDlg(bool extendedFirmware) : m_ExtendedFirmware(extendedFirmware) {}

    void SetExtendedFirmware(bool on) { m_ExtendedFirmware = on; }
    bool ExtendedFirmware() const { return m_ExtendedFirmware; }

protected:
    // Loads the template; false when it is missing.
    bool LoadTemplate(wxWindow* parent, int templateId);
    wxTextCtrl* PinEdit(int id) const;
    // The digit filter of an edit (its text event).
    void FilterPinEdit(wxTextCtrl* edit) const;
    void BindPinEdit(int id);
    // Trimmed text of the edit.
    std::string PinText(int id) const;
    // An information box with the string id, then the edit emptied and focused.
    void RefusePin(int messageId, int editId);
    // "PIN must be four digits" in the wording the firmware needs.
    int FourDigitsMessage() const;
    // A new PIN and its confirmation: false (with the message, the edit at
    // fault emptied and focused) unless both are the same complete PIN.
    // complete: the new PIN may stand (four PIN characters, or a PIN taken as set).
    bool CheckNewPin(const std::string& newPin, bool complete, const std::string& confirm);
    // Enter in the edit fromId moves the focus to next when the edit holds
    // text, and never closes the dialog; true when focus was that edit.
    bool EnterMovesOn(const wxWindow* focus, int fromId, wxWindow* next) const;
    // Runs the dialog modally through the prompt service with the focus in
    // the edit; IDOK or IDCANCEL.
    int RunModal(int focusEditId);
    void EndWith(int result);

    bool m_Ready = false;

private:
    void OnPinText(wxCommandEvent& event);

    bool m_ExtendedFirmware;
    int m_Result = 0;
};
