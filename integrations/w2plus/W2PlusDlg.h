#pragma once
// The W2 Plus receiver's window: channel with its spin and signal icon, the
// signal-quality bar, the amplifier, LED and tone choices, and Apply. Thin:
// the values, the pump, the poll and the watchdog belong to the session.
#include <wx/dialog.h>

#include "integrations/IntegrationsDlg.h"
#include "integrations/WxIconBitmaps.h"
#include "integrations/w2plus/W2PlusSession.h"

class wxCloseEvent;
class wxSpinEvent;

class CDlgW2Plus : public wxDialog, public CIntegrationsDlg, public integrations::W2PlusView {
public:
    CDlgW2Plus(wxWindow* parent, integrations::W2PlusSession& session);
    ~CDlgW2Plus() override;
    // Stops the session's activity and lets go of it, as it is about to end.
    void DetachSession();

    bool IsCreated() const { return m_created; }
    // Showing starts the pump, the watchdog and the animation; hiding stops them.
    bool Show(bool show = true) override;
    // What the main window calls before it uses the link otherwise.
    void StopActivity() override;

    void TakeControls() override;
    void RefreshControls() override;

    void OnApply(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnChannelSpin(wxSpinEvent& event);

protected:
    wxWindow* IntegrationWindow() override { return this; }

private:
    integrations::W2PlusSession* m_session;
    bool m_created = false;
    WxIconBitmaps m_icons;

    wxDECLARE_EVENT_TABLE();
};
