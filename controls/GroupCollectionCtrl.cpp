/*
 * Enabling or disabling the box hands the same state to the controls it contains. They are found
 * anew by parent and position at each call, so a control moved or added later needs no
 * registration. The best size follows the box's sizer when there is one.
 */
#include "controls/GroupCollectionCtrl.h"

#include "controls/GroupBoxGeometry.h"
#include "controls/WxGroupBoxLayout.h"

wxIMPLEMENT_DYNAMIC_CLASS(CGroupCollection, wxStaticBox);

namespace {

BoxRect ToBox(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

CGroupCollection::CGroupCollection(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, long style)
    : wxStaticBox(parent, id, label, pos, size, style) {}

bool CGroupCollection::ContainsWindow(const wxWindow* window) const {
    if (!window || window == this)
        return false;
    if (window->GetParent() == this)
        return true;
    // Siblings share a parent, so both rectangles use the same coordinates and can be compared
    // directly.
    return window->GetParent() == GetParent() && IsInGroupCollection(ToBox(GetRect()), ToBox(window->GetRect()));
}

bool CGroupCollection::Enable(bool enable) {
    const bool changed = wxStaticBox::Enable(enable);
    if (wxWindow* parent = GetParent()) {
        // Dialogs owned by the parent are in its child list too, hence the top-level test.
        for (wxWindow* sibling : parent->GetChildren())
            if (!sibling->IsTopLevel() && ContainsWindow(sibling))
                sibling->Enable(enable);
    }
    for (wxWindow* child : GetChildren())
        child->Enable(enable);
    return changed;
}

bool CGroupCollection::Layout() { return LayoutInsideBox(*this) || wxStaticBox::Layout(); }

wxSize CGroupCollection::DoGetBestSize() const {
    if (!GetSizer())
        return wxStaticBox::DoGetBestSize();
    return BestSizeAroundSizer(*this, nullptr);
}
