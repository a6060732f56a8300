/*
 * Converts between wxDateTime, which counts months from 0, and DateTime, which counts them from 1:
 * March is 2 in the one and 3 in the other.
 */
#include "common/WxDateTime.h"

DateTime DateFromWx(const wxDateTime& value, const DateTime& fallback) {
    if (!value.IsValid()) return fallback;
    return DateTime(value.GetYear(), static_cast<int>(value.GetMonth()) + 1, value.GetDay());
}

wxDateTime WxFromDate(const DateTime& date, const DateTime& fallback) {
    const DateTime& d = date.IsValid() ? date : fallback;
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d.Day()), static_cast<wxDateTime::Month>(d.Month() - 1),
                      d.Year());
}
