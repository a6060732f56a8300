#pragma once
// The settings the main window reads at start, with their defaults and the
// corrections written back to the settings file.
#include <cstdint>
#include <string>
#include <vector>

#include "recorder/dialect/PinResponse.h"

namespace platform { class ProfileFile; }

namespace recorder {

enum class SettingType { Int, String, Flag };

struct SettingKey {
    const char* section;
    const char* key;
    SettingType type;
    int32_t intDefault;
    const char* stringDefault;
};

// In the order the main window reads them.
const std::vector<SettingKey>& SettingsKeyTable();

// The link speeds accepted without CommsOverride.
bool IsAcceptedBaud(int32_t port, int32_t baud);
int32_t FallbackBaud(int32_t port);
// Pages per block a download may use.
const std::vector<int32_t>& AccelerationSteps();
// The largest step not above value (the smallest step for smaller values).
int32_t ClampAcceleration(int32_t value);

struct MainWindowSettings {
    int32_t port = 0;
    std::string portCfg;
    int32_t baud = 2000000;
    int32_t acceleration = 8;
    bool autoDecrypt = true;
    int32_t waveCutTime = 0;
    int32_t waveCutSize = 0;
    int32_t im2CutSize = 0;
    std::string downloadFolder;
    std::string decryptFolder;
    bool tether2HiSpeed = false;
    bool commsOverride = false;
    int32_t hspOverride = 528;
    bool verbose = false;
    int32_t ignoreRtc = 0;
    int32_t config = 0;
    std::string rpw;
    int32_t active = 0;
    std::string profileIni = "NOINIT";
    int32_t left = 0, top = 0, width = 250, height = 400;
    int32_t integDeviceUsedLast = 1;
    std::string filePrefix = "Default";
    // Four digits (a value that is not falls back to the built-in one).
    std::string defaultPin = kBuiltInDefaultPin;
    // Both cut values were set: neither applies in this run (the stored
    // values stay).
    bool cutValuesIgnored = false;
};

// Reads every key of the table from profile with the start-up corrections:
// a Port whose low 16 bits are all set becomes 1000, an unaccepted Baud
// becomes its port's fallback (both written back), both cut values set
// count as 0 for the run, Acceleration snaps to a step and negative cut
// values count as 0.
MainWindowSettings ReadMainWindowSettings(platform::ProfileFile& profile);

// A file prefix typed by the user or read back: at most 32 characters,
// with separators, "..", control and wildcard characters replaced.
std::string SafeFilePrefix(const std::string& prefix);

}  // namespace recorder
