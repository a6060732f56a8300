// Main window: the recording list and device profiles.
#include "recorder/Corvane2Dlg.h"

void CCorvane2Dlg::SetUpRecordingList() {}
void CCorvane2Dlg::LoadDeviceProfiles() {}
