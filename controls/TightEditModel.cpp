/*
 * Cuts a text first and checks its characters second, falling back to the last text that passed.
 */
#include "controls/TightEditModel.h"

bool TightEditModel::AllAllowed(const std::wstring& text) const {
    if (m_allowed.empty())
        return true;
    return text.find_first_not_of(m_allowed) == std::wstring::npos;
}

bool TightEditModel::ValidateText(std::wstring& text) {
    // With a limit of 3 and only letters allowed, "abc7" is cut to "abc" and passes.
    if (m_maxLength > 0 && text.size() > static_cast<size_t>(m_maxLength))
        text.resize(static_cast<size_t>(m_maxLength));
    if (!AllAllowed(text)) {
        text = m_lastValid;
        return false;
    }
    m_lastValid = text;
    return true;
}

void TightEditModel::SetAllowedChars(std::wstring chars) {
    m_allowed = std::move(chars);
    if (!AllAllowed(m_lastValid))
        m_lastValid.clear();
}
