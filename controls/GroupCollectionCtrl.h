#pragma once
// CGroupCollection: a group box that enables and disables the controls
// inside it together with itself. A control counts as inside when it is
// the box's child, or a sibling lying wholly within the box.
#include <wx/statbox.h>

class CGroupCollection : public wxStaticBox {
public:
    CGroupCollection() = default;
    CGroupCollection(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0);

    bool ContainsWindow(const wxWindow* window) const;
    bool Enable(bool enable = true) override;
    bool Layout() override;

protected:
    wxSize DoGetBestSize() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(CGroupCollection);
};
