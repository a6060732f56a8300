#pragma once
// The downloads page's list of the receiver's recordings: name, number,
// share on disk and length, one row per item of the downloads model (the
// model owns the items; a row holds its index only).
#include <vector>

#include <wx/listctrl.h>

#include "storeforward/receiver/SnfDownloadSession.h"

class CSnfListCtrl : public wxListCtrl {
public:
    CSnfListCtrl() = default;
    CSnfListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    // The four columns; call once after creation.
    void SetUpColumns();
    // One row per item, in order; the selection is dropped.
    void ShowItems(const std::vector<snf::SnfDownloadItem>& items);
    // The "%" column of row.
    void SetItemProgress(long row, const snf::SnfDownloadItem& item);
    // Selected rows, in order.
    std::vector<long> SelectedRows() const;
    void Deselect(long row);

private:
    wxDECLARE_DYNAMIC_CLASS(CSnfListCtrl);
};
