// Main window: the recorder's PIN (the entry dialog of a locked recorder,
// the PIN change of menu 32779) and its timer programme (the schedule
// dialog of menu 32785, the timer-mode options). Windows and messages that
// a reply asks for open once the reply handler has returned.
#include <wx/button.h>
#include <wx/choice.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/dialect/PinResponse.h"
#include "recorder/dialogs/PINChangeDlg.h"
#include "recorder/dialogs/SetPinDlg.h"

// Runs the PIN and timer-programme dialogs of the main window. Work asked for by a reply handler
// goes through PostToWindow, which queues a closure and calls it only while the m_Lifetime token
// still exists, so one that outlives the window never touches it. Closures that show the hidden
// dialogs test the recorder or link state again when they run, as it may have changed in the
// queue. What the user enters goes back to the recorder through m_Recorder.
void CCorvane2Dlg::PostToWindow(std::function<void()> fn) {
    std::weak_ptr<int> alive = m_Lifetime;
    platform::PostToUi([alive, fn = std::move(fn)] {
        if (!alive.expired()) fn();
    });
}

void CCorvane2Dlg::CreateRecorderDialogs() {
    auto* options = new CTimerModeOptionsDlg([this] { m_Recorder->LeaveTimerMode(); },
                                             // The program ends; the recorder stays in timer mode.
                                             [this] { PostToWindow([this] { OnCancel(); }); });
    // The member is set only once the hidden window exists, so ShowTimerModeOptions can take null
    // to mean there is no dialog.
    if (options->CreateHidden(this))
        m_pTimerModeOptionsDlg = options;
    else
        delete options;
    // The menu commands and the apply button share one handler, which tells them apart by id; a
    // new id needs both a binding here and a case there.
    for (int command : {ids::ID_DEVICE_PIN, ids::ID_TIMER_PROGRAMME, ids::ID_PROFILES})
        Bind(wxEVT_MENU, &CCorvane2Dlg::OnRecorderDialogCommand, this, command);
    Bind(wxEVT_BUTTON, &CCorvane2Dlg::OnRecorderDialogCommand, this, ids::IDC_APPLY_PROFILE);
    if (m_ProfileList) m_ProfileList->Bind(wxEVT_CHOICE, &CCorvane2Dlg::OnProfileListChoice, this);
}

void CCorvane2Dlg::CreatePinEntryDialog() {
    // The firmware flag passed here is the value at creation; ShowPinEntry passes the current one
    // again before each showing.
    auto* dlg = new CPINEntryDlg(m_ExtendedFirmware, [this](std::string pin) { m_Recorder->SendPinResponse(std::move(pin)); });
    if (dlg->CreateHidden(this))
        m_pPINEntryDlg = dlg;
    else
        delete dlg;
}

void CCorvane2Dlg::OnRecorderDialogCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ids::ID_DEVICE_PIN: m_Recorder->OnChangePin(); break;
        case ids::ID_TIMER_PROGRAMME: m_Recorder->OnReadTimerProgram(); break;
        case ids::ID_PROFILES: OnEditProfiles(); break;
        case ids::IDC_APPLY_PROFILE: OnApplyProfile(); break;
        // Skip lets other handlers see a command that is not one of these.
        default: event.Skip(); break;
    }
}

void CCorvane2Dlg::ShowPinEntry() {
    PostToWindow([this] {
        // Tested when the closure runs, not when it is queued: a recorder unlocked in between
        // needs no PIN entry.
        if (!m_pPINEntryDlg || !m_Recorder->RecorderLocked()) return;
        m_pPINEntryDlg->SetExtendedFirmware(m_ExtendedFirmware);
        m_pPINEntryDlg->ShowForChallenge();
    });
}

void CCorvane2Dlg::ShowMessageLater(const std::string& text, unsigned style) {
    PostToWindow([text, style] { platform::ShowMessage(text, platform::LoadResString(ids::IDS_APP_NAME), style); });
}

void CCorvane2Dlg::AskForNewPin(bool defaultPinStands) {
    PostToWindow([this, defaultPinStands] {
        const std::string& defaultPin = m_Recorder->DefaultPin();
        // If the default PIN still stands, it serves as the old PIN and the user enters only a new
        // one; otherwise the dialog supplies both. Leaving either dialog without OK sends nothing.
        if (defaultPinStands) {
            CSetPin dlg(this, m_ExtendedFirmware);
            if (dlg.DoModal() == platform::IDOK) m_Recorder->SendPinChange(defaultPin, dlg.m_NewPIN);
        } else {
            CPINChangeDlg dlg(this, m_ExtendedFirmware, defaultPin);
            if (dlg.DoModal() == platform::IDOK) m_Recorder->SendPinChange(dlg.m_OldPIN, dlg.m_NewPIN);
        }
    });
}

// Creates the dialog on the first call and reuses it later, emptied so that rows of an earlier
// read do not mix with the new ones. On failure the member stays null, so the next call tries
// again.
bool CCorvane2Dlg::BeginTimerProgramme() {
    if (!m_pTimerProgrammeDlg) {
        CSetTimerDlg::Actions actions;
        actions.write = [this](const std::vector<recorder::TimerSlot>& rows) { m_Recorder->WriteTimerProgramme(rows); };
        actions.clearAll = [this](const std::vector<unsigned>& slots) { m_Recorder->ClearTimerSlots(slots); };
        actions.linesPending = [this] { return m_Recorder->TimerLinesPending(); };
        auto* dlg = new CSetTimerDlg(std::move(actions));
        if (!dlg->CreateHidden(this)) {
            dlg->Destroy();
            return false;
        }
        m_pTimerProgrammeDlg = dlg;
    }
    m_pTimerProgrammeDlg->ClearRows();
    return true;
}

void CCorvane2Dlg::ShowTimerSlot(const recorder::TimerSlot& slot, bool acknowledged) {
    if (!m_pTimerProgrammeDlg) return;
    // Slots count from 0 and rows from 1: slot 0 goes to row 1, slot 5 to row 6.
    const int row = static_cast<int>(slot.slot) + 1;
    // An acknowledged slot changes the row it already has; one that was read gets a new row.
    if (acknowledged)
        m_pTimerProgrammeDlg->UpdateRow(row, slot.start, slot.durationSeconds);
    else
        m_pTimerProgrammeDlg->AddRow(row, slot.start, slot.durationSeconds);
}

void CCorvane2Dlg::ShowTimerProgramme(const DateTime& recorderClock) {
    if (!m_pTimerProgrammeDlg) return;
    m_pTimerProgrammeDlg->SetDeviceTime(recorderClock);
    m_pTimerProgrammeDlg->SetAvailableTime(m_EstimatedRecordingSeconds);
    PostToWindow([this] {
        // The session may have ended while this was queued, and then the programme is not shown.
        if (!m_pTimerProgrammeDlg || !m_Link.SessionEstablished()) return;
        m_pTimerProgrammeDlg->CentreOnParent();
        m_pTimerProgrammeDlg->Show(true);
        m_pTimerProgrammeDlg->EnableRows(true);
    });
}

void CCorvane2Dlg::ShowTimerModeOptions() {
    PostToWindow([this] {
        if (!m_pTimerModeOptionsDlg || !m_Recorder->RecorderLocked()) return;
        // The programme dialog is hidden first so that the two are not open together.
        if (m_pTimerProgrammeDlg && m_pTimerProgrammeDlg->IsShown()) m_pTimerProgrammeDlg->Hide();
        m_pTimerModeOptionsDlg->ShowForTimerMode();
    });
}
