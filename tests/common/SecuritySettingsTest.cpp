/*
 * Checks the rules behind the user-rights lock without opening a dialog. Stored numbers become
 * settings through FromStored, IsAllowed answers from them, and RestrictionsFromBoxes turns box
 * states back into bits. The rest covers which lock settings and new passwords are accepted, where
 * a result of 0 means accepted and another value names the objection.
 */
#include "common/SecuritySettings.h"

#include <gtest/gtest.h>

#include <set>

#include "common/PasswordHash.h"
#include "language/ids.h"

namespace {

TEST(SecuritySettingsTest, StoredValuesAreReadStrictly) {
    // A non-zero active value counts as on, even -1. Only the low eleven bits of config are kept:
    // 0x800 gives 0 and 0x100000081 gives 0x081.
    const struct {
        int64_t active;
        int64_t config;
        bool isActive;
        uint32_t restrictions;
    } cases[] = {
        {1, 2047, true, 0x7FF},    {0, 2047, false, 0x7FF},  {2, 5, true, 5},        {-1, 5, true, 5},
        {1, 4095, true, 0x7FF},    {1, -1, true, 0x7FF},     {1, 0x800, true, 0},    {1, 0x100000081, true, 0x081},
    };
    for (const auto& c : cases) {
        const SecuritySettings s = SecuritySettings::FromStored(c.active, c.config, "x", false);
        EXPECT_EQ(s.active, c.isActive) << c.active;
        EXPECT_EQ(s.restrictions, c.restrictions) << c.config;
        EXPECT_EQ(s.passwordHash, "x");
        EXPECT_FALSE(s.profilesUsable);
    }
}

// A set bit forbids its action, and only while the lock is active; turning the lock off allows it
// without clearing the bit.
TEST(SecuritySettingsTest, SetBitsRefuseOnlyWhileActive) {
    SecuritySettings s = SecuritySettings::FromStored(1, RightsDownload | RightsErase, "");
    EXPECT_FALSE(s.IsAllowed(RightsDownload));
    EXPECT_FALSE(s.IsAllowed(RightsErase));
    EXPECT_TRUE(s.IsAllowed(RightsOptions));
    s.active = false;
    EXPECT_TRUE(s.IsAllowed(RightsDownload));
}

TEST(SecuritySettingsTest, ElevenBoxesEachWithItsOwnBit) {
    std::set<uint32_t> bits;
    std::set<int> boxes;
    for (const auto& b : kUserRightsBoxes) {
        bits.insert(b.bit);
        boxes.insert(b.checkBoxId);
    }
    EXPECT_EQ(bits.size(), 11u);
    EXPECT_EQ(boxes.size(), 11u);
    // A set is sorted, so its last element is the highest bit.
    EXPECT_EQ(*bits.rbegin(), 0x400u);

    std::array<bool, 11> all{};
    all.fill(true);
    EXPECT_EQ(RestrictionsFromBoxes(all, 0, true), 2047u);
    std::array<bool, 11> none{};
    // With a usable profiles box the old bits play no part: eleven empty boxes clear even 0x7FF.
    EXPECT_EQ(RestrictionsFromBoxes(none, 0x7FF, true), 0u);
}

TEST(SecuritySettingsTest, BoxTable) {
    const struct {
        UserRightsBit bit;
        int box;
    } table[] = {
        {RightsOptions, 1209},  {RightsProfiles, 1208},     {RightsErase, 1212},         {RightsDevicePin, 1213},
        {RightsLedMode, 1210},  {RightsApplyProfile, 1207}, {RightsTimerProgram, 1211},  {RightsDownload, 1204},
        {RightsTransmitter, 1206}, {RightsTimeSync, 1227},  {RightsNetworkSettings, 1215},
    };
    for (const auto& row : table) {
        // The flag catches a bit missing from kUserRightsBoxes, which the comparison in the inner
        // loop would pass over silently.
        bool found = false;
        for (const auto& b : kUserRightsBoxes)
            if (b.bit == row.bit) {
                EXPECT_EQ(b.checkBoxId, row.box) << row.bit;
                found = true;
            }
        EXPECT_TRUE(found) << row.bit;
    }
}

TEST(SecuritySettingsTest, ProfilesBitTheDialogCannotShowIsKept) {
    std::array<bool, 11> none{};
    // When the profiles box is unusable, that bit is taken from the old value and the others from
    // the boxes, so the old download bit is dropped.
    EXPECT_EQ(RestrictionsFromBoxes(none, RightsProfiles | RightsDownload, false), uint32_t(RightsProfiles));
    std::array<bool, 11> all{};
    all.fill(true);
    EXPECT_EQ(RestrictionsFromBoxes(all, 0, false), 2047u & ~uint32_t(RightsProfiles));
    SecuritySettings v2u;
    EXPECT_TRUE(v2u.ProfilesBoxUsable());
    v2u.profilesUsable = false;
    EXPECT_FALSE(v2u.ProfilesBoxUsable());
}

TEST(SecuritySettingsTest, LockNeedsAPasswordThatCanMatch) {
    const std::string hash = HashPassword(SecretText(L"secret")).value();
    EXPECT_EQ(CheckLockSettings(false, ""), 0u);
    EXPECT_EQ(CheckLockSettings(true, ""), 37965u);
    // Text that is not a hash is refused just like an empty value, since no password could ever
    // open such a lock.
    EXPECT_EQ(CheckLockSettings(true, "garbage"), 37965u);
    EXPECT_EQ(CheckLockSettings(true, hash), 0u);
}

TEST(SecuritySettingsTest, NewPasswordRules) {
    EXPECT_FALSE(NewPasswordConfirmEnabled(true));
    EXPECT_TRUE(NewPasswordConfirmEnabled(false));
    // An empty first entry is reported before a difference, as the second row shows. Case and
    // trailing spaces count.
    const struct {
        const wchar_t* first;
        const wchar_t* second;
        uint32_t message;
    } cases[] = {
        {L"", L"", ids::IDS_SEC_NO_NEW_PASSWORD}, {L"", L"x", ids::IDS_SEC_NO_NEW_PASSWORD},
        {L"Abc", L"abc", ids::IDS_SEC_PASSWORDS_DIFFER}, {L"Abc", L"Abc ", ids::IDS_SEC_PASSWORDS_DIFFER},
        {L"Abc", L"Abc", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckNewPassword(SecretText(c.first), SecretText(c.second)), c.message) << c.first << "/" << c.second;
}

}  // namespace
