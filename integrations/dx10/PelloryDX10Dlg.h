#pragma once
// The DX10 module's window: a frame (it has a menu) holding the panel of
// check boxes, edits and combo boxes, the command buttons and the two
// status icons. Thin: every value and rule belongs to the DX10 session. It
// lives for the whole run and is hidden, not closed, by its close box.
#include <wx/frame.h>

#include "integrations/WxIconBitmaps.h"
#include "integrations/dx10/DX10Session.h"

class wxCloseEvent;
class wxPanel;

class CDlgPelloryDX10 : public wxFrame, public integrations::DX10View {
public:
    CDlgPelloryDX10(wxWindow* parent, integrations::DX10Session& session);
    // Keeps the values in the settings.
    ~CDlgPelloryDX10() override;
    // Keeps the values in the settings and lets go of the session, which is
    // about to end; the window does nothing more until it is destroyed.
    void DetachSession();

    bool IsCreated() const { return m_panel != nullptr; }

    void TakeControls() override;
    void RefreshControls() override;

    void OnRead(wxCommandEvent& event);
    void OnWrite(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnCode80(wxCommandEvent& event);
    void OnCode81(wxCommandEvent& event);
    void OnCustomCommand(wxCommandEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnImportProfile(wxCommandEvent& event);
    void OnExportProfile(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    integrations::DX10Session* m_session;
    WxIconBitmaps m_icons;
    wxPanel* m_panel = nullptr;
    bool m_refreshing = false;

    wxDECLARE_EVENT_TABLE();
};
