// Main window: menus and control state.
#include "recorder/Corvane2Dlg.h"

void CCorvane2Dlg::UpdateControls() {}
void CCorvane2Dlg::CloseAllPages() {}
