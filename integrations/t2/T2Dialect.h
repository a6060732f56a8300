#pragma once
// The T2 transmitter's lines (talker "$T2,"): queries, settings, the fields
// of its answers, the firmware version test for the RANGE query and the
// frequency text of the dialog in MHz.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace integrations {

// The answer kinds the reply dispatcher hands over with the line.
enum class T2ReplyKind : int { Tx = 0, Scr = 1, Frq = 2, Range = 3 };

namespace t2 {

inline constexpr const char* kQueryTx = "$T2,TX\r\n";
inline constexpr const char* kQueryScr = "$T2,SCR\r\n";
inline constexpr const char* kQueryFrq = "$T2,FRQ\r\n";
inline constexpr const char* kQueryRange = "$T2,RANGE\r\n";

// The answers the transmitter's family takes, tested as substrings in this
// order (the first match wins), with their kinds.
struct T2ReplyRow {
    const char* text;
    T2ReplyKind kind;
};
const std::vector<T2ReplyRow>& ReplyRows();

inline constexpr int64_t kDefaultLowerHz = 150000000;
inline constexpr int64_t kDefaultUpperHz = 174000000;

// "$T2,TX,ON,HI\r\n" or "$T2,TX,ON,LO\r\n".
std::string TxLine(bool highPower);
// "$T2,FRQ,<hz>\r\n".
std::string FrqLine(int64_t hz);
// "$T2,SCR,ON\r\n" or "$T2,SCR,OFF\r\n".
std::string ScrLine(bool on);

// Field 1 begins with "NAK".
bool IsRefusal(std::string_view line);
// A field read as a whole number of Hz; none when empty or not a number.
std::optional<int64_t> HzField(std::string_view line, int16_t index);

// The firmware version text "<word> <version>[ B<build>]" as the
// identification chain stores it ("T2 1.01 B44").
struct T2Firmware {
    // The version in hundredths (1.01 -> 101); digits beyond the second
    // decimal only count in `finer`.
    int32_t hundredths = 0;
    bool finer = false;
    std::optional<int32_t> build;
};
// None when no version number follows the first word. Read in the classic
// locale: "1.01" is always one and one hundredth.
std::optional<T2Firmware> ParseFirmware(std::string_view text);
// Above 1.01, or exactly 1.01 with a build of 44 or more.
bool FirmwareHasRange(const T2Firmware& firmware);

// A frequency typed in MHz, with "." or "," before the decimals and blanks
// around it, as whole Hz (rounded); none when the text is not a number.
std::optional<int64_t> ParseMegahertz(std::string_view text);
// Hz as MHz with four decimals ("%.4f").
std::string FormatMegahertz(int64_t hz);

}  // namespace t2
}  // namespace integrations
