// Main window: replies that belong to the recorder's own dialogs (PIN and
// password, timer mode, VOX, memory check and format, test mode).
#include "recorder/app/Corvane2Dlg.h"

#include <wx/menu.h>

#include <cctype>

#include "common/TextHelpers.h"
#include "recorder/app/MainWindowTimers.h"

void CCorvane2Dlg::OnPasswordChallenge() {}
void CCorvane2Dlg::OnPasswordReply(bool /*accepted*/) {}
void CCorvane2Dlg::OnTimerModeOn() {}
void CCorvane2Dlg::OnTimerModeOff() {}
void CCorvane2Dlg::OnTimerProgramReply(int /*step*/) {}

void CCorvane2Dlg::OnVoxReply() {
    platform::GetClock().KillTimer(this, TimerVox);
    m_VoxSupported = true;
    m_VoxQueryPending = false;
    std::string state = GetField(m_CurrentReply, 3);
    for (char& c : state) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The VOX submenu sits at position 5 of the recorder menu.
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->GetMenuCount() > 1) {
        wxMenu* recorderMenu = bar->GetMenu(1);
        if (recorderMenu->GetMenuItemCount() > 5) {
            wxMenuItem* item = recorderMenu->FindItemByPosition(5);
            item->Enable(true);
            if (wxMenu* vox = item->GetSubMenu(); vox && vox->GetMenuItemCount() >= 2) {
                wxMenuItem* off = vox->FindItemByPosition(0);
                wxMenuItem* on = vox->FindItemByPosition(1);
                if (off->IsCheckable()) off->Check(state != "ON");
                if (on->IsCheckable()) on->Check(state == "ON");
            }
        }
    }
    UpdateControls();
    CheckInterruptedDownload();
}

void CCorvane2Dlg::OnVoxRefused() {
    platform::GetClock().KillTimer(this, TimerVox);
    m_VoxSupported = false;
    m_VoxQueryPending = false;
    LogStringId(38022);
    CheckInterruptedDownload();
    ResumePolling();
}

void CCorvane2Dlg::OnCheckReply() {}
void CCorvane2Dlg::OnFormatReply() {}
void CCorvane2Dlg::OnBadBlockReply(int /*part*/) {}
void CCorvane2Dlg::OnTestModeReply(bool /*accepted*/) {}
