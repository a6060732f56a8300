#pragma once
// Where recording profiles come from and go to: the editable sections of
// the settings file ("Device Profiles for <family>" and "Device Profiles"),
// the read-only profile .ini file, and the V2U recorder's fixed set.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/dialogs/ProfileStore.h"

namespace platform { class ProfileFile; }

namespace recorder {

struct ProfileSourceContext {
    bool isV2U = false;      // the connected unit is a V2U: only its fixed set
    int16_t v2uSubType = 0;
    int16_t family = 0;      // the recorder family; 0 reads every family's section
    std::string iniPath;     // the profile .ini file; empty for none
};

// Rebuilds the list: the recorder-settings entry and the list emptied, then
// the V2U set, or the family sections, "Device Profiles" and the .ini file.
// The store's family becomes ctx.family (kFamilyV2USet for a V2U).
void LoadProfiles(ProfileStore& store, const platform::ProfileFile& settings, const ProfileSourceContext& ctx);

// Writes the editable profiles into settings (in memory; the caller saves
// the file once, so that it is replaced as a whole).
void StoreProfiles(const ProfileStore& store, platform::ProfileFile& settings);

// One settings value "name,0,rate,bits,channels,0,gain,family": 8 fields
// in a family section, 7 or 8 in "Device Profiles". None when malformed or
// outside what the editor offers, or (in a family section) of another
// family than a known current one. Gains above 32 count as 32.
std::optional<RecordingProfile> ParseSettingsProfile(std::string_view value, bool familySection,
                                                     int16_t currentFamily);
std::string FormatSettingsProfile(const RecordingProfile& profile);

// One .ini value "name,rate,bits,channels,gain[,recorder id]", at most 149
// characters: None unless the rate is 8000, 11025, 16000 or 22050, the bits
// 4, 8 or 16, the channels 1 or 2 and the gain 0 to 32, or when it names
// another family than a known current one.
std::optional<RecordingProfile> ParseIniProfile(std::string_view value, int16_t currentFamily);
inline constexpr size_t kMaxIniValue = 149;

// The settings that a profile may hold.
bool IsOfferedSampleRate(int32_t rate);
bool IsOfferedBits(int16_t bits);

// The V2U's fixed profiles for its sub-type (1: six, 0: three, others none).
// Their names are sent to the recorder and matched with its replies as they
// stand: they are wire values, not captions to translate.
std::vector<RecordingProfile> V2UProfiles(int16_t subType);

// A name as it can be stored: without "," (the value's separator) and ":".
std::string StorableProfileName(std::string_view name);

}  // namespace recorder
