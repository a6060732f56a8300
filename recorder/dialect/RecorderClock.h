#pragma once
// The recorder's clock: the TIME reply read strictly, the line that sets
// the clock, and the running copy kept between readings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/DateTime.h"

namespace recorder {

// The range the clock can be set to (the date picker's range).
inline constexpr int kClockFirstYear = 2000;
inline constexpr int kClockLastYear = 9000;

// The clock of "$V2,ACK,TIME,YYYYMMDD,HHMMSS" from its date and time
// fields; none unless they are exactly eight and six digits naming a real
// moment.
std::optional<DateTime> ParseRecorderClock(std::string_view date, std::string_view time);

// "$V2,TIME,YYYYMMDD,HHMMSS\r\n"; empty for a moment the recorder cannot be
// set to (invalid, before 2000-01-01 or after 9000-01-01 00:00:00).
std::string ClockSetLine(const DateTime& when);

// The clock a reading shows elapsedMs later, in whole seconds.
DateTime RunningClock(const DateTime& reading, int64_t elapsedMs);

// The computer's local calendar time now, in whole seconds.
DateTime ComputerClockNow();

// The texts of the clock dialog: "Fri, 17 May 2024" and "10:20:30".
std::string ClockDateText(const DateTime& t);
std::string ClockTimeText(const DateTime& t);

}  // namespace recorder
