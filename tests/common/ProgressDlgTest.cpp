/*
 * Tests the progress window through its real controls: a gauge, a text line and a Cancel button,
 * each looked up by its id. SetTotal and SetPos feed the gauge, while a click or closing the
 * window sets m_Cancelled. The fixture builds the dialog under a plain frame; a separate test
 * loads the language library and creates the dialog with that in place, and is skipped when the
 * library is absent.
 */
#include "common/ProgressDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "tests/common/WxGuiEnvironment.h"

namespace {

class ProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new wxFrame(nullptr, wxID_ANY, "owner");
        m_dlg = new CProgressDlg(m_frame);
        ASSERT_TRUE(m_dlg->Create());
    }
    void TearDown() override {
        // The dialog goes before the frame that is its parent. Deletion is deferred, so
        // ProcessIdle is needed to finish it before the next test.
        m_dlg->Destroy();
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The cast gives null both for a missing control and for one of another class, so a null check
    // covers both.
    wxGauge* Bar() const { return wxDynamicCast(m_dlg->FindWindow(CProgressDlg::IDC_PROGRESS_BAR), wxGauge); }
    wxButton* CancelButton() const {
        return wxDynamicCast(m_dlg->FindWindow(CProgressDlg::IDC_PROGRESS_CANCEL), wxButton);
    }
    wxStaticText* Text() const {
        return wxDynamicCast(m_dlg->FindWindow(CProgressDlg::IDC_PROGRESS_TEXT), wxStaticText);
    }
    void ClickCancel() {
        wxCommandEvent click(wxEVT_BUTTON, CProgressDlg::IDC_PROGRESS_CANCEL);
        click.SetEventObject(CancelButton());
        // ProcessEvent runs the handler at once, so the effects can be checked on the next line
        // without an event loop.
        CancelButton()->GetEventHandler()->ProcessEvent(click);
    }

    wxFrame* m_frame = nullptr;
    CProgressDlg* m_dlg = nullptr;
};

TEST_F(ProgressDlgTest, HasItsControlsAndStartsHidden) {
    ASSERT_NE(Bar(), nullptr);
    ASSERT_NE(CancelButton(), nullptr);
    ASSERT_NE(Text(), nullptr);
    EXPECT_EQ(m_dlg->GetParent(), m_frame);
    EXPECT_FALSE(m_dlg->IsShown());
    EXPECT_FALSE(m_dlg->m_Cancelled);
    EXPECT_EQ(Bar()->GetRange(), 100);
    EXPECT_EQ(Bar()->GetValue(), 0);
}

TEST_F(ProgressDlgTest, BarShowsThePercentageOfTheTotal) {
    m_dlg->SetTotal(250);
    m_dlg->SetPos(125);
    // 125 of 250 is 50 percent; the gauge holds the percentage, not the raw position.
    EXPECT_EQ(Bar()->GetValue(), 50);
    m_dlg->SetPos(250);
    EXPECT_EQ(Bar()->GetValue(), 100);
    m_dlg->SetPos(1000);
    // Positions beyond the total stop at 100 and negative ones at 0.
    EXPECT_EQ(Bar()->GetValue(), 100);
    m_dlg->SetPos(-3);
    EXPECT_EQ(Bar()->GetValue(), 0);
    m_dlg->SetTotal(0);
    m_dlg->SetPos(7);
    // A total of zero shows an empty bar instead of dividing by zero.
    EXPECT_EQ(Bar()->GetValue(), 0);
}

TEST_F(ProgressDlgTest, TextIsShownLiterally) {
    m_dlg->SetText("Converting: R&D file.ix2");
    // In a label \"&\" normally marks a shortcut key and GetLabelText drops it, so the text has to
    // be escaped on its way in to come back whole.
    EXPECT_EQ(Text()->GetLabelText(), "Converting: R&D file.ix2");
    EXPECT_EQ(m_dlg->GetText(), "Converting: R&D file.ix2");
    m_dlg->SetTotal(10);
    m_dlg->SetPos(5);
    EXPECT_EQ(Text()->GetLabelText(), "Converting: R&D file.ix2");
}

TEST_F(ProgressDlgTest, CancelGreysTheButtonAndShowingAgainEnablesIt) {
    m_dlg->Show();
    ASSERT_TRUE(CancelButton()->IsEnabled());
    ClickCancel();
    EXPECT_TRUE(m_dlg->m_Cancelled);
    EXPECT_FALSE(CancelButton()->IsEnabled());

    m_dlg->Hide();
    // Hiding leaves the button grey; only the next Show enables it.
    EXPECT_FALSE(CancelButton()->IsEnabled());
    m_dlg->Show();
    EXPECT_TRUE(CancelButton()->IsEnabled());
    // Showing again does not clear the flag, so an earlier cancel remains visible to the caller.
    EXPECT_TRUE(m_dlg->m_Cancelled);
}

TEST_F(ProgressDlgTest, ClosingTheWindowCancels) {
    m_dlg->Show();
    m_dlg->Close();
    EXPECT_TRUE(m_dlg->m_Cancelled);
}

}  // namespace

namespace {

TEST(ProgressDlgTemplateTest, ComesFromTheLanguageLibrary) {
    const char* binaryDir = std::getenv("CORVANE_BINARY_DIR");
    const std::string archive = binaryDir ? std::string(binaryDir) + "/english.xrs" : std::string();
    if (archive.empty() || !wxFileExists(wxString::FromUTF8(archive)))
        GTEST_SKIP() << "the language library is not built";
    std::string error;
    ASSERT_TRUE(platform::LoadLanguageLibrary(archive, &error)) << error;
    EXPECT_FALSE(platform::LoadResString(ids::IDS_ASK_CREATE_FOLDER).empty());

    auto* dlg = new CProgressDlg;
    ASSERT_TRUE(dlg->Create());
    EXPECT_NE(dlg->GetTitle(), "");
    auto* bar = wxDynamicCast(dlg->FindWindow(CProgressDlg::IDC_PROGRESS_BAR), wxGauge);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(wxDynamicCast(dlg->FindWindow(CProgressDlg::IDC_PROGRESS_TEXT), wxStaticText), nullptr);
    ASSERT_NE(wxDynamicCast(dlg->FindWindow(CProgressDlg::IDC_PROGRESS_CANCEL), wxButton), nullptr);
    dlg->SetTotal(4);
    dlg->SetPos(3);
    EXPECT_EQ(bar->GetValue(), 75);
    dlg->Destroy();
    // The dialog is really deleted here, before the library is unloaded.
    wxTheApp->ProcessIdle();
    platform::UnloadLanguageLibrary();
}

}  // namespace
