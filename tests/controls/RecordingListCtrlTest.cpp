// The recording list control on its own and as the main window's list.
#include "controls/RecordingListCtrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "tests/support/WxTestApp.h"

namespace {

// Builds a list with its columns in place before any row is added. The list is a child of the
// frame and is destroyed with it, so no test deletes it.
class RecordingListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "list");
        list = new CRecordingListCtrl(frame, 1132);
        list->SetUpColumns();
    }
    void TearDown() override {
        frame->Destroy();
        testsupport::PumpEvents();
    }
    // A mono 16-bit recording at 8 kHz as the recorder's listing code
    // gives it to the list.
    int AddMono16(uint16_t number, int64_t pages = 1000) {
        RecordingEntry e;
        e.number = number;
        e.sampleRate = 8000;
        e.bits = 16;
        e.channels = 1;
        e.pages = pages;
        // Both sizes grow with the page count: 1000 pages give 529712 here and 512032 for the wave
        // size. The duration text below is fixed and doesn't follow the pages.
        e.ix2Size = pages * 528 + 1712;
        e.wavSize = pages * 512 + 32;
        e.startText = "Mon, 01 Mar 2010, 12:00:00 ";
        e.durationText = "0:00:32";
        return list->AddRecording(e);
    }
    wxString Cell(int row, int col) const { return list->GetItemText(row, col); }

    wxFrame* frame = nullptr;
    CRecordingListCtrl* list = nullptr;
};

TEST_F(RecordingListCtrlTest, ColumnsCarryTheirHeadings) {
    ASSERT_EQ(list->GetColumnCount(), 8);
    const uint32_t headings[] = {ids::IDS_LIST_NUMBER, ids::IDS_LIST_START, ids::IDS_LIST_LENGTH, ids::IDS_LIST_PERCENT,
                                 ids::IDS_LIST_BAD,    ids::IDS_LIST_RATE,  ids::IDS_BIT,         ids::IDS_LIST_CHANNELS};
    for (int i = 0; i < 8; ++i) {
        wxListItem col;
        // GetColumn fills in only the fields named in the mask, so without this the heading would
        // stay empty.
        col.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetColumn(i, col));
        EXPECT_EQ(col.GetText(), platform::ResString(headings[i])) << i;
    }
}

TEST_F(RecordingListCtrlTest, AddedRowShowsTheRecordingAndOwnsItsEntry) {
    const int row = AddMono16(3);
    ASSERT_EQ(row, 0);
    // The number is padded on the left to five characters.
    EXPECT_EQ(Cell(0, 0), "    3");
    EXPECT_EQ(Cell(0, 1), "Mon, 01 Mar 2010, 12:00:00 ");
    EXPECT_EQ(Cell(0, 2), "0:00:32");
    EXPECT_EQ(Cell(0, 4), "0");
    EXPECT_EQ(Cell(0, 5), "8000");
    EXPECT_EQ(Cell(0, 6), "16");
    EXPECT_EQ(Cell(0, 7), platform::ResString(ids::IDS_MONO));
    const RecordingEntry* e = list->GetRecording(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->number, 3u);
    EXPECT_EQ(e->pages, 1000);
    EXPECT_EQ(list->GetRecordingByShortIndex(0), e);
    // A row past the end or below zero gives null instead of an entry.
    EXPECT_EQ(list->GetRecording(1), nullptr);
    EXPECT_EQ(list->GetRecording(-1), nullptr);

    // An entry with no duration text and zero channels still gets a row, with a zero duration and
    // the "unknown" channel text in its cells.
    RecordingEntry unknown;
    unknown.number = 4;
    unknown.channels = 0;
    ASSERT_EQ(list->AddRecording(unknown), 1);
    EXPECT_EQ(Cell(1, 2), "0:00:00");
    EXPECT_EQ(Cell(1, 7), platform::ResString(ids::IDS_CHANNELS_UNKNOWN));
    EXPECT_EQ(list->EntryCount(), 2u);
}

// Progress is given in pages and shown as a percentage of the recording's page count: 50 of 200
// pages show 25. A recording with zero pages shows 0, whatever count is passed, and a row that
// doesn't exist returns false.
TEST_F(RecordingListCtrlTest, DownloadProgressBadPagesAndSelectionSums) {
    AddMono16(1, 1000);
    AddMono16(2, 200);
    AddMono16(3, 0);
    EXPECT_TRUE(list->SetDownloadProgress(0, 1000));
    EXPECT_EQ(Cell(0, 3), "100");
    EXPECT_TRUE(list->SetDownloadProgress(1, 50));
    EXPECT_EQ(Cell(1, 3), "25");
    EXPECT_TRUE(list->SetDownloadProgress(2, 5));
    EXPECT_EQ(Cell(2, 3), "0");
    EXPECT_FALSE(list->SetDownloadProgress(7, 1));
    list->SetBadPageCount(1, 12);
    EXPECT_EQ(Cell(1, 4), "12");
    EXPECT_EQ(list->GetRecording(1)->badPages, 12);

    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Row 2 is not selected and stays out of the sums: 529712 + 107312 = 637024.
    EXPECT_EQ(list->GetSelectedIx2Size(), (1000 * 528 + 1712) + (200 * 528 + 1712));
    EXPECT_EQ(list->GetSelectedWaveSize(), list->GetRecording(0)->wavSize + list->GetRecording(1)->wavSize);
    // Row 0 has all of its 1000 pages and row 1 has 50 of 200, which leaves 150. The 12 bad pages
    // of row 1 are not added.
    EXPECT_EQ(list->GetSelectedPagesToDownload(), 0 + 150);

    // Selecting rows above did not move the focus, so there is still no focused row.
    EXPECT_EQ(list->GetFocusedRow(), -1);
    list->FocusRow(1);
    EXPECT_EQ(list->GetFocusedRow(), 1);
}

// Follows the entries behind the rows. Deleting row 1 removes recording 2 and moves recording 3 up
// to that row, so a row index kept from before a deletion may mean another recording. After all
// rows are deleted the list can be filled again.
TEST_F(RecordingListCtrlTest, DeletedRowsFreeTheirEntries) {
    for (uint16_t n = 1; n <= 4; ++n) AddMono16(n);
    list->DeleteItem(1);
    EXPECT_EQ(list->EntryCount(), 3u);
    EXPECT_EQ(list->GetRecording(1)->number, 3u);
    list->DeleteAllItems();
    EXPECT_EQ(list->EntryCount(), 0u);
    EXPECT_EQ(list->GetRecording(0), nullptr);
    AddMono16(9);
    EXPECT_EQ(list->EntryCount(), 1u);
}

}  // namespace
