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

private:
    void OnPinText(wxCommandEvent& event);

    bool m_ExtendedFirmware;
};
