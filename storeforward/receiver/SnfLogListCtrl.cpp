/*
 * Shows the log entries as rows of a report list that grows with the log. ShowEntries compares
 * only counts and hands each new entry to AddEntry, which appends a row and refits the text
 * column.
 */
#include "storeforward/receiver/SnfLogListCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSnfLogListCtrl, wxListCtrl);

CSnfLogListCtrl::CSnfLogListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT) {}

void CSnfLogListCtrl::SetUpColumns() {
    DeleteAllColumns();
    InsertColumn(0, "Date", wxLIST_FORMAT_LEFT, 100);
    InsertColumn(1, "Time", wxLIST_FORMAT_LEFT, 60);
    InsertColumn(2, "Entry", wxLIST_FORMAT_LEFT);
    SetColumnWidth(m_sizedColumn, wxLIST_AUTOSIZE_USEHEADER);
}

void CSnfLogListCtrl::ShowEntries(const std::vector<snf::SnfLogEntry>& entries) {
    // Rows already shown are not compared with their entries: with 5 rows and 7 entries, only
    // entries 5 and 6 are added. An emptied log must therefore be shown before it fills again.
    if (static_cast<size_t>(GetItemCount()) > entries.size()) DeleteAllItems();
    for (size_t i = static_cast<size_t>(GetItemCount()); i < entries.size(); ++i) AddEntry(entries[i]);
}

void CSnfLogListCtrl::AddEntry(const snf::SnfLogEntry& entry) {
    const long row = InsertItem(GetItemCount(), wxString::FromUTF8(entry.dateText));
    if (row < 0) return;
    SetItem(row, 1, wxString::FromUTF8(entry.timeText));
    SetItem(row, 2, wxString::FromUTF8(entry.text));
    SetColumnWidth(m_sizedColumn, wxLIST_AUTOSIZE_USEHEADER);
}

std::vector<std::string> CSnfLogListCtrl::RowTexts(long row) const {
    std::vector<std::string> texts;
    // The count must match the columns made in SetUpColumns.
    for (int column = 0; column < 3; ++column) texts.push_back(GetItemText(row, column).utf8_string());
    return texts;
}
