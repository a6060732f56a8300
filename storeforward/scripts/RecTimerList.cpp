/*
 * Keeps the timers of a schedule and formats them for display. AddTimer checks all its input
 * before it changes the list, so a refused timer leaves no trace.
 */
#include "storeforward/scripts/RecTimerList.h"

#include <cstdio>

namespace scripts {

namespace {

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

}  // namespace

bool RecTimerList::AddTimer(const DateTime& date, const DateTime& time, int hours, int minutes, int seconds) {
    if (IsFull() || !date.IsValid() || !time.IsValid())
        return false;
    if (hours < 0 || hours > kMaxHours || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return false;
    const DateTime start(date.Year(), date.Month(), date.Day(), time.Hour(), time.Minute(), time.Second());
    if (!start.IsValid())
        return false;
    // The largest duration, 1499:59:59, is 5399999 seconds, which fits both the int arithmetic and
    // the stored type.
    const auto duration = static_cast<uint32_t>(hours * 3600 + minutes * 60 + seconds);
    m_items.push_back({static_cast<int>(m_items.size()), start, duration});
    return true;
}

// The index stored in each remaining item is not updated, so after a removal it can differ from
// the item's position.
void RecTimerList::RemoveTimer(size_t index) {
    if (index < m_items.size())
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string RecTimerList::ItemText(const RecTimerItem& item) {
    const DateTime& s = item.start;
    // 1970-01-01 was a Thursday.
    const int64_t days = DateTime::DaysFromCivil(s.Year(), s.Month(), s.Day());
    // days % 7 can be negative before 1970, from -6 to 6; adding 11 keeps the sum positive. Day 0
    // gives 11 % 7 = 4, Thursday, and day -1 gives 10 % 7 = 3, Wednesday.
    const int weekday = static_cast<int>(((days % 7) + 11) % 7);
    char text[160];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d %02d:%02d:%02d for %02u hours, %02u mins, %02u secs",
                  kDayNames[weekday], kMonthNames[s.Month() - 1], s.Day(), s.Year(), s.Hour(), s.Minute(),
                  s.Second(), item.seconds / 3600 % 24, item.seconds / 60 % 60, item.seconds % 60);
    return text;
}

}  // namespace scripts
