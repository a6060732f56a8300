#pragma once
// The logs page's list of the receiver's log: date, time and text of each
// entry of the log model (the model owns the entries).
#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "storeforward/receiver/SnfLogList.h"

class CSnfLogListCtrl : public wxListCtrl {
public:
    CSnfLogListCtrl() = default;
    CSnfLogListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

    // The three columns; call once after creation.
    void SetUpColumns();
    // Rows for the entries not shown yet; all rows again when the model
    // holds fewer entries than the list shows.
    void ShowEntries(const std::vector<snf::SnfLogEntry>& entries);
    // The texts of row's three columns.
    std::vector<std::string> RowTexts(long row) const;

private:
    void AddEntry(const snf::SnfLogEntry& entry);

    // The column sized after every added row.
    int m_sizedColumn = 2;

    wxDECLARE_DYNAMIC_CLASS(CSnfLogListCtrl);
};
