// The wizards' frame: buttons by a page's place, the way Back takes, the
// summary lines and the completion page's glyphs.
#include "storeforward/wizard/ItemWizardWnd.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "language/ids.h"
#include "platform/WxResources.h"
#include "storeforward/wizard/WizExteriorPagesWnd.h"
#include "tests/storeforward/wizard/WizardTestButtons.h"
#include "tests/support/WxTestApp.h"

namespace {

using wizard_test::Back;
using wizard_test::Next;
using wizard_test::ShowsFinish;

// A page with no template of its own whose answers the test sets.
class TestPage : public CItemWizardPage {
public:
    // The template id doubles as the page's jump key. A page added with 0 is reached by its place
    // alone, while one added with a real id can be named as the next answer of another page.
    TestPage(CItemWizardSheet* sheet, int templateId)
        : CItemWizardPage(sheet, templateId, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_SCRIPT_TITLE,
                          ids::IDS_WIZ_ASSIGN_SUBTITLE) {}
    // The count goes up before the answer is given, so a refused Next is counted as well. A line
    // set in addLine is handed to the sheet on each call, so it is added again when the page is
    // left a second time.
    int OnWizardNext() override {
        ++nexts;
        if (addLine)
            GetSheet()->AddSummaryLine(addLine);
        return next;
    }
    int OnWizardBack() override { return back; }
    // The answer to Next: 0 goes on to the neighbour, -1 stays, and a template id jumps to the
    // page that has it.
    int next = 0;
    // The answer to Back: 0 follows the way back, -1 keeps the wizard on this page.
    int back = 0;
    int nexts = 0;
    // Null adds no line. The text is not owned, so it must outlive the page's use of it; the tests
    // set string literals.
    const char* addLine = nullptr;
};

struct Sheet {
    Sheet() : sheet(new CItemWizardSheet(ids::IDS_SCRIPT_WIZARD_CAPTION, nullptr, ids::IDB_WIZ_WATERMARK,
                                         ids::IDB_WIZ_HEADER)) {}
    // Destroying a wxWidgets top-level window only queues its deletion, so the events are pumped
    // to let it happen before the next test builds its own sheet.
    ~Sheet() {
        sheet->Destroy();
        testsupport::PumpEvents();
    }
    // The order of the calls fixes the page indices that Active reports, from 0. Nothing here
    // deletes the page, and the returned pointer is for setting its answers while the sheet lives.
    TestPage* Add(int templateId) {
        auto* page = new TestPage(sheet, templateId);
        sheet->AddPage(page);
        return page;
    }
    int Active() const { return sheet->GetPageIndex(sheet->GetActivePage()); }
    CItemWizardSheet* sheet;
};

// A single page is first and last at once, so it has to show Finish with Back disabled.
TEST(ItemWizardWndTest, AOnePageWizardShowsFinishAloneAndFinishes) {
    Sheet s;
    s.sheet->AddPage(new CWizCompletionPage(s.sheet, ids::IDD_WIZ_COMPLETION, ids::IDS_SCRIPT_WIZARD_PAGE,
                                            ids::IDS_WIZ_COMPLETION_TITLE, ids::IDS_WIZ_COMPLETION_SUBTITLE));
    ASSERT_TRUE(s.sheet->Start());
    EXPECT_TRUE(ShowsFinish(*s.sheet));
    EXPECT_FALSE(s.sheet->BackButton()->IsEnabled());
    // The button may be absent or merely hidden; both count as no Help button.
    wxWindow* help = s.sheet->FindWindow(wxID_HELP);
    EXPECT_TRUE(!help || !help->IsShown()) << "no Help button";
    // Finish is the Next button under another label, so the same helper presses it.
    EXPECT_TRUE(Next(*s.sheet));
    EXPECT_TRUE(s.sheet->Finished());
}

TEST(ItemWizardWndTest, FirstPageNextOnlyMiddleBackAndNextLastFinishOnly) {
    Sheet s;
    s.Add(0);
    s.Add(0);
    s.Add(0);
    ASSERT_TRUE(s.sheet->Start());
    EXPECT_FALSE(s.sheet->BackButton()->IsEnabled());
    EXPECT_FALSE(ShowsFinish(*s.sheet));
    ASSERT_TRUE(Next(*s.sheet));
    EXPECT_TRUE(s.sheet->BackButton()->IsEnabled());
    EXPECT_TRUE(s.sheet->NextButton()->IsEnabled());
    EXPECT_FALSE(ShowsFinish(*s.sheet));
    ASSERT_TRUE(Next(*s.sheet));
    EXPECT_EQ(s.Active(), 2);
    EXPECT_FALSE(s.sheet->BackButton()->IsEnabled()) << "Finish alone on the last page";
    EXPECT_TRUE(ShowsFinish(*s.sheet));
    // Arriving at the last page does not finish the wizard; it takes one more press, the one
    // below.
    EXPECT_FALSE(s.sheet->Finished());
    ASSERT_TRUE(Next(*s.sheet));
    EXPECT_TRUE(s.sheet->Finished());
}

TEST(ItemWizardWndTest, JumpsStayAndBackAlongTheWayTaken) {
    Sheet s;
    TestPage* first = s.Add(0);
    TestPage* second = s.Add(0);
    s.Add(0);
    TestPage* fourth = s.Add(ids::IDD_WIZ_LINK_POWER);
    // This fifth page keeps the fourth from being the last one. On the last page Back is disabled,
    // and the Back presses below would fail.
    s.Add(0);
    ASSERT_TRUE(s.sheet->Start());
    first->next = -1;
    // Press reports that the click was sent, not that the page changed, so this holds although the
    // page refuses. The active index tells the difference.
    ASSERT_TRUE(Next(*s.sheet));
    EXPECT_EQ(s.Active(), 0) << "-1 stays";
    first->next = 0;
    ASSERT_TRUE(Next(*s.sheet));
    // The id belongs to the page at index 3, so Next from index 1 passes over index 2, which then
    // must not count as travelled.
    second->next = ids::IDD_WIZ_LINK_POWER;
    ASSERT_TRUE(Next(*s.sheet));
    EXPECT_EQ(s.Active(), 3);
    EXPECT_FALSE(s.sheet->Travelled(s.sheet->GetPage(2)));
    ASSERT_TRUE(Back(*s.sheet));
    EXPECT_EQ(s.Active(), 1) << "Back goes where the way came from";
    fourth->back = -1;
    // The second page still holds its jump, so this press leads to index 3 again, where the
    // refusal is tried.
    ASSERT_TRUE(Next(*s.sheet));
    ASSERT_TRUE(Back(*s.sheet));
    EXPECT_EQ(s.Active(), 3) << "a page may refuse Back";
    // One press before the jump was taken back and one after it.
    EXPECT_EQ(second->nexts, 2);
}

TEST(ItemWizardWndTest, SixSummaryLinesShowWithTheirGlyphsAndBackTakesALineAway) {
    Sheet s;
    s.Add(0);
    ASSERT_TRUE(s.sheet->Start());
    // The lines are given straight to the sheet while its only page is active, without a press of
    // Next.
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(s.sheet->AddSummaryLine("line " + std::to_string(k)));
    EXPECT_FALSE(s.sheet->AddSummaryLine("seventh")) << "a seventh line is refused";
    EXPECT_EQ(s.sheet->GetSummaryLines().size(), 6u);

    // Three lines, of two pages and the sheet's owner.
    Sheet t;
    TestPage* a = t.Add(0);
    TestPage* b = t.Add(0);
    auto* completion = new CWizCompletionPage(t.sheet, ids::IDD_WIZ_COMPLETION, ids::IDS_SCRIPT_WIZARD_PAGE,
                                              ids::IDS_WIZ_COMPLETION_TITLE, ids::IDS_WIZ_COMPLETION_SUBTITLE);
    t.sheet->AddPage(completion);
    ASSERT_TRUE(t.sheet->Start());
    // Leaving page a adds the line, going back to a drops it, and leaving a again adds it anew
    // because addLine is still set. It must end up in the list once.
    a->addLine = "Created Script";
    ASSERT_TRUE(Next(*t.sheet));
    ASSERT_TRUE(Back(*t.sheet));
    EXPECT_TRUE(t.sheet->GetSummaryLines().empty()) << "going back to a page takes its line away";
    ASSERT_TRUE(Next(*t.sheet));
    // Added from outside while page b is active, so it falls between the line of a and the line
    // that b adds on its own Next.
    t.sheet->AddSummaryLine("Saved Script as /tmp/a.sfs");
    b->addLine = "Sent script to Receiver";
    ASSERT_TRUE(Next(*t.sheet));
    ASSERT_EQ(t.sheet->GetActivePage(), completion);
    // The three lines fill places 0 to 2: at k = 2 the glyph shows and the text is set, at k = 3
    // the glyph is hidden and the text empty. The controls must exist for unused places too.
    for (int k = 0; k < CWizCompletionPage::kLines; ++k) {
        auto* glyph = completion->Control<wxWindow>(ids::IDC_WIZ_SUMMARY_GLYPH[k]);
        auto* text = completion->Control<wxStaticText>(ids::IDC_WIZ_SUMMARY_TEXT[k]);
        ASSERT_TRUE(glyph && text);
        EXPECT_EQ(glyph->IsShown(), k < 3) << k;
        EXPECT_EQ(text->GetLabel().empty(), k >= 3) << k;
    }
    EXPECT_EQ(completion->Control<wxStaticText>(ids::IDC_WIZ_SUMMARY_TEXT[0])->GetLabel(), "Created Script");
    EXPECT_EQ(completion->Control<wxStaticText>(ids::IDC_WIZ_SUMMARY_TEXT[2])->GetLabel(), "Sent script to Receiver");
    const wxFont title = completion->Control<wxWindow>(ids::IDC_WIZ_COMPLETION_TITLE)->GetFont();
    EXPECT_EQ(title.GetPointSize(), 12);
    EXPECT_EQ(title.GetWeight(), wxFONTWEIGHT_BOLD);
}

TEST(ItemWizardWndTest, TheWizardsBitmapsAndTemplatesLoad) {
    for (int id : {ids::IDB_WIZ_HEADER, ids::IDB_WIZ_WATERMARK})
        EXPECT_TRUE(platform::LoadBitmap(id).IsOk()) << id;
    EXPECT_TRUE(platform::LoadIcon(ids::IDI_SNF_SCRIPTS).IsOk());
    Sheet s;
    for (int id : {ids::IDD_WIZ_WELCOME, ids::IDD_WIZ_PX1_WELCOME})
        s.sheet->AddPage(new CWizWelcomePage(s.sheet, id, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_WELCOME_TITLE,
                                             ids::IDS_WIZ_WELCOME_SUBTITLE));
    for (int id : {ids::IDD_WIZ_COMPLETION, ids::IDD_WIZ_PX1_COMPLETION})
        s.sheet->AddPage(new CWizCompletionPage(s.sheet, id, ids::IDS_SCRIPT_WIZARD_PAGE,
                                                ids::IDS_WIZ_COMPLETION_TITLE, ids::IDS_WIZ_COMPLETION_SUBTITLE));
    // The sheet is never started, so the templates' controls have to be there as soon as the pages
    // are added. Indices 0 and 1 are the welcome pages and 2 and 3 the completion pages, which is
    // why the title looked for changes at 2.
    for (int k = 0; k < s.sheet->GetPageCount(); ++k) {
        CItemWizardPage* page = s.sheet->GetPage(k);
        EXPECT_TRUE(page->IsExterior());
        EXPECT_NE(page->Content()->FindWindow(k < 2 ? ids::IDC_WIZ_WELCOME_TITLE : ids::IDC_WIZ_COMPLETION_TITLE),
                  nullptr)
            << page->TemplateId();
    }
}

}  // namespace
