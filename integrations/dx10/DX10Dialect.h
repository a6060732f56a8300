#pragma once
// The DX10 GSM module's numbered settings: the command table (entry check
// box, primary and secondary setting with their controls and checks), the
// query, write and custom lines, the "*DX" reply, the profile keys, and the
// secret codes whose values never reach the log.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace integrations::dx10 {

enum class ControlKind : int { Check = 1, Edit = 2, Combo = 3 };

// One numbered setting and the control that holds its value.
struct SettingInfo {
    int code = -1;
    int control = 0;
    ControlKind kind = ControlKind::Edit;
    bool validate = false;
    bool numeric = false;  // the value is compared, else the length
    int minimum = 0;
    int maximum = 0;
};

// One row of the dialog: the check box that selects it for writing, its
// settings, and whether the check box enables the value controls.
struct CommandEntry {
    int checkBox = 0;
    SettingInfo primary;
    std::optional<SettingInfo> secondary;
    bool governsControls = true;
};

// The 25 rows in the order they are read and written.
const std::vector<CommandEntry>& CommandTable();
// The entry whose primary or secondary setting has this code; null when none.
const CommandEntry* FindEntryByCode(int code);
const SettingInfo* FindSetting(int code);

// Controls that are never enabled (the module reports their value only).
bool IsAlwaysDisabled(int control);
// The items of a combo box, fixed texts in index order.
const std::vector<std::string>& ComboItems(int control);
// The most characters an edit takes (0: no limit beyond the digits).
int EditMaxLength(int control);

inline constexpr int kEditLpId = 1247;

// "*<code>##\r\n", "*<code>#<value>#\r\n", "*<command>#<value>#\r\n".
std::string QueryLine(int code);
std::string WriteLine(int code, const std::string& value);
std::string CustomLine(const std::string& command, const std::string& value);
inline constexpr const char* kButton80Line = "*80##\r\n";
inline constexpr const char* kButton81Line = "*81##\r\n";

bool IsDigits(std::string_view text);
// A custom command as an imported profile may carry it: one to three
// digits, its value digits only.
bool IsValidCustomCommand(std::string_view command, std::string_view value);

// "*DX,<code>,<value>,<status>". None for a line that is not a "*DX" reply;
// wellFormed false when it has fewer than four fields or no integer code.
struct DxReply {
    bool wellFormed = false;
    int code = 0;
    std::string value;
    std::string status;
};
std::optional<DxReply> ParseDxLine(std::string_view line);

// Caller PINs (40-49), the SIM PIN1 (85) and PUK (86).
bool IsSecretCode(int code);
// A sent or received line with the values of secret codes as "****".
std::string MaskSecrets(std::string_view line);

// The keys of the "DX10" settings section and of profile files.
enum class ProfileValue : int { Text, Check, Combo, Number };
struct ProfileKey {
    std::string key;
    int control;
    ProfileValue kind;
    std::string textDefault;  // Text
    int intDefault;           // Check, Combo, Number
    bool secret;              // never kept in the program's settings
};
const std::vector<ProfileKey>& ProfileKeys();
inline constexpr const char* kSection = "DX10";
inline constexpr const char* kKeyCustomCommand = "CustomCmd";
inline constexpr const char* kKeyCustomValue = "CustomVal";
inline constexpr const char* kKeyLastLoaded = "LastLoaded";
inline constexpr const char* kKeyLastSaved = "LastSaved";
// Texts are read as into a buffer of 254 characters.
inline constexpr size_t kMaxProfileText = 253;

}  // namespace integrations::dx10
