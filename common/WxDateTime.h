#pragma once
// The dates of the date pickers as the program's calendar dates, and back.
#include <wx/datetime.h>

#include "common/DateTime.h"

// The date part of a picker's value; fallback when the picker holds none.
DateTime DateFromWx(const wxDateTime& value, const DateTime& fallback);
// A date as a picker takes it (midnight); fallback's date when it is invalid.
wxDateTime WxFromDate(const DateTime& date, const DateTime& fallback);
