/*
 * An icon is loaded by its id and swapped into a static bitmap that starts out empty.
 */
#include "controls/IconStaticCtrl.h"

#include "platform/WxResources.h"

wxIMPLEMENT_DYNAMIC_CLASS(CIconStatic, wxStaticBitmap);

CIconStatic::CIconStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxStaticBitmap(parent, id, wxNullBitmap, pos, size, style) {}

bool CIconStatic::SetIconResource(int id) {
    const wxIcon icon = platform::LoadIcon(id);
    if (!icon.IsOk())
        return false;
    m_iconId = id;
    SetIcon(icon);
    // The cached best size still belongs to the icon shown before.
    InvalidateBestSize();
    Refresh();
    return true;
}
