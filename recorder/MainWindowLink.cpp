// Main window: opening, supervising and closing the link.
#include "recorder/Corvane2Dlg.h"

#include "recorder/MainWindowTimers.h"

void CCorvane2Dlg::OnTimerTick(int id) {
    switch (id) {
        case TimerReconnect:
            // No transport can be opened yet: try again on the next tick.
            break;
        default:
            platform::GetClock().KillTimer(this, id);
            break;
    }
}

void CCorvane2Dlg::CloseLink(bool /*reconnect*/) {}
bool CCorvane2Dlg::IsLinkOpen() const { return false; }
void CCorvane2Dlg::LeaveHighSpeed() {}
void CCorvane2Dlg::SetLinkNotifications(unsigned /*mask*/) {}
