#pragma once
// The V5 switch's two settings dialogs: the switching mode
// (CDlgV5SwTarnSettings, template 270) and the key fob with its pairing
// code (CDlgV5SwSettings, template 268). Both are the same window over a
// V5 session: three mode radios with an icon beside each that marks the
// mode the switch reported, Apply, Close, and the progress window of a run.
// Thin: values and runs belong to the session.
#include <wx/dialog.h>

#include "integrations/IntegrationsDlg.h"
#include "integrations/WxIconBitmaps.h"
#include "integrations/v5/V5Session.h"

class CProgressDlg;
class wxCloseEvent;

class CV5SettingsDlg : public wxDialog, public CIntegrationsDlg, public integrations::V5View {
public:
    struct Layout {
        int templateId;
        int radios[3];
        int icons[3];
        int apply;
        bool pairing;  // the pairing code edits
    };

    CV5SettingsDlg(wxWindow* parent, integrations::V5Session& session, const Layout& layout);
    ~CV5SettingsDlg() override;

    bool IsCreated() const { return m_created; }
    // Lets go of the session, which is about to end.
    void DetachSession();
    void ReadDevice();

    bool Show(bool show = true) override;
    void StopActivity() override;

    void TakeControls() override;
    void RefreshControls() override;
    void ShowDialog() override;
    void ShowProgress(int textStringId, int total) override;
    void SetProgressPos(int pos) override;
    void HideProgress() override;
    bool IsProgressCancelled() override;
    void ClearProgressCancelled() override;

    void OnApply(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CProgressDlg* ProgressWindow() const { return m_progress; }

protected:
    wxWindow* IntegrationWindow() override { return this; }

private:
    integrations::V5Session* m_session;
    Layout m_layout;
    bool m_created = false;
    CProgressDlg* m_progress = nullptr;
    WxIconBitmaps m_icons;

    wxDECLARE_EVENT_TABLE();
};

// The switching mode: TX, V5 or both.
class CDlgV5SwTarnSettings : public CV5SettingsDlg {
public:
    CDlgV5SwTarnSettings(wxWindow* parent, integrations::V5Session& session);
};

// The key fob: any, disabled or paired, and the pairing code.
class CDlgV5SwSettings : public CV5SettingsDlg {
public:
    CDlgV5SwSettings(wxWindow* parent, integrations::V5Session& session);
};
