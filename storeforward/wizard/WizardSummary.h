#pragma once
// The lines a wizard's completion page lists, one per thing the wizard did,
// each kept with the page that added it so that going back past that page
// takes its line away again.
#include <string>
#include <vector>

namespace wizard {

class WizardSummary {
public:
    static constexpr size_t kMaxLines = 6;

    // False (the line dropped) when kMaxLines are held already.
    bool Add(std::string line, int page = -1);
    // Drops the lines of `page` and of every page for which `gone` holds.
    template <typename Gone>
    void DropLines(int page, Gone gone) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.page == page || (e.page >= 0 && gone(e.page)); });
    }
    void Clear() { m_entries.clear(); }
    std::vector<std::string> Lines() const;

private:
    struct Entry {
        std::string line;
        int page;
    };
    std::vector<Entry> m_entries;
};

}  // namespace wizard
