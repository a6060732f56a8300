/*
 * Wraps the C library's clock and calendar calls, which share the process-wide time-zone rules
 * that ReloadTimeZone reads again.
 */
#include "platform/LocalTime.h"

namespace platform {

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

int64_t UtcSecondsNow() { return static_cast<int64_t>(std::time(nullptr)); }

bool LocalToUtcSeconds(int year, int month, int day, int hour, int minute, int second, int64_t& seconds) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    // -1 is both the failure and one second before the epoch; a failed call
    // leaves tm_wday as it was.
    t.tm_wday = -1;
    // mktime carries fields that are out of range over instead of failing, so 31 April becomes 1
    // May.
    const std::time_t result = std::mktime(&t);
    if (result == static_cast<std::time_t>(-1) && t.tm_wday == -1)
        return false;
    seconds = static_cast<int64_t>(result);
    return true;
}

bool UtcSecondsToLocal(int64_t seconds, std::tm& local) {
    const std::time_t value = static_cast<std::time_t>(seconds);
    return ::localtime_r(&value, &local) != nullptr;
}

void ReloadTimeZone() { ::tzset(); }

}  // namespace platform
