#pragma once
// The notice that a download from the connected recorder was interrupted:
// OK forgets the interruption (and, with the box ticked, the notice stays
// silent from then on); Cancel leaves both as they are. The main window
// owns it; closing only hides it.
#include <functional>

#include <wx/dialog.h>

class CDlgInterruptDLNotice : public wxDialog {
public:
    enum : int { IDD = 209, IDC_ICON = 1340, IDC_DONT_SHOW_AGAIN = 1194 };

    // onOK forgets the interrupted download.
    explicit CDlgInterruptDLNotice(std::function<void()> onOK);
    bool CreateHidden();

    bool DontShowAgain() const;

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    std::function<void()> m_OnOK;
};
