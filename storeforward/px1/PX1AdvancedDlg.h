#pragma once
// The modal dialog in which the network side of the PX1 unit is edited:
// the values of its FTP, PPP, SEGSIZE and NOT lines and the low-voltage
// alarm, one category at a time on a grid. Connected to a unit it sends
// them at once; offline it hands them back to the PX1 window for its
// settings files. It also resets the unit's PIN and runs the set-up
// wizard, which fills the FTP and PPP values.
//
// The category shown is committed to the values when another is chosen,
// on OK and before a send; Cancel drops only the edits of the category
// shown. The owner takes the values back whatever closed the dialog.
#include <wx/dialog.h>

#include "storeforward/px1/PX1Session.h"

class CPX1SetupWizard;
class wxChoice;
class wxGrid;
class wxGridEvent;
class wxStaticText;

class CPX1AdvancedDlg : public wxDialog {
public:
    CPX1AdvancedDlg(wxWindow* parent, px1::PX1Session& session);

    const px1::PX1AdvancedValues& Values() const { return m_values; }
    int ShownCategory() const { return m_category; }
    wxGrid* Grid() const { return m_grid; }

    // The category list's choice: the one shown is committed first.
    void ChooseCategory(int category);
    // The send button (connected only): commit, then the five lines go out.
    bool Send();
    // The PIN reset button (connected only).
    bool ResetPin();
    // The set-up wizard button: the wizard starts from the values shown; a
    // finished one sets them (and, connected, sends them), a cancelled one
    // changes nothing. True when it finished and what it set went out or
    // waits for the settings files.
    bool RunSetupWizard();
    // The wizard while it runs (scripted runs drive it), else none.
    CPX1SetupWizard* SetupWizard() const { return m_wizard; }
    // OK (offline only): commit and close; Cancel: close.
    void Accept();
    void Cancel();
    // The owner is hidden or closed: the dialog ends as if cancelled.
    void CancelFromOwner() { Cancel(); }

private:
    void ShowCategory(int category);
    void Commit();
    void ShowDescription(int row);

    void OnCategory(wxCommandEvent& event);
    void OnSend(wxCommandEvent& event);
    void OnPinReset(wxCommandEvent& event);
    void OnSetupWizard(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCellChanging(wxGridEvent& event);
    void OnCellSelected(wxGridEvent& event);

    px1::PX1Session& m_session;
    px1::PX1AdvancedValues m_values;
    int m_category = 0;
    wxChoice* m_categories = nullptr;
    wxGrid* m_grid = nullptr;
    wxStaticText* m_description = nullptr;
    CPX1SetupWizard* m_wizard = nullptr;

    wxDECLARE_EVENT_TABLE();
};
