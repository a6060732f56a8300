// Statics, buttons and group boxes on a real window.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <string>
#include <vector>

#include "controls/CheckableGroupBoxCtrl.h"
#include "controls/ColourStaticCtrl.h"
#include "controls/ColourTextCtrl.h"
#include "controls/GroupCollectionCtrl.h"
#include "controls/IconStaticCtrl.h"
#include "controls/ImageButton.h"
#include "controls/StaticLinkCtrl.h"
#include "platform/WxResources.h"
#include "tests/support/WxTestApp.h"

namespace {

// Gives each test a shown frame with a panel. The controls are made with plain new because their
// wx parent owns them and deletes them along with the frame.
class StaticsCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "statics", wxDefaultPosition, wxSize(600, 400));
        panel = new wxPanel(frame);
        frame->Show();
    }
    void TearDown() override {
        // The launcher is shared by all links, and a test may have installed a lambda that refers
        // to its own locals, so it must not outlive the test.
        CStaticLink::SetLauncher({});
        frame->Destroy();
        // Destroy only queues a top-level window for deletion; it goes once events are processed,
        // here before the next test builds its own frame.
        testsupport::PumpEvents();
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

TEST_F(StaticsCtrlTest, ColourStaticTextColourAloneShowsOnNearBlack) {
    auto* text = new CColourStatic(panel, 2001, "Status");
    // Until a colour is set, the control paints its parent's background.
    EXPECT_EQ(text->PaintedBackground(), panel->GetBackgroundColour());
    text->SetTextColour(0x00FF00);
    // Colours come as 0xBBGGRR with red in the low byte. Setting just the text colour switches own
    // colours on with the brush at its starting value 0x000005, thus (5, 0, 0). For the same
    // reason 0xFF0000 below is blue.
    EXPECT_EQ(text->PaintedBackground(), wxColour(5, 0, 0));
    EXPECT_EQ(text->PaintedText(), wxColour(0, 255, 0));
    text->SetBkColour(0xFF0000);
    EXPECT_EQ(text->PaintedBackground(), wxColour(0, 0, 255));
    text->SetTextFont(14, "Sans", 1, true);
    EXPECT_EQ(text->GetFont().GetPointSize(), 14);
    EXPECT_EQ(text->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(text->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_GT(text->GetBestSize().x, 0);

    auto* coloured = new CColourText(panel, 2002, "Warning", 0x0000FF);
    EXPECT_EQ(coloured->GetForegroundColour(), wxColour(255, 0, 0));
}

TEST_F(StaticsCtrlTest, IconStaticKeepsItsIconWhenTheNewOneIsMissing) {
    auto* icon = new CIconStatic(panel, 2003);
    EXPECT_TRUE(icon->SetIconResource(128));
    EXPECT_TRUE(icon->GetBitmap().IsOk());
    const wxSize size = icon->GetBitmap().GetSize();
    // A failed load returns false and must leave the previous bitmap in place rather than blank
    // the control.
    EXPECT_FALSE(icon->SetIconResource(9999));
    EXPECT_EQ(icon->GetBitmap().GetSize(), size);
}

TEST_F(StaticsCtrlTest, LinkOpensOnlyWhatItMayAndTurnsVisitedOnlyWhenOpened) {
    std::vector<std::string> launched;
    bool launchWorks = false;
    // Records the address instead of starting a program. launchWorks is captured by reference, so
    // the test can change the outcome later.
    CStaticLink::SetLauncher([&](const std::string& url) {
        launched.push_back(url);
        return launchWorks;
    });
    // No separate address is given, so the text itself is the target.
    auto* link = new CStaticLink(panel, 1208, "https://www.example.com/support");
    EXPECT_EQ(link->GetNormalColour(), wxColour(0, 0, 255));
    EXPECT_EQ(link->GetVisitedColour(), wxColour(128, 0, 128));
    EXPECT_TRUE(link->GetCursor().IsOk());

    // The launcher was asked but reported failure, so the link must not turn visited or change its
    // colour.
    EXPECT_FALSE(link->OpenLink());
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], "https://www.example.com/support");
    EXPECT_FALSE(link->GetVisited());
    EXPECT_EQ(link->GetForegroundColour(), link->GetNormalColour());

    // A click: press and release over the text.
    launchWorks = true;
    // Press and release are sent straight to the control's handler. The press only arms the link;
    // the release over it opens the target, now with a launcher that succeeds.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(2, 2));
    down.SetEventObject(link);
    link->GetEventHandler()->ProcessEvent(down);
    EXPECT_TRUE(link->IsPressed());
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(2, 2));
    up.SetEventObject(link);
    link->GetEventHandler()->ProcessEvent(up);
    EXPECT_FALSE(link->IsPressed());
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_TRUE(link->GetVisited());
    EXPECT_EQ(link->GetForegroundColour(), link->GetVisitedColour());

    auto* file = new CStaticLink(panel, 2004, "Help", "file:///etc/passwd");
    EXPECT_FALSE(file->OpenLink());
    auto* program = new CStaticLink(panel, 2005, "/usr/bin/xterm");
    EXPECT_FALSE(program->OpenLink());
    // Still two: refused targets are turned away before the launcher is called, whether they come
    // from the address or, as with the program path, from the text.
    EXPECT_EQ(launched.size(), 2u);
    EXPECT_FALSE(file->GetVisited());

    auto* mail = new CStaticLink(panel, 2006, "Write to us", "mailto:support@example.com");
    EXPECT_TRUE(mail->OpenLink());
    EXPECT_EQ(launched.back(), "mailto:support@example.com");
}

// With no disabled bitmap given, one is made from the normal bitmap by painting every second pixel
// in the button face colour. Pixels where x + y is even take the face, such as (2, 0) and (1, 1);
// the others, such as (1, 0), keep their colour.
TEST_F(StaticsCtrlTest, ImageButtonWithoutDisabledBitmapShowsTheCheckerboard) {
    const wxBitmap normal = platform::LoadBitmap(149);
    ASSERT_TRUE(normal.IsOk());
    auto* button = new CImageButton(panel, 1003);
    button->SetBitmapIds(149);
    const wxImage shown = button->GetBitmapLabel().ConvertToImage();
    const wxImage disabled = button->GetBitmapDisabled().ConvertToImage();
    const wxImage original = normal.ConvertToImage();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    ASSERT_EQ(disabled.GetSize(), original.GetSize());
    EXPECT_EQ(shown.GetRed(1, 0), original.GetRed(1, 0));
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(2, 0), wxPoint(1, 1), wxPoint(3, 1)}) {
        EXPECT_EQ(disabled.GetRed(p.x, p.y), face.Red()) << p.x << "," << p.y;
        EXPECT_EQ(disabled.GetGreen(p.x, p.y), face.Green());
        EXPECT_EQ(disabled.GetBlue(p.x, p.y), face.Blue());
    }
    for (const wxPoint p : {wxPoint(1, 0), wxPoint(0, 1)}) {
        EXPECT_EQ(disabled.GetRed(p.x, p.y), original.GetRed(p.x, p.y));
        EXPECT_EQ(disabled.GetBlue(p.x, p.y), original.GetBlue(p.x, p.y));
    }

    // With a third id the disabled look comes from that bitmap, not from the checkerboard.
    button->SetBitmapIds(149, 0, 154);
    const wxImage own = button->GetBitmapDisabled().ConvertToImage();
    const wxImage expected = platform::LoadBitmap(154).ConvertToImage();
    // Must stop the test on a mismatch, because the comparison below reads width * height * 3
    // bytes from both images.
    ASSERT_EQ(own.GetSize(), expected.GetSize());
    EXPECT_TRUE(std::equal(own.GetData(), own.GetData() + own.GetWidth() * own.GetHeight() * 3, expected.GetData()));
    EXPECT_EQ(button->DisabledBitmapId(), 154);
}

TEST_F(StaticsCtrlTest, CheckableGroupBoxSwitchesItsControlsOneByOne) {
    // Covers x from 10 to 310 and y from 10 to 160 on the panel. The sibling at (40, 100) is
    // therefore a member though it is no child of the box, and the one at x = 400 is not.
    auto* box = new CCheckableGroupBox(panel, 1203, "Lock", wxPoint(10, 10), wxSize(300, 150));
    auto* inside = new wxCheckBox(box, 3001, "inside", wxPoint(10, 30));
    auto* excluded = new wxCheckBox(box, 3002, "excluded", wxPoint(10, 60));
    auto* overlapping = new wxCheckBox(panel, 3003, "sibling", wxPoint(40, 100));
    auto* outside = new wxCheckBox(panel, 3004, "outside", wxPoint(400, 100));
    box->ExcludeControl(excluded);
    ASSERT_NE(box->GetTitleButton(), nullptr);

    box->SetCheck(0);
    EXPECT_EQ(box->GetCheck(), 0);
    // IsThisEnabled reads the control's own flag, while IsEnabled also counts its parents. The own
    // flag shows that the box switched the control itself.
    EXPECT_FALSE(inside->IsThisEnabled());
    EXPECT_FALSE(overlapping->IsThisEnabled());
    EXPECT_TRUE(excluded->IsThisEnabled());
    EXPECT_TRUE(outside->IsThisEnabled());
    // The box itself stays enabled, or its excluded controls would go too.
    EXPECT_TRUE(box->IsThisEnabled());
    EXPECT_TRUE(excluded->IsEnabled());

    box->SetCheck(1);
    EXPECT_TRUE(inside->IsThisEnabled());
    EXPECT_TRUE(overlapping->IsThisEnabled());

    // Disabling the box takes its title button and its members along. The check mark is still set,
    // so enabling the box again brings the members back.
    box->Enable(false);
    EXPECT_FALSE(box->GetTitleButton()->IsThisEnabled());
    EXPECT_FALSE(inside->IsThisEnabled());
    box->Enable(true);
    EXPECT_TRUE(inside->IsThisEnabled());
    // An excluded control belongs to its owner: disabled by hand, it must stay so through a full
    // off and on of the box.
    excluded->Disable();
    box->SetCheck(0);
    box->SetCheck(1);
    EXPECT_FALSE(excluded->IsThisEnabled());
}

TEST_F(StaticsCtrlTest, ClickOnTheCaptionReachesTheOwnerAsTheBox) {
    auto* box = new CCheckableGroupBox(panel, 1203, "Lock", wxPoint(10, 10), wxSize(300, 150));
    auto* inside = new wxCheckBox(box, 3001, "inside", wxPoint(10, 30));
    box->SetCheck(0);
    std::vector<int> clicked;
    panel->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent& e) { clicked.push_back(e.GetId()); });
    auto* title = wxDynamicCast(box->GetTitleButton(), wxCheckBox);
    ASSERT_NE(title, nullptr);
    // SetValue changes the mark without sending an event, so the click is built by hand and sent
    // through the title's handler.
    title->SetValue(true);
    wxCommandEvent click(wxEVT_CHECKBOX, title->GetId());
    click.SetEventObject(title);
    click.SetInt(1);
    title->GetEventHandler()->ProcessEvent(click);
    // Exactly one event may arrive, carrying the box's id 1203. The title button's own event must
    // not climb up to the panel as well.
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], 1203);
    EXPECT_TRUE(inside->IsThisEnabled());
}

TEST_F(StaticsCtrlTest, GroupCollectionLeavesAControlThatSticksOut) {
    auto* box = new CGroupCollection(panel, 2010, "Group", wxPoint(10, 10), wxSize(200, 100));
    auto* inside = new wxCheckBox(panel, 3001, "in", wxPoint(20, 30), wxSize(60, 20));
    // Runs from x = 180 to 240, while the box ends at 210. Starting inside is not enough to belong
    // to the group.
    auto* sticking = new wxCheckBox(panel, 3002, "out", wxPoint(180, 30), wxSize(60, 20));
    auto* child = new wxCheckBox(box, 3003, "child", wxPoint(10, 60));
    EXPECT_TRUE(box->ContainsWindow(inside));
    EXPECT_FALSE(box->ContainsWindow(sticking));
    box->Enable(false);
    EXPECT_FALSE(inside->IsThisEnabled());
    EXPECT_TRUE(sticking->IsThisEnabled());
    // Asked with IsEnabled, since a child is also off through its disabled parent; the sibling
    // above has to be switched itself.
    EXPECT_FALSE(child->IsEnabled());
    box->Enable(true);
    EXPECT_TRUE(inside->IsThisEnabled());
    EXPECT_TRUE(child->IsEnabled());
}

}  // namespace
