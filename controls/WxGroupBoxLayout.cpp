#include "controls/WxGroupBoxLayout.h"

#include <algorithm>

#include <wx/sizer.h>

namespace {

// Room past the caption so that it does not touch the frame's corner.
constexpr int kCaptionMargin = 16;

}  // namespace

bool LayoutInsideBox(wxStaticBox& box) {
    wxSizer* sizer = box.GetSizer();
    if (!sizer)
        return false;
    int top = 0;
    int other = 0;
    box.GetBordersForSizer(&top, &other);
    const wxSize size = box.GetSize();
#ifdef __WXGTK__
    // GTK places a box's children inside its frame, below the caption.
    const wxPoint origin(0, 0);
#else
    const wxPoint origin(other, top);
#endif
    sizer->SetDimension(origin, wxSize(std::max(0, size.x - 2 * other), std::max(0, size.y - top - other)));
    return true;
}

wxSize BestSizeAroundSizer(const wxStaticBox& box, wxWindow* caption) {
    int top = 0;
    int other = 0;
    box.GetBordersForSizer(&top, &other);
    wxSize best(2 * other, top + other);
    if (wxSizer* sizer = box.GetSizer())
        best += sizer->GetMinSize();
    if (caption)
        best.x = std::max(best.x, caption->GetBestSize().x + kCaptionMargin);
    return best;
}
