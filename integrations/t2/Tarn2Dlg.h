#pragma once
// The T2 transmitter's window: frequency, transmit power, scrambler and the
// transmitter's reported value. Thin: the values and every exchange belong
// to the T2 session, which the main window owns and feeds.
#include <string>

#include <wx/dialog.h>

#include "integrations/t2/T2Session.h"

class wxKeyEvent;
class wxRadioButton;
class wxShowEvent;
class wxStaticBox;
class wxTextCtrl;

class CTarn2Dlg : public wxDialog, public integrations::T2View {
public:
    // Creates the window, hidden, from its template; when that fails the
    // user is told and IsCreated() is false.
    CTarn2Dlg(wxWindow* parent, integrations::T2Session& session);

    bool IsCreated() const { return m_created; }
    // Lets go of the session, which is about to end.
    void DetachSession();

    void RefreshControls() override;
    void TakeControls() override;
    void ShowDialog() override;
    bool IsDialogVisible() const override;
    void FocusFrequency() override;
    std::string Title() const override;

    void OnWrite(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnShowWindow(wxShowEvent& event);

private:
    integrations::T2Session* m_session;
    bool m_created = false;
    wxTextCtrl* m_frequency = nullptr;
    wxTextCtrl* m_secondValue = nullptr;
    wxRadioButton* m_radios[4] = {};  // high, low, scrambler on, scrambler off
    wxRadioButton* m_powerNone = nullptr;
    wxRadioButton* m_scramblerNone = nullptr;
    wxStaticBox* m_scramblerGroup = nullptr;

    wxDECLARE_EVENT_TABLE();
};
