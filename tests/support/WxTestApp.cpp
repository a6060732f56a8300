/*
 * Runs wx inside a GoogleTest process and lets the tests drive it by hand. A global test
 * environment starts wx and installs a virtual clock and a scripted prompt, which the free
 * functions below share through two file-level pointers. The pointers are null until that
 * environment's SetUp has run, so the helpers that use them belong in test bodies and not in
 * static initialisers. PumpEvents is the common step: the waiting and clock helpers call it to let
 * handlers run, while SaveScreenshot runs a real event loop instead.
 */
#include "tests/support/WxTestApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <gtk/gtk.h>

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
        // Static storage keeps the argument array valid after SetUp returns.
        static char* argv[] = {name, nullptr};
        // The instance must exist before wxEntryStart, which would otherwise choose an application
        // object itself.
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
        // Pending work is served while the clock, the prompt and wx are still in place.
        PumpEvents();
        platform::SetClock(nullptr);
        platform::SetPrompt(nullptr);
        wxEntryCleanup();
    }
};

// GoogleTest takes ownership of the environment and runs its SetUp when the tests start, not
// during this static initialisation.
[[maybe_unused]] auto* g_env = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// CORVANE_SCREENSHOT_DIR collects the pictures (the README's); else the
// build folder.
std::string ScreenshotFolder() {
    // An empty value counts as unset; otherwise the path would become "/" plus the picture's name.
    if (const char* dir = std::getenv("CORVANE_SCREENSHOT_DIR"); dir && *dir) return dir;
    const char* bin = std::getenv("CORVANE_BINARY_DIR");
    return bin ? bin : CORVANE_BUILD_DIR;
}

}  // namespace

platform::VirtualClock& Clock() { return *g_clock; }
platform::ScriptedPrompt& Prompt() { return *g_prompt; }

std::string FreshUserFolders() {
    static int n = 0;
    namespace fs = std::filesystem;
    // Process id and counter keep folders apart: the second call in process 4711 gets
    // corvane2-gui-4711-2. A folder left by an earlier process with the same id is removed first.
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
    // The communications log is written in the working folder: each test
    // keeps its own, so no test reads what another run left there.
    fs::current_path(root);
    g_prompt->ClearHistory();
    return root.string();
}

void PumpEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        // The queue goes first, so window events its work posts are served in the same round. Work
        // that handlers queue in turn waits for the next round.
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
        // moved() is asked only when the queue reported no work.
        const bool work = platform::WaitForUiWork(3);
        if (work || moved()) {
            quiet = 0;
            continue;
        }
        // Four quiet passes in a row buy one step of virtual time. A time-out set 250 ms ahead
        // thus comes due in the third step, after at least 12 quiet passes; any activity restarts
        // the count of four.
        if (++quiet >= 4) {
            quiet = 0;
            g_clock->Advance(100, [] { PumpEvents(1); });
        }
    }
    // A last round and check let a result that arrives at the deadline count, and give one try
    // even when realSeconds is 0.
    PumpEvents(1);
    return pred();
}

bool PressToggleButton(wxWindow* window, int id) {
    auto* button = dynamic_cast<wxToggleButton*>(window->FindWindow(id));
    if (!button) return false;
    // SetValue sends no event, so the press is built and processed by hand; handlers have run by
    // the time this returns.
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
    // This timer runs on real time, so the virtual clock does not affect the half second.
    stop.StartOnce(500);
    loop.Run();
    // The window draws itself into an image of its own: what lies above it
    // on the display (a window another test left) cannot show through.
    wxWindow* top = wxGetTopLevelParent(window);
    auto* widget = static_cast<GtkWidget*>(top ? top->GetHandle() : window->GetHandle());
    if (!widget || !gtk_widget_get_realized(widget)) return false;
    const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
    if (width <= 0 || height <= 0) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const std::string path = ScreenshotFolder() + "/" + name;
    // An error in creating or drawing the surface also surfaces in this status.
    const bool saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return saved;
}

void Advance(uint64_t ms) {
    g_clock->Advance(ms, [] { PumpEvents(1); });
}

}  // namespace testsupport
