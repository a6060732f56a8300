// Closing the integration windows the main window's way: each one that
// exists is stopped and then hidden, a hidden one is still stopped, and one
// without work of its own is only hidden.
#include "integrations/IntegrationsDlg.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>

#include <string>
#include <vector>

#include "tests/support/WxTestApp.h"

namespace {

// Closes a mixed list of fake windows through the main window's routine and compares the order of
// calls recorded here. Each fake notes whether it was still visible when stopped, which proves
// that stopping comes before hiding.
std::vector<std::string> g_calls;

// The base is a parameter so that frames and dialogs go through the same code. A fake built with
// stops set to false stands for a window without work of its own and records nothing.
template <class WxBase>
class FakeIntegration : public WxBase, public CIntegrationsDlg {
public:
    using CIntegrationsDlg::Close;
    FakeIntegration(const std::string& name, bool stops) : m_name(name), m_stops(stops) {
        // The base is default-constructed and created here, and starts hidden until Show is
        // called.
        WxBase::Create(nullptr, wxID_ANY, wxString::FromUTF8(name));
    }
    void StopActivity() override {
        if (m_stops) g_calls.push_back(m_name + (WxBase::IsShown() ? " stopped while shown" : " stopped while hidden"));
    }

protected:
    wxWindow* IntegrationWindow() override { return this; }

private:
    std::string m_name;
    bool m_stops;
};

TEST(IntegrationsDlgTest, CloseStopsThenHidesEachDialogThatExists) {
    auto* q1 = new FakeIntegration<wxFrame>("Q1", true);
    auto* snf = new FakeIntegration<wxDialog>("SnF", true);
    auto* chooser = new FakeIntegration<wxDialog>("chooser", false);
    auto* q2 = new FakeIntegration<wxFrame>("Q2", true);
    q1->Show();
    chooser->Show();
    q2->Show();
    testsupport::PumpEvents();
    g_calls.clear();
    // The nulls stand for windows that were never made and have to be skipped. The chooser leaves
    // no entry in the record, so its being hidden is checked below.
    CloseIntegrationDialogs({q1, nullptr, snf, nullptr, nullptr, chooser, nullptr, q2});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Q1 stopped while shown", "SnF stopped while hidden",
                                                 "Q2 stopped while shown"}));
    for (wxWindow* w : {static_cast<wxWindow*>(q1), static_cast<wxWindow*>(snf), static_cast<wxWindow*>(chooser),
                        static_cast<wxWindow*>(q2)}) {
        EXPECT_FALSE(w->IsShown());
        // Destroying a top-level window may be put off until events are served, hence the pumping
        // after the loop.
        w->Destroy();
    }
    testsupport::PumpEvents();
}

}  // namespace
