/*
 * Draws a label over a background filled with a single colour. The setters store a value and call
 * Refresh; the drawing itself happens in OnPaint, which asks PaintedBackground and PaintedText for
 * the colours. Until a colour is set, these give the parent's background and the system's text
 * colour. A new font or label also discards the cached best size, since that is measured from the
 * text.
 */
#include "controls/ColourStaticCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(CColourStatic, wxControl);

wxBEGIN_EVENT_TABLE(CColourStatic, wxControl)
    EVT_PAINT(CColourStatic::OnPaint)
wxEND_EVENT_TABLE()

namespace {

wxColour ToWx(ColourRef c) {
    const RgbColour rgb = ToRgb(c);
    return wxColour(rgb.red, rgb.green, rgb.blue);
}

}  // namespace

CColourStatic::CColourStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size, long style) {
    Create(parent, id, label, pos, size, style);
}

bool CColourStatic::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style) {
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE))
        return false;
    // wxAutoBufferedPaintDC needs this style. The system then erases nothing, so OnPaint has to
    // fill the whole area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetLabel(label);
    // Comes after the label because default dimensions are filled in from the best size, which the
    // label determines.
    SetInitialSize(size);
    return true;
}

void CColourStatic::SetTextColour(ColourRef colour) {
    m_style.SetTextColour(colour);
    Refresh();
}

void CColourStatic::SetBkColour(ColourRef colour) {
    m_style.SetBkColour(colour);
    Refresh();
}

void CColourStatic::SetTextFont(int pointSize, const wxString& faceName, int bold, bool italic) {
    const TextFontSpec font = MakeTextFontSpec(pointSize, faceName.utf8_string(), bold, italic);
    // A pointSize of 9 arrives as 90 tenths and becomes 9.0 again.
    wxFontInfo info(font.heightTenths / 10.0);
    info.FaceName(wxString::FromUTF8(font.faceName)).Weight(font.weight).Italic(font.italic);
    SetFont(wxFont(info));
    InvalidateBestSize();
    Refresh();
}

void CColourStatic::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

wxColour CColourStatic::PaintedBackground() const {
    if (!m_style.coloursOn)
        return GetParent() ? GetParent()->GetBackgroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    return ToWx(m_style.brush);
}

wxColour CColourStatic::PaintedText() const {
    // One switch serves both colours: after SetBkColour alone the text is no longer the system's
    // colour but the style's initial white.
    return m_style.coloursOn ? ToWx(m_style.text) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

wxSize CColourStatic::DoGetBestClientSize() const {
    wxClientDC dc(const_cast<CColourStatic*>(this));
    dc.SetFont(GetFont());
    // Measured without mnemonic marks, as OnPaint draws it: "&Name" takes the width of "Name".
    return dc.GetMultiLineTextExtent(GetLabelText(GetLabel()));
}

void CColourStatic::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(PaintedBackground()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(PaintedText());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int align = wxALIGN_LEFT;
    // Centring wins when both alignment flags are set.
    if (HasFlag(wxALIGN_CENTRE_HORIZONTAL))
        align = wxALIGN_CENTRE_HORIZONTAL;
    else if (HasFlag(wxALIGN_RIGHT))
        align = wxALIGN_RIGHT;
    dc.DrawLabel(GetLabelText(GetLabel()), GetClientRect(), align | wxALIGN_TOP);
}
