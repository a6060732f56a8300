#pragma once
// The VOX dialog: how long the recorder records after each trigger (eight
// steps from one minute to four hours) and the trigger level (10 to 90),
// shown with an icon. Modal, made for one use.
#include <wx/dialog.h>

#include "language/ids.h"

class CIconStatic;
class wxSlider;
class wxStaticText;

class CDlgVoxEnable : public wxDialog {
public:
    enum : int { IDD = ids::IDD_VOX_ENABLE, IDC_LEVEL_ICON = 1228, IDC_LEVEL = 1229, IDC_DURATION_TEXT = 1234,
                 IDC_DURATION = 1235 };

    explicit CDlgVoxEnable(wxWindow* parent);

    // The level is clamped to 10..90; the duration shows as its nearest step.
    void SetValues(int level, int durationSeconds);
    void GetValues(int* level, int* durationSeconds) const;
    // Runs the dialog through the prompt service: wxID_OK or wxID_CANCEL.
    int Run();

    // What the dialog shows (for tests and the event handlers).
    int DurationStep() const;
    int LevelIcon() const { return m_LevelIconIndex; }
    wxString DurationText() const;
    // A slider moved by the user: the text or the icon follows.
    void OnSliderMoved(int sliderId);

private:
    void OnInitDialog();
    void OnScroll(wxScrollEvent& event);
    void OnOK(wxCommandEvent& event);
    void ShowStep(int step);
    void ShowLevelIcon(int level);

    wxSlider* m_DurationSlider = nullptr;
    wxSlider* m_LevelSlider = nullptr;
    CIconStatic* m_LevelIcon = nullptr;
    wxStaticText* m_DurationText = nullptr;
    int m_Duration = 60;
    int m_Level = 10;
    int m_LevelIconIndex = -1;
};
