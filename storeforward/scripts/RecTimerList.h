#pragma once
// The recording timers of a schedule list: at most ten, each a start and a
// duration, shown as "<start> for HH hours, MM mins, SS secs" (hours within
// a day). A timer's number on the recorder is its place in the list when
// the script is built, so removing one renumbers those after it.
#include <cstdint>
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace scripts {

struct RecTimerItem {
    int index = 0;  // the list position when it was added
    DateTime start;
    uint32_t seconds = 0;
    friend bool operator==(const RecTimerItem&, const RecTimerItem&) = default;
};

class RecTimerList {
public:
    static constexpr size_t kMaxTimers = 10;
    static constexpr int kMaxHours = 1499;

    // The start takes the date's day and the time's time of day. False
    // (nothing added) when the list is full, the start does not exist or a
    // part of the duration is outside 0-1499 hours, 0-59 minutes or seconds.
    bool AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds);
    // Nothing for an index outside the list.
    void RemoveTimer(size_t index);
    bool IsFull() const { return m_items.size() >= kMaxTimers; }
    const std::vector<RecTimerItem>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

    static std::string ItemText(const RecTimerItem& item);

private:
    std::vector<RecTimerItem> m_items;
};

}  // namespace scripts
