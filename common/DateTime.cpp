/*
 * Checks calendar parts, keeps them in small fields and converts them to and from seconds since
 * 1970. The constructor and both setters go through SetDateTime, so the range check comes before
 * any narrowing. The seconds conversions rest on two day-count functions that work in 400-year
 * eras with years starting in March.
 */
#include "common/DateTime.h"

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

DateTime DateTime::Invalid() {
    DateTime d;
    d.SetDateTime(0, 0, 0, 0, 0, 0);
    return d;
}

DateTime DateTime::TimeOfDay(int hour, int minute, int second) {
    DateTime d;
    d.SetTime(hour, minute, second);
    return d;
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool DateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    const bool ok = year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
                    day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
                    minute <= 59 && second >= 0 && second <= 59;
    *this = DateTime();
    // The reset above has already zeroed the time; clearing the date as well makes all invalid
    // values compare equal.
    m_valid = ok;
    if (!ok) {
        m_year = m_month = m_day = 0;
        return false;
    }
    m_year = static_cast<int16_t>(year);
    m_month = static_cast<int8_t>(month);
    m_day = static_cast<int8_t>(day);
    m_hour = static_cast<int8_t>(hour);
    m_minute = static_cast<int8_t>(minute);
    m_second = static_cast<int8_t>(second);
    return true;
}

bool DateTime::SetTime(int hour, int minute, int second) {
    return SetDateTime(kZeroYear, kZeroMonth, kZeroDay, hour, minute, second);
}

int64_t DateTime::DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1 January 1970 becomes year 1969 in era 4 with doe 135080; 4 * 146097 + 135080 - 719468 is
    // 0.
    return era * 146097 + doe - 719468;
}

void DateTime::CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int64_t DateTime::ToSeconds() const {
    return DaysFromCivil(m_year, m_month, m_day) * 86400 + m_hour * 3600 + m_minute * 60 + m_second;
}

DateTime DateTime::FromSeconds(int64_t seconds) {
    // Rounds down for negative input: -1 gives day -1 and 86399 seconds into it, which is
    // 1969-12-31 23:59:59.
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t inDay = seconds - days * 86400;
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    return DateTime(year, month, day, static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                    static_cast<int>(inDay % 60));
}
