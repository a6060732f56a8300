#pragma once
// A modeless window with a line of text, a progress bar and a Cancel
// button. Long operations on the user-interface thread show it, advance it
// and poll m_Cancelled between steps while they let events through.
#include <string>

#include <wx/dialog.h>

#include "common/ProgressState.h"

class wxButton;
class wxGauge;
class wxShowEvent;
class wxStaticText;

class CProgressDlg : public wxDialog {
public:
    enum : int {
        IDD = 198,
        IDC_PROGRESS_BAR = 1018,
        IDC_PROGRESS_TEXT = 1019,
        IDC_PROGRESS_CANCEL = 1077,
    };

    // The window itself is made by Create.
    explicit CProgressDlg(wxWindow* parent = nullptr);

    // Creates the window, hidden, from the language library's template (or
    // with the same controls when the library has none). A null parent means
    // the one given to the constructor.
    bool Create(wxWindow* parent = nullptr);

    void SetText(const std::string& text);
    // The value that means 100 %.
    void SetTotal(int total);
    // Shows value / total as a percentage within 0..100.
    void SetPos(int value);

    const std::string& GetText() const { return m_text; }
    int GetTotal() const { return m_state.Total(); }
    int GetPercent() const { return m_state.Percent(); }

    // Set by the Cancel button; it stays set until the owner clears it.
    bool m_Cancelled = false;

private:
    void BuildControls();
    void ShowText();
    void OnCancel(wxCommandEvent& event);
    void OnShowWindow(wxShowEvent& event);

    wxWindow* m_parent;
    std::string m_text;
    ProgressState m_state;
    wxStaticText* m_textCtrl = nullptr;
    wxGauge* m_bar = nullptr;
    wxButton* m_cancel = nullptr;

    wxDECLARE_EVENT_TABLE();
};
