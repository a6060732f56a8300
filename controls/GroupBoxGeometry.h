#pragma once
// Which controls a group box switches, decided by where they lie.
#include <vector>

struct BoxRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
};

bool RectsIntersect(const BoxRect& a, const BoxRect& b);

// A checkable group box switches the controls whose rectangle meets its
// own without holding the whole box (a box drawn around it is no member).
bool IsInCheckableGroup(const BoxRect& box, const BoxRect& control);

// A group collection switches the controls whose top-left and bottom-right
// corners both lie inside it (right and bottom edges exclusive).
bool IsInGroupCollection(const BoxRect& box, const BoxRect& control);

struct GroupCandidate {
    BoxRect rect;
    bool excluded = false;
};
// For each candidate, whether a checkable group box switches it.
std::vector<bool> CheckableGroupMembers(const BoxRect& box, const std::vector<GroupCandidate>& candidates);
// The state the members take: the title is checked and itself enabled.
constexpr bool CheckableGroupEnables(bool titleChecked, bool titleEnabled) { return titleChecked && titleEnabled; }
