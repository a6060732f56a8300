/*
 * Plain rectangle arithmetic decides which controls a group box switches, with right and bottom
 * edges counted as outside.
 */
#include "controls/GroupBoxGeometry.h"

namespace {

bool ContainsPoint(const BoxRect& r, int px, int py) { return px >= r.x && px < r.Right() && py >= r.y && py < r.Bottom(); }

bool HoldsWhole(const BoxRect& outer, const BoxRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.Right() <= outer.Right() && inner.Bottom() <= outer.Bottom();
}

}  // namespace

bool RectsIntersect(const BoxRect& a, const BoxRect& b) {
    // An empty rectangle meets nothing; without this test one of zero width lying inside the other
    // would pass the comparisons below.
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
        return false;
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

bool IsInCheckableGroup(const BoxRect& box, const BoxRect& control) {
    return RectsIntersect(box, control) && !HoldsWhole(control, box);
}

bool IsInGroupCollection(const BoxRect& box, const BoxRect& control) {
    // The far corner is one past the last pixel: in a box from 0 to 100, a control at 60 is a
    // member with width 39 but not with width 40.
    return ContainsPoint(box, control.x, control.y) && ContainsPoint(box, control.Right(), control.Bottom());
}

std::vector<bool> CheckableGroupMembers(const BoxRect& box, const std::vector<GroupCandidate>& candidates) {
    std::vector<bool> members;
    members.reserve(candidates.size());
    for (const GroupCandidate& c : candidates)
        members.push_back(!c.excluded && IsInCheckableGroup(box, c.rect));
    return members;
}
