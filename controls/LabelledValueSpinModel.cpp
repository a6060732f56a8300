/*
 * Lookups outside the list give an empty result instead of failing, and steps are held at its
 * ends.
 */
#include "controls/LabelledValueSpinModel.h"

std::optional<int> LabelledValueSpinModel::ValueAt(int index) const {
    if (index < 0 || index >= Count())
        return std::nullopt;
    return m_items[static_cast<size_t>(index)].value;
}

std::wstring LabelledValueSpinModel::LabelAt(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return m_items[static_cast<size_t>(index)].label;
}

int LabelledValueSpinModel::Step(int pos, int delta) const {
    // The sum is formed in a wider type so that it cannot overflow.
    const long long next = static_cast<long long>(pos) + delta;
    if (delta <= 0)
        return next < 0 ? 0 : static_cast<int>(next);
    const int last = Count() - 1;
    // With three items, a step up from 2 stays at 2; an empty list gives 0.
    return next > last ? (last < 0 ? 0 : last) : static_cast<int>(next);
}
