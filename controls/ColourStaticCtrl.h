#pragma once
// CColourStatic: a static text with text and background colours and a font
// of its own, painted by itself (a toolkit label may not paint a
// background).
#include <wx/control.h>

#include "controls/ColourStaticModel.h"

class CColourStatic : public wxControl {
public:
    CColourStatic() = default;
    CColourStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    void SetTextColour(ColourRef colour);
    void SetBkColour(ColourRef colour);
    // bold is 1 for bold.
    void SetTextFont(int pointSize, const wxString& faceName, int bold, bool italic);
    void SetLabel(const wxString& label) override;

    const ColourStaticStyle& Style() const { return m_style; }
    // What a paint uses, for the owner and for tests.
    wxColour PaintedBackground() const;
    wxColour PaintedText() const;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);

    ColourStaticStyle m_style;

    wxDECLARE_DYNAMIC_CLASS(CColourStatic);
    wxDECLARE_EVENT_TABLE();
};
