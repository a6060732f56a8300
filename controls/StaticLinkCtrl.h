#pragma once
// CStaticLink: a hyperlink text that opens its web or mail address with
// the desktop. It turns to the visited colour only once the address was
// handed on; anything else (a failed launch, an address of another kind)
// beeps and leaves it as it was.
#include <functional>
#include <string>

#include <wx/hyperlink.h>

#include "controls/ColourRef.h"
#include "language/ids.h"

class CStaticLink : public wxGenericHyperlinkCtrl {
public:
    static constexpr ColourRef kUnvisitedColour = 0xFF0000;
    static constexpr ColourRef kVisitedColour = 0x800080;
    static constexpr int kCursorLink = ids::IDCUR_LINK;
    static constexpr int kCursorPressed = ids::IDCUR_LINK_PRESSED;

    CStaticLink() = default;
    CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // Opens the link as a click does; true when it was handed to the desktop.
    bool OpenLink();
    bool IsPressed() const { return m_pressed; }

    // Hands an address to the desktop; false when that failed. Tests
    // replace it; an empty one restores the desktop's.
    using Launcher = std::function<bool(const std::string& url)>;
    static void SetLauncher(Launcher launcher);

private:
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLink(wxHyperlinkEvent& event);
    void ShowPressed(bool pressed);

    bool m_pressed = false;
    bool m_opened = false;
    wxCursor m_linkCursor;
    wxCursor m_pressedCursor;

    wxDECLARE_DYNAMIC_CLASS(CStaticLink);
};
