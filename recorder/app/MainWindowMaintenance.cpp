// Main window: the recorder's clock, VOX, erase and low-level format and
// test mode: their commands and the windows the recorder session asks for.
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/dialect/FormatProgress.h"
#include "recorder/dialogs/TestModeOnDlg.h"
#include "recorder/dialogs/VoxEnableDlg.h"
#include "recorder/dialogs/EraseDlg.h"
#include "recorder/dialogs/LowLevelFormatDlg.h"
#include "recorder/dialogs/PendingDlg.h"
#include "recorder/dialogs/RtcSyncErrorDlg.h"
#include "recorder/dialogs/SyncDeviceTimeDlg.h"
#include "recorder/dialogs/WarningLowFormatDlg.h"

// Erase can be reached from the menu and from a button in the window. Both arrive in the same
// handler, which accepts either id.
void CCorvane2Dlg::BindMaintenanceCommands() {
    for (int command : {ids::ID_RECORDER_CLOCK, ids::ID_VOX_ON, ids::ID_VOX_OFF, ids::ID_ERASE, ids::ID_LOW_LEVEL_FORMAT,
                        ids::ID_BAD_BLOCKS, ids::ID_LEAVE_TEST_MODE})
        Bind(wxEVT_MENU, &CCorvane2Dlg::OnMaintenanceCommand, this, command);
    Bind(wxEVT_BUTTON, &CCorvane2Dlg::OnMaintenanceCommand, this, ids::IDC_ERASE);
}

// Passes each command to the recorder session, which does the work and calls back into the window
// methods below. An id that is not listed is skipped, so that other handlers can still receive it.
void CCorvane2Dlg::OnMaintenanceCommand(wxCommandEvent& event) {
    recorder::RecorderSession& recorder = *m_Recorder;
    const int id = event.GetId();
    if (id == ids::IDC_ERASE || id == ids::ID_ERASE) {
        recorder.OnErase();
    } else if (id == ids::ID_RECORDER_CLOCK) {
        recorder.OnRecorderClock();
    } else if (id == ids::ID_VOX_ON || id == ids::ID_VOX_OFF) {
        // The check marks follow the recorder's answer, not the click.
        if (m_VoxChecked >= 0) ShowVoxState(m_VoxChecked == 1);
        id == ids::ID_VOX_ON ? recorder.OnVoxOn() : recorder.OnVoxOff();
    } else if (id == ids::ID_LOW_LEVEL_FORMAT) {
        recorder.OnLowLevelFormat();
    } else if (id == ids::ID_BAD_BLOCKS) {
        recorder.OnBadBlockReport();
    } else if (id == ids::ID_LEAVE_TEST_MODE) {
        recorder.OnLeaveTestMode();
    } else {
        event.Skip();
    }
}

// The window is built at the first warning and reused afterwards; a later call only gives it new
// values and shows it. Its three actions lead back to the session or to the clock command.
void CCorvane2Dlg::ShowClockWarning(const DateTime& recorderClock, bool clockSetAllowed) {
    if (m_Destroyed) return;
    if (!m_pClockWarningDlg) {
        CRtcSyncError::Actions actions;
        actions.requestTime = [this] { m_Recorder->RequestTime(); };
        // Queued rather than called, so the clock window opens after the warning's own handler has
        // returned. It goes through OnMaintenanceCommand like a click in the menu, and the queue
        // takes ownership of the event.
        actions.openClockDialog = [this] { QueueEvent(new wxCommandEvent(wxEVT_MENU, ids::ID_RECORDER_CLOCK)); };
        actions.setIgnoreRtc = [this](int value) { m_Recorder->SetIgnoreRTC(value); };
        auto* dlg = new CRtcSyncError(this, std::move(actions));
        if (!dlg->CreateHidden()) {
            delete dlg;
            // Without its window the chain still goes on.
            m_Recorder->RequestTime();
            return;
        }
        m_pClockWarningDlg = dlg;
    }
    // The values go in before Show, so the window does not appear with those of an earlier
    // warning.
    m_pClockWarningDlg->SetClockSetAllowed(clockSetAllowed);
    m_pClockWarningDlg->SetRecorderTime(recorderClock);
    m_pClockWarningDlg->Show();
}

// Like the warning, built once and then kept. If it is already open, it takes over the new
// recorder time without being shown a second time.
void CCorvane2Dlg::ShowClockDialog(const DateTime& recorderClock) {
    if (m_Destroyed) return;
    if (!m_pClockDlg) {
        // The chosen time goes straight to the session, which sets the recorder's clock.
        auto* dlg = new CSyncDeviceTime(this, [this](const DateTime& when) { m_Recorder->SetRecorderClock(when); });
        if (!dlg->CreateHidden()) {
            delete dlg;
            return;
        }
        m_pClockDlg = dlg;
    }
    m_pClockDlg->SetRecorderTime(recorderClock);
    if (!m_pClockDlg->IsShown()) m_pClockDlg->Show();
}

bool CCorvane2Dlg::IsClockDialogShown() { return m_pClockDlg && m_pClockDlg->IsShown(); }

// Both arguments go in as the starting values and come out as the user's choice. They change only
// when the result is true; on a cancel the caller's values are untouched.
bool CCorvane2Dlg::RunVoxDialog(int& level, int& durationSeconds) {
    if (m_Destroyed) return false;
    CDlgVoxEnable dlg(this);
    dlg.SetValues(level, durationSeconds);
    if (dlg.Run() != wxID_OK) return false;
    dlg.GetValues(&level, &durationSeconds);
    return true;
}

void CCorvane2Dlg::ShowEraseNotice(const std::string& text) {
    if (m_Destroyed) return;
    // A second start replaces the notice of the first.
    DestroyPendingDialog(m_pEraseDlg);
    // The member takes the pointer only after the window exists. Until then this method owns it
    // and deletes it if the creation fails.
    auto* dlg = new CEraseDlg(this, text);
    if (!dlg->CreateShown()) {
        delete dlg;
        return;
    }
    m_pEraseDlg = dlg;
}

void CCorvane2Dlg::CloseEraseNotice() { DestroyPendingDialog(m_pEraseDlg); }

// A new format replaces the window of an earlier one. The time shows as being estimated until
// UpdateFormatProgress brings a known estimate.
void CCorvane2Dlg::ShowFormatProgress(const std::string& recorderId) {
    if (m_Destroyed) return;
    DestroyPendingDialog(m_pLowLevelFormatDlg);
    auto* dlg = new CLowLevelFormatDlg(this);
    if (!dlg->CreateShown()) {
        delete dlg;
        return;
    }
    m_pLowLevelFormatDlg = dlg;
    dlg->SetRecorderText(recorderId);
    dlg->SetTimeText(platform::LoadResString(ids::IDS_ESTIMATING));
}

// Does nothing without a window, so progress may arrive after it has closed or when it could not
// be created. The position is set at every call, the other parts only when the view marks them as
// changed.
void CCorvane2Dlg::UpdateFormatProgress(const recorder::FormatProgressView& view) {
    CLowLevelFormatDlg* dlg = m_pLowLevelFormatDlg;
    if (!dlg) return;
    if (view.passChanged) dlg->SetPass(static_cast<int16_t>(view.pass), static_cast<int16_t>(view.passes));
    // The range goes before the position, because the position is meant on the new scale: 50 is
    // half of 100 but a quarter of 200.
    if (view.rangeChanged) dlg->SetProgressRange(view.range);
    dlg->SetProgressPos(view.position);
    if (view.timeChanged)
        dlg->SetTimeText(view.estimateKnown ? recorder::FormatEstimateText(view.estimate)
                                            : platform::LoadResString(ids::IDS_ESTIMATING));
    dlg->Refresh();
}

void CCorvane2Dlg::CloseFormatProgress() { DestroyPendingDialog(m_pLowLevelFormatDlg); }

void CCorvane2Dlg::Beep() { wxBell(); }

void CCorvane2Dlg::ShowTestModeNotice() {
    if (m_Destroyed) return;
    CDlgTestModeOn dlg(this);
    dlg.Run();
}

// Returns the user's decision from a modal warning; the caller waits for it.
bool CCorvane2Dlg::ConfirmLowLevelFormat() {
    CWarningLowFormatDlg dlg(this);
    return dlg.Run();
}

// Called for the end of a session. The two clock windows are only put away and can be shown again
// later, while the erase and format windows are destroyed, since each operation creates its own.
void CCorvane2Dlg::ResetMaintenanceWindows() {
    if (m_pClockWarningDlg) m_pClockWarningDlg->Dismiss();
    if (m_pClockDlg) {
        // The clock is disabled even if the window is already hidden, so that it does not keep
        // running out of sight.
        m_pClockDlg->EnableClock(false);
        if (m_pClockDlg->IsShown()) m_pClockDlg->Hide();
    }
    // Nothing ends them once the session has gone.
    DestroyPendingDialog(m_pEraseDlg);
    DestroyPendingDialog(m_pLowLevelFormatDlg);
}
