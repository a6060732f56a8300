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
