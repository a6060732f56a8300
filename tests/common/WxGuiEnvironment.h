#pragma once
// Starts wxWidgets once for the window tests of this program. A failed wx
// assertion fails the running test instead of opening a dialog that nobody
// answers under Xvfb, and wx log messages go to stderr.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

class WxGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "gui_test";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
        ASSERT_TRUE(wxTheApp->CallOnInit());
        wxSetAssertHandler(&FailOnAssert);
        delete wxLog::SetActiveTarget(new wxLogStderr);
    }
    void TearDown() override {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }

private:
    static void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                             const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_string().c_str(), line)
            << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": "
            << msg.utf8_string();
    }
};

inline ::testing::Environment* const g_wxGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxGuiEnvironment);
