/*
 * Runs a modal dialog through the prompt service and returns the answer recorded by EndWith.
 */
#include "common/PromptedDialog.h"

#include "platform/Prompt.h"

int CPromptedDialog::RunModal() {
    m_answer = platform::IDCANCEL;
    return platform::GetPrompt().RunDialog(GetTitle().utf8_string(), [this] {
        ShowModal();
        return m_answer;
    });
}

void CPromptedDialog::EndWith(int answer) {
    m_answer = answer;
    // EndModal is valid only during a modal loop; outside one, the recorded answer is enough.
    if (IsModal())
        EndModal(answer == platform::IDOK ? wxID_OK : wxID_CANCEL);
}
