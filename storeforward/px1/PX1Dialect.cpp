/*
 * Converts between PX1 settings and comma-separated lines in both directions. The builders check
 * values as they format them and return either lines or the name of one refused value; Append
 * joins their results, so a single refusal empties a whole sequence. ParsePX1Reply splits a line,
 * sorts it by talker and stores fields by keyword, at the same positions the builders write them,
 * so a change to one side needs the same change on the other. Beyond constant tables nothing is
 * kept between calls: the settings belong to the caller.
 */
#include "storeforward/px1/PX1Dialect.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/CommandText.h"
#include "common/TextHelpers.h"
#include "language/ids.h"
#include "storeforward/receiver/SnfDialect.h"

namespace px1 {

namespace {

// Timer rows store an index into this table, so moving an entry changes what stored rows mean. The
// order must stay ascending for FindNearestIndex, and BuildTimerLines has the last index, 8,
// written out.
constexpr PX1Interval kIntervals[] = {
    {0, ids::IDS_DURATION_NONE},   {900, ids::IDS_DURATION_15M},  {1800, ids::IDS_DURATION_30M},
    {2700, ids::IDS_DURATION_45M}, {3600, ids::IDS_DURATION_1H},  {7200, ids::IDS_DURATION_2H},
    {14400, ids::IDS_DURATION_4H}, {28800, ids::IDS_DURATION_8H}, {86400, ids::IDS_DURATION_24H},
};

// Rows store the repeat as seconds, not as an index, and BuildTimerLines accepts just these four
// periods.
constexpr PX1Interval kRepeats[] = {
    {0, ids::IDS_PERIOD_NONE},
    {3600, ids::IDS_PERIOD_HOURLY},
    {86400, ids::IDS_PERIOD_DAILY},
    {604800, ids::IDS_PERIOD_WEEKLY},
};

constexpr std::string_view kSeparators = kDollarDialectSeparators;
constexpr double kMaxVolts = 25.5;

bool IsSafeValue(std::string_view v) { return v.size() <= kPX1MaxValue && IsSafeCommandText(v, kSeparators); }

std::string Notify(bool checked) { return checked ? "SMS" : "OFF"; }

// OffToEmpty is the reverse, so a value whose text is literally "OFF" reads back as empty.
std::string OffWhenEmpty(const std::string& v) { return v.empty() ? "OFF" : v; }

// A number in the classic form, '.' or ',' as its decimal sign.
std::optional<double> ParseNumber(std::string_view text) {
    // Works on a copy because the decimal comma is rewritten: "12,5" is read as 12.5.
    std::string t(TrimBlanks(text));
    for (char& c : t)
        if (c == ',')
            c = '.';
    // The character list keeps out exponents and words such as "inf" and "nan", which from_chars
    // would take. The sign test is needed because a leading '+' is skipped below: without it "+-5"
    // would pass as -5.
    if (t.empty() || t.find_first_not_of("+-.0123456789") != std::string::npos ||
        (t[0] == '+' && t.size() > 1 && (t[1] == '+' || t[1] == '-')))
        return std::nullopt;
    // from_chars does not accept a leading '+'. A lone "+" leaves it an empty range, which it
    // reports as an error.
    const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, t.data() + t.size(), value);
    // The end must be reached, or "1.2.3" would pass as 1.2.
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool ParseUnsigned32(std::string_view text, uint32_t& out) {
    text = TrimBlanks(text);
    if (text.empty())
        return false;
    uint32_t v = 0;
    // A sign, trailing text or a number above 4294967295 fails, and out then keeps its old value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    out = v;
    return true;
}

bool IsMotionValue(std::string_view text) {
    int v = 0;
    // The number reader lets line ends around it pass; the line it goes into may not hold them.
    return IsSafeValue(text) && ParseInt(v, text) && v >= 1 && v <= 255;
}

// The limit is on the magnitude, so "-12" passes and later goes out as "120", the sign being
// dropped by VoltsToDeciVolts. Empty text is no number and fails.
bool IsVoltageValue(std::string_view text) {
    const std::optional<double> v = ParseNumber(text);
    return v && std::fabs(*v) <= kMaxVolts;
}

// Fields for lines; each builder refuses the value it cannot put in.
struct LineBuilder {
    PX1Lines out;
    // Remembers just the first refusal and still returns the value, so the line being put together
    // can be finished; Done then throws the lines away. Values must therefore pass through here
    // before Done is called.
    std::string Check(const std::string& value, const std::string& name) {
        if (out.refused.empty() && !IsSafeValue(value))
            out.refused = name;
        return value;
    }
    void Add(std::string line) { out.lines.push_back(std::move(line)); }
    // Moves the result out, so a builder is used for one sequence only.
    PX1Lines Done() {
        if (!out.refused.empty())
            out.lines.clear();
        return std::move(out);
    }
};

// A refusal carries the slot number and not its text; slots 2 and 7 are the ones PX1MaskSecrets
// hides in a line.
std::string SlotName(int slot) { return "advanced value " + std::to_string(slot); }

// The first refusal wins: once one is recorded, later parts are ignored, and a refused part also
// removes the lines gathered before it.
void Append(PX1Lines& to, PX1Lines&& more) {
    if (!to.Ok())
        return;
    if (!more.Ok()) {
        to.lines.clear();
        to.refused = std::move(more.refused);
        return;
    }
    for (std::string& l : more.lines)
        to.lines.push_back(std::move(l));
}

// Adds FTP, PPP and SEGSIZE but not NOT, which callers add themselves because
// BuildAdvancedSendLines puts VLT in between. Slots 4 and 9 go out empty when empty, the others
// used here as "OFF"; ParsePX1Reply makes the same distinction.
void AddFtpPppSegNot(LineBuilder& b, const PX1AdvancedValues& v) {
    auto slot = [&](int i, bool offWhenEmpty) {
        const std::string& value = v[static_cast<size_t>(i)];
        return b.Check(offWhenEmpty ? OffWhenEmpty(value) : value, SlotName(i));
    };
    b.Add("$KSC,,FTP," + slot(3, true) + "," + slot(4, false) + "," + slot(1, true) + "," + slot(2, true) + "," +
          slot(5, true) + "\r\n");
    b.Add("$KSC,,PPP," + slot(8, true) + "," + slot(6, true) + "," + slot(7, true) + "\r\n");
    b.Add("$KSC,,SEGSIZE," + slot(9, false) + "\r\n");
}

std::string NotLine(LineBuilder& b, const PX1AdvancedValues& v) {
    return "$KSC,,NOT," + b.Check(OffWhenEmpty(v[10]), SlotName(10)) + "," + b.Check(OffWhenEmpty(v[11]), SlotName(11)) +
           "\r\n";
}

// Slot 0 as tenths of a volt, "OFF" when not set.
std::string VoltageSlot(LineBuilder& b, const PX1AdvancedValues& v) {
    if (v[0].empty())
        return "OFF";
    const std::optional<std::string> deci = VoltsToDeciVolts(v[0]);
    // Text that is no number is refused here; the empty string returned below never goes out,
    // since Done clears the lines.
    if (!deci && b.out.refused.empty())
        b.out.refused = SlotName(0);
    return deci ? *deci : std::string();
}

// A value read from a reply, taken only when it could go out again.
void Take(std::string& slot, std::string_view value, bool& applied) {
    // A value that fails leaves both the slot and applied as they were, so one bad field does not
    // undo what an earlier field of the same line set.
    if (!IsSafeValue(value))
        return;
    slot = std::string(value);
    applied = true;
}

}  // namespace

std::span<const PX1Interval> IntervalTable() { return kIntervals; }

std::span<const PX1Interval> RepeatTable() { return kRepeats; }

uint32_t GetIntervalSeconds(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kIntervals)) ? kIntervals[index].seconds : 0;
}

// Finds the first entry not below value and compares the gaps on both sides; value lies between
// the two, so the unsigned subtractions cannot wrap. For 1350 between 900 and 1800 both gaps are
// 450 and the lower entry is taken; 1351 gives 1800.
int FindNearestIndex(uint32_t value, std::span<const uint32_t> table) {
    if (table.empty() || value <= table[0])
        return 0;
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i] >= value)
            return table[i] - value < value - table[i - 1] ? static_cast<int>(i) : static_cast<int>(i - 1);
    return static_cast<int>(table.size() - 1);
}

int FindNearestInterval(uint32_t seconds) {
    uint32_t table[std::size(kIntervals)];
    for (size_t i = 0; i < std::size(kIntervals); ++i)
        table[i] = kIntervals[i].seconds;
    return FindNearestIndex(seconds, table);
}

// Returns an index, not seconds. A period of 1800 ties between 0 and 3600 and gives no repeat;
// 50000 is nearer to 86400 and gives daily.
int FindNearestRepeat(uint32_t seconds) {
    uint32_t table[std::size(kRepeats)];
    for (size_t i = 0; i < std::size(kRepeats); ++i)
        table[i] = kRepeats[i].seconds;
    return FindNearestIndex(seconds, table);
}

// Upload wins when both boxes are set, so such a group comes back from ApplyModeWord with record
// cleared.
std::string MakeModeWord(const PX1Group& g) { return g.upload ? "UPL" : g.record ? "REC" : "OFF"; }

void ApplyModeWord(std::string_view word, PX1Group& g) {
    if (word == "OFF")
        g.upload = g.record = false;
    else if (word == "UPL")
        g.upload = true, g.record = false;
    else if (word == "REC")
        g.upload = false, g.record = true;
}

bool IsSmsWord(std::string_view word) { return word == "SMS"; }

std::string OffToEmpty(std::string_view text) { return text == "OFF" ? std::string() : std::string(text); }

std::optional<std::string> VoltsToDeciVolts(std::string_view volts) {
    if (volts.empty())
        return std::string();
    const std::optional<double> v = ParseNumber(volts);
    if (!v)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", std::fabs(*v * 10.0));
    // The text is a whole number of tenths without a sign: "12.34" becomes "123" and "-12.5"
    // becomes "125".
    return std::string(text);
}

// A reading of "0" gives "0.0", which is a set value and differs from the empty text that means
// not set.
std::optional<std::string> DeciVoltsToVolts(std::string_view deciVolts) {
    const std::optional<double> v = ParseNumber(deciVolts);
    if (!v)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", std::fabs(RoundToMultiple(*v / 10.0, 0.1)));
    return std::string(text);
}

PX1Lines BuildGeneralLine(const PX1Settings& s) {
    return {{"$KSC,,GEN," + MakeModeWord(s.general) + "," + Notify(s.general.notify) + "\r\n"}, {}};
}

PX1Lines BuildTimerLines(const PX1Settings& s) {
    PX1Lines out;
    for (int n = 0; n < kPX1TimerRows; ++n) {
        const PX1TimerRow& row = s.timers[static_cast<size_t>(n)];
        const std::string date = FormatDateYMD(row.date);
        const std::string time = FormatTimeHMS(row.time);
        bool repeatKnown = false;
        // The period must match a table entry exactly: 3600 passes, 7200 is refused. ParsePX1Reply
        // snaps periods to the table, so rows it reads pass this test.
        for (const PX1Interval& r : kRepeats)
            repeatKnown |= r.seconds == row.repeatSeconds;
        // One bad row discards the rows already built. The refusal counts rows from 1, while the
        // line itself carries the index from 0.
        if (date.empty() || time.empty() || row.intervalIndex < 0 || row.intervalIndex > 8 || !repeatKnown)
            return {{}, "timer " + std::to_string(n + 1)};
        char numbers[48];
        // The comma before the line end makes this a line of 12 fields, the number ParsePX1Reply
        // requires for TMR.
        std::snprintf(numbers, sizeof numbers, ",%lu,%lu,\r\n",
                      static_cast<unsigned long>(GetIntervalSeconds(row.intervalIndex)),
                      static_cast<unsigned long>(row.repeatSeconds));
        out.lines.push_back("$KSC,,TMR,PGM," + std::to_string(n) + "," + MakeModeWord(row.group) + "," +
                            Notify(row.group.notify) + "," + date + "," + time + numbers);
    }
    return out;
}

PX1Lines BuildMotionLine(const PX1Settings& s) {
    if (!IsMotionValue(s.motionValue))
        return {{}, "motion value"};
    return {{"$KSC,,MOV," + MakeModeWord(s.motion) + "," + Notify(s.motion.notify) + ",,," + s.motionValue + "\r\n"},
            {}};
}

// VLT repeats the mode and notify words of the motion group. ParsePX1Reply does not read them back
// from VLT, so that group is set by MOV alone. With slot 0 empty, both boxes and notify off and a
// value of "12,5", the line is "$KSC,,VLT,OFF,OFF,,,OFF,125,".
PX1Lines BuildVoltageLine(const PX1Settings& s) {
    if (!IsVoltageValue(s.voltageValue))
        return {{}, "voltage value"};
    LineBuilder b;
    const std::string slot = VoltageSlot(b, s.advanced);
    // The dereference relies on the IsVoltageValue test above: text that passed it is a number, so
    // the conversion has a result.
    b.Add("$KSC,,VLT," + MakeModeWord(s.motion) + "," + Notify(s.motion.notify) + ",,," + slot + "," +
          *VoltsToDeciVolts(s.voltageValue) + ",\r\n");
    return b.Done();
}

PX1Lines BuildTriggerLines(const PX1Settings& s) {
    PX1Lines out;
    for (int i = 0; i < 2; ++i) {
        const PX1Group& t = s.triggers[static_cast<size_t>(i)];
        // Notify is "ON" here, not the "SMS" that the other groups use.
        out.lines.push_back("$KSC,,TGR," + std::to_string(i) + "," + MakeModeWord(t) + "," + (t.notify ? "ON" : "OFF") +
                            ",,\r\n");
    }
    return out;
}

PX1Lines BuildNetworkLines(const PX1Settings& s) {
    LineBuilder b;
    AddFtpPppSegNot(b, s.advanced);
    b.Add(NotLine(b, s.advanced));
    return b.Done();
}

// The order also decides which refusal is reported: with a bad motion value and a bad first timer
// this names the motion value, while BuildSettingsFileLines names "timer 1".
PX1Lines BuildWriteLines(const PX1Settings& s) {
    PX1Lines out = BuildGeneralLine(s);
    Append(out, BuildMotionLine(s));
    Append(out, BuildVoltageLine(s));
    Append(out, BuildTriggerLines(s));
    Append(out, BuildTimerLines(s));
    return out;
}

PX1Lines BuildSettingsFileLines(const PX1Settings& s, bool networkRight) {
    PX1Lines out = BuildGeneralLine(s);
    Append(out, BuildTimerLines(s));
    Append(out, BuildMotionLine(s));
    Append(out, BuildVoltageLine(s));
    Append(out, BuildTriggerLines(s));
    // Without the right, slot 0 is still written, as part of the VLT line above.
    if (networkRight)
        Append(out, BuildNetworkLines(s));
    return out;
}

PX1Lines BuildAdvancedSendLines(const PX1AdvancedValues& values) {
    LineBuilder b;
    AddFtpPppSegNot(b, values);
    // The five commas keep slot 0 in field 7, where BuildVoltageLine puts it too; mode, notify and
    // the voltage value are left empty.
    b.Add("$KSC,,VLT,,,,," + VoltageSlot(b, values) + ",\r\n");
    b.Add(NotLine(b, values));
    return b.Done();
}

// The PIN stands in fields 2 and 3, with PWD in the field the other commands leave empty. The
// refusal names the item without its digits.
PX1Lines BuildPinResetLine(std::string_view pin) {
    if (pin.size() != 4 || pin.find_first_not_of("0123456789") != std::string_view::npos)
        return {{}, "PIN"};
    return {{"$KSC,PWD," + std::string(pin) + "," + std::string(pin) + "\r\n"}, {}};
}

std::vector<std::string> ReadQueries(bool networkRight) {
    std::vector<std::string> lines;
    for (const char* q : {"VER", "TIME", "GEN", "MOV", "VLT", "TGR,0", "TGR,1"})
        lines.push_back(std::string("$KSC,,") + q + "\r\n");
    for (int n = 0; n < kPX1TimerRows; ++n)
        lines.push_back("$KSC,,TMR,QRY," + std::to_string(n) + "\r\n");
    if (networkRight)
        for (const char* q : {"FTP", "PPP", "SEGSIZE", "NOT"})
            lines.push_back(std::string("$KSC,,") + q + "\r\n");
    return lines;
}

std::string FormatLine() { return "$KSC,,FMT\r\n"; }

std::optional<std::string> TimeLine(int choice, const DateTime& value) {
    const std::string date = FormatDateYMD(value);
    const std::string time = FormatTimeHMS(value);
    // Both halves must format even when the choice sends one, so an invalid time also stops a
    // date-only line.
    if (date.empty() || time.empty())
        return std::nullopt;
    switch (choice) {
        case 0: return "$KSC,,TIME," + date + ",\r\n";
        case 1: return "$KSC,,TIME,," + time + "\r\n";
        case 2:
        case 3: return "$KSC,,TIME," + date + "," + time + "\r\n";
        default: return std::nullopt;
    }
}

PX1ReplyOutcome ParsePX1Reply(std::string_view line, PX1Settings& s) {
    PX1ReplyOutcome out;
    std::vector<std::string> f;
    if (SplitString(f, line, ',') < 3)
        return out;
    // Drops stray characters received ahead of the talker: "xx$KSA" becomes "$KSA". Without this
    // the fixed positions tested below would be off.
    if (const size_t dollar = f[0].find('$', 1); dollar != std::string::npos)
        f[0].erase(0, dollar);
    if (f[0].size() <= 3 || f[0][2] != 'S')
        return out;
    out.consumed = true;
    out.talker = f[0];
    out.keyword = f[2];
    switch (f[0][3]) {
        case 'A': out.type = PX1ReplyType::Acknowledgement; break;
        case 'M': out.type = PX1ReplyType::Message; break;
        case 'N': out.type = PX1ReplyType::Refusal; break;
        default: break;
    }
    // Messages, refusals and other types are reported with talker and keyword but never touch the
    // settings.
    if (out.type != PX1ReplyType::Acknowledgement)
        return out;

    const std::string& kw = f[2];
    const size_t n = f.size();
    // Says that fields were taken, not that a setting now differs. An unknown keyword or too few
    // fields leaves it false with consumed still true.
    bool& applied = out.applied;
    if (kw == "GEN" && n >= 5) {
        ApplyModeWord(f[3], s.general);
        s.general.notify = IsSmsWord(f[4]);
        applied = true;
    } else if (kw == "TMR" && n >= 12) {
        int row = -1;
        // Accepts QRY, from the read queries, and PGM, the form BuildTimerLines writes. The row is
        // checked before it indexes the array.
        if ((f[3] != "QRY" && f[3] != "PGM") || !ParseInt(row, f[4]) || row < 0 || row >= kPX1TimerRows)
            return out;
        PX1TimerRow& r = s.timers[static_cast<size_t>(row)];
        ApplyModeWord(f[5], r.group);
        r.group.notify = f[6] == "SMS";
        DateTime date;
        // Unreadable dates become 1 January 2000 and unreadable times midnight, so the row holds
        // valid values instead of half-parsed ones.
        r.date = ParseDateYMD(f[7], date) && date.IsValid() ? date : DateTime(2000, 1, 1);
        DateTime time;
        r.time = ParseTimeHMS(f[8], time) && time.IsValid() ? time : DateTime::TimeOfDay(0, 0, 0);
        uint32_t duration = 0, repeat = 0;
        if (!ParseUnsigned32(f[9], duration))
            duration = 0;
        if (!ParseUnsigned32(f[10], repeat))
            repeat = 0;
        // Values from a unit need not be in the tables: a duration of 5000 becomes index 4 (3600
        // seconds), a repeat of 50000 becomes 86400.
        r.intervalIndex = FindNearestInterval(duration);
        r.repeatSeconds = kRepeats[FindNearestRepeat(repeat)].seconds;
        applied = true;
    } else if (kw == "MOV" && n >= 8) {
        ApplyModeWord(f[3], s.motion);
        s.motion.notify = f[4] == "SMS";
        // The number is kept without the blanks the number reader lets
        // pass: one after it, at the end of the line, would not come back
        // from a settings file.
        if (IsMotionValue(f[7]))
            s.motionValue = std::string(TrimBlanks(f[7]));
        // Holds even when the motion value was left out, because the mode and notify fields were
        // taken.
        applied = true;
    } else if (kw == "VLT" && n >= 9) {
        // "OFF" (not set) comes back as not set, not as 0 V. A threshold the
        // advanced dialog could not hold either is not taken: far beyond it a
        // value would not even come back the same from a settings file.
        const std::string slot = OffToEmpty(f[7]);
        if (slot.empty()) {
            s.advanced[0].clear();
            // "125" is stored as "12.5"; "300" would be 30.0 V, above the limit, and leaves the
            // slot as it was.
            applied = true;
        } else if (const std::optional<std::string> volts = DeciVoltsToVolts(slot); volts && IsVoltageValue(*volts)) {
            s.advanced[0] = *volts;
            applied = true;
        }
        // Judged apart from slot 0, so either can be taken alone. "OFF" or empty text here is no
        // number and keeps the old value.
        if (const std::optional<std::string> volts = DeciVoltsToVolts(f[8]); volts && IsVoltageValue(*volts)) {
            s.voltageValue = *volts;
            applied = true;
        }
    } else if (kw == "TGR" && n >= 8) {
        int which = -1;
        if (!ParseInt(which, f[3]) || which < 0 || which > 1)
            return out;
        PX1Group& t = s.triggers[static_cast<size_t>(which)];
        ApplyModeWord(f[4], t);
        // Sent as "ON"; a unit may answer either word.
        t.notify = f[5] == "SMS" || f[5] == "ON";
        applied = true;
    } else if (kw == "FTP" && n >= 8) {
        // The slot order 3, 4, 1, 2, 5 is that of AddFtpPppSegNot. Slot 4 is taken as it stands
        // because it is sent without the "OFF" substitution.
        Take(s.advanced[3], OffToEmpty(f[3]), applied);
        Take(s.advanced[4], f[4], applied);
        Take(s.advanced[1], OffToEmpty(f[5]), applied);
        Take(s.advanced[2], OffToEmpty(f[6]), applied);
        Take(s.advanced[5], OffToEmpty(f[7]), applied);
    } else if (kw == "PPP" && n >= 6) {
        Take(s.advanced[8], OffToEmpty(f[3]), applied);
        Take(s.advanced[6], OffToEmpty(f[4]), applied);
        Take(s.advanced[7], OffToEmpty(f[5]), applied);
    } else if (kw == "SEGSIZE" && n >= 4) {
        Take(s.advanced[9], f[3], applied);
    } else if (kw == "NOT" && n >= 5) {
        // A settings file's NOT line carries the two values the unit is sent.
        Take(s.advanced[10], OffToEmpty(f[3]), applied);
        Take(s.advanced[11], OffToEmpty(f[4]), applied);
        // Fields 5 to 8 go to slots 12 to 15. These slots are only read: NotLine sends 10 and 11
        // alone.
        if (n >= 9)
            for (size_t i = 12; i <= 15; ++i)
                Take(s.advanced[i], f[i - 7], applied);
    }
    return out;
}

// A refusal or message never counts as an answer, even when its keyword matches the queued line.
bool PX1ReplyAnswers(std::string_view entryLine, const PX1ReplyOutcome& outcome) {
    return outcome.type == PX1ReplyType::Acknowledgement &&
           snf::SnfReplyAnswers(entryLine, outcome.talker, outcome.keyword);
}

std::string PX1MaskSecrets(std::string_view line) {
    std::vector<std::string> f;
    SplitString(f, line, ',');
    // Looks for the talker anywhere in the first field, so stray characters before it do not keep
    // a password from being masked.
    if (f.size() < 3 || f[0].size() < 4 || f[0].find("$KS") == std::string::npos)
        return std::string(line);
    // Zero means nothing to hide; field 0 is the talker and is never a secret.
    size_t secret = 0;
    if (f[2] == "FTP")
        secret = 6;
    else if (f[2] == "PPP")
        secret = 5;
    if (secret == 0 || secret >= f.size())
        return std::string(line);
    // The line end stays where it was.
    std::string& field = f[secret];
    std::string end;
    // The PPP password can be the last field and then carries the line end. Characters are taken
    // from the back and inserted at the front of end, so "\r\n" keeps its order:
    // "$KSC,,PPP,a,b,c\r\n" becomes "$KSC,,PPP,a,b,****\r\n".
    while (!field.empty() && (field.back() == '\r' || field.back() == '\n')) {
        end.insert(end.begin(), field.back());
        field.pop_back();
    }
    // An empty password stays visibly empty, while "OFF" is masked like any other text. The mask
    // has a fixed length and does not show how long the password is.
    if (!field.empty())
        field = "****";
    field += end;
    std::string out = f[0];
    for (size_t i = 1; i < f.size(); ++i)
        out += "," + f[i];
    return out;
}

}  // namespace px1
