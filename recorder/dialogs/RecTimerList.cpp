/*
 * Keeps timers in the order they were added and turns each into a line of text. A duration is
 * stored as a single count of seconds, so parts above 59 are carried over when it is shown.
 * Positions shift down after a removal, while the index stored in an item stays as it was.
 */
#include "recorder/dialogs/RecTimerList.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>

#include "platform/Format.h"
#include "recorder/dialect/TimerProgramme.h"

namespace recorder {

bool RecTimerList::AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds) {
    if (IsFull() || hours < 0 || minutes < 0 || seconds < 0) return false;
    RecTimerItem item;
    item.index = Count();
    item.start = DateTime(date.Year(), date.Month(), date.Day(), time.Hour(), time.Minute(), time.Second());
    // Summed in 64 bits because large hours would overflow an int, then capped at the largest
    // 32-bit value. 1 hour, 90 minutes and 5 seconds give 9005, which ItemText shows as 02 hours,
    // 30 mins, 05 secs.
    const int64_t total = int64_t{hours} * 3600 + int64_t{minutes} * 60 + seconds;
    item.durationSeconds = static_cast<uint32_t>(std::min<int64_t>(total, UINT32_MAX));
    m_Items.push_back(item);
    return true;
}

const RecTimerItem* RecTimerList::GetTimer(int index) const {
    return index >= 0 && index < Count() ? &m_Items[static_cast<size_t>(index)] : nullptr;
}

void RecTimerList::RemoveTimer(int index) {
    if (index >= 0 && index < Count()) m_Items.erase(m_Items.begin() + index);
}

std::string RecTimerList::ItemText(const RecTimerItem& item) {
    const uint32_t s = item.durationSeconds;
    return FormatRecorderClock(item.start) +
           platform::StrPrintf(" for %02" PRIu32 " hours, %02" PRIu32 " mins, %02" PRIu32 " secs", s / 3600,
                               s / 60 % 60, s % 60);
}

}  // namespace recorder
