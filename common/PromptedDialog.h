#pragma once
// A modal dialog of the program run through the prompt service, so that a
// test answers it in place of the user. The dialog ends itself with EndWith.
#include <wx/dialog.h>

class CPromptedDialog : public wxDialog {
protected:
    // Shows the dialog modally: IDOK or IDCANCEL as EndWith gave it
    // (IDCANCEL when the user closed it otherwise).
    int RunModal();
    void EndWith(int answer);

private:
    int m_answer = 0;
};
