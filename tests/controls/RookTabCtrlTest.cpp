// The tab control with four pages, as the store-and-forward window uses it.
#include "controls/RookTabCtrl.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "tests/support/WxTestApp.h"

namespace {

// Ids of two buttons; only the first gets a string with the same id, so only that one should end
// up with a tooltip.
constexpr int kTipped = 31001;
constexpr int kUntipped = 31002;

// The smallest concrete page: title and icon are set at construction, so they are known before the
// page is added to a control.
class TestPage : public CRookTabPage {
public:
    TestPage(const wxString& title, int icon) {
        SetTitle(title);
        SetIconID(icon);
    }
    void ClearPage() override { ++cleared; }
    int cleared = 0;
};

class RookTabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The prompt history is shared between tests, and one of them counts its entries, so it
        // has to start empty.
        testsupport::Prompt().ClearHistory();
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxDefaultPosition, wxSize(500, 400));
        tabs = new CRookTabCtrl(frame, 1100);
        frame->Show();
    }
    void TearDown() override {
        frame->Destroy();
        testsupport::PumpEvents();
    }
    // The owner's order: pages, then images, tips and sizes.
    void AddFour() {
        const char* titles[] = {"Scripts", "Downloads", "Logs", "Information"};
        // The default icon is in the language library; the others are not.
        const int icons[] = {CRookTabPage::kDefaultIcon, 9901, 9902, CRookTabPage::kDefaultIcon};
        for (int i = 0; i < 4; ++i) {
            pages[i] = new TestPage(titles[i], icons[i]);
            // A failed ASSERT leaves only this helper, not the calling test, which would go on
            // with fewer pages.
            ASSERT_TRUE(tabs->AddPage(i, pages[i], i == 0));
        }
        tabs->AttachImageList();
        tabs->InitToolTips();
        tabs->ResizePages();
        testsupport::PumpEvents();
    }
    // IsShownOnScreen is true only if every parent is visible as well, which is why SetUp shows
    // the frame.
    int ShownPages() const {
        int shown = 0;
        for (size_t i = 0; i < tabs->GetPageCount(); ++i)
            shown += tabs->GetPage(i)->IsShownOnScreen() ? 1 : 0;
        return shown;
    }

    wxFrame* frame = nullptr;
    CRookTabCtrl* tabs = nullptr;
    TestPage* pages[4] = {};
};

TEST_F(RookTabCtrlTest, FourPagesGetTheirImagesInOrder) {
    AddFour();
    ASSERT_EQ(tabs->GetPageCount(), 4u);
    // The two icons that can't be found still take up a place in the image list; otherwise the
    // later pages would show the wrong image.
    EXPECT_EQ(tabs->OwnImages().GetImageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->GetPageImage(static_cast<size_t>(i)), i);
        EXPECT_EQ(tabs->GetRookPage(i), pages[i]);
        EXPECT_EQ(tabs->GetPageText(static_cast<size_t>(i)), pages[i]->GetTitle());
    }
    // Comparing addresses shows that the control uses its own list itself, not a copy of it.
    EXPECT_EQ(tabs->GetImageList(), &tabs->OwnImages());
    EXPECT_EQ(tabs->OwnImages().GetSize().x, 16);
}

TEST_F(RookTabCtrlTest, ExactlyOnePageIsShown) {
    AddFour();
    EXPECT_EQ(ShownPages(), 1);
    EXPECT_TRUE(pages[0]->IsShownOnScreen());
    tabs->SetSelection(2);
    testsupport::PumpEvents();
    EXPECT_EQ(ShownPages(), 1);
    EXPECT_TRUE(pages[2]->IsShownOnScreen());
    EXPECT_FALSE(pages[0]->IsShownOnScreen());
}

TEST_F(RookTabCtrlTest, EveryPageTakesThePageArea) {
    AddFour();
    frame->SetSize(640, 480);
    testsupport::PumpEvents();
    // The return value matches the number of pages, and the loop below checks the hidden pages
    // too, not just the selected one.
    EXPECT_EQ(tabs->ResizePages(), 4);
    const wxRect area = tabs->GetPageRect();
    EXPECT_GT(area.width, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages[i]->GetSize(), area.GetSize()) << i;
}

TEST_F(RookTabCtrlTest, ToolTipsComeFromTheStringWithTheControlId) {
    platform::SetResString(kTipped, "Starts the download");
    auto* page = new TestPage("Page", CRookTabPage::kDefaultIcon);
    // The page's window has to exist before the buttons can be created as its children, so it is
    // created here ahead of AddPage.
    ASSERT_TRUE(page->CreatePage(tabs));
    auto* tipped = new wxButton(page, kTipped, "Go");
    auto* untipped = new wxButton(page, kUntipped, "Stop");
    ASSERT_TRUE(tabs->AddPage(0, page, true));
    // Runs once the buttons exist, since it looks for strings that match the ids of the page's
    // controls.
    tabs->InitToolTips();
    ASSERT_NE(tipped->GetToolTip(), nullptr);
    EXPECT_EQ(tipped->GetToolTipText(), "Starts the download");
    EXPECT_EQ(untipped->GetToolTip(), nullptr);
}

TEST_F(RookTabCtrlTest, FailedInsertIsReportedAndTheCallerKeepsThePage) {
    auto* page = new TestPage("Logs", CRookTabPage::kDefaultIcon);
    // Position 3 doesn't exist in an empty control, so the insert fails.
    EXPECT_FALSE(tabs->AddPage(3, page, true));
    ASSERT_EQ(testsupport::Prompt().History().size(), 1u);
    EXPECT_EQ(testsupport::Prompt().History()[0].text, platform::LoadResString(ids::IDS_TAB_INSERT_FAILED) + " Logs");
    // The mask picks the icon bits out of the style, so the buttons of the message box don't
    // matter.
    EXPECT_EQ(testsupport::Prompt().History()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONERROR));
    // The failed call leaves no window behind, so the page can be freed with a plain delete below.
    EXPECT_EQ(page->GetHandle(), nullptr);
    EXPECT_EQ(tabs->GetPageCount(), 0u);
    delete page;
}

// Removing pages must also work on a control that has none, both before the first page is added
// and right after a removal.
TEST_F(RookTabCtrlTest, RemoveAllPagesEmptiesTheControl) {
    tabs->RemoveAllPages();
    EXPECT_EQ(tabs->GetPageCount(), 0u);
    AddFour();
    tabs->RemoveAllPages();
    EXPECT_EQ(tabs->GetPageCount(), 0u);
    tabs->RemoveAllPages();
}

}  // namespace
