#pragma once
// The progress of a low-level format: passes, a bar and the time left.
// Modeless, owned by the main window and destroyed when the format ends;
// Enter and Escape cannot close it.
#include <cstdint>
#include <string>

#include <wx/dialog.h>

#include "language/ids.h"

class wxGauge;

class CLowLevelFormatDlg : public wxDialog {
public:
    enum : int { IDD = ids::IDD_LOW_LEVEL_FORMAT, IDC_PROGRESS = 1209, IDC_PASS_TEXT = 1210, IDC_TIME_TEXT = 1211,
                 IDC_RECORDER_TEXT = 1213, IDC_WARNING = 1215 };

    explicit CLowLevelFormatDlg(wxWindow* owner);
    bool CreateShown();

    // "%d of %d".
    void SetPass(int16_t pass, int16_t passes);
    void SetTimeText(const std::string& text);
    void SetRecorderText(const std::string& text);
    void SetProgressRange(uint32_t range);
    void SetProgressPos(uint32_t position);

    wxString PassText() const;
    wxString TimeText() const;
    wxString RecorderText() const;
    int ProgressRange() const;
    int ProgressPos() const;

private:
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void SetText(int id, const wxString& text);
    wxString Text(int id) const;

    wxWindow* m_Owner;
    wxGauge* m_Progress = nullptr;
};
