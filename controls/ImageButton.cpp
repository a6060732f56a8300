/*
 * Bitmap ids are turned into the button's normal, pressed and disabled pictures. The setters only
 * store their values and then rebuild all three pictures from the ids, and a stretched button does
 * the same whenever its size changes. Loading afresh each time means a picture is never scaled
 * from an already scaled one.
 */
#include "controls/ImageButton.h"

#include <wx/image.h>
#include <wx/settings.h>

#include "controls/CheckerboardImage.h"
#include "platform/WxResources.h"

wxIMPLEMENT_DYNAMIC_CLASS(CImageButton, wxBitmapButton);

wxBEGIN_EVENT_TABLE(CImageButton, wxBitmapButton)
    EVT_SIZE(CImageButton::OnSize)
wxEND_EVENT_TABLE()

namespace {

// The room the native button leaves around its bitmap.
constexpr int kStretchMargin = 6;

wxBitmap Stretched(const wxBitmap& bmp, const wxSize& area) {
    // A button smaller than its margins leaves no area to scale to, so the bitmap stays at its own
    // size.
    if (!bmp.IsOk() || area.x <= 0 || area.y <= 0)
        return bmp;
    return wxBitmap(bmp.ConvertToImage().Scale(area.x, area.y, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

CImageButton::CImageButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxBitmapButton(parent, id, wxNullBitmap, pos, size, style) {}

wxBitmap CImageButton::MakeDisabledLook(const wxBitmap& normal, const wxColour& face) {
    if (!normal.IsOk())
        return normal;
    wxImage img = normal.ConvertToImage();
    // The pattern is written straight into the image's own pixel and alpha buffers; a null alpha
    // pointer stands for an image without alpha.
    ApplyCheckerboard(img.GetData(), img.HasAlpha() ? img.GetAlpha() : nullptr, img.GetWidth(), img.GetHeight(),
                      RgbColour{face.Red(), face.Green(), face.Blue()});
    return wxBitmap(img);
}

void CImageButton::SetBitmapIds(int normal, int pressed, int disabled) {
    m_normal = normal;
    m_pressed = pressed;
    m_disabled = disabled;
    ApplyBitmaps();
}

void CImageButton::SetStretch(bool stretch) {
    m_stretch = stretch;
    ApplyBitmaps();
}

void CImageButton::ApplyBitmaps() {
    wxBitmap normal = platform::LoadBitmap(m_normal);
    // The button keeps its present pictures when the normal one cannot be loaded, although the new
    // ids are already stored.
    if (!normal.IsOk())
        return;
    wxBitmap pressed = m_pressed ? platform::LoadBitmap(m_pressed) : wxBitmap();
    wxBitmap disabled = m_disabled ? platform::LoadBitmap(m_disabled) : wxBitmap();
    // The fallbacks are settled before stretching, so substitutes get the same size as loaded
    // bitmaps.
    if (!pressed.IsOk())
        pressed = normal;
    if (!disabled.IsOk())
        disabled = MakeDisabledLook(normal, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    if (m_stretch) {
        // The margin comes off both sides: a client area of 100 by 40 leaves 88 by 28.
        const wxSize area = GetClientSize() - wxSize(2 * kStretchMargin, 2 * kStretchMargin);
        normal = Stretched(normal, area);
        pressed = Stretched(pressed, area);
        disabled = Stretched(disabled, area);
    }
    SetBitmapLabel(normal);
    SetBitmapPressed(pressed);
    SetBitmapDisabled(disabled);
}

void CImageButton::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (m_stretch)
        ApplyBitmaps();
}
