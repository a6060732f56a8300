/*
 * Translates between the settings form and the unit's text lines. For writing, CheckForm has to
 * pass before BuildWriteSet turns the form into command lines. For reading, a line goes through
 * ParseReply, ClassifyAck decides by keyword and field count what it carries, and ApplyAck stores
 * that part in the form. Nothing is remembered between calls; the caller owns the form. Commands
 * and acknowledgements share their field positions, so a layout change has to be made on both
 * sides.
 */
#include "integrations/qseries/QSeriesDialect.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/TextHelpers.h"
#include "integrations/IntegrationNumbers.h"
#include "language/ids.h"
#include "platform/Format.h"

namespace qseries {

namespace {

using integrations::FindNearestComboItem;
using integrations::ParseUnsignedLong;
using platform::StrPrintf;

std::string_view Trimmed(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t\r\n\v\f");
    if (begin == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(begin, end - begin + 1);
}

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// The output bits of a received output-set field; a field that is not a
// number ("OFF") has none.
uint32_t OutputBits(const std::string& field) {
    uint32_t value = 0;
    return ParseUnsignedLong(value, field) ? value : 0;
}

// Takes over one number field of a reply. OFF clears the text as well as the flag, so an old
// number does not stay on show. With callForm a received "123" is shown as "D123"; a plain number
// is kept as received.
void ApplyNumber(AlertNumber& number, const std::string& field, bool callForm) {
    if (field == "OFF") {
        number.inUse = false;
        number.text.clear();
        return;
    }
    number.inUse = true;
    number.text = callForm ? FromCallForm(field) : field;
}

// Trims because IsValidAlertNumber ignores outer blanks too; otherwise a number that passed the
// check could go out with spaces. An unused number goes as OFF even if its edit still holds text.
std::string SentNumber(const AlertNumber& number, bool callForm) {
    if (!number.inUse) return "OFF";
    const std::string_view typed = Trimmed(number.text);
    return callForm ? ToCallForm(typed) : ToPlainForm(typed);
}

// Turns received seconds into an index of kDurationSteps, which is what a TimerRow keeps. A field
// that is not a number counts as 0 seconds; 3600 matches step 4.
int NearestDuration(const std::string& field) {
    uint32_t seconds = 0;
    if (!ParseUnsignedLong(seconds, field)) seconds = 0;
    return FindNearestComboItem(seconds, kDurationSteps);
}

int NearestPeriod(const std::string& field) {
    uint32_t seconds = 0;
    if (!ParseUnsignedLong(seconds, field)) seconds = 0;
    return FindNearestComboItem(seconds, kRepeatPeriods);
}

// Looks up the seconds for the row's two list positions: step 1 and item 2 go out as 900 and
// 86400. A position outside its table, such as -1, is sent as 0 instead of reading past the array.
std::string TimerLine(Model model, int index, const TimerRow& row) {
    const uint32_t duration =
        row.durationStep >= 0 && row.durationStep < static_cast<int>(kDurationSteps.size())
            ? kDurationSteps[static_cast<size_t>(row.durationStep)]
            : 0;
    const uint32_t period = row.periodItem >= 0 && row.periodItem < static_cast<int>(kRepeatPeriods.size())
                                ? kRepeatPeriods[static_cast<size_t>(row.periodItem)]
                                : 0;
    return StrPrintf("$KQC,,TMR,PGM,%d,%s,%s,%u,%u,%s,%s,%s\r\n", index, FormatDateYMD(row.date).c_str(),
                     FormatTimeHMS(row.time).c_str(), duration, period, OnOff(row.a),
                     OutputSet(model, row.out1, row.out2).c_str(), OnOff(row.c));
}

// Reply::Field returns a reference, so its empty answer needs an object that outlives the call.
const std::string kNoField;

}  // namespace

const char* MicWord(int mode) {
    switch (mode) {
        case MicExternal: return "EXT";
        case MicInternal: return "INT";
        default: return "BOTH";
    }
}

std::string MicLine(int mode) { return StrPrintf("$KQC,,MIC,%s\r\n", MicWord(mode)); }

std::string ToPlainForm(std::string_view typed) {
    if (!typed.empty() && typed.front() == 'D') typed.remove_prefix(1);
    if (!typed.empty() && typed.back() == ';') typed.remove_suffix(1);
    return std::string(typed);
}

// The semicolon tells the two kinds apart on the wire, so a leading D has to win: "D123;" is sent
// as "123". Text that already ends in a semicolon does not get a second one.
std::string ToCallForm(std::string_view typed) {
    if (typed.empty()) return {};
    if (typed.front() == 'D') return ToPlainForm(typed);
    std::string out(typed);
    if (out.back() != ';') out += ';';
    return out;
}

// Undoes ToCallForm so that sending the shown text again gives the same wire text: "123" shows as
// "D123" and goes back as "123", while "123;" shows as "123" and goes back as "123;".
std::string FromCallForm(std::string_view received) {
    if (received.empty()) return {};
    if (received.back() == ';') return std::string(received.substr(0, received.size() - 1));
    return "D" + std::string(received);
}

// The marks are cut before the length is tested, so 30 digits with both D and semicolon still
// pass. "D;" leaves nothing and fails.
bool IsValidAlertNumber(std::string_view typed) {
    typed = Trimmed(typed);
    if (!typed.empty() && typed.front() == 'D') typed.remove_prefix(1);
    if (!typed.empty() && typed.back() == ';') typed.remove_suffix(1);
    if (typed.empty() || typed.size() > kMaxAlertDigits) return false;
    for (char c : typed)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsValidReactionName(std::string_view name) {
    if (name.size() > kMaxReactionName) return false;
    for (char c : name) {
        // The cast makes bytes of 0x80 and above fail the upper bound whether char is signed or
        // not. A comma is refused because it would shift the later fields of the line.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E || c == ',' || c == '$') return false;
    }
    return true;
}

std::vector<std::string> ReadSet() {
    return {"$KQC,,VER\r\n",       "$KQC,,CTL\r\n",       "$KQC,,TMR,PGM,0\r\n", "$KQC,,TMR,PGM,1\r\n",
            "$KQC,,TMR,PGM,2\r\n", "$KQC,,TMR,PGM,3\r\n", "$KQC,,MOV\r\n",       "$KQC,,SHK\r\n",
            "$KQC,,VLT\r\n",       "$KQC,,TRG,2\r\n",     "$KQC,,MIC\r\n"};
}

std::string OutputSet(Model model, bool out1, bool out2) {
    const int bits = (out1 ? 1 : 0) + (model == Model::Q2 && out2 ? 2 : 0);
    return bits == 0 ? "OFF" : std::to_string(bits);
}

std::optional<int> ParseShockLevel(std::string_view text) {
    uint32_t level = 0;
    if (!ParseUnsignedLong(level, text) || level < 1 || level > 255) return std::nullopt;
    return static_cast<int>(level);
}

std::optional<std::string> VoltageField(std::string_view text) {
    text = Trimmed(text);
    // The empty string means a blank edit and passes CheckForm, whereas nullopt means bad text.
    // The VLT line then ends in an empty field.
    if (text.empty()) return std::string();
    // The edit may show the user's decimal comma.
    std::string number(text);
    for (char& c : number)
        if (c == ',') c = '.';
    double volts = 0;
    // from_chars ignores the locale and knows only the point, hence the swap above. Fixed format
    // stops at an exponent, so "1e1", like "12V", fails the test that the whole text was used.
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), volts,
                                           std::chars_format::fixed);
    // The range is negated as a whole so that NaN, which from_chars can parse, fails too.
    if (ec != std::errc() || end != number.data() + number.size() || !(volts >= 0.0 && volts <= 25.0))
        return std::nullopt;
    // Rounds to whole tenths: "13,5" gives "135" and "12.34" gives "123".
    return StrPrintf("%.0f", volts * 10.0);
}

// Reports only the first problem, in the order shock, voltage, numbers, name. A number that is not
// in use is not checked, since it goes out as OFF.
std::optional<FormProblem> CheckForm(Model model, const QSeriesForm& form) {
    if (!ParseShockLevel(form.shockText)) return FormProblem{ids::IDC_Q_SHOCK, ids::IDS_Q_BAD_SHOCK};
    if (!VoltageField(form.voltageText)) return FormProblem{ids::IDC_Q_VOLTAGE, ids::IDS_Q_BAD_VOLTAGE};
    const struct { const AlertNumber& number; int control; } numbers[] = {
        {form.movementPlain, ids::IDC_Q_MOV_PLAIN}, {form.movementCall, ids::IDC_Q_MOV_CALL},
        {form.inputCall, ids::IDC_Q_TRG_CALL},      {form.inputPlain, ids::IDC_Q_TRG_PLAIN}};
    for (const auto& n : numbers)
        if (n.number.inUse && !IsValidAlertNumber(n.number.text)) return FormProblem{n.control, ids::IDS_Q_BAD_NUMBER};
    if (model == Model::Q2 && !IsValidReactionName(form.reactionName))
        return FormProblem{ids::IDC_Q_TRG_NAME, ids::IDS_Q_BAD_NAME};
    return std::nullopt;
}

// The fallbacks inside do not replace CheckForm: an unreadable shock level would go out as 30 and
// a bad voltage as an empty field, without notice.
std::vector<std::string> BuildWriteSet(Model model, const QSeriesForm& form) {
    std::vector<std::string> lines;
    lines.push_back(StrPrintf("$KQC,,CTL,%s,%s,%s\r\n", OnOff(form.permA),
                              OutputSet(model, form.permOut1, form.permOut2).c_str(), OnOff(form.permC)));
    for (int i = 0; i < 4; ++i) lines.push_back(TimerLine(model, i, form.timers[static_cast<size_t>(i)]));
    lines.push_back(StrPrintf("$KQC,,MOV,%s,%s,%s,%s,%s\r\n", SentNumber(form.movementCall, true).c_str(),
                              SentNumber(form.movementPlain, false).c_str(), OnOff(form.movementA),
                              OutputSet(model, form.movementOut1, form.movementOut2).c_str(), OnOff(form.movementC)));
    lines.push_back(StrPrintf("$KQC,,SHK,%d\r\n", ParseShockLevel(form.shockText).value_or(30)));
    lines.push_back(StrPrintf("$KQC,,VLT,,%s\r\n", VoltageField(form.voltageText).value_or("").c_str()));
    const std::string name = model == Model::Q2 && !form.reactionName.empty() ? form.reactionName : "TRIGGER";
    // The order differs from CTL and MOV: switch C comes before the output set, and field 7 is a
    // fixed OFF. ApplyAck skips field 7 and reads fields 8, 9 and 10.
    lines.push_back(StrPrintf("$KQC,,TRG,2,%s,%s,%s,OFF,%s,%s,%s\r\n", name.c_str(),
                              SentNumber(form.inputCall, true).c_str(), SentNumber(form.inputPlain, false).c_str(),
                              OnOff(form.inputA), OnOff(form.inputC),
                              OutputSet(model, form.inputOut1, form.inputOut2).c_str()));
    lines.push_back(MicLine(form.micMode));
    return lines;
}

const std::string& Reply::Field(size_t i) const { return i < fields.size() ? fields[i] : kNoField; }

bool ParseReply(std::string_view line, Reply& out) {
    out = Reply{};
    SplitString(out.fields, line, ',');
    if (out.fields.size() < 3) return false;
    std::string& talker = out.fields[0];
    const size_t dollar = talker.find('$');
    // Text received ahead of the dollar sign is cut, so "xx$KQA" becomes "$KQA" and positions 2
    // and 3 hold Q and A. Without a dollar sign the field is taken as it is.
    if (dollar != std::string::npos && dollar > 0) talker.erase(0, dollar);
    if (talker.size() < 4) return false;
    out.family = talker[2];
    out.kind = talker[3];
    return true;
}

bool IsGsmAnswer(const Reply& reply) {
    return reply.family == 'S' && reply.kind == 'A' && reply.Keyword() == "FON" && reply.fields.size() >= 5 &&
           reply.Field(3) == "PRM";
}

// Looks only at the state field, so call it after IsGsmAnswer has confirmed what kind of line this
// is.
bool IsGsmReady(const Reply& reply) { return reply.Field(4).find("READY") != std::string::npos; }

// Asks for as many fields as ApplyAck will read, so a cut-off line counts as None instead of
// overwriting settings with empty values. A timer needs 12 because its last value is field 11. The
// parsed numbers are thrown away here; ApplyAck checks their range.
AckContent ClassifyAck(const Reply& reply) {
    if (reply.family != 'Q' || reply.kind != 'A') return AckContent::None;
    const std::string& command = reply.Keyword();
    const size_t n = reply.fields.size();
    int number = 0;
    if (command == "CTL" && n >= 6) return AckContent::Ctl;
    if (command == "TMR" && reply.Field(3) == "PGM" && ParseInt(number, reply.Field(4)) && n >= 12)
        return AckContent::Timer;
    if (command == "MOV" && n >= 8) return AckContent::Movement;
    if (command == "TRG" && ParseInt(number, reply.Field(3)) && n >= 11) return AckContent::Trigger;
    if (command == "MIC" && n >= 4) return AckContent::Mic;
    if (command == "DNL" && reply.Field(3) == "EVT" && n >= 5) return AckContent::Events;
    if (command == "SHK" && n >= 4) return AckContent::Shock;
    if (command == "VLT" && n >= 5) return AckContent::Voltage;
    return AckContent::None;
}

bool ApplyAck(Model model, const Reply& reply, QSeriesForm& form) {
    const auto f = [&](size_t i) -> const std::string& { return reply.Field(i); };
    const bool q2 = model == Model::Q2;
    switch (ClassifyAck(reply)) {
        case AckContent::Ctl: {
            form.permA = f(3) == "ON";
            const uint32_t bits = OutputBits(f(4));
            form.permOut1 = (bits & 1) != 0;
            if (q2) form.permOut2 = (bits & 2) != 0;
            form.permC = f(5) == "ON";
            return true;
        }
        case AckContent::Timer: {
            int index = -1;
            ParseInt(index, f(4));
            if (index < 0 || index > 3) return false;
            TimerRow& row = form.timers[static_cast<size_t>(index)];
            DateTime date;
            // An unreadable date or time falls back to the defaults of a fresh TimerRow, so an old
            // value does not stay beside the new ones.
            row.date = ParseDateYMD(f(5), date) ? date : DateTime(2000, 1, 1);
            DateTime time;
            row.time = ParseTimeHMS(f(6), time) ? time : DateTime::TimeOfDay(0, 0, 0);
            row.durationStep = NearestDuration(f(7));
            row.periodItem = NearestPeriod(f(8));
            row.a = f(9) == "ON";
            const uint32_t bits = OutputBits(f(10));
            row.out1 = (bits & 1) != 0;
            if (q2) row.out2 = (bits & 2) != 0;
            row.c = f(11) == "ON";
            return true;
        }
        case AckContent::Movement: {
            ApplyNumber(form.movementCall, f(3), true);
            ApplyNumber(form.movementPlain, f(4), false);
            form.movementA = f(5) == "ON";
            const uint32_t bits = OutputBits(f(6));
            form.movementOut1 = (bits & 1) != 0;
            if (q2) form.movementOut2 = (bits & 2) != 0;
            form.movementC = f(7) == "ON";
            return true;
        }
        case AckContent::Trigger: {
            int input = 0;
            ParseInt(input, f(3));
            // The form has room for one switch input, the one ReadSet asks about.
            if (input != 2) return false;
            if (q2) form.reactionName = f(4);
            ApplyNumber(form.inputCall, f(5), true);
            ApplyNumber(form.inputPlain, f(6), false);
            form.inputA = f(8) == "ON";
            form.inputC = f(9) == "ON";
            const uint32_t bits = OutputBits(f(10));
            form.inputOut1 = (bits & 1) != 0;
            if (q2) form.inputOut2 = (bits & 2) != 0;
            return true;
        }
        case AckContent::Mic:
            form.micMode = f(3) == "EXT" ? MicExternal : f(3) == "INT" ? MicInternal : MicBoth;
            return true;
        case AckContent::Shock:
            form.shockText = f(3);
            return true;
        case AckContent::Voltage: {
            // The voltage comes back as tenths in field 4: "135" is shown as "13.5". Text that is
            // not a number leaves the form unchanged.
            uint32_t tenths = 0;
            if (!ParseUnsignedLong(tenths, f(4))) return false;
            form.voltageText = StrPrintf("%.1f", RoundToMultiple(tenths / 10.0, 0.1));
            return true;
        }
        case AckContent::Events:
        case AckContent::None:
            break;
    }
    return false;
}

void ResetToDefaults(Model model, QSeriesForm& form, const DateTime& today) {
    const bool q2 = model == Model::Q2;
    // Switch A starts permanently on for the Q1 and off for the Q2, while C starts on for both.
    form.permA = !q2;
    form.permC = true;
    form.permOut1 = false;
    if (q2) form.permOut2 = false;
    for (size_t i = 0; i < 4; ++i) {
        TimerRow& row = form.timers[i];
        row.date = DateTime(today.Year(), today.Month(), today.Day());
        row.time = DateTime::TimeOfDay(0, 0, 0);
        row.a = row.out1 = row.out2 = row.c = false;
        row.durationStep = FindNearestComboItem(0, kDurationSteps);
        row.periodItem = FindNearestComboItem(0, kRepeatPeriods);
    }
    form.movementA = form.movementOut1 = form.movementOut2 = form.movementC = false;
    form.movementPlain = form.movementCall = AlertNumber{};
    form.shockText = "30";
    form.voltageText = "13.5";
    form.inputCall = form.inputPlain = AlertNumber{};
    form.inputA = form.inputC = false;
    if (q2) {
        form.inputOut1 = form.inputOut2 = false;
        form.reactionName = "TRIGGER";
    }
    form.micMode = MicBoth;
}

// A function that is permanently on has its boxes for timers, movement and input disabled. When
// the model's functions are all permanent, a timer has nothing left to switch and the whole timer
// area is disabled. On a Q1 with A and C permanent but output 1 not, a row's date stays usable,
// and of its function boxes just output 1 can be set.
std::vector<EnableState> ComputeEnabling(Model model, const QSeriesForm& form) {
    const bool q2 = model == Model::Q2;
    std::vector<EnableState> out;
    const bool allPermanent = form.permA && form.permOut1 && form.permC && (!q2 || form.permOut2);
    out.push_back({ids::IDC_Q_TIMER_GROUP, !allPermanent});
    const int rows = q2 ? 5 : 4;
    for (int r = 0; r < rows; ++r) {
        for (int id : {ids::IDC_Q_TIMER_DATE[r], ids::IDC_Q_TIMER_TIME[r], ids::IDC_Q_TIMER_LABEL[r],
                       ids::IDC_Q_TIMER_SPIN[r], ids::IDC_Q_TIMER_PERIOD[r]})
            out.push_back({id, !allPermanent});
        out.push_back({ids::IDC_Q_TIMER_A[r], !allPermanent && !form.permA});
        out.push_back({ids::IDC_Q_TIMER_C[r], !allPermanent && !form.permC});
        out.push_back({ids::IDC_Q_TIMER_OUT1[r], !allPermanent && !form.permOut1});
        if (q2) out.push_back({ids::IDC_Q_TIMER_OUT2[r], !allPermanent && !form.permOut2});
    }
    out.push_back({ids::IDC_Q_MOV_A, !form.permA});
    out.push_back({ids::IDC_Q_TRG_A, !form.permA});
    out.push_back({ids::IDC_Q_MOV_C, !form.permC});
    out.push_back({ids::IDC_Q_TRG_C, !form.permC});
    out.push_back({ids::IDC_Q_MOV_OUT1, !form.permOut1});
    out.push_back({ids::IDC_Q_TRG_OUT1, !form.permOut1});
    if (q2) {
        out.push_back({ids::IDC_Q_MOV_OUT2, !form.permOut2});
        out.push_back({ids::IDC_Q_TRG_OUT2, !form.permOut2});
        // The number edits are listed for the Q2 alone; for a Q1 their state is left untouched.
        out.push_back({ids::IDC_Q_MOV_PLAIN, form.movementPlain.inUse});
        out.push_back({ids::IDC_Q_MOV_CALL, form.movementCall.inUse});
        out.push_back({ids::IDC_Q_TRG_PLAIN, form.inputPlain.inUse});
        out.push_back({ids::IDC_Q_TRG_CALL, form.inputCall.inUse});
    }
    return out;
}

// Looks at the four timers that are sent, not the fifth row. A permanent output 1 together with
// one input number in use gives true; either alone gives false.
bool NeedsWriteConfirmation(Model model, const QSeriesForm& form) {
    if (model != Model::Q1) return false;
    bool out1Used = form.permOut1 || form.movementOut1;
    for (size_t i = 0; i < 4; ++i) out1Used = out1Used || form.timers[i].out1;
    return out1Used && (form.inputCall.inUse || form.inputPlain.inUse);
}

}  // namespace qseries
