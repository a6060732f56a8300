/*
 * Puts status icons into static bitmaps, reusing loaded images and skipping a control that already
 * shows the icon. m_shown goes by control id alone, so one instance serves one window.
 */
#include "integrations/WxIconBitmaps.h"

#include <wx/statbmp.h>

#include "platform/WxResources.h"

void WxIconBitmaps::Show(wxWindow* window, int control, int icon) {
    auto* bitmap = wxDynamicCast(window->FindWindow(control), wxStaticBitmap);
    if (!bitmap) return;
    if (auto it = m_shown.find(control); it != m_shown.end() && it->second == icon) return;
    wxBitmap& image = m_bitmaps[icon];
    if (!image.IsOk()) {
        const wxIcon loaded = platform::LoadIcon(icon);
        if (loaded.IsOk()) image.CopyFromIcon(loaded);
    }
    bitmap->SetBitmap(image);
    m_shown[control] = icon;
}
