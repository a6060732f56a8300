#pragma once
// The options dialog: the link to the device with its speed, port or
// device, the download acceleration and high-speed mode of the cables, the
// download and conversion folders, automatic conversion, the cut sizes and
// the device-profile file. The caller fills the public members, runs
// DoModal and applies them; OK also writes the options to the settings.
#include <array>
#include <cstdint>
#include <string>

#include <wx/dialog.h>

#include "links/Connection.h"
#include "platform/Clock.h"
#include "recorder/dialogs/ConfigurationModel.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class CConfigurationDlg : public wxDialog, public platform::TimerHost {
public:
    explicit CConfigurationDlg(wxWindow* parent);
    ~CConfigurationDlg() override;

    // Initialises the controls from the members and runs the dialog through
    // the prompt service; IDOK or IDCANCEL.
    int DoModal();

    bool OnInitDialog();
    // Reads and checks the controls, writes the options and ends the dialog
    // with IDOK; false (the dialog stays) when a number is out of range.
    bool OnOK();
    void OnTimerTick(int id) override;

    // Handlers, callable directly by tests.
    void OnKindChanged();
    void OnCutByTime();
    void OnCutBySize();
    void OnIm2Cut();
    void OnUseProfile();
    void OnBrowseDownloadFolder();
    void OnBrowseDecryptFolder();
    void OnBrowseProfile();

    // The kind objects in the order of the first list.
    CConnection* Kind(recorder::ConfigKind kind) const { return m_Kinds[static_cast<size_t>(kind)]; }
    recorder::ConfigKind ShownKind() const { return m_ShownKind; }

    int16_t m_PortCode = 0;
    int m_Baud = 0;
    std::string m_PortCfg;
    int16_t m_Acceleration = 0;
    std::string m_DownloadFolder;
    std::string m_DecryptFolder;
    bool m_AutoDecrypt = false;
    int m_WaveCutTime = 0;
    int m_WaveCutSize = 2047;
    int m_IM2CutSize = 0;
    std::string m_ProfileIni;
    bool m_Tether2HiSpeed = false;

private:
    void FindControls();
    void WriteControls();
    // Members from the controls; strict refuses out-of-range numbers with
    // the range message, otherwise a bad number keeps its member.
    bool ReadControls(bool strict);
    void FillSecondList();
    void SetHint();
    void SetSlider();
    void StoreChoice(recorder::ConfigKind kind);
    void ApplyCutState();
    void SetUpToolTips();
    void SetSecondListTip();
    recorder::ChosenItem SecondListChoice() const;
    recorder::ConfigKind SelectedKind() const;

    void OnButton(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnKindSelection(wxCommandEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);

    CConnectionNone m_None;
    CConnectionTetherI m_TetherI;
    CConnectionTether2 m_Tether2;
    CConnectionTether3 m_Tether3;
    CConnectionPX1 m_PX1;
    CConnectionBluetooth m_Bluetooth;
    CConnectionSerial m_Serial;
    std::array<CConnection*, recorder::kConfigKindCount> m_Kinds;
    recorder::ConfigKind m_ShownKind = recorder::ConfigKind::None;
    recorder::CutOptions m_Cut;
    int m_Result = 0;
    bool m_Ready = false;  // the template and its controls are there

    wxChoice* m_KindList = nullptr;        // 1058
    wxChoice* m_SecondList = nullptr;      // 1220
    wxSlider* m_Slider = nullptr;          // 1221
    wxStaticText* m_SliderLow = nullptr;   // 1338
    wxStaticText* m_SliderHigh = nullptr;  // 1339
    wxStaticText* m_Hint = nullptr;        // 1223
    wxTextCtrl* m_DownloadEdit = nullptr;  // 1013
    wxTextCtrl* m_DecryptEdit = nullptr;   // 1014
    wxCheckBox* m_AutoDecryptCheck = nullptr;  // 1086
    wxTextCtrl* m_CutTimeEdit = nullptr;   // 1096
    wxTextCtrl* m_CutSizeEdit = nullptr;   // 1097
    wxTextCtrl* m_Im2CutEdit = nullptr;    // 1224
    wxCheckBox* m_CutTimeCheck = nullptr;  // 1099
    wxCheckBox* m_CutSizeCheck = nullptr;  // 1100
    wxCheckBox* m_Im2CutCheck = nullptr;   // 1101
    wxTextCtrl* m_ProfileEdit = nullptr;   // 1192
    wxCheckBox* m_ProfileCheck = nullptr;  // 1193
    wxButton* m_ProfileButton = nullptr;   // 1191
    wxCheckBox* m_HiSpeedCheck = nullptr;  // 1222

    wxDECLARE_EVENT_TABLE();
};
