/*
 * Writes and reads the timer slot lines and does the duration arithmetic around them.
 * TimerSlotLine builds a set line, and both public parsers hand over to ParseSlotFields, differing
 * only in where the slot field stands. Writing and reading apply the same InPickerRange test, so a
 * start that cannot be written is not accepted back either. The remaining functions convert, sum
 * up or format durations and moments without any shared state.
 */
#include "recorder/dialect/TimerProgramme.h"

#include <algorithm>
#include <cinttypes>

#include "common/TextHelpers.h"
#include "platform/Format.h"
#include "recorder/dialect/RecordingListing.h"

namespace recorder {

namespace {

// Unlike a plain digit loop this refuses an empty text, on which std::stoul would throw.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digits(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

bool InPickerRange(const DateTime& start) {
    // Of the last year only 1 January is in range, at any time of day.
    return start.IsValid() && start.Year() >= kFirstTimerYear &&
           (start.Year() < kLastTimerYear || (start.Year() == kLastTimerYear && start.Month() == 1 && start.Day() == 1));
}

}  // namespace

std::string TimerSlotLine(unsigned slot, const DateTime& start, uint32_t durationSeconds) {
    if (!InPickerRange(start)) return {};
    return platform::StrPrintf("$V2,TMR,PGM,%u,%04d%02d%02d,%02d%02d%02d,%" PRIu32 "\r\n", slot, start.Year(),
                               start.Month(), start.Day(), start.Hour(), start.Minute(), start.Second(),
                               durationSeconds);
}

// The clearing date is the first day of the range, so it passes the range test and a line is
// produced.
std::string TimerSlotClearLine(unsigned slot) { return TimerSlotLine(slot, DateTime(kFirstTimerYear, 1, 1), 0); }

namespace {

std::optional<TimerSlot> ParseSlotFields(std::string_view line, int16_t first) {
    const std::string slotText = GetField(line, first), date = GetField(line, first + 1),
                      time = GetField(line, first + 2), duration = GetField(line, first + 3);
    // The length limits keep std::stoul from overflowing: at most 99999 for the slot and 999999999
    // for the duration. A non-empty value after the duration also refuses the line.
    if (!AllDigits(slotText) || slotText.size() > 5 || date.size() != 8 || !AllDigits(date) || time.size() != 6 ||
        !AllDigits(time) || !AllDigits(duration) || duration.size() > 9 || !GetField(line, first + 4).empty())
        return std::nullopt;
    TimerSlot out;
    // The number is not held against kTimerSlots, so a caller that uses it as a row index has to
    // check it.
    out.slot = static_cast<unsigned>(std::stoul(slotText));
    out.start = DateTime(Digits(date, 0, 4), Digits(date, 4, 2), Digits(date, 6, 2), Digits(time, 0, 2),
                         Digits(time, 2, 2), Digits(time, 4, 2));
    const unsigned long seconds = std::stoul(duration);
    // The largest duration accepted is 1500 * 3600 + 59 * 60 + 59 = 5403599 seconds.
    if (!InPickerRange(out.start) || seconds > kMaxTimerSeconds) return std::nullopt;
    out.durationSeconds = static_cast<uint32_t>(seconds);
    return out;
}

}  // namespace

std::optional<TimerSlot> ParseTimerSlotLine(std::string_view line) { return ParseSlotFields(line, 4); }

// The line end that TimerSlotLine adds is cut off first, as it would otherwise follow the duration
// digits.
std::optional<TimerSlot> ParseTimerSetLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return ParseSlotFields(line, 3);
}

DurationParts SplitDuration(uint32_t seconds) {
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds.
    return DurationParts{seconds / 3600, seconds % 3600 / 60, seconds % 60};
}

std::optional<uint32_t> DurationFromParts(long hours, long minutes, long seconds) {
    // Checking the parts first bounds the sum, so it fits even a 32-bit long.
    if (hours < 0 || hours > static_cast<long>(kMaxTimerHours) || minutes < 0 || minutes > 59 || seconds < 0 ||
        seconds > 59)
        return std::nullopt;
    return static_cast<uint32_t>(hours * 3600 + minutes * 60 + seconds);
}

int64_t SecondsStillToRecord(const DateTime& start, uint32_t durationSeconds, int64_t clockSeconds) {
    if (durationSeconds == 0 || !start.IsValid()) return 0;
    const int64_t begin = start.ToSeconds();
    const int64_t end = begin + durationSeconds;
    if (end <= clockSeconds) return 0;
    // For a begin of 1000 and a duration of 600, a clock of 900 or 1000 gives 600, 1200 gives 400,
    // and 1600 has already returned 0 above.
    return clockSeconds > begin ? end - clockSeconds : durationSeconds;
}

std::string FormatRecorderClock(const DateTime& clock) {
    std::string text = FormatListingStart(clock);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string FormatSpan(int64_t seconds) {
    const bool negative = seconds < 0;
    // Adding 1 before negating avoids overflow for the lowest int64_t, whose positive counterpart
    // does not exist. For -5 this gives 4 + 1 = 5 and the text "-00:00:05".
    const uint64_t s = negative ? static_cast<uint64_t>(-(seconds + 1)) + 1 : static_cast<uint64_t>(seconds);
    return platform::StrPrintf("%s%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64, negative ? "-" : "", s / 3600, s / 60 % 60,
                               s % 60);
}

}  // namespace recorder
