#pragma once
// Reply-line fields, strict number parsing, address and wire date/time
// forms. Texts are UTF-8. Everything here keeps no state and may be called
// from any thread, except LoadResString (user-interface thread).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "platform/StringTable.h"

using platform::LoadResString;

using IPv4Bytes = std::array<uint8_t, 4>;
using MacBytes = std::array<uint8_t, 6>;

// Field |index| of a comma-separated line; a negative index gives the rest
// of the line from that field on, commas included. Empty when the line has
// fewer fields. "$V2,ACK,LST,3": 0 -> "$V2", 2 -> "LST", -2 -> "LST,3".
std::string GetField(std::string_view line, int16_t index);

// Clears out and appends the pieces between delimiters: always one piece
// more than there are delimiters ("" gives one empty piece).
size_t SplitString(std::vector<std::string>& out, std::string_view text, char delimiter);

// The text without the spaces and tabs at its two ends.
std::string_view TrimBlanks(std::string_view text);

// True when the whole text is one decimal number in range: optional white
// space, an optional '+' or '-', digits, optional white space. Read in the
// classic locale whatever the global one, so "1.234" and "1,234" fail. On
// failure out is unspecified.
bool ParseInt(int& out, std::string_view text);
bool ParseLong(int32_t& out, std::string_view text);
bool ParseShort(int16_t& out, std::string_view text);
// The same for counts that outgrow 32 bits (page counts of large memories).
bool ParseInt64(int64_t& out, std::string_view text);

// "a.b.c.d" with four numbers 0..255 (each read as ParseInt reads it).
// out is written only on success.
bool ParseIPv4(std::string_view text, IPv4Bytes& out);
// "xx:xx:xx:xx:xx:xx", exactly two hexadecimal digits per piece, either
// case. out is written only on success.
bool ParseMAC(std::string_view text, MacBytes& out);
// Always true: "%d.%d.%d.%d".
bool FormatIPv4(const IPv4Bytes& bytes, std::string& out);
// Always true: "%02X:%02X:%02X:%02X:%02X:%02X".
bool FormatMAC(const MacBytes& bytes, std::string& out);

// "YYYYMMDD" and "HHMMSS"; the year is printed with four digits so that
// ParseDateYMD reads it back. An invalid value gives an empty text.
std::string FormatDateYMD(const DateTime& value);
std::string FormatTimeHMS(const DateTime& value);
// Up to four digits of year, two of month and two of day (each may be
// preceded by white space; anything after the day is ignored); a month or
// day of 0 is taken as 1. The time is 00:00:00. Fewer than three numbers:
// false with out untouched. Numbers that name no date: false with out
// invalid.
bool ParseDateYMD(std::string_view text, DateTime& out);
// Two digits each of hour, minute and second, on the zero date; otherwise as
// ParseDateYMD.
bool ParseTimeHMS(std::string_view text, DateTime& out);

// The nearest multiple of step; exactly halfway goes to the lower one
// (2.5 -> 2, -2.5 -> -3). A step that is not positive returns value.
double RoundToMultiple(double value, double step);

// out = value x count, wrapping modulo 2^64; a count of 0 or below gives 0.
void MultiplyUInt64(uint64_t& out, uint64_t value, int count);
