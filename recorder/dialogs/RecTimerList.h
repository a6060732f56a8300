#pragma once
// A list of at most ten recording timers (start and duration), as the
// script wizard's schedule page keeps them; CRecTimerListBox shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace recorder {

struct RecTimerItem {
    int index = 0;  // the list position when it was added
    DateTime start;
    uint32_t durationSeconds = 0;
};

class RecTimerList {
public:
    static constexpr int kMaxTimers = 10;

    // The start takes date's day and time's time of day. False when the list
    // is full or a part of the duration is negative.
    bool AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds);
    bool IsFull() const { return Count() >= kMaxTimers; }
    int Count() const { return static_cast<int>(m_Items.size()); }
    // Null when there is no such entry.
    const RecTimerItem* GetTimer(int index) const;
    void RemoveTimer(int index);

    // "<start> for HH hours, MM mins, SS secs", the hours counted in full
    // (25 hours show as 25).
    static std::string ItemText(const RecTimerItem& item);

private:
    std::vector<RecTimerItem> m_Items;
};

}  // namespace recorder
