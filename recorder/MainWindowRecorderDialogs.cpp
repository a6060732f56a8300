// Main window: replies that belong to the recorder's own dialogs (PIN and
// password, timer mode, VOX, memory check and format, test mode).
#include "recorder/Corvane2Dlg.h"

void CCorvane2Dlg::OnPasswordChallenge() {}
void CCorvane2Dlg::OnPasswordReply(bool /*accepted*/) {}
void CCorvane2Dlg::OnTimerModeOn() {}
void CCorvane2Dlg::OnTimerModeOff() {}
void CCorvane2Dlg::OnTimerProgramReply(int /*step*/) {}
void CCorvane2Dlg::OnVoxReply() {}
void CCorvane2Dlg::OnVoxRefused() {}
void CCorvane2Dlg::OnCheckReply() {}
void CCorvane2Dlg::OnFormatReply() {}
void CCorvane2Dlg::OnBadBlockReply(int /*part*/) {}
void CCorvane2Dlg::OnTestModeReply(bool /*accepted*/) {}
