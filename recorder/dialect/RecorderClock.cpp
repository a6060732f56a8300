/*
 * Converts between the recorder's date and time fields and DateTime, and moves a reading on by
 * elapsed time. ParseRecorderClock gives none and ClockSetLine an empty text for a moment they
 * refuse, so callers must test the result before using it.
 */
#include "recorder/dialect/RecorderClock.h"

#include <algorithm>
#include <ctime>

#include "platform/Format.h"
#include "platform/LocalTime.h"
#include "recordings/TimeLineModel.h"

namespace recorder {

namespace {

bool Digits(std::string_view text, size_t count) {
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Number(std::string_view text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

}  // namespace

std::optional<DateTime> ParseRecorderClock(std::string_view date, std::string_view time) {
    // Number reads at fixed offsets without checking bounds or characters, so both tests must come
    // first.
    if (!Digits(date, 8) || !Digits(time, 6)) return std::nullopt;
    const DateTime clock(Number(date, 0, 4), Number(date, 4, 2), Number(date, 6, 2), Number(time, 0, 2),
                         Number(time, 2, 2), Number(time, 4, 2));
    if (!clock.IsValid()) return std::nullopt;
    return clock;
}

std::string ClockSetLine(const DateTime& when) {
    // Of the last year only the first second is allowed: 9000-01-01 00:00:00 passes, one second
    // later does not.
    if (!when.IsValid() || when.Year() < kClockFirstYear || when.ToSeconds() > DateTime(kClockLastYear, 1, 1).ToSeconds())
        return {};
    return platform::StrPrintf("$V2,TIME,%04d%02d%02d,%02d%02d%02d\r\n", when.Year(), when.Month(), when.Day(),
                               when.Hour(), when.Minute(), when.Second());
}

DateTime RunningClock(const DateTime& reading, int64_t elapsedMs) {
    if (!reading.IsValid()) return reading;
    // The division drops part seconds, so 1999 ms adds 1 second. Pass the whole time since the
    // reading; adding short steps one after another would lose the fractions.
    return DateTime::FromSeconds(reading.ToSeconds() + elapsedMs / 1000);
}

DateTime ComputerClockNow() {
    const std::tm now = platform::LocalTimeNow();
    // A tm counts years from 1900 and months from 0, and its seconds may reach 60 in a leap
    // second, hence the cap at 59.
    return DateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                    std::min(now.tm_sec, 59));
}

std::string ClockDateText(const DateTime& t) { return recordings::FormatDateTime(t, "%a, %d %b %Y"); }

std::string ClockTimeText(const DateTime& t) { return recordings::FormatDateTime(t, "%H:%M:%S"); }

}  // namespace recorder
