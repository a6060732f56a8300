/*
 * Splits, parses and formats short texts: comma-separated fields, integers, network addresses,
 * dates and times. The integer parsers differ in their range alone and share ParseInRange, which
 * ParseIPv4 also reaches through ParseInt for its pieces. Dates and times use the digit-counting
 * ScanUnsigned instead, because their numbers may stand side by side without separators. The
 * integer and address parsers write their result after the whole text has passed, so a failure
 * leaves the caller's value as it was.
 */
#include "common/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>
#include <sstream>

namespace {

bool IsClassicSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Takes white space on both sides of the number and nothing else: " 12 " passes, "12a" and "" do
// not. A number too large for long long makes the stream fail, so it is refused like other bad
// text.
bool ParseInRange(long long& out, std::string_view text, long long lo, long long hi) {
    std::istringstream in{std::string(text)};
    // The classic locale has no digit grouping; a global locale that has it could otherwise change
    // what counts as a number.
    in.imbue(std::locale::classic());
    long long value = 0;
    in >> value;
    if (in.fail())
        return false;
    char c;
    while (in.get(c))
        if (!IsClassicSpace(c))
            return false;
    if (value < lo || value > hi)
        return false;
    out = value;
    return true;
}

// Parsing as long long first lets 40000 be refused for int16_t instead of wrapping.
template <typename T>
bool ParseSigned(T& out, std::string_view text) {
    long long value = 0;
    if (!ParseInRange(value, text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(value);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// scanf's "%Nu" without the sign it would also take: white space, then one
// to `width` digits.
bool ScanUnsigned(std::string_view& text, int width, int& out) {
    size_t i = 0;
    while (i < text.size() && IsClassicSpace(text[i]))
        ++i;
    int value = 0;
    int digits = 0;
    while (digits < width && i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        ++digits;
        ++i;
    }
    if (digits == 0)
        return false;
    // Dropping what was read lets the next scan start there: widths 4, 2, 2 cut "20240305" into
    // 2024, 3 and 5.
    text.remove_prefix(i);
    out = value;
    return true;
}

bool ScanThree(std::string_view text, int w0, int w1, int w2, int& a, int& b, int& c) {
    return ScanUnsigned(text, w0, a) && ScanUnsigned(text, w1, b) && ScanUnsigned(text, w2, c);
}

}  // namespace

// A negative index returns the rest of the line from that field on: for "a,b,c", 1 gives "b" and
// -1 gives "b,c". Too few commas give an empty text, the same as an empty field.
std::string GetField(std::string_view line, int16_t index) {
    const int n = std::abs(static_cast<int>(index));
    size_t start = 0;
    for (int commas = 0; commas < n; ++commas) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos)
            return {};
        start = comma + 1;
    }
    if (index < 0)
        return std::string(line.substr(start));
    const size_t end = line.find(',', start);
    return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// The result has one piece more than the text has delimiters, so an empty text gives one empty
// piece; ParseIPv4 and ParseMAC rely on the count to reject missing parts.
size_t SplitString(std::vector<std::string>& out, std::string_view text, char delimiter) {
    out.clear();
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(delimiter, start);
        if (pos == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out.size();
        }
        out.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool ParseInt(int& out, std::string_view text) {
    return ParseSigned(out, text);
}

bool ParseLong(int32_t& out, std::string_view text) {
    return ParseSigned(out, text);
}

bool ParseShort(int16_t& out, std::string_view text) {
    return ParseSigned(out, text);
}

bool ParseInt64(int64_t& out, std::string_view text) {
    return ParseSigned(out, text);
}

bool ParseIPv4(std::string_view text, IPv4Bytes& out) {
    std::vector<std::string> pieces;
    if (SplitString(pieces, text, '.') != 4)
        return false;
    IPv4Bytes bytes{};
    for (size_t i = 0; i < 4; ++i) {
        int value = 0;
        if (!ParseInt(value, pieces[i]) || value < 0 || value > 255)
            return false;
        bytes[i] = static_cast<uint8_t>(value);
    }
    out = bytes;
    return true;
}

bool ParseMAC(std::string_view text, MacBytes& out) {
    std::vector<std::string> pieces;
    if (SplitString(pieces, text, ':') != 6)
        return false;
    MacBytes bytes{};
    for (size_t i = 0; i < 6; ++i) {
        if (pieces[i].size() != 2)
            return false;
        const int hi = HexDigit(pieces[i][0]);
        const int lo = HexDigit(pieces[i][1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = bytes;
    return true;
}

bool FormatIPv4(const IPv4Bytes& bytes, std::string& out) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    out = buf;
    return true;
}

bool FormatMAC(const MacBytes& bytes, std::string& out) {
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5]);
    out = buf;
    return true;
}

std::string FormatDateYMD(const DateTime& value) {
    if (!value.IsValid())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", value.Year(), value.Month(), value.Day());
    return buf;
}

std::string FormatTimeHMS(const DateTime& value) {
    if (!value.IsValid())
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", value.Hour(), value.Minute(), value.Second());
    return buf;
}

bool ParseDateYMD(std::string_view text, DateTime& out) {
    int year = 0, month = 0, day = 0;
    if (!ScanThree(text, 4, 2, 2, year, month, day))
        return false;
    // A zero month or day counts as the first, so "20240000" becomes 1 January 2024.
    if (month == 0)
        month = 1;
    if (day == 0)
        day = 1;
    return out.SetDateTime(year, month, day, 0, 0, 0);
}

bool ParseTimeHMS(std::string_view text, DateTime& out) {
    int hour = 0, minute = 0, second = 0;
    if (!ScanThree(text, 2, 2, 2, hour, minute, second))
        return false;
    return out.SetTime(hour, minute, second);
}

// Rounds to the nearest multiple, a tie going down: with step 5, 7.5 gives ceil(1.0) * 5 = 5 and
// 7.6 gives ceil(1.02) * 5 = 10. A step that is zero, negative or NaN returns value unchanged.
double RoundToMultiple(double value, double step) {
    if (!(step > 0))
        return value;
    return step * std::ceil(value / step - 0.5);
}

void MultiplyUInt64(uint64_t& out, uint64_t value, int count) {
    // A negative count must be caught before the cast, which would turn it into a huge factor.
    out = count <= 0 ? 0 : value * static_cast<uint64_t>(count);
}
