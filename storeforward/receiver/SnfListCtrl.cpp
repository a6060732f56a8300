/*
 * Shows the download items as rows of a report list, where a row's index equals its item's index.
 * ShowItems rebuilds all rows, while SetItemProgress rewrites one percentage cell during a
 * download. SetUpColumns must come first, because cells are addressed by column index.
 */
#include "storeforward/receiver/SnfListCtrl.h"

#include <string>

wxIMPLEMENT_DYNAMIC_CLASS(CSnfListCtrl, wxListCtrl);

namespace {

// The values are the column positions, so their order must match the order of insertion.
enum Column { kSerial, kFile, kPercent, kLength };

wxString Number(int64_t value) { return wxString::FromUTF8(std::to_string(value)); }

}  // namespace

CSnfListCtrl::CSnfListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT) {}

void CSnfListCtrl::SetUpColumns() {
    DeleteAllColumns();
    InsertColumn(kSerial, "Serial", wxLIST_FORMAT_CENTRE, 75);
    InsertColumn(kFile, "File", wxLIST_FORMAT_CENTRE, 60);
    InsertColumn(kPercent, "%", wxLIST_FORMAT_CENTRE, 30);
    InsertColumn(kLength, "Length", wxLIST_FORMAT_LEFT);
    SetColumnWidth(kLength, wxLIST_AUTOSIZE_USEHEADER);
}

void CSnfListCtrl::ShowItems(const std::vector<snf::SnfDownloadItem>& items) {
    Freeze();
    DeleteAllItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const snf::SnfDownloadItem& item = items[i];
        const long row = InsertItem(static_cast<long>(i), wxString::FromUTF8(item.name));
        if (row < 0) continue;
        SetItem(row, kFile, Number(item.number));
        SetItem(row, kLength, Number(item.length));
        SetItemProgress(row, item);
    }
    SetColumnWidth(kLength, wxLIST_AUTOSIZE_USEHEADER);
    Thaw();
}

void CSnfListCtrl::SetItemProgress(long row, const snf::SnfDownloadItem& item) {
    // A row outside the list is ignored. The percentage rounds down: 299 of 300 units show 99, so
    // 100 needs every unit.
    if (row >= 0 && row < GetItemCount()) SetItem(row, kPercent, Number(item.Percent()));
}

std::vector<long> CSnfListCtrl::SelectedRows() const {
    std::vector<long> rows;
    // The search starts after the given row, so -1 includes row 0; it returns -1 at the end.
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

void CSnfListCtrl::Deselect(long row) {
    // The last argument is the mask: only the selected bit is cleared, and focus stays.
    if (row >= 0 && row < GetItemCount()) SetItemState(row, 0, wxLIST_STATE_SELECTED);
}
