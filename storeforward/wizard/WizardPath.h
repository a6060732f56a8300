#pragma once
// The way through a wizard's pages, by page index in sheet order. Next goes
// to the neighbouring page or jumps ahead; Back retraces the pages actually
// passed, so a page that a jump skipped is never reached by Back and never
// counts as travelled. The last page is an end: neither Back nor Next
// leaves it except by finishing.
#include <optional>
#include <vector>

namespace wizard {

class WizardPath {
public:
    explicit WizardPath(int pageCount = 0) : m_count(pageCount) {}

    void SetPageCount(int pageCount);
    int PageCount() const { return m_count; }
    // A new run from page first.
    void Start(int first);
    bool Started() const { return !m_path.empty(); }
    int Current() const { return m_path.empty() ? -1 : m_path.back(); }

    // Where Next leads: the page `jump` (any index, -1 for the neighbour),
    // none from the last page (Next there finishes).
    std::optional<int> NextTarget(int jump = -1) const;
    // Where Back leads: the page `jump` when it stands on the path before
    // the current page, otherwise the page before the current one on the
    // path; none on the first and on the last page.
    std::optional<int> BackTarget(int jump = -1) const;
    // The move has happened: forward appends, back cuts the path after page.
    void MovedForward(int page);
    void MovedBack(int page);

    bool IsLast(int page) const { return page == m_count - 1; }
    bool HasNext() const { return Started() && !IsLast(Current()); }
    bool HasBack() const { return BackTarget().has_value(); }
    // On the path from the first page to the current one.
    bool Travelled(int page) const;
    const std::vector<int>& Path() const { return m_path; }

private:
    int m_count;
    std::vector<int> m_path;
};

}  // namespace wizard
