#pragma once
// CWAVSampleButton: the waveform overview of the open recording with its
// playback cursor. A click inside moves the cursor there and reaches the
// parent as the control's button command.

#include <wx/control.h>

#include "recordings/WaveOverview.h"

class wxDC;

class CWAVSampleButton : public wxControl {
public:
    CWAVSampleButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxBORDER_SUNKEN);

    recordings::WaveOverview& Overview() { return m_overview; }
    void SetChannels(int n);
    void Clear();
    void ResetCursor();
    void SetCursorFraction(double f);
    void UpdateStatistics(int channels);
    // The cursor is drawn with the rest: a repaint is asked for.
    void DrawCursor();

    bool HasOverview() const { return m_overviewPresent; }
    int GetChannels() const { return m_channels; }
    int GetCursorX() const { return m_cursorX; }
    int GetOverviewWidth() const { return m_width; }
    double GetMean1() const { return m_mean1; }
    double GetMean2() const { return m_mean2; }

    // Draws the whole control into dc over rect; returns the wave lines drawn.
    int Draw(wxDC& dc, const wxRect& rect);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    wxSize DoGetBestSize() const override { return wxSize(640, 90); }

    int m_cursorX = -1;
    int m_prevCursorX = -1;
    int m_channels = 0;
    int m_width = 0;
    bool m_overviewPresent = false;
    recordings::WaveOverview m_overview;
    double m_mean1 = 0;
    double m_mean2 = 0;
};
