#pragma once
// The line dialect of the Q1 and Q2 tracking units and of their GSM
// module: the read and write sets, reply lines, the number forms of the
// alert numbers, and the unit's settings as the dialogs show them.
//
// Lines to the unit begin "$KQC,,", the unit answers "$KQA" (acknowledged,
// with its current values), "$KQM" (message) or "$KQN" (refused); the GSM
// module is asked "$QSC,,FON,PRM" and answers "$QSA,,FON,PRM,<state>".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"

namespace qseries {

enum class Model { Q1, Q2 };

inline constexpr const char* kGsmProbe = "$QSC,,FON,PRM\r\n";
inline constexpr const char* kEventIndexLine = "$KQC,,DNL,EVT,IDX\r\n";
inline constexpr const char* kEventClearLine = "$KQC,,DNL,EVT,CLR\r\n";
inline constexpr const char* kPowerOffLine = "$KQC,,POW,0\r\n";

// Seconds of the nine duration steps and the four repeat periods.
inline constexpr std::array<uint32_t, 9> kDurationSteps = {0, 900, 1800, 2700, 3600, 7200, 14400, 28800, 86400};
inline constexpr std::array<uint32_t, 4> kRepeatPeriods = {0, 3600, 86400, 604800};

// Microphone modes in menu order by position: 0 EXT, 1 INT, 2 BOTH.
enum MicMode : int { MicExternal = 0, MicInternal = 1, MicBoth = 2 };
const char* MicWord(int mode);
std::string MicLine(int mode);

// The longest alert number (digits) and reaction name the dialogs send.
inline constexpr size_t kMaxAlertDigits = 30;
inline constexpr size_t kMaxReactionName = 32;

// Alert numbers. Plain form: a leading "D" and then a trailing ";" go.
// Call form: "D123" goes as "123", "123" as "123;"; shown back by the
// reverse rule ("123;" shows "123", "123" shows "D123").
std::string ToPlainForm(std::string_view typed);
std::string ToCallForm(std::string_view typed);
std::string FromCallForm(std::string_view received);
// Digits only (1 to kMaxAlertDigits of them), with an optional leading "D"
// and an optional trailing ";". An empty text is not a number.
bool IsValidAlertNumber(std::string_view typed);
// Printable ASCII without "," and "$", at most kMaxReactionName characters.
bool IsValidReactionName(std::string_view name);

struct AlertNumber {
    bool inUse = false;
    std::string text;  // as typed or shown
    friend bool operator==(const AlertNumber&, const AlertNumber&) = default;
};

// One timed activation. The switched functions: switch A, outputs 1 and 2
// (output 2 on the Q2 only) and switch C.
struct TimerRow {
    DateTime date{2000, 1, 1};
    DateTime time = DateTime::TimeOfDay(0, 0, 0);
    int durationStep = 0;  // index into kDurationSteps
    int periodItem = 0;    // index into kRepeatPeriods
    bool a = false, out1 = false, out2 = false, c = false;
    friend bool operator==(const TimerRow&, const TimerRow&) = default;
};

// The unit's settings as the dialog's controls hold them. The fifth timer
// row is the Q2 form's and never reaches the wire.
struct QSeriesForm {
    bool permA = false, permOut1 = false, permOut2 = false, permC = false;
    std::array<TimerRow, 5> timers{};
    AlertNumber movementPlain;  // first number (plain form)
    AlertNumber movementCall;   // second number (call form)
    bool movementA = false, movementOut1 = false, movementOut2 = false, movementC = false;
    AlertNumber inputCall;      // third number (call form)
    AlertNumber inputPlain;     // fourth number (plain form)
    bool inputA = false, inputOut1 = false, inputOut2 = false, inputC = false;
    std::string reactionName;   // Q2
    std::string shockText = "30";
    std::string voltageText = "13.5";
    int micMode = MicBoth;
    friend bool operator==(const QSeriesForm&, const QSeriesForm&) = default;
};

// The read set: VER, CTL, TMR,PGM 0-3, MOV, SHK, VLT, TRG,2, MIC.
std::vector<std::string> ReadSet();

// Why a form cannot be written: the control to put right and the string
// that tells the technician.
struct FormProblem {
    int controlId;
    int stringId;
};
std::optional<FormProblem> CheckForm(Model model, const QSeriesForm& form);
// The write set: CTL, TMR,PGM 0-3, MOV, SHK, VLT, TRG, MIC. Only for a form
// CheckForm passes.
std::vector<std::string> BuildWriteSet(Model model, const QSeriesForm& form);

// The output-set field: "OFF" or the sum of output 1 (1) and output 2 (2).
std::string OutputSet(Model model, bool out1, bool out2);
// The shock level as sent: the integer 1-255; nullopt otherwise.
std::optional<int> ParseShockLevel(std::string_view text);
// Tenths of a volt as sent ("135" for "13.5" or "13,5"); "" for an empty
// text; nullopt for anything but a number from 0 to 25.
std::optional<std::string> VoltageField(std::string_view text);

// A received line cut to its talker and split at commas.
struct Reply {
    std::vector<std::string> fields;
    char family = 0;  // third talker character: 'Q' the unit, 'S' its GSM module
    char kind = 0;    // fourth: 'A', 'M', 'N' or another
    const std::string& Field(size_t i) const;
    const std::string& Keyword() const { return Field(2); }
};
// False for fewer than three fields (event records, foreign text) or a
// talker shorter than four characters.
bool ParseReply(std::string_view line, Reply& out);

// The GSM module's state answer "$QSA,,FON,PRM,<state>"; its ready flag.
bool IsGsmAnswer(const Reply& reply);
bool IsGsmReady(const Reply& reply);

// What an acknowledgement of the unit carries, when it has the fields its
// command needs.
enum class AckContent { None, Ctl, Timer, Movement, Shock, Voltage, Trigger, Mic, Events };
AckContent ClassifyAck(const Reply& reply);
// Applies a Ctl, Timer, Movement, Shock, Voltage, Trigger or Mic
// acknowledgement to the form; false when it changed nothing it could apply
// (another timer index or input, or the content is not a setting).
bool ApplyAck(Model model, const Reply& reply, QSeriesForm& form);

// The defaults of the reset button; today is the date of the timer rows.
void ResetToDefaults(Model model, QSeriesForm& form, const DateTime& today);

// Which controls are enabled, by control id.
struct EnableState {
    int controlId;
    bool enabled;
};
std::vector<EnableState> ComputeEnabling(Model model, const QSeriesForm& form);

// Output 1 is used (permanently, by a timer or on movement) while a switch
// input number is in use: the Q1 asks before writing.
bool NeedsWriteConfirmation(Model model, const QSeriesForm& form);

}  // namespace qseries
