#pragma once
// CTimeLine: the time axis under the waveform, with hour, 15-minute and
// 5-minute ticks and the start, cursor and end texts.

#include <wx/control.h>

#include <optional>

#include "recordings/TimeLineModel.h"

class wxDC;

class CTimeLine : public wxControl {
public:
    CTimeLine(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);

    void SetStartTime(const std::optional<DateTime>& start);
    void SetEnd(const std::optional<DateTime>& end);
    void SetElapsedLength(std::optional<int64_t> ms);
    void SetPositionTime(const std::optional<DateTime>& t);
    void SetPositionSpan(std::optional<int64_t> ms);

    const recordings::TimeLineModel& Model() const { return m_model; }
    // Repaints asked for so far.
    int RepaintCount() const { return m_repaints; }
    void Draw(wxDC& dc, const wxRect& rect);

private:
    void Changed();
    void OnPaint(wxPaintEvent& event);
    wxSize DoGetBestSize() const override { return wxSize(640, 24); }

    recordings::TimeLineModel m_model;
    int m_repaints = 0;
};
