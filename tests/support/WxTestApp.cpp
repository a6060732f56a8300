#include "tests/support/WxTestApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/ProfileFile.h"
#include "platform/UiQueue.h"
#include "platform/WxResources.h"

namespace testsupport {
namespace {

platform::VirtualClock* g_clock = nullptr;
platform::ScriptedPrompt* g_prompt = nullptr;

class WxEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "corvane2-test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        platform::MarkUiThread();
        g_clock = new platform::VirtualClock;
        g_prompt = new platform::ScriptedPrompt;
        platform::SetClock(g_clock);
        platform::SetPrompt(g_prompt);
        const char* bin = std::getenv("CORVANE_BINARY_DIR");
        const std::string dir = bin ? bin : CORVANE_BUILD_DIR;
        std::string why;
        ASSERT_TRUE(platform::LoadLanguageLibrary(dir + "/english.xrs", &why)) << why;
    }
    void TearDown() override {
        PumpEvents();
        platform::SetClock(nullptr);
        platform::SetPrompt(nullptr);
        wxEntryCleanup();
    }
};

[[maybe_unused]] auto* g_env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

}  // namespace

platform::VirtualClock& Clock() { return *g_clock; }
platform::ScriptedPrompt& Prompt() { return *g_prompt; }

std::string FreshUserFolders() {
    static int n = 0;
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() /
                    ("corvane2-gui-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(root);
    fs::create_directories(root / "config");
    fs::create_directories(root / "state");
    fs::create_directories(root / "docs");
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
    fs::create_directories(root / "config" / "corvane2");
    platform::SetProfilePath((root / "config" / "corvane2" / "Corvane2.ini").string());
    g_prompt->ClearHistory();
    return root.string();
}

void PumpEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        platform::DrainUiQueue();
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            wxTheApp->ProcessIdle();
        }
    }
}

bool DriveUntil(const std::function<bool()>& pred, const std::function<bool()>& moved, int realSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
    int quiet = 0;
    while (std::chrono::steady_clock::now() < end) {
        PumpEvents(1);
        if (pred()) return true;
        const bool work = platform::WaitForUiWork(3);
        if (work || moved()) {
            quiet = 0;
            continue;
        }
        if (++quiet >= 4) {
            quiet = 0;
            g_clock->Advance(100, [] { PumpEvents(1); });
        }
    }
    PumpEvents(1);
    return pred();
}

bool PressToggleButton(wxWindow* window, int id) {
    auto* button = dynamic_cast<wxToggleButton*>(window->FindWindow(id));
    if (!button) return false;
    button->SetValue(true);
    wxCommandEvent press(wxEVT_TOGGLEBUTTON, id);
    press.SetEventObject(button);
    press.SetInt(1);
    button->GetEventHandler()->ProcessEvent(press);
    return true;
}

bool SaveScreenshot(wxWindow* window, const std::string& name) {
    window->Raise();
    window->Refresh();
    window->Update();
    wxGUIEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(500);
    loop.Run();
    const wxRect area(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
    wxBitmap shot(area.GetSize());
    wxMemoryDC mem(shot);
    wxScreenDC screen;
    mem.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    mem.SelectObject(wxNullBitmap);
    const char* dir = std::getenv("CORVANE_BINARY_DIR");
    const std::string path = std::string(dir ? dir : CORVANE_BUILD_DIR) + "/" + name;
    return shot.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}

void Advance(uint64_t ms) {
    g_clock->Advance(ms, [] { PumpEvents(1); });
}

}  // namespace testsupport
