/*
 * Turns the comma-separated text lines of a recording listing into typed values and works out the
 * sizes and lengths shown with them. ParseListAck reads the opening line and ParseListingEntry
 * takes one recording line apart. MakeRecordingEntry then turns that result into a display row,
 * calling the start, size and length functions further down. Field positions count from 0, with
 * the "$V2" talker as field 0. Apart from constant name and weekday tables the functions share no
 * state, so each result depends on its arguments alone.
 */
#include "recorder/dialect/RecordingListing.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/SafeFileName.h"
#include "common/TextHelpers.h"
#include "platform/Format.h"

namespace recorder {

namespace {

// The result is a view into the caller's text and must not outlive it. The casts are needed
// because std::isspace is undefined for negative char values, which bytes from 0x80 up can be.
std::string_view TrimSpace(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A whole unsigned decimal number within max, white space around it
// allowed; a sign is refused so that "-1" cannot wrap to the maximum.
bool ParseWholeUnsigned(std::string_view text, uint64_t max, uint64_t& out) {
    text = TrimSpace(text);
    // One leading "+" is accepted, but a lone "+" leaves nothing and is refused by the next test.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // Testing against max after every digit keeps value small enough that the next
        // multiplication cannot overflow for the 16 and 32-bit limits used here. With max 65535,
        // "65536" passes through 6553, reaches 65536 and is refused.
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > max) return false;
    }
    // Written only on success, so a refused text leaves out as it was.
    out = value;
    return true;
}

bool ParseU16(std::string_view text, uint16_t& out) {
    uint64_t v;
    if (!ParseWholeUnsigned(text, 0xFFFF, v)) return false;
    out = static_cast<uint16_t>(v);
    return true;
}

bool ParseU32(std::string_view text, uint32_t& out) {
    uint64_t v;
    if (!ParseWholeUnsigned(text, 0xFFFFFFFFu, v)) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// True for an empty text as well, so callers test the length first.
bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Does no checking: the range must lie inside s and hold digits only. For "20100301", position 4
// and count 2 give 3.
int Digits(std::string_view s, size_t pos, size_t count) {
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

std::vector<std::string> SplitLine(std::string_view line) {
    std::vector<std::string> fields;
    SplitString(fields, TrimSpace(line), ',');
    return fields;
}

// 0 = Sunday.
int WeekDay(int y, int m, int d) {
    // Month offsets for a year that starts in March: January and February count towards the year
    // before, so a leap day comes last. For 1 March 2010 the sum is 2010 + 502 - 20 + 5 + 2 + 1 =
    // 2500, and 2500 % 7 = 1, a Monday.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

}  // namespace

ListAck ParseListAck(std::string_view line) {
    ListAck ack;
    const std::vector<std::string> f = SplitLine(line);
    if (f.size() < 5) return ack;
    if (!ParseU16(f[4], ack.count)) ack.count = 0;
    ack.recorderId = SafeFileNamePart(TrimSpace(f[3]));
    // The test looks at the cleaned id, not at the field as received: "1234" becomes "V2-1234".
    if (ack.recorderId.find('-') == std::string::npos) ack.recorderId = "V2-" + ack.recorderId;
    return ack;
}

bool IsListingEnd(std::string_view line) {
    const std::vector<std::string> f = SplitLine(line);
    // In a recording line the fourth field is the recording's number, so a name can never be taken
    // for the end mark.
    return f.size() >= 4 && f[1] == "MSG" && f[2] == "LST" && TrimSpace(f[3]) == "END";
}

bool ParseListingEntry(std::string_view line, ListingEntry& out) {
    const std::vector<std::string> f = SplitLine(line);
    // The two longer-line fields are the name and the listing value; f[7] is not read in either
    // form.
    if (f.size() != 11 && f.size() != 13) return false;
    if (!ParseU16(f[3], out.number) || !ParseU16(f[4], out.rate) || !ParseU16(f[5], out.bits) ||
        !ParseU16(f[6], out.channels) || !ParseU32(f[10], out.pages))
        return false;
    // Reset first, so that an entry reused from a 13-field line does not keep its old name and
    // value when an 11-field line follows.
    out.name.clear();
    out.listingValue = 0;
    if (f.size() == 13) {
        if (!ParseU32(f[12], out.listingValue)) return false;
        out.name = f[11].substr(0, kRecordingNameMax);
    }
    out.date = f[8];
    out.time = f[9];
    // Only the lengths are tested here; ParseListingStart later refuses texts that are not digits.
    return out.date.size() == 8 && out.time.size() == 6;
}

bool MakeRecordingEntry(const ListingEntry& listed, int wavBits, int family, RecordingEntry& out) {
    // Starting from a fresh row leaves defaults in the fields that are skipped below, such as the
    // duration of a recording without a format.
    out = RecordingEntry{};
    out.number = listed.number;
    out.sampleRate = listed.rate;
    // Capped before narrowing, because a plain cast would turn 256 into 0.
    out.bits = static_cast<uint8_t>(std::min<unsigned>(listed.bits, 255));
    out.channels = static_cast<uint8_t>(std::min<unsigned>(listed.channels, 255));
    // Set only when all three values are 0. If just one is 0 the flag stays false, yet the WAV
    // size is still 0 and no duration is filled in.
    out.formatMissing = listed.rate == 0 && listed.bits == 0 && listed.channels == 0;
    if (!ParseListingStart(listed.date, listed.time, out.start)) return false;
    out.startText = FormatListingStart(out.start);
    out.pages = listed.pages;
    out.ix2Size = Ix2SizeOfPages(listed.pages);
    out.wavSize = EstimateWavSize(listed.pages, listed.rate, listed.bits, static_cast<unsigned>(wavBits), listed.channels);
    out.listingValue = listed.listingValue;
    // Passing the name through "%s" keeps a percent sign in it from acting as a format, and
    // snprintf cuts the name to the array with its terminator included.
    std::snprintf(out.name, sizeof out.name, "%s", listed.name.c_str());
    // The caps keep values above 32767 from turning negative as short, which EstimateRecordingTime
    // would treat like 0.
    if (listed.rate != 0 && listed.bits != 0 && listed.channels != 0)
        out.durationText = EstimateRecordingTime(&out.durationSeconds, listed.pages, listed.rate,
                                                 static_cast<short>(std::min<unsigned>(listed.bits, 0x7FFF)),
                                                 static_cast<short>(std::min<unsigned>(listed.channels, 0x7FFF)), family);
    return true;
}

bool ParseListingStart(std::string_view date, std::string_view time, DateTime& out) {
    if (date.size() != 8 || time.size() != 6 || !AllDigits(date) || !AllDigits(time)) return false;
    int month = Digits(date, 4, 2), day = Digits(date, 6, 2);
    // Replaced before the validity test, so "20100000" is read as 1 January 2010.
    if (month == 0) month = 1;
    if (day == 0) day = 1;
    DateTime start(Digits(date, 0, 4), month, day, Digits(time, 0, 2), Digits(time, 2, 2), Digits(time, 4, 2));
    if (!start.IsValid()) return false;
    // Compares year, month and day only, so every time of day on the zero day itself is accepted.
    if (start.Year() < DateTime::kZeroYear ||
        (start.Year() == DateTime::kZeroYear &&
         (start.Month() < DateTime::kZeroMonth ||
          (start.Month() == DateTime::kZeroMonth && start.Day() < DateTime::kZeroDay))))
        return false;
    out = start;
    return true;
}

std::string FormatListingStart(const DateTime& start) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Must come before the table lookups, which need a month of 1 to 12.
    if (!start.IsValid()) return std::string();
    // The text ends in a space, which FormatRecorderClock strips for its own use.
    return platform::StrPrintf("%s, %02d %s %04d, %02d:%02d:%02d ", days[WeekDay(start.Year(), start.Month(), start.Day())],
                               start.Day(), months[start.Month() - 1], start.Year(), start.Hour(), start.Minute(),
                               start.Second());
}

int WavBitsForRecorder(std::string_view recorderId) {
    // The match is case-sensitive and may be anywhere in the id; an empty id gives 16.
    return recorderId.find("V3") != std::string_view::npos || recorderId.find("T2") != std::string_view::npos ? 8
                                                                                                               : 16;
}

int64_t Ix2SizeOfPages(int64_t pages) { return pages * 528 + 1712; }

std::string EstimateRecordingTime(int64_t* seconds, unsigned pages, unsigned rate, short bits, short channels,
                                  int family) {
    double exact = 0;
    if (rate > 0 && bits > 0 && channels > 0) {
        // Narrow samples leave room for a header word in every page.
        const int h = family == FamilyV2 || family == FamilyV4 ? 16 : 8;
        // Samples per channel in one page of 4096 bits. The divisions are between integers and
        // drop any remainder before the result becomes a double. With h = 16 and 4-bit samples,
        // mono gives (4096 - 16) / 4 = 1020 and two channels give 1016 * 0.5 = 508. Any channel
        // count other than 1 is computed as two.
        double samples;
        if (channels == 1)
            samples = bits >= h ? 4096 / bits : (4096 - h) / bits;
        else
            samples = (bits >= h ? 4096 / bits : (4096 - 2 * h) / bits) * 0.5;
        // Narrow formats gain one more sample per page, so the two examples become 1021 and 509.
        if (bits < h) samples += 1;
        // Worked out in double, so large page counts cannot wrap. 1021 samples, 1000 pages and a
        // rate of 8000 give 127.625 seconds: seconds receives 127, while the text reads "0:02:08".
        exact = samples * pages / rate;
    }
    if (seconds) *seconds = static_cast<int64_t>(exact);
    const int64_t rounded = std::llround(exact);
    return platform::StrPrintf("%.0f:%02" PRId64 ":%02" PRId64, static_cast<double>(rounded / 3600), (rounded / 60) % 60,
                               rounded % 60);
}

int64_t EstimateWavSize(int64_t pages, unsigned rate, unsigned bits, unsigned wavBits, unsigned channels) {
    if (rate == 0 || bits == 0 || channels == 0) return 0;
    const int64_t ch = channels;
    // 16-bit pages hold 256 samples shared among the channels. Other widths give up 16 bits per
    // channel and gain one sample, whatever the family: 4 bits and 2 channels give 4064 / 4 / 2 +
    // 1 = 509.
    int64_t perChannel = bits == 16 ? 256 / ch : (4096 - 16 * ch) / static_cast<int64_t>(bits) / ch + 1;
    // With more than 256 channels the header words exceed the page and the count can go negative;
    // 4 bits and 1000 channels give -2 + 1 = -1.
    if (perChannel < 0) perChannel = 0;
    // wavBits / 8 is whole bytes per sample. 509 samples, 2 channels, 16 bits and 10 pages give
    // 20360 + 32 = 20392; the 32 bytes remain even for 0 pages.
    return perChannel * ch * (wavBits / 8) * pages + 32;
}

std::string FormatMegabytes(int64_t bytes) { return platform::StrPrintf("%0.1f", bytes / 1048576.0); }

bool FilterFilePrefix(std::string& prefix) {
    std::string out;
    // Read as unsigned char so that bytes from 0x80 up, as in UTF-8 text, are not mistaken for
    // control characters below 0x20.
    for (unsigned char c : prefix) {
        switch (c) {
            case '/': case '\\': case '*': case ':': case '|': case '?': case '"': case '>': case '<': case '^':
                continue;
            default:
                if (c < 0x20 || c == 0x7F) continue;
                out += static_cast<char>(c);
        }
    }
    // Compared before the move, which replaces prefix and empties the source of the comparison.
    // The filtered prefix may be empty.
    const bool changed = out != prefix;
    prefix = std::move(out);
    return changed;
}

}  // namespace recorder
