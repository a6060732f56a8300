#pragma once
// CImageButton: a push button that shows a bitmap of the language library
// per state. Without a disabled bitmap the disabled button shows the normal
// one half covered in the button-face colour.
#include <wx/bmpbuttn.h>

class CImageButton : public wxBitmapButton {
public:
    CImageButton() = default;
    CImageButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

    // Bitmap ids; 0 for the pressed or disabled one uses the normal bitmap.
    void SetBitmapIds(int normal, int pressed = 0, int disabled = 0);
    // Stretches the bitmaps over the button instead of placing them by the
    // alignment styles.
    void SetStretch(bool stretch);

    int NormalBitmapId() const { return m_normal; }
    int PressedBitmapId() const { return m_pressed; }
    int DisabledBitmapId() const { return m_disabled; }

    // The normal bitmap with every other pixel in the face colour.
    static wxBitmap MakeDisabledLook(const wxBitmap& normal, const wxColour& face);

private:
    void ApplyBitmaps();
    void OnSize(wxSizeEvent& event);

    int m_normal = 0;
    int m_pressed = 0;
    int m_disabled = 0;
    bool m_stretch = false;

    wxDECLARE_DYNAMIC_CLASS(CImageButton);
    wxDECLARE_EVENT_TABLE();
};
