#pragma once
// The PX1 unit's line dialect: "$KSC,," commands, "$KSA," replies. The
// settings lines are built from PX1Settings (the same lines go to the unit
// and into ".set" files) and the replies, and the lines of a loaded file,
// are read back into it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "storeforward/px1/PX1Settings.h"

namespace px1 {

// PX1IntervalTable: the recording duration of each spin position, with the
// string of its label.
struct PX1Interval {
    uint32_t seconds;
    int labelId;
};
std::span<const PX1Interval> IntervalTable();
// The repeat combo: (label string, period in seconds), no repeat first.
std::span<const PX1Interval> RepeatTable();

// The table entry; 0 for an index outside 0-8.
uint32_t GetIntervalSeconds(int index);
// The nearest entry: a tie goes to the lower one, above the last the last.
int FindNearestInterval(uint32_t seconds);
// The same rule over any ascending table whose first entry is not above value.
int FindNearestIndex(uint32_t value, std::span<const uint32_t> ascending);
// The repeat entry nearest to a period.
int FindNearestRepeat(uint32_t seconds);

// "UPL" (upload), else "REC" (record), else "OFF".
std::string MakeModeWord(const PX1Group& group);
// "OFF" clears both boxes, "UPL" and "REC" check theirs; others change nothing.
void ApplyModeWord(std::string_view word, PX1Group& group);
bool IsSmsWord(std::string_view word);
std::string OffToEmpty(std::string_view text);

// Volts to tenths of a volt on the wire ("12.5" -> "125"); '.' or ',' as
// the decimal sign. Empty stays empty; None for text that is no number.
std::optional<std::string> VoltsToDeciVolts(std::string_view volts);
// Tenths of a volt back to volts, "%.1f" ("125" -> "12.5"); None for text
// that is no number.
std::optional<std::string> DeciVoltsToVolts(std::string_view deciVolts);

// Lines, each "$KSC,,...\r\n". A value that could end its field or the
// line, or is too long, or out of its range, is refused: the result then
// holds no lines and names the value.
struct PX1Lines {
    std::vector<std::string> lines;
    std::string refused;  // empty when all lines were built
    bool Ok() const { return refused.empty(); }
};

PX1Lines BuildGeneralLine(const PX1Settings& s);
PX1Lines BuildTimerLines(const PX1Settings& s);
PX1Lines BuildMotionLine(const PX1Settings& s);
PX1Lines BuildVoltageLine(const PX1Settings& s);
PX1Lines BuildTriggerLines(const PX1Settings& s);
// FTP, PPP, SEGSIZE and NOT, as a settings file holds them.
PX1Lines BuildNetworkLines(const PX1Settings& s);
// The write button: GEN, MOV, VLT, TGR 0, TGR 1, the five TMR PGM lines.
PX1Lines BuildWriteLines(const PX1Settings& s);
// A settings file: GEN, the five TMR PGM lines, MOV, VLT, TGR 0, TGR 1,
// and with the network right FTP, PPP, SEGSIZE, NOT.
PX1Lines BuildSettingsFileLines(const PX1Settings& s, bool networkRight);
// The advanced dialog's send: FTP, PPP, SEGSIZE, VLT (slot 0 alone), NOT.
PX1Lines BuildAdvancedSendLines(const PX1AdvancedValues& values);
// "$KSC,PWD,<pin>,<pin>\r\n"; refused unless the PIN is four digits.
PX1Lines BuildPinResetLine(std::string_view pin);

// The read sequence: VER, TIME, GEN, MOV, VLT, TGR 0 and 1, TMR QRY 0-4, and
// with the network right FTP, PPP, SEGSIZE, NOT.
std::vector<std::string> ReadQueries(bool networkRight);
std::string FormatLine();
// The clock lines by the adjust-time choice: 0 date only, 1 time only,
// 2 (and 3, the computer's clock) both. None for an invalid value.
std::optional<std::string> TimeLine(int choice, const DateTime& value);

enum class PX1ReplyType { Acknowledgement, Message, Refusal, Other };

struct PX1ReplyOutcome {
    bool consumed = false;  // a "$??S?" line of at least 3 fields
    PX1ReplyType type = PX1ReplyType::Other;
    std::string talker;
    std::string keyword;
    bool applied = false;  // an acknowledgement changed settings
};

// A reply (or a line of a loaded settings file with "$KSA,") read into the
// settings. Values that could end a field or a line, or are too long, are
// left out; a voltage slot "OFF" reads back as not set; a trigger's notify
// word is "ON" or "SMS"; a NOT line of at least 5 fields gives slots 10 and
// 11 (the slots 12-15 come with 9 fields).
PX1ReplyOutcome ParsePX1Reply(std::string_view line, PX1Settings& s);

// Whether an acknowledgement answers a queued command line.
bool PX1ReplyAnswers(std::string_view entryLine, const PX1ReplyOutcome& outcome);

// A line as the communications log may show it: the FTP and PPP passwords
// (field 6 of FTP lines, field 5 of PPP lines, sent or received) as "****".
std::string PX1MaskSecrets(std::string_view line);

// Longest value taken into or out of a line.
inline constexpr size_t kPX1MaxValue = 255;

}  // namespace px1
