// The password cell of a grid: masked when shown, the password itself
// while edited.
#include "controls/GridCellPasswordCtrl.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "tests/support/WxTestApp.h"

namespace {

// Gives each test a 2 by 2 grid in a shown frame, with row 0, column 1 as the password cell and
// the other three left plain. The cell is then read in two ways: Edit goes through its editor and
// Drawn through its renderer. The grid is a child of the frame, so destroying the frame also
// destroys the grid.
class GridCellPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
        grid = new wxGrid(frame, wxID_ANY);
        grid->CreateGrid(2, 2);
        CGridCellPassword::Attach(*grid, 0, 1);
        frame->Show();
        testsupport::PumpEvents();
    }
    void TearDown() override {
        // Destroying a top-level window only queues it for deletion, so events are pumped
        // afterwards to keep it from living on into the next test.
        frame->Destroy();
        testsupport::PumpEvents();
    }
    // Opens the cell's editor, types text (when given) and ends the edit as
    // Enter does; returns the text the editor started with.
    wxString Edit(const wxString* typed) {
        // EnableCellEditControl opens the editor at the grid cursor, so the cursor has to be moved
        // first.
        grid->SetGridCursor(0, 1);
        grid->EnableCellEditControl();
        testsupport::PumpEvents();
        // GetCellEditor hands out a counted reference; the smart pointer releases it on every way
        // out of this method.
        const wxGridCellEditorPtr editor(grid->GetCellEditor(0, 1));
        auto* text = wxDynamicCast(editor->GetControl(), wxTextCtrl);
        EXPECT_NE(text, nullptr);
        // EXPECT_NE records a failure but carries on, and ASSERT_NE can't be used in a function
        // that returns a value, so this return is what prevents a null dereference.
        if (!text)
            return {};
        EXPECT_TRUE(text->HasFlag(wxTE_PASSWORD));
        // Read before SetValue replaces it; callers compare this with the password stored earlier.
        const wxString started = text->GetValue();
        if (typed)
            text->SetValue(*typed);
        grid->SaveEditControlValue();
        grid->DisableCellEditControl();
        testsupport::PumpEvents();
        return started;
    }
    wxBitmap Drawn() {
        wxBitmap bmp(120, 30);
        wxMemoryDC dc(bmp);
        // A new bitmap has undefined contents, so without a cleared background two equal drawings
        // could differ.
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxGridCellAttrPtr attr = grid->GetOrCreateCellAttrPtr(0, 1);
        const wxGridCellRendererPtr renderer(grid->GetCellRenderer(0, 1));
        renderer->Draw(*grid, *attr, dc, wxRect(0, 0, 120, 30), 0, 1, false);
        // The bitmap must be released from the device context before other code converts it to an
        // image.
        dc.SelectObject(wxNullBitmap);
        return bmp;
    }
    static bool SamePixels(const wxBitmap& a, const wxBitmap& b) {
        const wxImage ia = a.ConvertToImage();
        const wxImage ib = b.ConvertToImage();
        // The size test comes first and short-circuits, so std::equal can't read past the second
        // buffer. Image data holds three bytes per pixel: 120 x 30 pixels give 10800 bytes.
        return ia.GetSize() == ib.GetSize() &&
               std::equal(ia.GetData(), ia.GetData() + ia.GetWidth() * ia.GetHeight() * 3, ib.GetData());
    }

    wxFrame* frame = nullptr;
    wxGrid* grid = nullptr;
};

TEST_F(GridCellPasswordTest, ShowsFiveStarsForAnyPasswordAndNothingForNone) {
    EXPECT_EQ(CGridCellPassword::ShownText(CGridCellPassword::GetPassword(*grid, 0, 1)), "");
    const wxBitmap empty = Drawn();
    CGridCellPassword::SetPassword(*grid, 0, 1, "abc");
    EXPECT_EQ(CGridCellPassword::ShownText(CGridCellPassword::GetPassword(*grid, 0, 1)), "*****");
    const wxBitmap shortOne = Drawn();
    CGridCellPassword::SetPassword(*grid, 0, 1, "a much longer password");
    const wxBitmap longOne = Drawn();
    // The password itself never reaches the screen.
    EXPECT_TRUE(SamePixels(shortOne, longOne));
    // Guards the check above: a renderer that drew nothing at all would pass that one too.
    EXPECT_FALSE(SamePixels(empty, shortOne));
    CGridCellPassword::SetPassword(*grid, 0, 1, "");
    EXPECT_TRUE(SamePixels(empty, Drawn()));
}

TEST_F(GridCellPasswordTest, EditingStartsWithThePasswordAndStoresTheNewOne) {
    CGridCellPassword::SetPassword(*grid, 0, 1, "old-secret");
    const wxString first = "new-secret";
    EXPECT_EQ(Edit(&first), "old-secret");
    EXPECT_EQ(CGridCellPassword::GetPassword(*grid, 0, 1), "new-secret");
    EXPECT_EQ(CGridCellPassword::ShownText(CGridCellPassword::GetPassword(*grid, 0, 1)), "*****");

    // A second edit works like the first; an empty text leaves no password.
    const wxString none;
    // A pointer to an empty string is not a null pointer: Edit does clear the text here, whereas
    // null would leave it untouched.
    EXPECT_EQ(Edit(&none), "new-secret");
    EXPECT_EQ(CGridCellPassword::GetPassword(*grid, 0, 1), "");
    EXPECT_EQ(CGridCellPassword::ShownText(CGridCellPassword::GetPassword(*grid, 0, 1)), "");
    const wxString third = "x";
    EXPECT_EQ(Edit(&third), "");
    EXPECT_EQ(CGridCellPassword::GetPassword(*grid, 0, 1), "x");
}

TEST_F(GridCellPasswordTest, OtherCellsKeepTheirPlainText) {
    const wxGridCellRendererPtr plain(grid->GetCellRenderer(0, 0));
    const wxGridCellRendererPtr masked(grid->GetCellRenderer(0, 1));
    const wxGridCellEditorPtr plainEditor(grid->GetCellEditor(0, 0));
    EXPECT_EQ(dynamic_cast<CGridCellPasswordRenderer*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<CGridCellPasswordRenderer*>(masked.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CGridCellPasswordEditor*>(plainEditor.get()), nullptr);
}

}  // namespace
