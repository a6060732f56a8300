// Main window: the communications log entry point and command sending.
#include "recorder/Corvane2Dlg.h"

#include "common/CommsLogDlg.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

void CCorvane2Dlg::AppendToCommsLog(const wxString& text) {
    if (m_pCommsLogDlg) m_pCommsLogDlg->AppendText(text);
}

void CCorvane2Dlg::LogStringId(int id) { AppendToCommsLog(platform::ResString(id) + "\r\n"); }

void CCorvane2Dlg::SendResetLine() {}
