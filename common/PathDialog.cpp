/*
 * Asks for a folder again and again until MakeSurePathExists accepts one or the user cancels the
 * chooser.
 */
#include "common/PathDialog.h"

#include <utility>

#include <wx/toplevel.h>
#include <wx/window.h>

#include "common/FolderNameRules.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

CPathDialog::CPathDialog(std::string caption, std::string prompt, std::string initialFolder,
                         wxWindow* parent)
    : m_caption(std::move(caption)),
      m_prompt(std::move(prompt)),
      m_initial(std::move(initialFolder)),
      m_owner(parent ? wxGetTopLevelParent(parent) : nullptr) {}

int CPathDialog::DoModal() {
    // Reset for each run, so that cancelling a second run does not report the first one's success.
    // The path from an earlier run stays in m_path.
    m_ok = false;
    // The folder chooser has a title only: the caption when there is one.
    const std::string& title = m_caption.empty() ? m_prompt : m_caption;
    std::string start = m_initial.empty() ? platform::CurrentFolder() : m_initial;
    for (;;) {
        const std::optional<std::string> chosen = platform::GetPrompt().ChooseFolder(title, start);
        if (!chosen)
            break;
        if (MakeSurePathExists(*chosen) == 0) {
            m_path = *chosen;
            m_ok = true;
            break;
        }
        // The refused folder becomes the next starting point, so the user can correct it.
        start = *chosen;
    }
    return m_ok ? platform::IDOK : -1;
}
