#pragma once
// Device and maintenance dialogs the main window owns. Each is an empty
// modeless window here; its own unit gives it its behaviour.
#include <wx/dialog.h>

class CPendingDialog : public wxDialog {
public:
    CPendingDialog() = default;
    bool CreateHidden(wxWindow* owner, const wxString& title) {
        return wxDialog::Create(owner, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                                wxDEFAULT_DIALOG_STYLE);
    }
};

class CTimerModeOptionsDlg : public CPendingDialog {};
class CDlgPelloryDX10 : public CPendingDialog {};
class CDlgW2Plus : public CPendingDialog {};
class CQ1Dlg : public CPendingDialog {};
class CPX1Dlg : public CPendingDialog {
public:
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    void ReadDevice() {}
private:
    int m_mode = 0;
};
class CDlgSnfControl : public CPendingDialog {};
class CDlgV5SwSettings : public CPendingDialog {};
class CDlgV5SwTarnSettings : public CPendingDialog {};
class CDlgV5SwTarnCfg : public CPendingDialog {};
class CQ2Dlg : public CPendingDialog {};
class CPINEntryDlg : public CPendingDialog {};
class CEraseDlg : public CPendingDialog {};
class CLowLevelFormatDlg : public CPendingDialog {};
class CSyncDeviceTime : public CPendingDialog {};
class CSetTimerDlg : public CPendingDialog {};
class CRtcSyncError : public CPendingDialog {};
class CTarn2Dlg : public CPendingDialog {};
class CDlgInterruptDLNotice : public CPendingDialog {};
