/*
 * Draws a waveform overview as one or two lanes of vertical lines with a red cursor on top, and
 * turns mouse clicks into button commands. The owner fills the points through Overview() and calls
 * UpdateStatistics for the means that Draw subtracts. SetChannels and ResetCursor set the flag
 * that lets wave and cursor show; Clear takes it back. Draw also stores the width by which
 * SetCursorFraction later turns a fraction into a pixel.
 */
#include "controls/WavSampleButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

#include <cmath>

#include "language/ids.h"
#include "platform/StringTable.h"

namespace {

wxString Text(uint32_t id) { return wxString::FromUTF8(platform::LoadResString(id)); }

}  // namespace

CWAVSampleButton::CWAVSampleButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxControl(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Gives SetCursorFraction a width to work with before the first paint.
    m_width = GetClientSize().x;
    Bind(wxEVT_PAINT, &CWAVSampleButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CWAVSampleButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CWAVSampleButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CWAVSampleButton::OnCaptureLost, this);
}

void CWAVSampleButton::SetChannels(int n)
{
    m_channels = n;
    m_overviewPresent = true;
    m_cursorX = m_prevCursorX = -1;
    Refresh();
}

void CWAVSampleButton::Clear()
{
    // The points and means stay in place; dropping the flag is what hides them.
    m_overviewPresent = false;
    m_channels = 0;
    m_cursorX = m_prevCursorX = -1;
    Refresh();
}

void CWAVSampleButton::ResetCursor()
{
    m_cursorX = m_prevCursorX = -1;
    m_overviewPresent = true;
    Refresh();
}

void CWAVSampleButton::SetCursorFraction(double f)
{
    // The old pixel is kept so that DrawCursor can skip a needless repaint: at width 640,
    // fractions 0.5 and 0.501 both give 320.
    m_prevCursorX = m_cursorX;
    m_cursorX = static_cast<int>(std::trunc(m_width * f));
    DrawCursor();
}

void CWAVSampleButton::UpdateStatistics(int channels)
{
    // Has to run again when the points change, and asks for no repaint itself.
    const recordings::OverviewMeans m = recordings::ComputeOverviewMeans(m_overview, channels);
    m_mean1 = m.mean1;
    m_mean2 = m.mean2;
}

void CWAVSampleButton::DrawCursor()
{
    if (m_cursorX != m_prevCursorX)
        Refresh(false);
}

int CWAVSampleButton::Draw(wxDC& dc, const wxRect& rect)
{
    const int top = rect.GetTop();
    const int bottom = rect.GetBottom();
    const int right = rect.GetRight();
    m_width = right + 1;
    const bool disabled = !IsEnabled();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(disabled ? wxColour(0x80, 0x80, 0x80) : *wxBLACK));
    dc.DrawRectangle(rect);
    int lines = 0;

    if (disabled) {
        dc.SetFont(wxFont(wxFontInfo(wxSize(0, 18)).Family(wxFONTFAMILY_SWISS).FaceName("Tahoma")));
        dc.SetTextForeground(wxColour(0xC4, 0xC4, 0xC4));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawLabel(Text(ids::IDS_WAVEFORM_NOT_AVAILABLE), rect, wxALIGN_CENTRE);
    } else if (m_overviewPresent) {
        const wxPen grid(wxColour(0x60, 0x60, 0x60), 1);
        const wxPen wave(wxColour(0x00, 0xFF, 0x00), 1);
        const int n = m_overview.PointCount();
        struct Lane { int centre; int c; };
        Lane lanes[2];
        int laneCount = 1;
        // Any other channel count gets a single lane showing the first channel.
        if (m_channels == 2) {
            // c is both the lane's half height and its centre's distance from the edge. With rows
            // 0 to 89 it is 20, so the centres are 20 and 69 and a gap stays between the lanes.
            const int c = (bottom - top) / 4 - 2;
            lanes[0] = {top + c, c};
            lanes[1] = {bottom - c, c};
            laneCount = 2;
        } else {
            lanes[0] = {top + (bottom - top) / 2, (bottom - top) / 2};
        }
        dc.SetPen(grid);
        for (int l = 0; l < laneCount; ++l)
            dc.DrawLine(rect.GetLeft(), lanes[l].centre, right + 1, lanes[l].centre);
        dc.SetPen(wave);
        // With fewer than two points the body never runs, so the division by n cannot meet zero.
        for (int i = 1; i < n; ++i) {
            const int x = static_cast<int>(std::trunc(static_cast<double>(right) / n * i));
            for (int l = 0; l < laneCount; ++l) {
                const double mean = l == 0 ? m_mean1 : m_mean2;
                const double mn = l == 0 ? m_overview.Min1(i) : m_overview.Min2(i);
                const double mx = l == 0 ? m_overview.Max1(i) : m_overview.Max2(i);
                const int c = lanes[l].c;
                // The negative divisor turns a minimum below the mean into an offset downwards:
                // with c 44, mean 0 and minimum -16384, y1 lies 22 rows below the centre.
                const int y1 = lanes[l].centre + static_cast<int>(std::trunc(c * (mn - mean) / -32768.0));
                const int y2 = lanes[l].centre - static_cast<int>(std::trunc((mx - mean) / 32767.0 * c));
                // One pixel further, because DrawLine leaves out its end point; equal y1 and y2
                // still give a visible dot.
                dc.DrawLine(x, y1, x, y2 + (y2 <= y1 ? -1 : 1));
                ++lines;
            }
        }
    } else {
        dc.SetFont(wxFont(wxFontInfo(wxSize(0, 18)).Family(wxFONTFAMILY_SWISS).FaceName("SwitzerlandNarrow")));
        dc.SetTextForeground(wxColour(0x00, 0xFF, 0x00));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        wxString text = Text(ids::IDS_WAVEFORM_HINT);
        if (dc.GetTextExtent(text).x > rect.GetWidth()) {
            // A hint that is too wide is broken at the first blank from its middle on; without one
            // it stays on one line.
            const size_t blank = text.find(' ', text.length() / 2);
            if (blank != wxString::npos)
                text = text.substr(0, blank) + "\n" + text.substr(blank + 1);
        }
        dc.DrawLabel(text, rect, wxALIGN_CENTRE);
    }

    // -1 stands for no cursor. Drawn last, so that the wave does not cover it.
    if (m_overviewPresent && m_cursorX >= 0 && m_cursorX < right) {
        dc.SetPen(wxPen(wxColour(0xFF, 0x00, 0x00), 1));
        dc.DrawLine(rect.GetLeft() + m_cursorX, top, rect.GetLeft() + m_cursorX, bottom + 1);
    }
    m_prevCursorX = m_cursorX;
    return lines;
}

void CWAVSampleButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, wxRect(GetClientSize()));
}

void CWAVSampleButton::OnLeftDown(wxMouseEvent& event)
{
    // The capture brings the release here even when the pointer has left the control, so OnLeftUp
    // can tell a click from a drag outwards.
    if (!HasCapture())
        CaptureMouse();
    event.Skip();
}

void CWAVSampleButton::OnLeftUp(wxMouseEvent& event)
{
    // The capture may have been lost since the press, and ReleaseMouse must not be called without
    // it.
    if (HasCapture())
        ReleaseMouse();
    const wxSize client = GetClientSize();
    const wxPoint p = event.GetPosition();
    const bool inside = p.x >= 0 && p.y >= 0 && p.x <= client.x - 1 && p.y <= client.y - 1;
    if (inside && m_overviewPresent) {
        m_prevCursorX = m_cursorX;
        m_cursorX = p.x;
    } else {
        m_cursorX = -1;
    }
    Refresh();
    // As a button: only a release over the control is a click.
    if (inside && IsEnabled()) {
        // Sent after the cursor has moved, so that a handler can read the clicked column from
        // GetCursorX.
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        ProcessWindowEvent(click);
    }
}

// wxWidgets expects a window that captures the mouse to handle this event. No pressed state is
// kept, so there is nothing to undo.
void CWAVSampleButton::OnCaptureLost(wxMouseCaptureLostEvent&) {}
