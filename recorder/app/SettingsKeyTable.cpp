/*
 * Reads the main window's settings and brings them into the ranges the program works with.
 * ReadMainWindowSettings finds the section and default of each value in the table by its key, then
 * passes baud, acceleration, prefix and PIN through their own checks. Corrected Port and Baud
 * values are written to the profile; the other corrections live only in the returned struct. Port
 * is settled before Baud, because the accepted speeds depend on it.
 */
#include "recorder/app/SettingsKeyTable.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "platform/ProfileFile.h"

namespace recorder {

// Entries are looked up by key alone, so a key must not occur twice, even in different sections.
// Int and Flag entries use the integer default and String entries the text; the unused one is 0 or
// nullptr.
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
        // A recorder whose PIN is this one counts as having none.
        {"Options", "DefaultPIN", SettingType::String, 0, kBuiltInDefaultPin},
    };
    return table;
}

// Port 4000 has its own list: 1000000 is accepted on other ports but not there, and 300000 only
// there.
bool IsAcceptedBaud(int32_t port, int32_t baud) {
    static const int32_t tether3[] = {115200, 300000, 750000, 1500000};
    static const int32_t others[] = {115200, 1000000, 2000000, 3000000};
    const auto& list = port == 4000 ? tether3 : others;
    return std::find(std::begin(list), std::end(list), baud) != std::end(list);
}

namespace {
// The PX1 unit on COM port 255.
constexpr int32_t kHighestPortCode = 8255;
}  // namespace

// Both values are in the lists of IsAcceptedBaud for their ports, so a corrected Baud passes the
// check at the next start.
int32_t FallbackBaud(int32_t port) { return port == 4000 ? 300000 : 1000000; }

// Must stay in ascending order and not empty: ClampAcceleration takes the first step as the
// minimum and the last one that fits as the result.
const std::vector<int32_t>& AccelerationSteps() {
    static const std::vector<int32_t> steps = {8, 16, 32, 128, 224};
    return steps;
}

// For 100 the steps 8, 16 and 32 fit, so the result is 32; 300 gives 224 and -5 gives 8.
int32_t ClampAcceleration(int32_t value) {
    int32_t result = AccelerationSteps().front();
    for (int32_t step : AccelerationSteps())
        if (step <= value) result = step;
    return result;
}

MainWindowSettings ReadMainWindowSettings(platform::ProfileFile& p) {
    MainWindowSettings s;
    // Every default comes from the table.
    auto entry = [](const char* key) -> const SettingKey& {
        for (const SettingKey& k : SettingsKeyTable())
            if (std::string_view(k.key) == key) return k;
        // Reached only when a key asked for below is not in the table, so a misspelt key fails on
        // the first read instead of yielding a made-up default.
        throw std::logic_error(std::string("no setting ") + key);
    };
    auto number = [&](const char* key) {
        const SettingKey& k = entry(key);
        return p.GetInt(k.section, k.key, k.intDefault);
    };
    auto text = [&](const char* key) {
        const SettingKey& k = entry(key);
        return p.GetString(k.section, k.key, k.stringDefault);
    };
    // Only 1 means on; any other number, such as 2, reads as off.
    auto flag = [&](const char* key) { return number(key) == 1; };
    s.port = number("Port");
    // Matches -1 as well as 65535. It comes before the range check, which would turn both into 0
    // instead of 1000.
    if ((s.port & 0xFFFF) == 0xFFFF) {
        s.port = 1000;
        p.WriteInt("Options", "Port", s.port);
    }
    // No link code lies outside these; another value means no link is chosen.
    if (s.port < 0 || s.port > kHighestPortCode) s.port = 0;
    s.portCfg = text("PortCfg");
    s.baud = number("Baud");
    s.acceleration = ClampAcceleration(number("Acceleration"));
    s.autoDecrypt = flag("AutoDecrypt");
    s.waveCutTime = std::max<int32_t>(0, number("WaveCutTime"));
    s.waveCutSize = std::max<int32_t>(0, number("WaveCutSize"));
    // Tested after negatives have become 0, so -5 and 100 count as one value set and the 100
    // stays.
    if (s.waveCutTime != 0 && s.waveCutSize != 0) {
        s.waveCutTime = s.waveCutSize = 0;
        s.cutValuesIgnored = true;
    }
    s.im2CutSize = std::max<int32_t>(0, number("IM2CutSize"));
    s.downloadFolder = text("DownloadFolder");
    s.decryptFolder = text("DecryptFolder");
    s.tether2HiSpeed = flag("Tether2HiSpeed");
    s.commsOverride = flag("CommsOverride");
    // Sent in the high-speed line and taken as the transfer size.
    s.hspOverride = std::clamp<int32_t>(number("HSPOverride"), 1, 65535);
    s.verbose = flag("Verbose");
    s.ignoreRtc = number("IgnoreRTC");
    s.config = number("Config");
    s.rpw = text("RPW");
    s.active = number("Active");
    s.profileIni = text("ProfileIni");
    // Port 4000 with the default 2000000 is not accepted and becomes 300000. With CommsOverride
    // on, any stored speed is kept as it is.
    if (!s.commsOverride && !IsAcceptedBaud(s.port, s.baud)) {
        s.baud = FallbackBaud(s.port);
        p.WriteInt("Options", "Baud", s.baud);
    }
    s.left = number("Left");
    s.top = number("Top");
    s.width = number("Width");
    s.height = number("Height");
    s.integDeviceUsedLast = number("IntegDeviceUsedLast");
    // Cleaned on reading too, since the settings file can hold text that never went through the
    // edit field.
    s.filePrefix = SafeFilePrefix(text("FilePrefix"));
    s.defaultPin = DefaultPinFromSetting(text("DefaultPIN"));
    return s;
}

std::string SafeFilePrefix(const std::string& prefix) {
    std::string out;
    // The unsigned type matters: as signed char, the bytes of a non-ASCII character would be
    // negative, fall below 0x20 and be replaced.
    for (unsigned char c : prefix) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '*' || c == '?' || c == ':' ||
            c == '"' || c == '<' || c == '>' || c == '|')
            out += '_';
        else
            out += static_cast<char>(c);
    }
    // Each pass removes two dots, so the loop ends. "a...b" becomes "a__.b"; a single dot may
    // stay.
    for (size_t pos; (pos = out.find("..")) != std::string::npos;) out.replace(pos, 2, "__");
    // At most 32 characters, cut on a UTF-8 character boundary.
    size_t chars = 0, i = 0;
    // Stops at the first byte of the 33rd character, so i is the length to keep: 40 ASCII letters
    // give 32. A shorter text runs to its end and keeps its size.
    for (; i < out.size(); ++i) {
        if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80) {
            if (chars == 32) break;
            ++chars;
        }
    }
    out.resize(i);
    return out;
}

}  // namespace recorder
