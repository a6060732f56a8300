/*
 * Shows recordings as report rows and keeps a heap copy of each one. A row's item data holds the
 * raw pointer to its copy, while m_entries owns the copy under that same pointer as key. Lookups
 * go from row to item data to m_entries, and the selection totals are built on them. Deleting rows
 * raises list events whose handlers free the copies, so rows and entries go together.
 */
#include "controls/RecordingListCtrl.h"

#include <algorithm>
#include <cinttypes>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

using platform::ResString;

wxIMPLEMENT_DYNAMIC_CLASS(CRecordingListCtrl, wxListCtrl);

wxBEGIN_EVENT_TABLE(CRecordingListCtrl, wxListCtrl)
    EVT_LIST_DELETE_ITEM(wxID_ANY, CRecordingListCtrl::OnDeleteItem)
    EVT_LIST_DELETE_ALL_ITEMS(wxID_ANY, CRecordingListCtrl::OnDeleteAllItems)
wxEND_EVENT_TABLE()

namespace {

enum Column { ColNumber, ColStart, ColDuration, ColDownloaded, ColBadPages, ColRate, ColBits, ColChannels };

wxString Utf8(const std::string& s) { return wxString::FromUTF8(s); }

}  // namespace

CRecordingListCtrl::CRecordingListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : wxListCtrl(parent, id, pos, size, style) {}

// A default-constructed control that was never created has no window, hence the handle test before
// the rows are deleted.
CRecordingListCtrl::~CRecordingListCtrl() {
    // The rows go while this object is whole, so their entries are freed here.
    if (GetHandle()) DeleteAllItems();
    m_entries.clear();
}

void CRecordingListCtrl::SetUpColumns() {
    static const struct { uint32_t heading; int width; } columns[] = {
        {ids::IDS_LIST_NUMBER, 50}, {ids::IDS_LIST_START, 190}, {ids::IDS_LIST_LENGTH, 60}, {ids::IDS_LIST_PERCENT, 40},
        {ids::IDS_LIST_BAD, 35}, {ids::IDS_LIST_RATE, 75}, {ids::IDS_BIT, 35}, {ids::IDS_LIST_CHANNELS, -1},
    };
    // Clearing first keeps a repeated call from doubling the columns. The array order must match
    // the Column enum, since the cells are addressed by those values.
    DeleteAllColumns();
    for (size_t i = 0; i < std::size(columns); ++i)
        InsertColumn(static_cast<long>(i), ResString(columns[i].heading), wxLIST_FORMAT_CENTRE,
                     columns[i].width < 0 ? wxLIST_AUTOSIZE_USEHEADER : columns[i].width);
}

// Only 1 and 2 have names of their own; 0, 3 and above get the unknown text.
wxString CRecordingListCtrl::ChannelText(unsigned channels) {
    return ResString(channels == 1 ? ids::IDS_MONO : channels == 2 ? ids::IDS_STEREO : ids::IDS_CHANNELS_UNKNOWN);
}

// The entry is copied, so the caller's object may go afterwards. The downloaded column stays blank
// until SetDownloadProgress fills it.
int CRecordingListCtrl::AddRecording(const RecordingEntry& source) {
    const long row = InsertItem(GetItemCount(), Utf8(platform::StrPrintf("%5u", source.number)));
    if (row < 0) return -1;
    auto owned = std::make_unique<RecordingEntry>(source);
    // The raw pointer is taken before the move, as owned is null after it. The entry itself stays
    // at this address when the map grows, so the pointer in the row remains valid.
    RecordingEntry* entry = owned.get();
    m_entries.emplace(entry, std::move(owned));
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(entry));
    SetItem(row, ColStart, Utf8(entry->startText));
    SetItem(row, ColDuration, Utf8(entry->durationText));
    SetItem(row, ColBadPages, Utf8(platform::StrPrintf("%" PRId64, entry->badPages)));
    SetItem(row, ColRate, Utf8(platform::StrPrintf("%u", unsigned{entry->sampleRate})));
    SetItem(row, ColBits, Utf8(platform::StrPrintf("%u", unsigned{entry->bits})));
    SetItem(row, ColChannels, ChannelText(entry->channels));
    SetColumnWidth(ColChannels, wxLIST_AUTOSIZE_USEHEADER);
    return static_cast<int>(row);
}

RecordingEntry* CRecordingListCtrl::GetRecording(int row) const {
    if (row < 0 || row >= GetItemCount()) return nullptr;
    auto* entry = reinterpret_cast<RecordingEntry*>(GetItemData(row));
    // The item data is only compared with the keys here, not dereferenced, so a row without a live
    // entry gives null.
    return m_entries.count(entry) ? entry : nullptr;
}

bool CRecordingListCtrl::SetDownloadProgress(int row, int64_t pagesDone) {
    RecordingEntry* entry = GetRecording(row);
    if (!entry) return false;
    entry->pagesDownloaded = pagesDone;
    // The share is cut to a whole number: 1 page of 3 shows 33, and an entry with 0 pages shows 0.
    SetItem(row, ColDownloaded,
            Utf8(platform::StrPrintf("%" PRId64, DownloadedPercent(pagesDone, entry->pages))));
    return true;
}

void CRecordingListCtrl::SetBadPageCount(int row, int64_t value) {
    RecordingEntry* entry = GetRecording(row);
    if (!entry) return;
    entry->badPages = value;
    SetItem(row, ColBadPages, Utf8(platform::StrPrintf("%" PRId64, value)));
}

int CRecordingListCtrl::GetFocusedRow() const {
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

// The mask names the focus state alone, so the row's selection is left as it was.
void CRecordingListCtrl::FocusRow(int row) { SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED); }

template <typename F>
int64_t CRecordingListCtrl::SumSelected(F value) const {
    int64_t sum = 0;
    // The search starts before the first row with -1 and ends when GetNextItem returns -1. Rows
    // without an entry add nothing.
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const RecordingEntry* entry = GetRecording(static_cast<int>(row))) sum += value(*entry);
    return sum;
}

int64_t CRecordingListCtrl::GetSelectedIx2Size() const {
    return SumSelected([](const RecordingEntry& e) { return e.ix2Size; });
}

int64_t CRecordingListCtrl::GetSelectedWaveSize() const {
    return SumSelected([](const RecordingEntry& e) { return e.wavSize; });
}

int64_t CRecordingListCtrl::GetSelectedPagesToDownload() const {
    return SumSelected([](const RecordingEntry& e) { return e.pages - e.pagesDownloaded; });
}

void CRecordingListCtrl::OnDeleteItem(wxListEvent& event) {
    auto* entry = reinterpret_cast<RecordingEntry*>(event.GetData());
    // When the event carries no data, the pointer is read from the row itself. If that gives null
    // too, the erase finds no such key and changes nothing.
    if (!entry && event.GetIndex() >= 0 && event.GetIndex() < GetItemCount())
        entry = reinterpret_cast<RecordingEntry*>(GetItemData(event.GetIndex()));
    m_entries.erase(entry);
    // Skipping passes the event on to further handlers after the entry is freed.
    event.Skip();
}

void CRecordingListCtrl::OnDeleteAllItems(wxListEvent& event) {
    m_entries.clear();
    event.Skip();
}
