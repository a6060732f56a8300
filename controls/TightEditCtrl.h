#pragma once
// CTightEdit: an edit that keeps its text within an allowed character set
// and a maximum length, whatever way the text came in (typing, paste, drop,
// the program). CEditIndicator adds a background colour for its owner to
// show whether the text is valid.
#include <wx/textctrl.h>

#include "controls/ColourRef.h"
#include "controls/TightEditModel.h"

class CTightEdit : public wxTextCtrl {
public:
    CTightEdit() = default;
    CTightEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // See TightEditModel.
    bool ValidateText(wxString& text);
    void SetAllowedChars(const wxString& chars);
    // Takes the place of the native limit, and checks the text at once.
    void SetMaxLength(unsigned long length) override;

protected:
    void OnUpdate(wxCommandEvent& event);

private:
    TightEditModel m_model;
    bool m_updating = false;

    wxDECLARE_DYNAMIC_CLASS(CTightEdit);
    wxDECLARE_EVENT_TABLE();
};

class CEditIndicator : public CTightEdit {
public:
    static constexpr ColourRef kValid = 0xFFFFFF;
    static constexpr ColourRef kInvalid = 0x0000FF;

    CEditIndicator() = default;
    CEditIndicator(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    void SetBkColour(ColourRef colour);
    ColourRef GetBkColour() const { return m_colour; }

private:
    ColourRef m_colour = kValid;

    wxDECLARE_DYNAMIC_CLASS(CEditIndicator);
};
