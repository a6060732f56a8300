#pragma once
// The recorder's timer programme on the wire: the lines that read it, set
// and clear its slots and switch timer mode, the slot lines it lists and
// acknowledges, and the arithmetic of the schedule dialog (durations, the
// time the pending slots still need, the span texts).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/DateTime.h"

namespace recorder {

// Slots 0 to 18 have a row in the schedule dialog (rows 1 to 19).
inline constexpr unsigned kTimerSlots = 19;
// The duration spins: hours 0 to 1500, minutes and seconds 0 to 59.
inline constexpr uint32_t kMaxTimerHours = 1500;
inline constexpr uint32_t kMaxTimerSeconds = kMaxTimerHours * 3600 + 59 * 60 + 59;
// The start pickers' range.
inline constexpr int kFirstTimerYear = 2000;
inline constexpr int kLastTimerYear = 9000;

inline constexpr const char* kTimerProgramReadLine = "$V2,TMR,PGM\r\n";
inline constexpr const char* kTimerModeOnLine = "$V2,TMR,ON\r\n";
inline constexpr const char* kTimerModeOffLine = "$V2,TMR,OFF\r\n";
inline constexpr const char* kClockReadLine = "$V2,TIME\r\n";

struct TimerSlot {
    unsigned slot = 0;
    DateTime start;
    uint32_t durationSeconds = 0;
    friend bool operator==(const TimerSlot&, const TimerSlot&) = default;
};

// "$V2,TMR,PGM,<slot>,<YYYYMMDD>,<HHMMSS>,<seconds>\r\n", digits in the
// classic form whatever the locale; empty when start is not a valid moment
// within the pickers' range.
std::string TimerSlotLine(unsigned slot, const DateTime& start, uint32_t durationSeconds);
// The set line that clears a slot: 1 January 2000, midnight, 0 seconds.
std::string TimerSlotClearLine(unsigned slot);

// A listed ("$V2,MSG,TMR,PGM,...") or acknowledged ("$V2,ACK,TMR,PGM,...")
// slot line: field 4 the slot, 5 the date as eight digits, 6 the time as six
// digits, 7 the duration in seconds. None when a field is missing, not all
// digits, names no real moment, lies outside the pickers' range, or the
// duration exceeds what the spins can show.
std::optional<TimerSlot> ParseTimerSlotLine(std::string_view line);
// A set line as TimerSlotLine makes it (slot in field 3), read back the same way.
std::optional<TimerSlot> ParseTimerSetLine(std::string_view line);

struct DurationParts {
    uint32_t hours = 0, minutes = 0, seconds = 0;
};
DurationParts SplitDuration(uint32_t seconds);
// Seconds of a duration typed into the spins; none when a part lies
// outside its spin's range.
std::optional<uint32_t> DurationFromParts(long hours, long minutes, long seconds);

// What a slot still has to record at clock (seconds of DateTime::ToSeconds):
// nothing for a duration of 0 or a slot that has ended; its remainder for a
// slot that has begun; else its whole duration.
int64_t SecondsStillToRecord(const DateTime& start, uint32_t durationSeconds, int64_t clockSeconds);

// The recorder's clock as the schedule dialog shows it:
// "Fri, 17 May 2024, 10:20:30", in English whatever the locale.
std::string FormatRecorderClock(const DateTime& clock);

// "HH:MM:SS" of total hours, minutes and seconds (hours may exceed 99),
// with "-" in front when negative.
std::string FormatSpan(int64_t seconds);

}  // namespace recorder
