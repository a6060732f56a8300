#pragma once
// The list of a recorder's recordings: one row per recording with the
// RecordingEntry behind it, owned by the row.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <wx/listctrl.h>

#include "controls/RecordingEntry.h"

class CRecordingListCtrl : public wxListCtrl {
public:
    CRecordingListCtrl() = default;
    CRecordingListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    ~CRecordingListCtrl() override;

    // The eight columns; call once after creation.
    void SetUpColumns();

    // A row for entry at the end of the list; its row index, -1 when the
    // list refused the row.
    int AddRecording(const RecordingEntry& entry);

    RecordingEntry* GetRecording(int row) const;
    RecordingEntry* GetRecordingByShortIndex(int16_t row) const { return GetRecording(row); }
    bool SetDownloadProgress(int row, int64_t pagesDone);
    void SetBadPageCount(int row, int64_t value);
    int GetFocusedRow() const;
    void FocusRow(int row);
    int64_t GetSelectedIx2Size() const;
    int64_t GetSelectedWaveSize() const;
    int64_t GetSelectedPagesToDownload() const;

    static wxString ChannelText(unsigned channels);

    // Entries not yet freed (for tests).
    size_t EntryCount() const { return m_entries.size(); }

private:
    template <typename F>
    int64_t SumSelected(F value) const;
    void OnDeleteItem(wxListEvent& event);
    void OnDeleteAllItems(wxListEvent& event);

    std::unordered_map<RecordingEntry*, std::unique_ptr<RecordingEntry>> m_entries;

    wxDECLARE_DYNAMIC_CLASS(CRecordingListCtrl);
    wxDECLARE_EVENT_TABLE();
};
