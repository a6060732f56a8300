#pragma once
// A group box that holds its controls as children lays out its own sizer
// inside its frame, below the caption.
#include <wx/statbox.h>

// Lays out the box's sizer; false when it has none.
bool LayoutInsideBox(wxStaticBox& box);
// The size the box needs around its sizer (and its caption window).
wxSize BestSizeAroundSizer(const wxStaticBox& box, wxWindow* caption);
