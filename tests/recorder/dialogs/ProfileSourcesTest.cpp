/*
 * Checks how recording profiles get from text into a ProfileStore and back. The first tests feed
 * single values to the two parsers; the fixture tests then run LoadProfiles over a settings file
 * and an .ini file in a temporary folder, and compare the resulting names in order. Loading goes
 * from the family sections to the common section to the .ini file, and the context's family
 * decides which tagged entries pass. StoreProfiles takes the opposite way and leaves built-in
 * profiles out, so a save followed by a load need not give the same list. The last test covers the
 * store's lookups and removal alone.
 */
#include "recorder/dialogs/ProfileSources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ProfileFile.h"
#include "recorder/dialect/RecorderIdentity.h"

namespace {

namespace fs = std::filesystem;
using recorder::ParseIniProfile;
using recorder::ParseSettingsProfile;
using recorder::ProfileSourceContext;
using recorder::ProfileStore;

// Keeps the store's order, so one comparison checks which profiles were taken, their sequence and
// that none came twice.
std::vector<std::string> Names(const ProfileStore& store) {
    std::vector<std::string> out;
    for (int i = 0; i < store.GetCount(); ++i) out.push_back(store.GetProfile(i)->name);
    return out;
}

// Gives a test its own folder, named by process id and test name, so that parallel runs don't
// share files. SetUp also clears what an earlier run with the same name may have left. The
// settings object has a path there but no file until a test calls Save.
class ProfileSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("corvane2-profiles-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        settings = platform::ProfileFile((folder / "settings.ini").string());
    }
    void TearDown() override { fs::remove_all(folder); }
    // Each call replaces the same file, so a context that already holds the path sees the new
    // text. The temporary stream is closed at the end of its statement, which puts the text on
    // disk before the path is returned.
    std::string WriteIni(const std::string& text) {
        const std::string path = (folder / "profiles.ini").string();
        std::ofstream(path) << text;
        return path;
    }
    fs::path folder;
    platform::ProfileFile settings;
};

TEST(ProfileValueTest, SettingsValuesOfFamilySectionsAndTheCommonSection) {
    // The fields are matched against the section kind and the connected family, where 0 stands for
    // no restriction. An empty eighth field fits a V2 and gives family 0. The family column counts
    // just for rows that are taken.
    const struct {
        const char* value;
        bool familySection;
        int16_t current;
        bool taken;
        int16_t family;
    } cases[] = {
        {"Meeting,0,8000,4,1,0,0,V2", true, recorder::FamilyV2, true, recorder::FamilyV2},
        {"Meeting,0,8000,4,1,0,0,V3", true, recorder::FamilyV2, false, 0},   // another family's
        {"Meeting,0,8000,4,1,0,0,V3", true, 0, true, recorder::FamilyV3},    // all families read
        {"Meeting,0,8000,4,1,0,0,", true, recorder::FamilyV2, true, 0},
        {"Meeting,0,8000,4,1,0,0", true, 0, false, 0},                       // 7 fields only in the common one
        {"Meeting,0,8000,4,1,0,0", false, 0, true, 0},
        {"Meeting,0,8000,4,1,0,0,V3", false, recorder::FamilyV2, true, recorder::FamilyV3},
        {"Meeting,0,8000,4,1,0", false, 0, false, 0},
        {"Meeting,0,8000,4,1,0,0,V2,x", true, 0, false, 0},
        {"Meeting,0,x,4,1,0,0,V2", true, 0, false, 0},
        {"Meeting,0,0,4,1,0,0,V2", true, 0, false, 0},        // no rate: no estimate divides by it
        {"Meeting,0,12000,4,1,0,0,V2", true, 0, false, 0},
        {"Meeting,0,8000,0,1,0,0,V2", true, 0, false, 0},
        {"Meeting,0,8000,4,3,0,0,V2", true, 0, false, 0},
        {"Meeting,0,8000,4,1,0,-1,V2", true, 0, false, 0},
        {",0,8000,4,1,0,0,V2", true, 0, false, 0},            // no name
    };
    for (const auto& c : cases) {
        const auto p = ParseSettingsProfile(c.value, c.familySection, c.current);
        ASSERT_EQ(p.has_value(), c.taken) << c.value;
        if (p) {
            EXPECT_EQ(p->family, c.family) << c.value;
            EXPECT_FALSE(p->builtIn);
        }
    }
    // A gain above the range is lowered here, 40 to 32, and the profile is kept. The .ini parser
    // differs: it refuses a gain of 33 outright.
    const auto loud = ParseSettingsProfile("Loud,0,22050,16,2,0,40,V2", true, recorder::FamilyV2);
    ASSERT_TRUE(loud);
    EXPECT_EQ(loud->gain, 32);
    EXPECT_EQ(loud->sampleRate, 22050);
    EXPECT_EQ(loud->bits, 16);
    EXPECT_EQ(loud->channels, 2);
}

// An .ini value is name, rate, bits, channels and gain, with an optional sixth field. That field
// is matched by how it begins: V2-00123 passes for a connected V2, V3-00123 does not, and with
// family 0 both kinds pass. Gain may run from 0 to 32 inclusive.
TEST(ProfileValueTest, IniValuesOnlyWithTheSettingsARecorderTakes) {
    const struct { std::string value; int16_t current; bool taken; } cases[] = {
        {"Interview,11025,8,1,5", 0, true},
        {"Interview,11025,8,1,5,V2-00123", recorder::FamilyV2, true},
        {"Interview,11025,8,1,5,V3-00123", recorder::FamilyV2, false},
        {"Interview,11025,8,1,5,V3-00123", 0, true},
        {"Interview,12000,8,1,5", 0, false},
        {"Interview,11025,12,1,5", 0, false},
        {"Interview,11025,8,3,5", 0, false},
        {"Interview,11025,8,1,33", 0, false},
        {"Interview,11025,8,1,-1", 0, false},
        {"Interview,11025,8,1,32", 0, true},
        {"Interview,11025,8,1", 0, false},
        {"Interview,11025,8,1,5,V2,extra", 0, false},
        {"", 0, false},
        {"Interview,,8,1,5", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseIniProfile(c.value, c.current).has_value(), c.taken) << c.value;
    // At most 149 characters are read: a value longer than that loses its tail.
    EXPECT_TRUE(ParseIniProfile(std::string(138, 'n') + ",8000,4,1,0", 0));    // 149 characters
    // The tail has 11 characters, so 140 + 11 = 151. Cutting at 149 drops ",0" and leaves four
    // fields, one too few.
    EXPECT_FALSE(ParseIniProfile(std::string(140, 'n') + ",8000,4,1,0", 0));   // the gain cut off
    // Here 138 + 12 = 150, so just the last digit is lost: the value still parses, but its gain of
    // 10 is read as 1.
    const auto cut = ParseIniProfile(std::string(138, 'n') + ",8000,4,1,10", 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->gain, 1);
    // This mark is what separates .ini profiles from the user's own, which the settings parser
    // returns with builtIn false.
    EXPECT_TRUE(ParseIniProfile("Interview,11025,8,1,5", 0)->builtIn);
}

TEST_F(ProfileSourcesTest, OneFamilysSectionsOrEveryFamilysThenTheCommonOneThenTheIni) {
    settings.SetInt("Device Profiles for V2", "NumProfiles", 3);
    settings.SetString("Device Profiles for V2", "Profile0", "V2 one,0,8000,4,1,0,0,V2");
    // The tag disagrees with the section it stands in. With V2 connected the entry is dropped;
    // with no family set it is taken, in the place its section gives it.
    settings.SetString("Device Profiles for V2", "Profile1", "V2 tagged V3,0,8000,8,1,0,0,V3");
    // Profile2 missing: skipped.
    settings.SetInt("Device Profiles for V3", "NumProfiles", 1);
    settings.SetString("Device Profiles for V3", "Profile0", "V3 one,0,11025,8,1,0,0,V3");
    settings.SetInt("Device Profiles for T2", "NumProfiles", 1);
    settings.SetString("Device Profiles for T2", "Profile0", "T2 one,0,8000,4,1,0,0,T2");
    settings.SetInt("Device Profiles", "NumProfiles", 2);
    settings.SetString("Device Profiles", "Profile0", "Common,0,16000,16,1,0,3");
    settings.SetString("Device Profiles", "Profile1", "Common 8,0,16000,16,2,0,3,");
    // Covers the trimming of quotes and blanks, a rate that is refused, and a V3 tag that passes
    // when no family is set.
    const std::string ini = WriteIni(
        "[Profiles]\nNumProfiles=4\nProfile0=\"Quoted,22050,16,2,0\"\nProfile1=  Spaced  ,8000,4,1,0  \n"
        "Profile2=Bad rate,12000,8,1,0\nProfile3=V3 only,8000,4,1,0,V3-1\n");

    ProfileStore store;
    ProfileSourceContext v2;
    v2.family = recorder::FamilyV2;
    v2.iniPath = ini;
    recorder::LoadProfiles(store, settings, v2);
    EXPECT_EQ(Names(store), (std::vector<std::string>{"V2 one", "Common", "Common 8", "Quoted", "Spaced"}));
    EXPECT_EQ(store.Family(), recorder::FamilyV2);
    EXPECT_FALSE(store.GetProfile(0)->builtIn);
    EXPECT_TRUE(store.GetProfile(3)->builtIn);
    EXPECT_EQ(store.GetProfile(3)->sampleRate, 22050);

    // The family stays at its default, which reads the V2, V3 and T2 sections in that order. The
    // same store is loaded again, so the expected list also shows that loading replaces the old
    // contents instead of adding to them.
    ProfileSourceContext all;
    all.iniPath = ini;
    recorder::LoadProfiles(store, settings, all);
    EXPECT_EQ(Names(store), (std::vector<std::string>{"V2 one", "V2 tagged V3", "V3 one", "T2 one", "Common", "Common 8",
                                                      "Quoted", "Spaced", "V3 only"}));

    // No settings sections and no .ini file: nothing, and nothing breaks.
    ProfileStore empty;
    ProfileSourceContext missing;
    missing.iniPath = (folder / "absent.ini").string();
    recorder::LoadProfiles(empty, platform::ProfileFile(), missing);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(ProfileSourcesTest, IniFileWithoutItsSectionOrWithAnOddCountGivesWhatItHolds) {
    ProfileStore store;
    ProfileSourceContext ctx;
    ctx.iniPath = WriteIni("[Other]\nNumProfiles=2\nProfile0=A,8000,4,1,0\n");
    recorder::LoadProfiles(store, settings, ctx);
    EXPECT_EQ(store.GetCount(), 0);
    ctx.iniPath = WriteIni("[Profiles]\nNumProfiles=-3\nProfile0=A,8000,4,1,0\n");
    recorder::LoadProfiles(store, settings, ctx);
    EXPECT_EQ(store.GetCount(), 0);
    // Profile1 lies within the count but has FMT where the rate belongs, so it is left out and A
    // stands alone.
    ctx.iniPath = WriteIni("[Profiles]\nNumProfiles=70000\nProfile0=A,8000,4,1,0\nProfile1=$V2,FMT,8000,4,1,0\n");
    recorder::LoadProfiles(store, settings, ctx);
    // 70000 read as a 16-bit count is 4464: the keys there are read, the rest missing.
    EXPECT_EQ(Names(store), std::vector<std::string>{"A"});
}

// With isV2U set, the profiles come from a fixed set chosen by subtype: 1 gives six, 0 gives
// three, and the other values tried give none. The .ini file and the common section each hold a
// valid profile, so the counts would be off if either were read.
TEST_F(ProfileSourcesTest, TheV2USetBySubType) {
    ProfileStore store;
    ProfileSourceContext ctx;
    ctx.isV2U = true;
    ctx.iniPath = WriteIni("[Profiles]\nNumProfiles=1\nProfile0=A,8000,4,1,0\n");
    settings.SetInt("Device Profiles", "NumProfiles", 1);
    settings.SetString("Device Profiles", "Profile0", "Common,0,16000,16,1,0,3");
    const struct { int16_t subType; size_t count; } cases[] = {{1, 6}, {0, 3}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        ctx.v2uSubType = c.subType;
        recorder::LoadProfiles(store, settings, ctx);
        EXPECT_EQ(static_cast<size_t>(store.GetCount()), c.count) << c.subType;
        EXPECT_EQ(store.Family(), recorder::kFamilyV2USet);
        for (int i = 0; i < store.GetCount(); ++i) EXPECT_TRUE(store.GetProfile(i)->builtIn);
    }
    // The loop ended with subtype -1 and an empty store, so it must be loaded again before profile
    // 0 can be looked at.
    ctx.v2uSubType = 0;
    recorder::LoadProfiles(store, settings, ctx);
    EXPECT_EQ(store.GetProfile(0)->sampleRate, 8000);
    EXPECT_EQ(store.GetProfile(0)->channels, 1);
    // The set is never written: the common section keeps its count.
    recorder::StoreProfiles(store, settings);
    EXPECT_EQ(settings.GetInt("Device Profiles", "NumProfiles", -1), 1);
}

TEST_F(ProfileSourcesTest, SavedProfilesReadBackAndOtherFamiliesSectionsStay) {
    settings.SetInt("Device Profiles for V3", "NumProfiles", 2);
    settings.SetString("Device Profiles for V3", "Profile0", "V3 a,0,8000,4,1,0,0,V3");
    settings.SetString("Device Profiles for V3", "Profile1", "V3 b,0,11025,8,1,0,0,V3");

    ProfileStore store;
    // The store's family decides which family section StoreProfiles rewrites; the V3 section
    // filled above must come through untouched.
    store.SetFamily(recorder::FamilyV2);
    store.AddProfile("Meeting", 8000, 4, 1, 0, false, recorder::FamilyV2);
    // A comma in a name would shift the fields behind it when the line is split. The name
    // therefore comes back as "Loud clear yes", without comma and colon.
    store.AddProfile("Loud, clear: yes", 22050, 16, 2, 32, false, recorder::FamilyV2);
    store.AddProfile("Anywhere", 16000, 8, 1, 7, false, 0);
    store.AddProfile("Built in", 8000, 8, 1, 0, true, 0);
    // Read from the common section while a V2 is connected, tagged V3 by hand.
    store.AddProfile("Hand made", 11025, 4, 1, 0, false, recorder::FamilyV3);
    recorder::StoreProfiles(store, settings);
    ASSERT_TRUE(settings.Save());

    EXPECT_EQ(settings.GetString("Device Profiles for V2", "Profile0"), "Meeting,0,8000,4,1,0,0,V2");
    EXPECT_EQ(settings.GetString("Device Profiles", "Profile0"), "Anywhere,0,16000,8,1,0,7,");
    // The V3 section was never read: it keeps its profiles.
    EXPECT_EQ(settings.GetInt("Device Profiles for V3", "NumProfiles", 0), 2);
    EXPECT_EQ(settings.GetString("Device Profiles for V3", "Profile0"), "V3 a,0,8000,4,1,0,0,V3");

    // A second object on the same path proves that the values came from the disk and not from the
    // first object's memory.
    platform::ProfileFile reread(settings.Path());
    ASSERT_TRUE(reread.Load());
    ProfileStore back;
    ProfileSourceContext v2;
    v2.family = recorder::FamilyV2;
    recorder::LoadProfiles(back, reread, v2);
    // "Built in" is gone because it was not saved. "Hand made" is tagged V3 yet loads for a V2,
    // since it was stored in the common section, where the tag does not exclude it.
    EXPECT_EQ(Names(back), (std::vector<std::string>{"Meeting", "Loud clear yes", "Anywhere", "Hand made"}));
    const recorder::RecordingProfile& loud = *back.GetProfile(1);
    EXPECT_TRUE(loud.SameSettings(22050, 16, 2, 32));
    EXPECT_EQ(back.GetProfile(3)->family, recorder::FamilyV3);

    // With every family read, each profile goes back to its family's section.
    ProfileSourceContext all;
    recorder::LoadProfiles(back, reread, all);
    recorder::StoreProfiles(back, reread);
    // "Hand made" has moved from the common section to join V3 a and V3 b, which makes three;
    // "Anywhere" stays behind as the one common profile.
    EXPECT_EQ(reread.GetInt("Device Profiles for V3", "NumProfiles", 0), 3);
    EXPECT_EQ(reread.GetInt("Device Profiles for V2", "NumProfiles", 0), 2);
    // A family without profiles still gets its count written: the fallback of -1 would show a
    // missing key.
    EXPECT_EQ(reread.GetInt("Device Profiles for T2", "NumProfiles", -1), 0);
    EXPECT_EQ(reread.GetInt("Device Profiles", "NumProfiles", 0), 1);
}

TEST(ProfileStoreTest, ListOperations) {
    ProfileStore store;
    store.AddProfile("One", 8000, 4, 1, 0, false, 0);
    store.AddProfile("Two", 8000, 8, 1, 0, false, 0);
    store.AddProfile("two", 8000, 8, 1, 0, false, 0);
    // Entries 1 and 2 have the same settings; the lower index wins.
    EXPECT_EQ(store.FindProfile(8000, 8, 1, 0), 1);
    EXPECT_EQ(store.FindProfile(8000, 8, 2, 0), -1);
    // The name has to be passed in upper case: TWO finds the entry stored as Two, while Two finds
    // nothing.
    EXPECT_EQ(store.FindProfileByName("TWO"), 1);
    EXPECT_EQ(store.FindProfileByName("Two"), -1);
    EXPECT_EQ(store.GetProfile(3), nullptr);
    // Index -1 addresses the recorder's own settings, outside the list. The pointer is valid even
    // while HasRecorderSettings is false, so a non-null result does not mean that they were set.
    EXPECT_EQ(store.GetProfile(-1), &store.RecorderSettings());
    EXPECT_FALSE(store.HasRecorderSettings());
    // An index past the end changes nothing, whereas removing 0 moves the later entries down by
    // one.
    store.RemoveProfile(7);
    EXPECT_EQ(store.GetCount(), 3);
    store.RemoveProfile(0);
    EXPECT_EQ(store.GetProfile(0)->name, "Two");
}

}  // namespace
