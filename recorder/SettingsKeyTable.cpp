/*
 * Lists the settings keys with their defaults, and reads them from the profile file into a
 * MainWindowSettings, narrowing some values on the way. ReadMainWindowSettings does not walk the
 * table: it repeats each key and default in its own calls, so a change in one place has to be made
 * in the other too. A replaced port or baud is written back to the file, while the other
 * corrections exist only in the returned struct.
 */
#include "recorder/SettingsKeyTable.h"

#include <algorithm>

#include "platform/ProfileFile.h"

namespace recorder {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<SettingKey>& SettingsKeyTable() {
    static const std::vector<SettingKey> table = {
        {"Options", "Port", SettingType::Int, 0, nullptr},
        {"Options", "PortCfg", SettingType::String, 0, ""},
        {"Options", "Baud", SettingType::Int, 2000000, nullptr},
        {"Options", "Acceleration", SettingType::Int, 8, nullptr},
        {"Options", "AutoDecrypt", SettingType::Flag, 1, nullptr},
        {"Options", "WaveCutTime", SettingType::Int, 0, nullptr},
        {"Options", "WaveCutSize", SettingType::Int, 0, nullptr},
        {"Options", "IM2CutSize", SettingType::Int, 0, nullptr},
        {"Options", "DownloadFolder", SettingType::String, 0, ""},
        {"Options", "DecryptFolder", SettingType::String, 0, ""},
        {"Options", "Tether2HiSpeed", SettingType::Flag, 0, nullptr},
        {"Options", "CommsOverride", SettingType::Flag, 0, nullptr},
        {"Options", "HSPOverride", SettingType::Int, 528, nullptr},
        {"Download", "Verbose", SettingType::Flag, 0, nullptr},
        {"Options", "IgnoreRTC", SettingType::Int, 0, nullptr},
        {"Options", "Config", SettingType::Int, 0, nullptr},
        {"Options", "RPW", SettingType::String, 0, ""},
        {"Options", "Active", SettingType::Int, 0, nullptr},
        {"Options", "ProfileIni", SettingType::String, 0, "NOINIT"},
        {"MainWindow", "Left", SettingType::Int, 0, nullptr},
        {"MainWindow", "Top", SettingType::Int, 0, nullptr},
        {"MainWindow", "Width", SettingType::Int, 250, nullptr},
        {"MainWindow", "Height", SettingType::Int, 400, nullptr},
        {"MainWindow", "IntegDeviceUsedLast", SettingType::Int, 1, nullptr},
        {"MainWindow", "FilePrefix", SettingType::String, 0, "Default"},
    };
    return table;
}

// Port 4000 has its own rates: 300000 passes there and fails elsewhere, 1000000 the other way
// round, and 115200 passes for both.
bool IsAcceptedBaud(int32_t port, int32_t baud) {
    static const int32_t tether3[] = {115200, 300000, 750000, 1500000};
    static const int32_t others[] = {115200, 1000000, 2000000, 3000000};
    // Both arrays need the same length. With different lengths they would decay to pointers here,
    // and std::begin would not compile.
    const auto& list = port == 4000 ? tether3 : others;
    return std::find(std::begin(list), std::end(list), baud) != std::end(list);
}

// Each fallback is in IsAcceptedBaud's list for the same port, so a rate written back passes the
// check on the next read.
int32_t FallbackBaud(int32_t port) { return port == 4000 ? 300000 : 1000000; }

const std::vector<int32_t>& AccelerationSteps() {
    static const std::vector<int32_t> steps = {8, 16, 32, 128, 224};
    return steps;
}

// Rounds down to a step: 100 gives 32 and 300 gives 224. Anything below 16, negative numbers
// included, gives 8.
int32_t ClampAcceleration(int32_t value) {
    int32_t result = AccelerationSteps().front();
    // Relies on the steps being in ascending order, as the last one not above value wins.
    for (int32_t step : AccelerationSteps())
        if (step <= value) result = step;
    return result;
}

MainWindowSettings ReadMainWindowSettings(platform::ProfileFile& p) {
    MainWindowSettings s;
    // Only 1 counts as true; a stored 2 reads as false.
    auto flag = [&](const char* section, const char* key, int32_t def) {
        return p.GetInt(section, key, def) == 1;
    };
    s.port = p.GetInt("Options", "Port", 0);
    // Looks at the low 16 bits alone, so -1 is replaced just as 65535 is.
    if ((s.port & 0xFFFF) == 0xFFFF) {
        s.port = 1000;
        p.WriteInt("Options", "Port", s.port);
    }
    s.portCfg = p.GetString("Options", "PortCfg", "");
    s.baud = p.GetInt("Options", "Baud", 2000000);
    s.acceleration = ClampAcceleration(p.GetInt("Options", "Acceleration", 8));
    s.autoDecrypt = flag("Options", "AutoDecrypt", 1);
    s.waveCutTime = std::max<int32_t>(0, p.GetInt("Options", "WaveCutTime", 0));
    s.waveCutSize = std::max<int32_t>(0, p.GetInt("Options", "WaveCutSize", 0));
    // The two cuts exclude each other: 60 and 100 both become 0 in the result, and
    // cutValuesIgnored records it. Negative values were raised to 0 above, so -5 and 100 are no
    // conflict and the 100 stays.
    if (s.waveCutTime != 0 && s.waveCutSize != 0) {
        s.waveCutTime = s.waveCutSize = 0;
        s.cutValuesIgnored = true;
    }
    s.im2CutSize = std::max<int32_t>(0, p.GetInt("Options", "IM2CutSize", 0));
    s.downloadFolder = p.GetString("Options", "DownloadFolder", "");
    s.decryptFolder = p.GetString("Options", "DecryptFolder", "");
    s.tether2HiSpeed = flag("Options", "Tether2HiSpeed", 0);
    s.commsOverride = flag("Options", "CommsOverride", 0);
    s.hspOverride = p.GetInt("Options", "HSPOverride", 528);
    s.verbose = flag("Download", "Verbose", 0);
    s.ignoreRtc = p.GetInt("Options", "IgnoreRTC", 0);
    s.config = p.GetInt("Options", "Config", 0);
    s.rpw = p.GetString("Options", "RPW", "");
    s.active = p.GetInt("Options", "Active", 0);
    s.profileIni = p.GetString("Options", "ProfileIni", "NOINIT");
    // Has to follow the port replacement, because the accepted rates depend on the port. With port
    // 4000 the default of 2000000 is not accepted and becomes 300000; commsOverride lets any rate
    // stand.
    if (!s.commsOverride && !IsAcceptedBaud(s.port, s.baud)) {
        s.baud = FallbackBaud(s.port);
        p.WriteInt("Options", "Baud", s.baud);
    }
    s.left = p.GetInt("MainWindow", "Left", 0);
    s.top = p.GetInt("MainWindow", "Top", 0);
    s.width = p.GetInt("MainWindow", "Width", 250);
    s.height = p.GetInt("MainWindow", "Height", 400);
    s.integDeviceUsedLast = p.GetInt("MainWindow", "IntegDeviceUsedLast", 1);
    s.filePrefix = SafeFilePrefix(p.GetString("MainWindow", "FilePrefix", "Default"));
    return s;
}

// Control characters, separators and wildcards each become one underscore, so "a/b" gives "a_b".
// Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole. An empty prefix stays
// empty.
std::string SafeFilePrefix(const std::string& prefix) {
    std::string out;
    for (unsigned char c : prefix) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '*' || c == '?' || c == ':' ||
            c == '"' || c == '<' || c == '>' || c == '|')
            out += '_';
        else
            out += static_cast<char>(c);
    }
    // Pairs are replaced from the left, so "..." becomes "__.". Each round removes two dots, which
    // ends the loop.
    for (size_t pos; (pos = out.find("..")) != std::string::npos;) out.replace(pos, 2, "__");
    // At most 32 characters, cut on a UTF-8 character boundary.
    size_t chars = 0, i = 0;
    for (; i < out.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, and the break falls on the first byte of
        // the 33rd character: 32 two-byte letters keep all 64 bytes.
        if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80) {
            if (chars == 32) break;
            ++chars;
        }
    }
    out.resize(i);
    return out;
}

}  // namespace recorder
