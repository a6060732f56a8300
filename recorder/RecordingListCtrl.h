#pragma once
// The list of a recorder's recordings: one row per recording with the
// RecordingEntry behind it, owned by the row.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <wx/listctrl.h>

#include "common/DateTime.h"
#include "recorder/RecordingListing.h"

struct RecordingEntry {
    uint32_t number = 0;
    uint16_t sampleRate = 0;
    uint8_t bits = 0;
    uint8_t channels = 0;
    DateTime start;
    int64_t durationSeconds = 0;
    int64_t pages = 0;
    int64_t ix2Size = 0;
    int64_t wavSize = 0;
    int64_t pagesDownloaded = 0;
    int64_t badPages = 0;
    int64_t listingValue = 0;
    char name[recorder::kRecordingNameMax + 1] = {};
    bool formatMissing = false;
};

class CRecordingListCtrl : public wxListCtrl {
public:
    // AddRecording's result when the start lies before 30 December 1899 (or
    // is no date at all).
    static constexpr int kBadStart = -2;

    CRecordingListCtrl() = default;
    CRecordingListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    ~CRecordingListCtrl() override;

    // The eight columns; call once after creation.
    void SetUpColumns();

    int AddRecording(uint16_t number, uint16_t rate, uint16_t bits, int wavBits, uint16_t channels,
                     const std::string& dateText, const std::string& timeText, int64_t pages, const std::string& name,
                     int64_t listingValue);

    RecordingEntry* GetRecording(int row) const;
    RecordingEntry* GetRecordingByShortIndex(int16_t row) const { return GetRecording(row); }
    bool SetDownloadProgress(int row, int64_t pagesDone);
    void SetBadPageCount(int row, int64_t value);
    int GetFocusedRow() const;
    void FocusRow(int row);
    int64_t GetSelectedIx2Size() const;
    int64_t GetSelectedWaveSize() const;
    int64_t GetSelectedPagesToDownload() const;
    void SetFamily(uint16_t family) { m_family = family; }
    uint16_t GetFamily() const { return m_family; }

    static wxString ChannelText(unsigned channels);

    // Entries not yet freed (for tests).
    size_t EntryCount() const { return m_entries.size(); }

private:
    template <typename F>
    int64_t SumSelected(F value) const;
    void OnDeleteItem(wxListEvent& event);
    void OnDeleteAllItems(wxListEvent& event);

    uint16_t m_family = recorder::FamilyV2;
    std::unordered_map<RecordingEntry*, std::unique_ptr<RecordingEntry>> m_entries;

    wxDECLARE_DYNAMIC_CLASS(CRecordingListCtrl);
    wxDECLARE_EVENT_TABLE();
};
