/*
 * Ends a dialog's work before hiding its window; StopActivity runs even when the window is null or
 * already hidden.
 */
#include "integrations/IntegrationsDlg.h"

#include <wx/window.h>

void CIntegrationsDlg::Close() {
    StopActivity();
    wxWindow* window = IntegrationWindow();
    if (window && window->IsShown()) window->Hide();
}

void CloseIntegrationDialogs(std::initializer_list<CIntegrationsDlg*> dialogs) {
    for (CIntegrationsDlg* dialog : dialogs)
        if (dialog) dialog->Close();
}
