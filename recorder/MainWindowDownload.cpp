// Main window: recorder downloads.
#include "recorder/Corvane2Dlg.h"

void CCorvane2Dlg::AllocateCompareBuffer() {}
void CCorvane2Dlg::FreeCompareBuffer() {}
