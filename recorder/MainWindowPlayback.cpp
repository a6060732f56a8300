// Main window: playback of recordings and WAV files.
#include "recorder/Corvane2Dlg.h"

void CCorvane2Dlg::UpdatePlayButtons() {}
void CCorvane2Dlg::ClosePlaybackUnlessLocal() {}
void CCorvane2Dlg::CloseMciPlayer() {}
