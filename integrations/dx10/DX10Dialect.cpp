/*
 * Describes the module's settings as fixed tables and turns them into lines and back. The command
 * table ties setting codes to dialog controls, and the Find functions search it; the profile keys
 * name the same controls for storage. Query, write and custom lines share the form "*code#value#",
 * while replies come as "*DX" fields that ParseDxLine takes apart. MaskSecrets knows both forms
 * and relies on IsSecretCode. Both tables are built on first use and never change afterwards.
 */
#include "integrations/dx10/DX10Dialect.h"

#include <algorithm>

#include "common/TextHelpers.h"
#include "platform/Format.h"

namespace integrations::dx10 {
namespace {

constexpr ControlKind kCheck = ControlKind::Check;
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kCombo = ControlKind::Combo;

SettingInfo Check(int code, int control) { return {code, control, kCheck, false, false, 0, 0}; }
SettingInfo Text(int code, int control) { return {code, control, kEdit, false, false, 0, 0}; }
// lo and hi bound the number of characters, so 5, 5 means exactly five; in Number they bound the
// value itself.
SettingInfo Length(int code, int control, int lo, int hi) { return {code, control, kEdit, true, false, lo, hi}; }
SettingInfo Number(int code, int control, int lo, int hi) { return {code, control, kEdit, true, true, lo, hi}; }
SettingInfo Combo(int code, int control) { return {code, control, kCombo, false, false, 0, 0}; }

std::vector<CommandEntry> BuildTable() {
    std::vector<CommandEntry> t;
    t.push_back({1315, Text(29, 1248), std::nullopt, false});
    t.push_back({1318, Text(90, 1317), std::nullopt, false});
    t.push_back({1236, Check(10, 1249), std::nullopt, true});
    t.push_back({1237, Check(11, 1250), Length(40, 1260, 5, 5), true});
    // Codes and control ids run in step with n: n = 1 gives check box 1238 with code 51 in control
    // 1251 and code 41 in 1261; n = 9 ends at 1246, 59 in 1259 and 49 in 1269.
    for (int n = 1; n <= 9; ++n)
        t.push_back({1237 + n, Length(50 + n, 1250 + n, 0, 23), Length(40 + n, 1260 + n, 5, 5), true});
    t.push_back({1270, Check(89, 1273), std::nullopt, true});
    t.push_back({1271, Check(87, 1274), Length(85, 1276, 4, 8), true});
    t.push_back({1272, Check(88, 1275), Length(86, 1277, 8, 8), true});
    t.push_back({1284, Number(20, 1288, 0, 19), Combo(19, 1294), true});
    t.push_back({1278, Number(31, 1281, 2, 300000), Combo(70, 1303), true});
    t.push_back({1279, Number(32, 1282, 2, 300000), std::nullopt, true});
    t.push_back({1280, Number(33, 1283, 0, 300000), std::nullopt, true});
    t.push_back({1286, Check(75, 1290), Combo(72, 1295), true});
    t.push_back({1287, Check(76, 1291), Combo(74, 1296), true});
    t.push_back({1302, Check(78, 1292), std::nullopt, true});
    t.push_back({1316, Text(77, 1293), std::nullopt, false});
    t.push_back({1285, Check(71, 1289), std::nullopt, true});
    return t;
}

std::vector<ProfileKey> BuildProfileKeys() {
    using V = ProfileValue;
    // Keys refer to controls, not setting codes. The secret flag must agree with IsSecretCode: the
    // controls flagged here and below are those of codes 40 to 49, 85 and 86.
    std::vector<ProfileKey> k = {
        {"LP ID", kEditLpId, V::Text, "", 0, false},
        {"Module ID", 1248, V::Text, "", 0, false},
        {"EnableCallerID", 1249, V::Check, "", 0, false},
        {"EnableCallerPIN", 1250, V::Check, "", 0, false},
        {"SetCallerPin_0", 1260, V::Text, "", 0, true},
    };
    for (int n = 1; n <= 9; ++n) {
        k.push_back({"SetCallerID_" + std::to_string(n), 1250 + n, V::Text, "6193", 0, false});
        k.push_back({"SetCallerPIN_" + std::to_string(n), 1260 + n, V::Text, "", 0, true});
    }
    const ProfileKey rest[] = {
        {"RequireSIMPIN1", 1273, V::Check, "", 0, false},
        {"EnableSIMPIN1", 1274, V::Check, "", 1, false},
        {"SIMPIN1", 1276, V::Text, "", 0, true},
        {"EnableSIMPUK", 1275, V::Check, "", 0, false},
        {"SIMPUK", 1277, V::Text, "", 0, true},
        {"AudioGain", 1288, V::Number, "", 10, false},
        {"AudioInputMode", 1294, V::Combo, "", 1, false},
        {"InitDuration", 1281, V::Number, "", 120, false},
        {"EnableAlarmDial/SMS", 1303, V::Combo, "", 0, false},
        {"ListenDuration", 1282, V::Number, "", 50, false},
        {"StandbyDuration", 1283, V::Number, "", 10, false},
        {"EnableAccTrigDial", 1290, V::Check, "", 0, false},
        {"Open/Close Acc Relay", 1295, V::Combo, "", 0, false},
        {"EnableAccTrigSMS", 1291, V::Check, "", 0, false},
        {"SetAccSenseTrigPol", 1296, V::Combo, "", 0, false},
        {"ZeroSenseTrigCount", 1292, V::Check, "", 0, false},
        {"EnableAccRelaySense", 1289, V::Check, "", 1, false},
    };
    k.insert(k.end(), std::begin(rest), std::end(rest));
    return k;
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The value of "*<code>#<value>#" starting at `star`, masked when secret.
size_t MaskWriteForm(std::string_view line, size_t star, std::string& out) {
    size_t i = star + 1;
    while (i < line.size() && IsAsciiDigit(line[i])) ++i;
    if (i == star + 1 || i >= line.size() || line[i] != '#') return star;
    int code = 0;
    if (!ParseInt(code, line.substr(star + 1, i - star - 1)) || !IsSecretCode(code)) return star;
    // A line break or the end of the line also ends the value, so a secret that lacks its closing
    // "#" is still masked.
    const size_t valueEnd = line.find_first_of("#\r\n", i + 1);
    const size_t end = valueEnd == std::string_view::npos ? line.size() : valueEnd;
    out.append(line.substr(star, i + 1 - star));
    // The query "*41##" has no value and stays as it is.
    if (end > i + 1) out += "****";
    return end;
}

// "*DX,<code>,<value>" starting at `star`, the value masked when secret.
size_t MaskReplyForm(std::string_view line, size_t star, std::string& out) {
    if (line.substr(star, 4) != "*DX,") return star;
    const size_t codeEnd = line.find(',', star + 4);
    if (codeEnd == std::string_view::npos) return star;
    int code = 0;
    if (!ParseInt(code, line.substr(star + 4, codeEnd - star - 4)) || !IsSecretCode(code)) return star;
    const size_t valueEnd = line.find_first_of(",\r\n", codeEnd + 1);
    const size_t end = valueEnd == std::string_view::npos ? line.size() : valueEnd;
    out.append(line.substr(star, codeEnd + 1 - star));
    if (end > codeEnd + 1) out += "****";
    return end;
}

}  // namespace

const std::vector<CommandEntry>& CommandTable() {
    static const std::vector<CommandEntry> table = BuildTable();
    return table;
}

// The pointer leads into the static table and stays valid until the program's statics are
// destroyed. Codes are unique across the rows, so the first match is the only one.
const CommandEntry* FindEntryByCode(int code) {
    for (const CommandEntry& e : CommandTable())
        if (e.primary.code == code || (e.secondary && e.secondary->code == code)) return &e;
    return nullptr;
}

const SettingInfo* FindSetting(int code) {
    const CommandEntry* e = FindEntryByCode(code);
    if (!e) return nullptr;
    // The entry was found by this code, so when the primary does not have it, the secondary exists
    // and does.
    return e->primary.code == code ? &e->primary : &*e->secondary;
}

bool IsAlwaysDisabled(int control) { return control == 1293; }

const std::vector<std::string>& ComboItems(int control) {
    static const std::vector<std::string> input{"Mic", "Line"}, alarm{"Off", "Dial", "SMS"},
        relay{"Open", "Closed"}, polarity{"H->L", "L->H"}, none;
    switch (control) {
        case 1294: return input;
        case 1303: return alarm;
        case 1295: return relay;
        case 1296: return polarity;
        default: return none;
    }
}

// These limits repeat the upper bounds of the Length settings in BuildTable; change both together.
// Lower bounds, such as 4 for control 1276, are not covered here.
int EditMaxLength(int control) {
    if (control >= 1260 && control <= 1269) return 5;
    if (control >= 1251 && control <= 1259) return 23;
    if (control == 1276 || control == 1277) return 8;
    return 0;
}

std::string QueryLine(int code) { return platform::StrPrintf("*%d##\r\n", code); }

// An empty value gives the same text as QueryLine: code 20 with "" becomes "*20##", which asks
// instead of writing.
std::string WriteLine(int code, const std::string& value) {
    return platform::StrPrintf("*%d#%s#\r\n", code, value.c_str());
}

std::string CustomLine(const std::string& command, const std::string& value) {
    return "*" + command + "#" + value + "#\r\n";
}

// True for an empty text as well, so callers that need a digit must test for emptiness themselves.
bool IsDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsAsciiDigit); }

bool IsValidCustomCommand(std::string_view command, std::string_view value) {
    return !command.empty() && command.size() <= 3 && IsDigits(command) && !value.empty() && IsDigits(value);
}

// "*DX,20,10,OK\r\n" gives code 20, value "10" and status "OK". The line end is cut first because
// it would otherwise stick to the status; fields after the fourth are ignored.
std::optional<DxReply> ParseDxLine(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    std::vector<std::string> f;
    SplitString(f, line, ',');
    if (f[0] != "*DX") return std::nullopt;
    DxReply r;
    // A damaged reply is still returned, with wellFormed false, so that the caller can tell it
    // from a line of another kind.
    if (f.size() < 4 || !ParseInt(r.code, f[1])) return r;
    r.wellFormed = true;
    r.value = f[2];
    r.status = f[3];
    return r;
}

bool IsSecretCode(int code) { return (code >= 40 && code <= 49) || code == 85 || code == 86; }

// Copies the line character by character and tries both masked forms at each "*". After a match
// the scan resumes at the value's end, so several commands in one text are each masked.
std::string MaskSecrets(std::string_view line) {
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == '*') {
            size_t next = MaskReplyForm(line, i, out);
            // A result equal to i means no match. The two forms exclude each other, since one
            // needs "DX," after the star and the other a digit.
            if (next == i) next = MaskWriteForm(line, i, out);
            if (next != i) {
                i = next;
                continue;
            }
        }
        out += line[i++];
    }
    return out;
}

const std::vector<ProfileKey>& ProfileKeys() {
    static const std::vector<ProfileKey> keys = BuildProfileKeys();
    return keys;
}

}  // namespace integrations::dx10
