/*
 * Checks the list of recording profiles that a user picks from, which is built from a ProfileStore
 * and follows what a recorder reports. The tests report settings or a name, or pick an entry, and
 * then read the captions, the selection and the command line that results. Each entry pairs a
 * caption with the profile's index in the store, and -1 marks the recorder's own settings.
 * Captions come from the string tables, so these are loaded first, and Reload follows whenever
 * profiles have been added.
 */
#include "recorder/dialogs/ProfileChoice.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/dialogs/ProfileSources.h"
#include "tests/support/LanguageStrings.h"

namespace {

using recorder::ProfileChoice;
using recorder::ProfileChoiceEntry;
using recorder::ProfileStore;
using Entries = std::vector<ProfileChoiceEntry>;

class ProfileChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::LoadSourceStringTables({"strings-recorderdialogs.xml", "strings-recorder.xml", "strings.xml"});
        store.AddProfile("Meeting", 8000, 4, 1, 0, false, 1);
        store.AddProfile("Loud", 22050, 16, 2, 32, false, 1);
        store.AddProfile("Interview", 11025, 8, 1, 5, true, 0);
        choice.Reload();
    }
    ProfileStore store;
    // Declared after the store because members are built in order and this one refers to it.
    ProfileChoice choice{store};
};

TEST_F(ProfileChoiceTest, ReportedSettingsSelectTheirProfileOrAnEntryOfTheirOwnAtTheTop) {
    EXPECT_EQ(choice.Entries(), (Entries{{"Meeting", 0}, {"Loud", 1}, {"Interview", 2}}));
    EXPECT_EQ(choice.Selection(), 0);

    choice.SelectForSettings(11025, 8, 1, 5);
    EXPECT_EQ(choice.Selection(), 2);
    EXPECT_EQ(choice.CurrentProfileName(), "Interview");
    EXPECT_EQ(choice.ToolTip(), "Mono:11025,8,bit Gain - 5");

    // A gain above 32 is taken as 32.
    choice.SelectForSettings(22050, 16, 2, 40);
    EXPECT_EQ(choice.CurrentProfileName(), "Loud");
    EXPECT_EQ(choice.Selection(), 1);

    // Settings no profile holds: an entry of their own, first, with item data -1.
    choice.SelectForSettings(16000, 8, 2, 0);
    const std::string own = "Recorder Stereo:16000.8.Gain: automatic";
    EXPECT_EQ(choice.Entries(), (Entries{{own, -1}, {"Meeting", 0}, {"Loud", 1}, {"Interview", 2}}));
    EXPECT_EQ(choice.Selection(), 0);
    EXPECT_EQ(choice.CurrentProfileName(), own);
    EXPECT_TRUE(store.HasRecorderSettings());
    // Compares addresses: the selected profile is the store's own record and not a copy of it.
    EXPECT_EQ(choice.Selected(), &store.RecorderSettings());
    // The fields are rate, bits, channels, a fixed OFF here, and the gain, where 0 stands for
    // automatic.
    EXPECT_EQ(choice.ApplyLine(false), "$V2,TYP,16000,8,2,OFF,0\r\n");

    // The next report that matches removes it again.
    choice.SelectForSettings(8000, 4, 1, 0);
    EXPECT_EQ(choice.Entries(), (Entries{{"Meeting", 0}, {"Loud", 1}, {"Interview", 2}}));
    EXPECT_EQ(choice.CurrentProfileName(), "Meeting");
    EXPECT_FALSE(store.HasRecorderSettings());

    // A translated text holding "%" is shown as it stands.
    platform::SetResString(ids::IDS_PROFILE_GAIN, "Gain %s %d");
    choice.SelectForSettings(16000, 4, 1, 7);
    // The caption is joined together and not run through a formatter, so "%s %d" stays and ": 7"
    // follows it.
    EXPECT_EQ(choice.CurrentProfileName(), "Recorder Mono:16000.4.Gain %s %d: 7");
}

TEST_F(ProfileChoiceTest, TheSessionEndDropsTheRecordersOwnEntry) {
    choice.SelectForSettings(16000, 8, 2, 0);
    choice.OnSessionReset();
    EXPECT_EQ(choice.Entries().size(), 3u);
    EXPECT_EQ(choice.Selection(), 0);
    // Position 0 is that of "Meeting", yet the name is empty: the reset clears the current name
    // apart from the selection.
    EXPECT_EQ(choice.CurrentProfileName(), "");
    EXPECT_FALSE(store.HasRecorderSettings());
}

TEST_F(ProfileChoiceTest, ApplyLinesAndTheRemainingRecordingTime) {
    choice.SetSelection(1);
    EXPECT_EQ(choice.ApplyLine(false), "$V2,TYP,22050,16,2,OFF,32\r\n");
    int64_t seconds = -1;
    // 1,500,000 pages of 16-bit stereo at 22050 Hz on a V2: 128 samples a page.
    EXPECT_EQ(choice.CapacityText(1500000, recorder::FamilyV2, &seconds),
              "Remaining recording time: 2:25:07   732.4 MB");
    EXPECT_EQ(seconds, 8707);
    choice.SetSelection(-1);
    EXPECT_EQ(choice.ApplyLine(false), "");
    EXPECT_EQ(choice.CapacityText(1500000, recorder::FamilyV2, &seconds), "Remaining recording time: unknown");
    // The output is set to 0 when nothing is selected, so the 8707 from the call before does not
    // linger.
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(ProfileChoice::UnknownCapacityText(), "Remaining recording time: unknown");
}

// With true, ApplyLine sends the profile's name instead of its settings. The name is converted
// both ways, "Mono High" to MONO_HIGH and back, so a change to one direction needs the same change
// in the other.
TEST(ProfileChoiceV2UTest, NamesGoOnTheLineUpperCasedWithUnderscoresAndComeBackWithBlanks) {
    testsupport::LoadSourceStringTables({"strings-recorderdialogs.xml", "strings-recorder.xml", "strings.xml"});
    ProfileStore store;
    for (const auto& p : recorder::V2UProfiles(0)) store.AddProfile(p.name, p.sampleRate, p.bits, p.channels, 0, true, 8);
    ProfileChoice choice{store};
    choice.Reload();
    choice.SetSelection(1);
    EXPECT_EQ(choice.ApplyLine(true), "$V2,TYP,MONO_STANDARD\r\n");
    choice.SelectByName("MONO_HIGH");
    EXPECT_EQ(choice.Selection(), 2);
    EXPECT_EQ(choice.CurrentProfileName(), "Mono High");
    EXPECT_EQ(choice.ToolTip(), "");
    // A name the set does not hold: the recorder's own entry, not listed.
    choice.SelectByName("Standard");
    EXPECT_EQ(choice.Entries().size(), 3u);
    EXPECT_EQ(choice.CurrentProfileName(), "Unknown V2U profile");
    EXPECT_EQ(choice.ToolTip(), "Unknown V2U profile");
    // An unknown name says nothing about the settings, so the recorder's own record is filled with
    // 11025 Hz, 4 bits, mono and automatic gain.
    EXPECT_TRUE(store.RecorderSettings().SameSettings(11025, 4, 1, 0));
    // A name that would break the line is not sent.
    store.AddProfile("Two,Fields", 8000, 4, 1, 0, true, 8);
    choice.Reload();
    choice.SetSelection(3);
    // The comma separates the fields of the line, so this name would read as two of them; the
    // empty result means that there is nothing to send.
    EXPECT_EQ(choice.ApplyLine(true), "");
}

}  // namespace
