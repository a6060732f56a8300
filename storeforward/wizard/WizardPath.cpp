/*
 * Keeps the visited page indexes as a stack with the current page on top. NextTarget and
 * BackTarget only answer where a move would lead; MovedForward and MovedBack record it.
 */
#include "storeforward/wizard/WizardPath.h"

#include <algorithm>

namespace wizard {

void WizardPath::SetPageCount(int pageCount) {
    m_count = pageCount;
    m_path.clear();
}

void WizardPath::Start(int first) {
    m_path.clear();
    if (first >= 0 && first < m_count)
        m_path.push_back(first);
}

std::optional<int> WizardPath::NextTarget(int jump) const {
    if (!HasNext())
        return std::nullopt;
    if (jump >= 0 && jump < m_count && jump != Current())
        return jump;
    return Current() + 1;
}

std::optional<int> WizardPath::BackTarget(int jump) const {
    if (m_path.size() < 2 || IsLast(Current()))
        return std::nullopt;
    // The search stops short of the current page. On the path 0, 2, 5 of seven pages, a jump to 0
    // gives 0, while a jump to 3 or 5 gives 2.
    const auto end = m_path.end() - 1;
    if (jump >= 0 && std::find(m_path.begin(), end, jump) != end)
        return jump;
    return *(end - 1);
}

void WizardPath::MovedForward(int page) {
    if (page >= 0 && page < m_count)
        m_path.push_back(page);
}

void WizardPath::MovedBack(int page) {
    const auto it = std::find(m_path.begin(), m_path.end(), page);
    if (it != m_path.end())
        m_path.erase(it + 1, m_path.end());
}

bool WizardPath::Travelled(int page) const { return std::find(m_path.begin(), m_path.end(), page) != m_path.end(); }

}  // namespace wizard
