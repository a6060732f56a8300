#pragma once
// The splash bitmap shown while the program starts. It lives on the
// user-interface thread (GTK has no second one) and is painted before the
// start-up pause, which serves window events.
#include <wx/bitmap.h>
#include <wx/frame.h>

class CSplashWnd : public wxFrame {
public:
    CSplashWnd();
    ~CSplashWnd() override;
    virtual bool Create();
    virtual bool LoadBitmap();
    void RequestClose() { m_CloseRequested = true; }
    const wxBitmap& Bitmap() const { return m_Bitmap; }

protected:
    int m_ResourceId = 0;
    bool m_Draggable = true;
    bool m_DropShadow = false;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);

    wxBitmap m_Bitmap;
    bool m_CloseRequested = false;
    bool m_Dragging = false;
    wxPoint m_DragOffset;

    wxDECLARE_EVENT_TABLE();
};

class CMySplashWnd : public CSplashWnd {
public:
    CMySplashWnd();
};

// The start-up code's holder of the splash window.
class SplashScreen {
public:
    SplashScreen() = default;
    ~SplashScreen();
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Creates and paints the splash; false when it cannot be created.
    bool Show();
    // Closes the splash and gives the focus to focus (or the top window);
    // false when there is none (later calls do nothing).
    bool Hide(wxWindow* focus);
    bool IsShown() const { return m_Wnd != nullptr; }
    CSplashWnd* Window() const { return m_Wnd; }

private:
    CSplashWnd* m_Wnd = nullptr;
};
