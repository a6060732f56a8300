// Main window: the recorder identification chain.
#include "recorder/Corvane2Dlg.h"

void CCorvane2Dlg::OnPong() {}
void CCorvane2Dlg::BeginSession() {}
void CCorvane2Dlg::RequestType() {}
void CCorvane2Dlg::OnVersionReply() {}
void CCorvane2Dlg::OnTypeReply() {}
void CCorvane2Dlg::OnFlashReply() {}
void CCorvane2Dlg::OnFreeReply() {}
void CCorvane2Dlg::OnTimeReply() {}
