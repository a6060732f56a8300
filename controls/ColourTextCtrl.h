#pragma once
// CColourText: a static text in a colour of its own on its parent's
// background.
#include <wx/stattext.h>

#include "controls/ColourRef.h"

class CColourText : public wxStaticText {
public:
    CColourText() = default;
    CColourText(wxWindow* parent, wxWindowID id, const wxString& label, ColourRef colour,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    void SetTextColour(ColourRef colour);
    ColourRef GetTextColour() const { return m_colour; }

private:
    ColourRef m_colour = 0;

    wxDECLARE_DYNAMIC_CLASS(CColourText);
};
