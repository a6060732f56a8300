/*
 * Keeps the colour as the owner gave it and hands the base label its separate parts: 0x0080FF
 * becomes red 255, green 128, blue 0.
 */
#include "controls/ColourTextCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CColourText, wxStaticText);

CColourText::CColourText(wxWindow* parent, wxWindowID id, const wxString& label, ColourRef colour, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxStaticText(parent, id, label, pos, size, style) {
    SetTextColour(colour);
}

void CColourText::SetTextColour(ColourRef colour) {
    m_colour = colour;
    const RgbColour c = ToRgb(colour);
    SetForegroundColour(wxColour(c.red, c.green, c.blue));
    Refresh();
}
