// Main window: the configuration dialog.
#include "recorder/Corvane2Dlg.h"

#include "platform/Prompt.h"
#include "platform/StringTable.h"

// Ignores its argument and only shows a message; no setting is read or written here.
void CCorvane2Dlg::RunConfiguration(bool /*firstUse*/) {
    platform::ShowMessage("Choose the link and the download and WAV folders in the configuration.",
                          platform::LoadResString(146), platform::MB_ICONINFORMATION);
}
