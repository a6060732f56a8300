/*
 * Stores summary lines in the order added; a seventh is refused until one is dropped, and Lines
 * returns copies without their pages.
 */
#include "storeforward/wizard/WizardSummary.h"

namespace wizard {

bool WizardSummary::Add(std::string line, int page) {
    if (m_entries.size() >= kMaxLines)
        return false;
    m_entries.push_back({std::move(line), page});
    return true;
}

std::vector<std::string> WizardSummary::Lines() const {
    std::vector<std::string> lines;
    for (const Entry& e : m_entries)
        lines.push_back(e.line);
    return lines;
}

}  // namespace wizard
