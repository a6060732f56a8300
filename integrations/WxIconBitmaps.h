#pragma once
// The status icons of the device windows: icons of the language library
// shown in static bitmaps, each loaded once.
#include <map>

#include <wx/bitmap.h>

class wxWindow;

class WxIconBitmaps {
public:
    // Shows icon in the static bitmap control of window, unless it shows it already.
    void Show(wxWindow* window, int control, int icon);

private:
    std::map<int, wxBitmap> m_bitmaps;
    std::map<int, int> m_shown;  // control -> icon
};
