#pragma once
// A calendar date and time of day without a time zone, as the wire forms of
// the devices carry them.
//
// Years run from 100 to 9999 (Gregorian calendar). A value built from parts
// outside their ranges (month 13, 31 April, second 60, ...) is invalid and
// keeps no parts. A default-constructed value is the zero date, 30 December
// 1899 at 00:00:00, which also stands for "no date" in values that carry only
// a time of day.
#include <cstdint>

class DateTime {
public:
    static constexpr int kZeroYear = 1899;
    static constexpr int kZeroMonth = 12;
    static constexpr int kZeroDay = 30;
    static constexpr int kMinYear = 100;
    static constexpr int kMaxYear = 9999;

    DateTime() = default;
    // Invalid when the parts do not name a real moment.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    static DateTime Invalid();
    // The time of day on the zero date.
    static DateTime TimeOfDay(int hour, int minute, int second);

    // Both return IsValid() afterwards; invalid parts leave the value invalid.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);
    bool SetTime(int hour, int minute, int second);

    bool IsValid() const { return m_valid; }
    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    // Days since 1 January 1970 of a (proleptic Gregorian) date, and back.
    static int64_t DaysFromCivil(int64_t year, int month, int day);
    static void CivilFromDays(int64_t days, int& year, int& month, int& day);
    // Seconds since 1970-01-01 00:00:00 of this value read as a calendar
    // time (no time zone), and back; FromSeconds is invalid outside the
    // supported years.
    int64_t ToSeconds() const;
    static DateTime FromSeconds(int64_t seconds);

    // Meaningless (0) on an invalid value.
    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    int Hour() const { return m_hour; }
    int Minute() const { return m_minute; }
    int Second() const { return m_second; }

    friend bool operator==(const DateTime&, const DateTime&) = default;

private:
    bool m_valid = true;
    int16_t m_year = kZeroYear;
    int8_t m_month = kZeroMonth;
    int8_t m_day = kZeroDay;
    int8_t m_hour = 0;
    int8_t m_minute = 0;
    int8_t m_second = 0;
};
