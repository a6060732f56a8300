#pragma once
// What the time line shows: tick positions along its width and its three
// texts (start, cursor, end), as absolute date-times or as elapsed times.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/DateTime.h"

namespace recordings {

struct TimeLineTicks {
    std::vector<int> hours;     // x of each hour tick (drawn at x and x + 1)
    std::vector<int> quarters;  // 15-minute ticks
    std::vector<int> fives;     // 5-minute ticks
};

// Ticks across width pixels for a span of seconds. firstHour is the offset
// of the first hour tick (0 in elapsed mode); the smaller ticks start at it
// modulo their period. No ticks for a span of 0 or less.
TimeLineTicks ComputeTimeLineTicks(int width, int64_t seconds, int64_t firstHour);
// The offset of the next full hour after a start time.
int64_t FirstHourOffset(const DateTime& start);
// Whole seconds from a to b (negative when b is earlier).
int64_t SecondsBetween(const DateTime& a, const DateTime& b);

// strftime-style formatting of a date-time (%H %M %S %a %d %b %Y); empty for an invalid value.
std::string FormatDateTime(const DateTime& t, const char* format);
// "%.0f:%02ld:%02ld": whole hours, minutes and seconds, rounded to the nearest second.
std::string FormatElapsed(int64_t ms);

class TimeLineModel {
public:
    // Only a start of 0 or more is taken (and enters time mode); a negative
    // one switches to elapsed mode.
    void SetStartTime(const std::optional<DateTime>& start, bool negative = false);
    void SetEnd(const std::optional<DateTime>& end);
    void SetElapsedLength(std::optional<int64_t> ms);
    // false when the value equals the one shown.
    bool SetPositionTime(const std::optional<DateTime>& t);
    bool SetPositionSpan(std::optional<int64_t> ms);

    bool IsTimeMode() const { return m_timeMode; }
    // The span shown, in whole seconds (rounded).
    int64_t SpanSeconds() const;
    TimeLineTicks Ticks(int width) const;
    std::string LeftText() const;
    std::string CentreText() const;
    std::string RightText() const;

private:
    bool m_timeMode = false;
    std::optional<int64_t> m_cursorSpan;
    std::optional<int64_t> m_elapsedLength;
    std::optional<DateTime> m_cursorTime;
    std::optional<DateTime> m_endTime;
    std::optional<DateTime> m_startTime;
};

}  // namespace recordings
