#include "controls/StaticLinkCtrl.h"

#include <wx/utils.h>

#include "controls/StaticLinkRules.h"
#include "platform/WxResources.h"

wxIMPLEMENT_DYNAMIC_CLASS(CStaticLink, wxGenericHyperlinkCtrl);

namespace {

bool LaunchWithDesktop(const std::string& url) { return wxLaunchDefaultBrowser(wxString::FromUTF8(url)); }

CStaticLink::Launcher& CurrentLauncher() {
    static CStaticLink::Launcher launcher = LaunchWithDesktop;
    return launcher;
}

wxColour ToWx(ColourRef c) {
    const RgbColour rgb = ToRgb(c);
    return wxColour(rgb.red, rgb.green, rgb.blue);
}

wxCursor LinkCursor(int id) {
    // The finger tip of the hand drawings.
    wxCursor c = platform::LoadCursor(id, 6, 1);
    return c.IsOk() ? c : wxCursor(wxCURSOR_HAND);
}

}  // namespace

void CStaticLink::SetLauncher(Launcher launcher) {
    CurrentLauncher() = launcher ? std::move(launcher) : Launcher(LaunchWithDesktop);
}

CStaticLink::CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url,
                         const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, label, url, pos, size, style);
}

bool CStaticLink::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url,
                         const wxPoint& pos, const wxSize& size, long style) {
    // Without an address the link opens its own text.
    if (!wxGenericHyperlinkCtrl::Create(parent, id, label, url.empty() ? label : url, pos, size,
                                        style | wxHL_ALIGN_LEFT | wxBORDER_NONE))
        return false;
    SetNormalColour(ToWx(kUnvisitedColour));
    SetHoverColour(ToWx(kUnvisitedColour));
    SetVisitedColour(ToWx(kVisitedColour));
    m_linkCursor = LinkCursor(kCursorLink);
    m_pressedCursor = LinkCursor(kCursorPressed);
    SetCursor(m_linkCursor);
    // Bound after the base class's handlers, so these run first.
    Bind(wxEVT_MOTION, &CStaticLink::OnMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CStaticLink::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CStaticLink::OnLeftUp, this);
    Bind(wxEVT_HYPERLINK, &CStaticLink::OnLink, this);
    return true;
}

void CStaticLink::ShowPressed(bool pressed) {
    m_pressed = pressed;
    SetCursor(pressed ? m_pressedCursor : m_linkCursor);
}

// The base class would swap in the stock hand and the hover colour.
void CStaticLink::OnMotion(wxMouseEvent& event) { ShowPressed(event.LeftIsDown()); }

void CStaticLink::OnLeftDown(wxMouseEvent& event) {
    ShowPressed(true);
    event.Skip();
}

void CStaticLink::OnLeftUp(wxMouseEvent& event) {
    ShowPressed(false);
    event.Skip();
}

// The base class marks the link visited before it asks; the outcome of the
// launch decides instead.
void CStaticLink::OnLink(wxHyperlinkEvent&) { OpenLink(); }

bool CStaticLink::OpenLink() {
    const std::string target = LinkTarget(GetURL().utf8_string(), GetLabel().utf8_string());
    const bool opened = IsOpenableLink(target) && CurrentLauncher()(target);
    if (opened)
        m_opened = true;
    else
        wxBell();
    SetVisited(m_opened);
    SetForegroundColour(m_opened ? GetVisitedColour() : GetNormalColour());
    Refresh();
    return opened;
}
