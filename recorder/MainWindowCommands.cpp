// Main window: the communications log entry point and command sending.
#include "recorder/Corvane2Dlg.h"

#include "platform/StringTable.h"
#include "platform/WxResources.h"

void CCorvane2Dlg::CreateCommsLog() {}
void CCorvane2Dlg::DestroyCommsLog() {}
void CCorvane2Dlg::WriteFirstLogLine() {}

void CCorvane2Dlg::AppendToCommsLog(const wxString& /*text*/) {}

void CCorvane2Dlg::LogStringId(int id) { AppendToCommsLog(platform::ResString(id) + "\r\n"); }

void CCorvane2Dlg::SendResetLine() {}
