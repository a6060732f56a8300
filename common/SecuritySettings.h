#pragma once
// What the user-rights lock holds and the rules of its dialogs: the active
// flag, the eleven restriction bits, the password hash, and whether the
// connected recorder keeps recording profiles (input only).
#include <array>
#include <cstdint>
#include <string>

#include "common/UserRights.h"
#include "language/ids.h"

constexpr uint32_t kAllUserRights = 0x7FF;

struct SecuritySettings {
    bool active = false;
    uint32_t restrictions = 0;
    std::string passwordHash;
    // A recorder without recording profiles (the V2U) is connected: the lock
    // dialog cannot show that restriction then.
    bool profilesUsable = true;

    // From the settings file: any Active but 0 is on (it is a BOOL), and
    // Config keeps only the eleven known bits.
    static SecuritySettings FromStored(int64_t active, int64_t config, std::string rpw, bool profilesUsable = true);

    bool IsAllowed(uint32_t mask) const { return IsRightAllowed(active, restrictions, mask); }
    bool ProfilesBoxUsable() const { return profilesUsable; }
};

// The check box of each restriction bit in the lock dialog.
struct UserRightsBox {
    UserRightsBit bit;
    int checkBoxId;
};
extern const std::array<UserRightsBox, 11> kUserRightsBoxes;

// The restrictions that the ticked boxes give; a bit whose box cannot be
// used keeps its stored value.
uint32_t RestrictionsFromBoxes(const std::array<bool, 11>& ticked, uint32_t stored, bool profilesUsable);

// The lock dialog's OK: 0 when the settings may be taken, else the id of
// the message to show (the lock cannot be on without a password; a stored
// value that is no password hash counts as none, since nothing would ever
// match it).
uint32_t CheckLockSettings(bool active, const std::string& passwordHash);

// The new-password dialog: the confirmation edit is usable once the first
// one holds text; OK gives 0, or the message when the first is empty or the
// two differ.
constexpr bool NewPasswordConfirmEnabled(bool firstEmpty) { return !firstEmpty; }
template <typename Text>
uint32_t CheckNewPassword(const Text& first, const Text& confirmation);

namespace security_strings {
constexpr uint32_t kEnterPassword = ids::IDS_SEC_ENTER_PASSWORD;
constexpr uint32_t kWrongPassword = ids::IDS_SEC_WRONG_PASSWORD;
constexpr uint32_t kNoNewPassword = ids::IDS_SEC_NO_NEW_PASSWORD;
constexpr uint32_t kPasswordsDiffer = ids::IDS_SEC_PASSWORDS_DIFFER;
constexpr uint32_t kEnterNewPassword = ids::IDS_SEC_ENTER_NEW_PASSWORD;
constexpr uint32_t kLockNeedsPassword = ids::IDS_SEC_LOCK_NEEDS_PASSWORD;
}  // namespace security_strings

template <typename Text>
uint32_t CheckNewPassword(const Text& first, const Text& confirmation) {
    if (first.empty())
        return security_strings::kNoNewPassword;
    if (!(first == confirmation))
        return security_strings::kPasswordsDiffer;
    return 0;
}
