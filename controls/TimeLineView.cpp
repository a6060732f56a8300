/*
 * Paints a time axis whose tick positions and texts come from a model. The setters hand their
 * value to the model and ask for a repaint through Changed: start, end and length on every call,
 * the two position setters only when the model returns true. The drawing itself waits for the
 * paint event, where OnPaint passes the client area to Draw.
 */
#include "controls/TimeLineView.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

CTimeLine::CTimeLine(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE)
{
    // wxAutoBufferedPaintDC needs this style. Nothing erases the background beforehand, so Draw
    // has to fill the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTimeLine::OnPaint, this);
}

void CTimeLine::Changed()
{
    // Counts requests, not paints: wxWidgets can merge several requests into one paint event.
    ++m_repaints;
    Refresh(false);
}

void CTimeLine::SetStartTime(const std::optional<DateTime>& start)
{
    m_model.SetStartTime(start);
    Changed();
}

void CTimeLine::SetEnd(const std::optional<DateTime>& end)
{
    m_model.SetEnd(end);
    Changed();
}

void CTimeLine::SetElapsedLength(std::optional<int64_t> ms)
{
    m_model.SetElapsedLength(ms);
    Changed();
}

void CTimeLine::SetPositionTime(const std::optional<DateTime>& t)
{
    if (m_model.SetPositionTime(t))
        Changed();
}

void CTimeLine::SetPositionSpan(std::optional<int64_t> ms)
{
    if (m_model.SetPositionSpan(ms))
        Changed();
}

void CTimeLine::Draw(wxDC& dc, const wxRect& rect)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(rect);

    const recordings::TimeLineTicks ticks = m_model.Ticks(rect.GetRight());
    dc.SetPen(wxPen(*wxBLACK, 1));
    const int x0 = rect.GetLeft();
    const int y0 = rect.GetTop();
    for (int x : ticks.hours) {
        // DrawLine leaves out its end point, so this covers eight rows. The second line makes hour
        // ticks two pixels wide.
        dc.DrawLine(x0 + x, y0, x0 + x, y0 + 8);
        dc.DrawLine(x0 + x + 1, y0, x0 + x + 1, y0 + 8);
    }
    for (int x : ticks.quarters)
        dc.DrawLine(x0 + x, y0, x0 + x, y0 + 5);
    for (int x : ticks.fives)
        dc.DrawLine(x0 + x, y0, x0 + x, y0 + 2);

    // The font takes the height left below the ticks, but at least 8: a control 24 high would
    // leave 6 and gets 8, one 40 high gets 22.
    const int height = std::max(8, rect.GetHeight() - 1 - 17);
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, height)).Family(wxFONTFAMILY_SWISS).FaceName("MS Sans Serif")));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxRect text(rect.GetLeft() + 1, y0 + 14, rect.GetWidth() - 1, std::max(1, rect.GetHeight() - 17));
    dc.DrawLabel(wxString::FromUTF8(m_model.LeftText()), text, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
    dc.DrawLabel(wxString::FromUTF8(m_model.RightText()), text, wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);
    const wxString centre = wxString::FromUTF8(m_model.CentreText());
    if (!centre.empty()) {
        const wxSize extent = dc.GetTextExtent(centre);
        // Three pixels of margin on each side: a text 60 wide in an area 200 wide starts at 70,
        // its box at 67 with a width of 66.
        wxRect box(text.GetLeft() + (text.GetWidth() - extent.x) / 2 - 3, text.GetTop() + (text.GetHeight() - extent.y) / 2 - 3,
                   extent.x + 6, extent.y + 6);
        // In a low control the box can pass the edge: at height 24, a text 10 high gives rows 10
        // to 25, cut here at 23.
        box.Intersect(rect);
        // A sunken edge: shadow above and left, light below and right.
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1));
        dc.DrawLine(box.GetLeft(), box.GetBottom(), box.GetLeft(), box.GetTop());
        dc.DrawLine(box.GetLeft(), box.GetTop(), box.GetRight(), box.GetTop());
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT), 1));
        dc.DrawLine(box.GetRight(), box.GetTop(), box.GetRight(), box.GetBottom());
        dc.DrawLine(box.GetRight(), box.GetBottom(), box.GetLeft(), box.GetBottom());
        dc.DrawLabel(centre, text, wxALIGN_CENTRE);
    }
}

void CTimeLine::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, wxRect(GetClientSize()));
}
