#pragma once
// The application object: chooses and loads the language library, keeps
// one copy of the program running, shows the splash and runs the main window.
#include <memory>
#include <string>

#include <wx/app.h>

#include "recorder/app/SplashWnd.h"

class wxSingleInstanceChecker;
class CCorvane2Dlg;

class CCorvane2App : public wxApp {
public:
    CCorvane2App();
    ~CCorvane2App() override;

    bool OnInit() override;  // the start-up sequence
    int OnExit() override;

    static std::string GetLanguageName();
    // Serves one waiting window event; false when the program is ending.
    static bool PumpPendingMessage();
    // The main window is closing (true) or running (false): long work that
    // pumps events stops at its next pump.
    static void SetEnding(bool ending);
    static int SampleRateToIndex(int rate);
    static short BitsToIndex(short bits);
    static int ChannelsToIndex(int channels);

    // TRUE from start-up; the version and password replies change it.
    bool m_ExtendedFirmware = false;

    CCorvane2Dlg* MainWindow() const { return m_pMainWnd; }

private:
    std::unique_ptr<wxSingleInstanceChecker> m_Instance;
    SplashScreen m_Splash;
    CCorvane2Dlg* m_pMainWnd = nullptr;
};

// The running application object, or null (in tests).
CCorvane2App* TheApp();
