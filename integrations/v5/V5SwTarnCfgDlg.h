#pragma once
// The V5 switch's chooser (template 269): key-fob settings or switching
// settings. It keeps no state; closing it only hides it.
#include <functional>

#include <wx/dialog.h>

#include "integrations/IntegrationsDlg.h"

class wxCloseEvent;

class CDlgV5SwTarnCfg : public wxDialog, public CIntegrationsDlg {
public:
    CDlgV5SwTarnCfg(wxWindow* parent, std::function<void()> openFob, std::function<void()> openSwitching);

    bool IsCreated() const { return m_created; }

    void OnFobSettings(wxCommandEvent& event);
    void OnSwitchingSettings(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

protected:
    wxWindow* IntegrationWindow() override { return this; }

private:
    std::function<void()> m_openFob;
    std::function<void()> m_openSwitching;
    bool m_created = false;

    wxDECLARE_EVENT_TABLE();
};
