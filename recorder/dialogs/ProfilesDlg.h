#pragma once
// The profile editor: lists the profiles of the connected recorder's
// family, shows the selected one's settings with the choices the family
// allows and the recording time they give, and creates, changes and
// deletes editable profiles in the store (in memory; the main window
// saves them when the editor closes). Modal.
#include <cstdint>
#include <string>

#include <wx/dialog.h>

#include "recorder/dialogs/ProfileEditor.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class CProfiles : public wxDialog {
public:
    // family: decides the choices; selectedIndex: the main window's list
    // position; freePages: the recorder's free memory in 512-byte pages.
    CProfiles(wxWindow* parent, recorder::ProfileStore& store, int16_t family, int selectedIndex, int64_t freePages);

    int DoModal();
    bool OnInitDialog();
    void OnCancel();

    // Handlers, callable by tests.
    void OnProfileSelected();
    void OnFormatChosen(int controlId);
    void OnGainSlider();
    void OnGainEdit();
    void OnAutoGain();
    void OnDelete();
    void OnSave();
    void OnSaveAs();

    const recorder::ProfileEditor& Editor() const { return m_Editor; }
    // The text of the entry selected when the dialog closed.
    std::string m_SelectedName;

private:
    void FindControls();
    void ShowEntries();
    void ShowSettings();
    void ShowButtons();
    void SetUpToolTips();
    void OnChoice(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnSliderEvent(wxCommandEvent& event);
    void OnGainText(wxCommandEvent& event);
    void OnAutoGainBox(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    recorder::ProfileEditor m_Editor;
    bool m_Ready = false;

    wxChoice* m_ProfileList = nullptr;   // 1153
    wxChoice* m_RateList = nullptr;      // 1063
    wxChoice* m_BitsList = nullptr;      // 1064
    wxChoice* m_ChannelList = nullptr;   // 1065
    wxCheckBox* m_AutoGainBox = nullptr;  // 1092
    wxSlider* m_GainSlider = nullptr;    // 1093
    wxStaticText* m_GainLow = nullptr;   // 1094
    wxStaticText* m_GainHigh = nullptr;  // 1095
    wxTextCtrl* m_GainEdit = nullptr;    // 1110
    wxStaticText* m_CapacityText = nullptr;  // 1115
    wxStaticText* m_FamilyText = nullptr;    // 1207
    wxButton* m_DeleteButton = nullptr;  // 1069
    wxButton* m_SaveButton = nullptr;    // 1068
    wxButton* m_SaveAsButton = nullptr;  // 1067
    wxButton* m_CloseButton = nullptr;   // 2
};
