/*
 * Builds the T2's command lines and turns its answers, its firmware text and typed frequencies
 * into numbers. Frequencies are whole Hz and versions are hundredths in integers, so comparisons
 * do not suffer from binary fractions. The version from ParseFirmware goes to FirmwareHasRange,
 * which tells whether the unit knows the RANGE query.
 */
#include "integrations/t2/T2Dialect.h"

#include "common/TextHelpers.h"
#include "platform/Format.h"

namespace integrations::t2 {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const std::vector<T2ReplyRow>& ReplyRows() {
    using K = T2ReplyKind;
    // A row without a closing comma also matches an answer that stops at the keyword.
    static const std::vector<T2ReplyRow> rows = {
        {"$T2,ACK,TX,", K::Tx},     {"$T2,NAK,TX", K::Tx},      {"$T2,ACK,SCR,", K::Scr},
        {"$T2,NAK,SCR", K::Scr},    {"$T2,ACK,FRQ,", K::Frq},   {"$T2,NAK,FRQ,", K::Frq},
        {"$T2,ACK,RANGE,", K::Range}, {"$T2,NAK,RANGE", K::Range},
    };
    return rows;
}

std::string TxLine(bool highPower) { return highPower ? "$T2,TX,ON,HI\r\n" : "$T2,TX,ON,LO\r\n"; }

std::string FrqLine(int64_t hz) { return platform::StrPrintf("$T2,FRQ,%lld\r\n", static_cast<long long>(hz)); }

std::string ScrLine(bool on) { return on ? "$T2,SCR,ON\r\n" : "$T2,SCR,OFF\r\n"; }

// Fields count from 0, so in "$T2,NAK,SCR" field 1 is "NAK".
bool IsRefusal(std::string_view line) { return GetField(line, 1).starts_with("NAK"); }

std::optional<int64_t> HzField(std::string_view line, int16_t index) {
    const std::string field = GetField(line, index);
    int32_t hz = 0;
    if (field.empty() || !ParseLong(hz, field)) return std::nullopt;
    return hz;
}

// "T2 1.01 B44" gives hundredths 101 and build 44; "T2 1.1" gives 110, and "T2 1.011" gives 101
// with finer set.
std::optional<T2Firmware> ParseFirmware(std::string_view text) {
    size_t i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && (IsBlank(text[i]) || text[i] == '\r' || text[i] == '\n')) ++i;
    };
    skipSpace();
    if (i == text.size()) return std::nullopt;
    while (i < text.size() && !IsBlank(text[i])) ++i;  // the first word
    skipSpace();
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t whole = 0;
    int digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Further digits are dropped once whole has six, so it is at most 999999 and the
        // hundredths at most 99999999, which fits 32 bits.
        if (whole < 100000) whole = whole * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    int32_t fraction = 0;
    int fractionDigits = 0;
    bool finer = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            if (fractionDigits < 2)
                fraction = fraction * 10 + (text[i] - '0');
            else if (text[i] != '0')
                finer = true;
            ++fractionDigits;
            ++i;
        }
    }
    if (digits == 0 && fractionDigits == 0) return std::nullopt;
    // A single decimal stands for tenths: ".5" is 50 hundredths.
    if (fractionDigits == 1) fraction *= 10;
    T2Firmware fw;
    fw.hundredths = static_cast<int32_t>(whole * 100 + fraction);
    fw.finer = finer;
    if (negative) {
        fw.hundredths = -fw.hundredths;
        fw.finer = false;
    }
    skipSpace();
    if (i < text.size() && text[i] == 'B') {
        ++i;
        size_t end = i;
        if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
        while (end < text.size() && IsDigit(text[end])) ++end;
        int32_t build = 0;
        // A "B" without digits right after it leaves the build unset, and the version still
        // counts.
        if (end > i && ParseLong(build, text.substr(i, end - i))) fw.build = build;
    }
    return fw;
}

// 1.01 B43 fails and 1.01 B44 passes; 1.01 without a build fails, while 1.011 and 1.02 pass with
// any build or none.
bool FirmwareHasRange(const T2Firmware& firmware) {
    if (firmware.hundredths > 101 || (firmware.hundredths == 101 && firmware.finer)) return true;
    return firmware.hundredths == 101 && firmware.build && *firmware.build >= 44;
}

// "150,5" gives 150500000. The seventh decimal rounds, so "1.0000005" gives 1000001, and the ones
// after it are ignored.
std::optional<int64_t> ParseMegahertz(std::string_view text) {
    text = TrimBlanks(text);
    size_t i = 0;
    int64_t whole = 0;
    int wholeDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (++wholeDigits > 6) return std::nullopt;  // beyond any radio frequency
        whole = whole * 10 + (text[i++] - '0');
    }
    int64_t micro = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            if (fractionDigits < 6)
                micro = micro * 10 + (text[i] - '0');
            else if (fractionDigits == 6)
                roundUp = text[i] >= '5';
            ++fractionDigits;
            ++i;
        }
    }
    // Refuses signs, units and other leftovers, as well as an empty text or a lone separator; ".5"
    // and "150." pass.
    if (i != text.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
    for (int d = fractionDigits; d < 6; ++d) micro *= 10;
    return whole * 1000000 + micro + (roundUp ? 1 : 0);
}

// Four decimals are steps of 100 Hz: 150012345 shows as "150.0123", which ParseMegahertz reads
// back as 150012300.
std::string FormatMegahertz(int64_t hz) { return platform::StrPrintf("%.4f", static_cast<double>(hz) / 1e6); }

}  // namespace integrations::t2
