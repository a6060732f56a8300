#pragma once
// The wall-clock date and time in the user's time zone, and the turning of
// a local date and time into calendar seconds (since 1970-01-01 00:00:00
// UTC) and back with the system's local-time rules, daylight saving
// included.
#include <cstdint>
#include <ctime>

namespace platform {

std::tm LocalTimeNow();

// Calendar seconds of this moment.
int64_t UtcSecondsNow();
// The calendar seconds of a local date and time (month 1-12). A local time
// that a daylight-saving change skips or repeats is resolved by the rules
// (the daylight flag is left to them). False when the C library cannot
// represent the moment.
bool LocalToUtcSeconds(int year, int month, int day, int hour, int minute, int second, int64_t& seconds);
// The local date and time of calendar seconds (tm_year counts from 1900,
// tm_mon from 0); false when the C library cannot represent it.
bool UtcSecondsToLocal(int64_t seconds, std::tm& local);
// Re-reads the time-zone rules (after TZ changed).
void ReloadTimeZone();

}  // namespace platform
