#pragma once
// The receiver control window's downloads page: the receiver's recordings
// with the share of each already on disk, the Erase button and the
// Download toggle button, which stays pressed while a download runs. The
// listing, the erase and the paged download are the downloads model's.
#include "storeforward/receiver/SnfDownloadSession.h"
#include "storeforward/receiver/SnfTabPageWnd.h"

class CSnfListCtrl;
class wxButton;
class wxCommandEvent;
class wxListEvent;
class wxToggleButton;

class CPageDownloads : public CSnfTabPage {
public:
    explicit CPageDownloads(snf::SnfDownloadSession& downloads);

    void ClearPage() override;
    // The buttons follow the model's busy state.
    void SyncWithModel() override { UpdateButtons(); }

    // The model's rows changed (listing, erase, a new reading).
    void OnItemsChanged();
    void OnItemProgressChanged(size_t row);
    // The download of row ended: the button is released; a complete one
    // leaves its row deselected.
    void OnDownloadEnded(size_t row, bool complete);

    CSnfListCtrl* List() const { return m_list; }
    wxToggleButton* DownloadButton() const { return m_download; }
    wxButton* EraseButton() const { return m_erase; }

protected:
    void OnInitPage() override;

private:
    void OnErase(wxCommandEvent& event);
    void OnDownload(wxCommandEvent& event);
    void OnListClick(wxListEvent& event);
    void UpdateButtons();

    snf::SnfDownloadSession& m_downloads;
    CSnfListCtrl* m_list = nullptr;
    wxToggleButton* m_download = nullptr;
    wxButton* m_erase = nullptr;

    wxDECLARE_EVENT_TABLE();
};
