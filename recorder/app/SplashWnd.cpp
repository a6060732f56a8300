/*
 * Puts a borderless bitmap window in the centre of the screen, lets the user drag it with the left
 * button, and takes it down when the program asks. SplashScreen creates the frame on the heap and
 * keeps a plain pointer; once shown, the frame ends through its own close event, not through
 * delete. The bitmap is loaded before the frame is created, because it gives the size.
 */
#include "recorder/app/SplashWnd.h"

#include <wx/app.h>
#include <wx/dcclient.h>

#include "language/ids.h"
#include "platform/WxClock.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CSplashWnd, wxFrame)
    EVT_PAINT(CSplashWnd::OnPaint)
    EVT_LEFT_DOWN(CSplashWnd::OnLeftDown)
    EVT_MOTION(CSplashWnd::OnMotion)
    EVT_LEFT_UP(CSplashWnd::OnLeftUp)
    EVT_CLOSE(CSplashWnd::OnClose)
wxEND_EVENT_TABLE()

CSplashWnd::CSplashWnd() = default;
CSplashWnd::~CSplashWnd() = default;

bool CSplashWnd::LoadBitmap() {
    m_Bitmap = platform::LoadBitmap(m_ResourceId);
    return m_Bitmap.IsOk();
}

bool CSplashWnd::Create() {
    // A bitmap that cannot be loaded leaves an empty window of size 0.
    LoadBitmap();
    const wxSize size = m_Bitmap.IsOk() ? m_Bitmap.GetSize() : wxSize(0, 0);
    if (!wxFrame::Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, size,
                         wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_NONE))
        return false;
    SetMinClientSize(size);
    SetClientSize(size);
    CentreOnScreen();
    wxFrame::Show(true);
    SetClientSize(size);
    // Paints now instead of waiting for the event loop to get to it.
    Update();
    return true;
}

void CSplashWnd::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (m_Bitmap.IsOk()) dc.DrawBitmap(m_Bitmap, 0, 0, false);
}

void CSplashWnd::OnLeftDown(wxMouseEvent& event) {
    if (!m_Draggable) return;
    m_Dragging = true;
    // Grab point in client coordinates. OnMotion subtracts it from the pointer's screen position:
    // pointer (500, 300) and offset (20, 10) put the window at (480, 290).
    m_DragOffset = event.GetPosition();
    CaptureMouse();
}

void CSplashWnd::OnMotion(wxMouseEvent& event) {
    if (m_Dragging && event.Dragging() && event.LeftIsDown())
        Move(ClientToScreen(event.GetPosition()) - m_DragOffset);
}

void CSplashWnd::OnLeftUp(wxMouseEvent&) {
    if (m_Dragging && HasCapture()) ReleaseMouse();
    m_Dragging = false;
}

void CSplashWnd::OnClose(wxCloseEvent& event) {
    // Only the program closes the splash.
    if (!m_CloseRequested && event.CanVeto()) {
        event.Veto();
        return;
    }
    Destroy();
}

CMySplashWnd::CMySplashWnd() {
    m_ResourceId = ids::IDB_SPLASH;
    m_DropShadow = true;
}

SplashScreen::~SplashScreen() { Hide(nullptr); }

bool SplashScreen::Show() {
    auto* wnd = new CMySplashWnd;
    if (!wnd->Create()) {
        delete wnd;
        return false;
    }
    m_Wnd = wnd;
    platform::ServeWindowEvents();
    return true;
}

bool SplashScreen::Hide(wxWindow* focus) {
    if (!m_Wnd) return false;
    CSplashWnd* wnd = m_Wnd;
    // Cleared first, so that a second call, or the destructor's, returns false at once.
    m_Wnd = nullptr;
    wnd->RequestClose();
    wnd->Close(true);
    wxWindow* target = focus ? focus : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    // The top window may still be the closing splash, because Destroy defers the deletion of a
    // frame.
    if (target && target != wnd) {
        target->Raise();
        target->SetFocus();
    }
    return true;
}
