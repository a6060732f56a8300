/*
 * Keeps what a time line shows and turns it into pixel positions and texts on request. A model is
 * in time mode, with start, end and cursor as date-times, or in elapsed mode, with a length and a
 * cursor in milliseconds; the setters choose the mode and the getters follow it. Ticks go from
 * SpanSeconds through ComputeTimeLineTicks, which knows nothing of modes. Nothing is cached, so a
 * getter reflects the last setter call.
 */
#include "recordings/TimeLineModel.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace recordings {

namespace {

int64_t SecondsOf(const DateTime& t)
{
    return t.ToSeconds();
}

}  // namespace

TimeLineTicks ComputeTimeLineTicks(int width, int64_t seconds, int64_t firstHour)
{
    TimeLineTicks ticks;
    if (seconds <= 0 || width <= 0)
        return ticks;
    // Multiplies before it divides, in 64 bits, so that positions neither overflow nor gather
    // rounding error from tick to tick.
    const auto place = [&](std::vector<int>& out, int64_t first, int64_t period) {
        for (int64_t t = first; t <= seconds; t += period)
            out.push_back(static_cast<int>(int64_t{width} * t / seconds));
    };
    // A tick kind is drawn only where its test period takes more than 5 pixels. At width 800 and
    // 3600 seconds, 60 seconds take 13 pixels, so five-minute ticks appear; over 36000 seconds
    // they take 1 and are left out.
    if (int64_t{width} * 3600 / seconds > 5)
        place(ticks.hours, firstHour, 3600);
    if (int64_t{width} * 600 / seconds > 5)
        place(ticks.quarters, firstHour % 900, 900);
    if (int64_t{width} * 60 / seconds > 5)
        place(ticks.fives, firstHour % 300, 300);
    return ticks;
}

// A start at 14:20:30 gives 2370; modulo 900 that is 570, which is 14:30:00. A start on the full
// hour gives 3600, not 0.
int64_t FirstHourOffset(const DateTime& start) { return 3600 - 60 * start.Minute() - start.Second(); }

int64_t SecondsBetween(const DateTime& a, const DateTime& b) { return SecondsOf(b) - SecondsOf(a); }

std::string FormatDateTime(const DateTime& t, const char* format)
{
    if (!t.IsValid())
        return {};
    std::tm tm{};
    tm.tm_year = t.Year() - 1900;
    tm.tm_mon = t.Month() - 1;
    tm.tm_mday = t.Day();
    tm.tm_hour = t.Hour();
    tm.tm_min = t.Minute();
    tm.tm_sec = t.Second();
    // 1 January 1970 was a Thursday.
    const int64_t days = DateTime::DaysFromCivil(t.Year(), t.Month(), t.Day());
    // The remainder can be negative before 1970; adding 11 makes it positive, and day 0 gives 4,
    // Thursday.
    tm.tm_wday = static_cast<int>(((days % 7) + 11) % 7);
    tm.tm_yday = static_cast<int>(days - DateTime::DaysFromCivil(t.Year(), 1, 1));
    char out[128];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const std::size_t n = std::strftime(out, sizeof out, format, &tm);
    return std::string(out, n);
}

std::string FormatElapsed(int64_t ms)
{
    // Half a second is added before the division: 3661500 ms become 3662 seconds, shown as
    // 1:01:02.
    const int64_t seconds = (ms >= 0 ? ms + 500 : ms - 500) / 1000;
    const double hours = std::floor(static_cast<double>(seconds) / 3600.0);
    char out[64];
    std::snprintf(out, sizeof out, "%.0f:%02ld:%02ld", hours, static_cast<long>(seconds / 60 % 60),
                  static_cast<long>(seconds % 60));
    return out;
}

void TimeLineModel::SetStartTime(const std::optional<DateTime>& start, bool negative)
{
    if (negative) {
        m_timeMode = false;
        return;
    }
    m_startTime = start;
    m_cursorTime = start;
    // An end that is missing, invalid or before the new start moves to the start, so the span
    // begins at 0; a later end is kept.
    if (start && start->IsValid() && (!m_endTime || !m_endTime->IsValid() || SecondsBetween(*start, *m_endTime) < 0))
        m_endTime = start;
    m_timeMode = true;
}

void TimeLineModel::SetEnd(const std::optional<DateTime>& end) { m_endTime = end; }

void TimeLineModel::SetElapsedLength(std::optional<int64_t> ms)
{
    m_elapsedLength = ms;
    m_timeMode = false;
    m_cursorSpan.reset();
}

bool TimeLineModel::SetPositionTime(const std::optional<DateTime>& t)
{
    // Two empty optionals compare equal, so clearing an already empty cursor reports no change.
    if (t == m_cursorTime)
        return false;
    m_cursorTime = t;
    return true;
}

bool TimeLineModel::SetPositionSpan(std::optional<int64_t> ms)
{
    if (ms == m_cursorSpan)
        return false;
    m_cursorSpan = ms;
    return true;
}

int64_t TimeLineModel::SpanSeconds() const
{
    if (m_timeMode) {
        if (!m_startTime || !m_endTime || !m_startTime->IsValid() || !m_endTime->IsValid())
            return 0;
        return SecondsBetween(*m_startTime, *m_endTime);
    }
    return m_elapsedLength ? (*m_elapsedLength + 500) / 1000 : 0;
}

TimeLineTicks TimeLineModel::Ticks(int width) const
{
    const int64_t first = m_timeMode && m_startTime && m_startTime->IsValid() ? FirstHourOffset(*m_startTime) : 0;
    return ComputeTimeLineTicks(width, SpanSeconds(), first);
}

std::string TimeLineModel::LeftText() const
{
    if (m_timeMode)
        return m_startTime ? FormatDateTime(*m_startTime, "%H:%M:%S, %a ") : std::string();
    return m_elapsedLength ? std::string("00:00:00") : std::string();
}

std::string TimeLineModel::RightText() const
{
    if (m_timeMode)
        return m_endTime ? FormatDateTime(*m_endTime, "%H:%M:%S, %a ") : std::string();
    return m_elapsedLength ? FormatElapsed(*m_elapsedLength) : std::string();
}

std::string TimeLineModel::CentreText() const
{
    if (m_timeMode)
        return m_cursorTime ? FormatDateTime(*m_cursorTime, "%a, %d %b %Y, %H:%M:%S ") : std::string();
    return m_elapsedLength && m_cursorSpan ? FormatElapsed(*m_cursorSpan) : std::string();
}

}  // namespace recordings
