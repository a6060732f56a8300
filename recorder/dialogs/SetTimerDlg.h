#pragma once
// The schedule dialog: one row per slot of the recorder's timer programme
// (start date and time, duration in hours, minutes and seconds), a running
// copy of the recorder's clock, and the recording time the pending slots
// still need against what the free memory holds. OK writes every row back
// and switches timer mode on; Clear All clears every slot. Modeless, made
// on first use; the main window is disabled while it shows.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/dialog.h>

#include "common/DateTime.h"
#include "platform/Clock.h"
#include "recorder/dialect/TimerProgramme.h"

class wxButton;
class wxDatePickerCtrl;
class wxFlexGridSizer;
class wxPanel;
class wxSpinCtrl;
class wxStaticText;
class wxTimePickerCtrl;

class CSetTimerDlg : public wxDialog, public platform::TimerHost {
public:
    struct Actions {
        // OK: the rows as slots, in row order.
        std::function<void(const std::vector<recorder::TimerSlot>&)> write;
        // Clear All: the slots of every row, in row order.
        std::function<void(const std::vector<unsigned>&)> clearAll;
        // Clearing lines are still on their way: OK and Clear All wait.
        std::function<bool()> linesPending;
    };
    // Row r shows slot r - 1.
    struct RowControls {
        wxStaticText* label = nullptr;
        wxDatePickerCtrl* date = nullptr;
        wxTimePickerCtrl* time = nullptr;
        wxSpinCtrl* hours = nullptr;
        wxSpinCtrl* minutes = nullptr;
        wxSpinCtrl* seconds = nullptr;
    };
    static constexpr int kRows = static_cast<int>(recorder::kTimerSlots);
    static constexpr int kTickTimer = 1;

    explicit CSetTimerDlg(Actions actions);
    ~CSetTimerDlg() override;
    bool CreateHidden(wxWindow* owner);

    // A row for slot row - 1 (an existing row is updated).
    void AddRow(int row, const DateTime& start, uint32_t durationSeconds);
    // Only an existing row changes.
    void UpdateRow(int row, const DateTime& start, uint32_t durationSeconds);
    void ClearRows();
    void EnableRows(bool on);
    void SetAvailableTime(int64_t seconds);
    // The recorder's clock now (its running copy starts from here).
    void SetDeviceTime(const DateTime& clock);

    // OK: asks first when the slots need more than the memory holds; false
    // when nothing was sent (No, or a duration out of range).
    bool OnOK();
    void OnClearAll();
    void OnCancel();
    // The running clock and the time comparison, every 100 ms.
    void OnTimerTick(int id) override;

    int HighestRow() const { return m_HighestRow; }
    const RowControls* Row(int row) const;
    // The rows as the controls hold them; none when a duration is out of range.
    bool ReadRows(std::vector<recorder::TimerSlot>& out) const;
    int64_t RequiredSeconds() const { return m_RequiredSeconds; }

private:
    void Refresh();
    void LayoutRows();
    void SetRowValues(RowControls& row, const DateTime& start, uint32_t durationSeconds);
    void SetButtons();
    int64_t RecorderClockSeconds() const;
    void OnShowWindow(wxShowEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnClearAllButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    Actions m_Actions;
    std::array<std::unique_ptr<RowControls>, kRows + 1> m_Rows;  // entry 0 is never used
    int m_HighestRow = 0;
    bool m_RowsEnabled = false;
    int64_t m_AvailableSeconds = 0;
    int64_t m_RequiredSeconds = 0;
    DateTime m_DeviceTime;
    uint64_t m_DeviceTimeTakenAtMs = 0;

    wxPanel* m_RowPanel = nullptr;          // 1172
    wxFlexGridSizer* m_RowSizer = nullptr;
    wxStaticText* m_RemainingText = nullptr;  // 1180
    wxStaticText* m_AvailableText = nullptr;  // 1179
    wxStaticText* m_DeviceClockText = nullptr;  // 1178
    wxButton* m_OkButton = nullptr;
    wxButton* m_ClearButton = nullptr;      // 1170
};
