#pragma once
// CIconStatic: one icon of the language library at its natural size.
#include <wx/statbmp.h>

class CIconStatic : public wxStaticBitmap {
public:
    CIconStatic() = default;
    CIconStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    // False, and the icon shown before stays, when there is no such icon.
    bool SetIconResource(int id);
    bool HasIconSet() const { return m_iconId != 0; }

private:
    int m_iconId = 0;

    wxDECLARE_DYNAMIC_CLASS(CIconStatic);
};
