/*
 * Turns the stored lock values into a SecuritySettings, maps ticked dialog boxes to restriction
 * bits and checks whether the lock may be switched on.
 */
#include "common/SecuritySettings.h"

#include "common/PasswordHash.h"
#include "language/ids.h"

// A row's position is its index in the ticked array, so callers must fill that array in this
// order.
const std::array<UserRightsBox, 11> kUserRightsBoxes = {{
    {RightsOptions, ids::IDC_SEC_OPTIONS},
    {RightsProfiles, ids::IDC_SEC_PROFILES},
    {RightsErase, ids::IDC_SEC_ERASE},
    {RightsDevicePin, ids::IDC_SEC_DEVICE_PIN},
    {RightsLedMode, ids::IDC_SEC_LED_MODE},
    {RightsApplyProfile, ids::IDC_SEC_APPLY_PROFILE},
    {RightsTimerProgram, ids::IDC_SEC_TIMER_PROGRAMME},
    {RightsDownload, ids::IDC_SEC_DOWNLOAD},
    {RightsTransmitter, ids::IDC_SEC_TRANSMITTER},
    {RightsTimeSync, ids::IDC_SEC_TIME_SYNC},
    {RightsNetworkSettings, ids::IDC_SEC_NETWORK},
}};

SecuritySettings SecuritySettings::FromStored(int64_t active, int64_t config, std::string rpw, bool profilesUsable) {
    SecuritySettings s;
    s.active = active != 0;
    // The cast keeps the low 32 bits, so a stored -1 gives 0x7FF, all eleven bits.
    s.restrictions = static_cast<uint32_t>(config) & kAllUserRights;
    s.passwordHash = std::move(rpw);
    s.profilesUsable = profilesUsable;
    return s;
}

uint32_t RestrictionsFromBoxes(const std::array<bool, 11>& ticked, uint32_t stored, bool profilesUsable) {
    uint32_t bits = 0;
    for (size_t i = 0; i < kUserRightsBoxes.size(); ++i) {
        const uint32_t bit = kUserRightsBoxes[i].bit;
        // Without usable profiles ticked[1] is ignored: with stored 0 the bit stays clear even if
        // that box reads as ticked.
        const bool on = (bit == RightsProfiles && !profilesUsable) ? (stored & bit) != 0 : ticked[i];
        if (on)
            bits |= bit;
    }
    return bits;
}

uint32_t CheckLockSettings(bool active, const std::string& passwordHash) {
    return active && !IsPasswordHash(passwordHash) ? security_strings::kLockNeedsPassword : 0;
}
