#pragma once
// What the configuration dialog decides, apart from its window: which link
// kind a PortCode shows, what a kind and its chosen item write, the
// acceleration slider, the cut options, the settings written on OK, and how
// the main window applies a changed link.
#include <array>
#include <cstdint>
#include <string>

namespace platform { class ProfileFile; }

namespace recorder {

// The link kinds in the order of the dialog's first list.
enum class ConfigKind : int { None = 0, TetherI = 1, Tether2 = 2, Tether3 = 3, PX1 = 4, Bluetooth = 5, Com = 6 };
inline constexpr int kConfigKindCount = 7;

bool IsCableKind(ConfigKind kind);
// COM and PX1 list ports.
bool IsPortKind(ConfigKind kind);

// Item data of the Bluetooth list's "No Devices Found" entry.
inline constexpr intptr_t kNoDeviceItem = -2;
// Item data when the second list has no selection.
inline constexpr intptr_t kNoSelection = -1;

// Which kind a PortCode shows when the dialog opens, and what the kind is
// given: its speed (m_Baud) and, for COM and PX1, the port.
struct KindPreselection {
    ConfigKind kind = ConfigKind::None;
    bool setSpeed = false;
    int port = 0;          // 0: none to select
    bool clearBaud = false;  // PortCode 0 shows no speed
};
KindPreselection PreselectionFor(int portCode);

struct LinkChoice {
    int32_t portCode = 0;
    int32_t baud = 0;
    std::string portCfg;
};
// What OK writes for a kind and the second list's choice: its item data
// (kNoSelection when nothing is chosen) and text. A cable with no speed
// chosen takes its first speed; currentBaud stays for kind none.
struct ChosenItem {
    intptr_t data = kNoSelection;
    std::string text;
};
LinkChoice MapLinkChoice(ConfigKind kind, const ChosenItem& item, int32_t currentBaud, int32_t firstCableSpeed,
                         int32_t bluetoothDefaultSpeed);

// Pages per block at each slider position.
inline constexpr std::array<int, 5> kAccelerationTable = {8, 16, 32, 128, 224};
int AccelerationAt(int sliderPosition);
// The first position whose value is at least acceleration; the last when none is.
int SliderPositionFor(int acceleration);
// A kind without acceleration works with 8 pages per block.
int AccelerationForKind(bool supportsAcceleration, int acceleration);

// The cut options: values in the edits and the state of their checks.
struct CutOptions {
    int waveCutTime = 0;   // minutes
    int waveCutSize = 0;   // MiB
    int im2CutSize = 0;    // MiB
    bool byTime = false;   // check 1099, edit 1096
    bool bySize = false;   // check 1100, edit 1097
    bool im2Cut = false;   // check 1101, edit 1224
};
inline constexpr int kMaxWaveCutTime = 6000;
inline constexpr int kMaxCutSize = 2047;
CutOptions InitialCutOptions(int waveCutTime, int waveCutSize, int im2CutSize);
void SetCutByTime(CutOptions& c, bool on);
void SetCutBySize(CutOptions& c, bool on);
void SetIm2Cut(CutOptions& c, bool on);

// Everything OK writes to the Options section.
struct ConfigurationOptions {
    std::string profileIni;
    std::string downloadFolder;
    std::string decryptFolder;
    bool tether2HiSpeed = false;
    int acceleration = 8;
    bool autoDecrypt = false;
    int waveCutTime = 0;
    int waveCutSize = 0;
    int im2CutSize = 0;
};
// An empty folder becomes currentFolder.
void FillEmptyFolders(ConfigurationOptions& o, const std::string& currentFolder);
// Tether2HiSpeed is written only for a kind with acceleration. False when
// the settings could not be saved.
bool WriteConfigurationOptions(platform::ProfileFile& profile, const ConfigurationOptions& o,
                               bool supportsAcceleration);
// Port, Baud and PortCfg, as the main window writes them after the dialog.
bool WriteLinkSettings(platform::ProfileFile& profile, const LinkChoice& link);

// A profile file must hold Profiles/NumProfiles.
bool IsProfileFile(const platform::ProfileFile& file);

// How the chosen link differs from the one in use.
enum class LinkChange {
    None,          // same link; nothing to reopen or tell the recorder
    OtherDevice,   // same PortCode, another PortCfg: reopen
    HighSpeed,     // same cable and speed, high-speed mode switched
    Speed,         // same PortCode, another speed: tell the recorder
    Kind,          // another PortCode: reopen
};
struct LinkState {
    int32_t portCode = 0;
    int32_t baud = 0;
    std::string portCfg;
    bool hiSpeed = false;
};
LinkChange ClassifyLinkChange(const LinkState& before, const LinkState& after);

// The speed the recorder is asked for: on the QuickUSB-based cable only a
// V2+ recorder takes more than one million.
int32_t RequestedRecorderSpeed(int32_t portCode, bool isV2Plus, int32_t baud);
std::string SpeedCommand(int32_t baud);
std::string HighSpeedCommand(bool on, int32_t hspOverride);

}  // namespace recorder
