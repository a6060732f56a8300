/*
 * Checks the editing of recording profiles apart from any window: choosing values, saving, saving
 * under a new name and deleting. An editor works on a ProfileStore for one recorder family, and
 * Init has to come before its state is read. Changes stay in the editor, marked as modified, until
 * Save or SaveAs writes them to the store. Names come from a callback and answers to questions
 * from a scripted prompt, so each test queues them before the call that uses them up.
 */
#include "recorder/dialogs/ProfileEditor.h"

#include <gtest/gtest.h>

#include <deque>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "tests/support/LanguageStrings.h"

namespace {

using recorder::ProfileChoiceEntry;
using recorder::ProfileEditor;
using recorder::ProfileStore;
using Entries = std::vector<ProfileChoiceEntry>;

// The prompt is set globally but lives in the fixture, so TearDown has to take it out before the
// member is destroyed.
class ProfileEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::LoadSourceStringTables({"strings-recorderdialogs.xml", "strings-recorder.xml", "strings.xml"});
        platform::SetPrompt(&prompt);
    }
    void TearDown() override { platform::SetPrompt(nullptr); }
    void ThreeProfiles() {
        store.AddProfile("One", 8000, 4, 1, 0, false, 1);
        store.AddProfile("Two", 11025, 8, 1, 5, false, 1);
        store.AddProfile("Three", 16000, 16, 2, 32, false, 1);
    }
    // Answers the name questions in turn; none left is Cancel.
    std::function<std::optional<std::string>(const std::string&)> Names(std::deque<std::optional<std::string>> names) {
        // The lambda owns its copy of the names and uses them up call by call, which is why it is
        // mutable. The proposals it receives go to the fixture's list and so add up over several
        // SaveAs calls.
        return [this, names](const std::string& initial) mutable -> std::optional<std::string> {
            asked.push_back(initial);
            if (names.empty()) return std::nullopt;
            auto n = names.front();
            names.pop_front();
            return n;
        };
    }
    ProfileStore store;
    platform::ScriptedPrompt prompt;
    std::vector<std::string> asked;
};

// An empty store still gives one entry, with the starting values of 8000 Hz, 4 bits, mono and
// automatic gain. It is no stored profile, so Delete and Save are off and only saving under a name
// is possible.
TEST_F(ProfileEditorTest, WithoutProfilesOnlyTheRecorderSettingsAreOffered) {
    ProfileEditor editor(store, 1, 0, 1000);
    editor.Init();
    EXPECT_EQ(editor.Entries(), (Entries{{"Recorder settings", -1}}));
    EXPECT_EQ(editor.Rate(), 8000);
    EXPECT_EQ(editor.Bits(), 4);
    EXPECT_EQ(editor.Channels(), 1);
    EXPECT_TRUE(editor.AutoGain());
    EXPECT_FALSE(editor.GainControlsEnabled());
    const recorder::EditorButtons b = editor.Buttons();
    EXPECT_FALSE(b.deleteEnabled);
    EXPECT_FALSE(b.saveEnabled);
    EXPECT_TRUE(b.saveAsEnabled);
    EXPECT_EQ(b.closeCaption, static_cast<uint32_t>(ids::IDS_PROFILE_CLOSE));
}

TEST_F(ProfileEditorTest, DeletingTheSecondOfThreeRenumbersTheThird) {
    ThreeProfiles();
    // The third argument is a position in the list. Here it matches the store index, because no
    // recorder settings stand at the top.
    ProfileEditor editor(store, 1, 1, 1000);
    editor.Init();
    EXPECT_EQ(editor.Rate(), 11025);
    EXPECT_EQ(editor.Gain(), 5);
    EXPECT_TRUE(editor.GainControlsEnabled());
    EXPECT_TRUE(editor.Buttons().deleteEnabled);
    editor.Delete();
    // The number in an entry is its store index, so "Three" has to move from 2 to 1; an old number
    // would point past the end.
    EXPECT_EQ(editor.Entries(), (Entries{{"One", 0}, {"Three", 1}}));
    EXPECT_EQ(editor.Selection(), 1);
    EXPECT_EQ(store.GetCount(), 2);
    // The last one deleted: the one before is selected; the list emptied: the recorder settings.
    editor.Delete();
    EXPECT_EQ(editor.Selection(), 0);
    editor.Delete();
    EXPECT_EQ(editor.Entries(), (Entries{{"Recorder settings", -1}}));
}

TEST_F(ProfileEditorTest, ChangesMarkTheProfileModifiedUntilSaved) {
    ThreeProfiles();
    ProfileEditor editor(store, 1, 0, 1000);
    editor.Init();
    EXPECT_FALSE(editor.Buttons().saveEnabled);
    editor.ChooseRate(22050);
    EXPECT_TRUE(editor.Modified());
    EXPECT_TRUE(editor.Buttons().saveEnabled);
    EXPECT_EQ(editor.Buttons().closeCaption, static_cast<uint32_t>(ids::IDS_PROFILE_CLOSE_UNSAVED));
    editor.OnAutoGain(false);
    // A gain of 0 means automatic, so switching that off has to move the gain to 1, the lowest
    // manual value. Typed values are kept within 1 to 32: 40 becomes 32 and -3 becomes 1.
    EXPECT_EQ(editor.Gain(), 1);
    editor.OnGainEdit(40);
    EXPECT_EQ(editor.Gain(), 32);
    editor.OnGainEdit(-3);
    EXPECT_EQ(editor.Gain(), 1);
    editor.OnSlider(12);
    editor.Save();
    EXPECT_FALSE(editor.Modified());
    // Earlier gain values were only steps on the way; the store gets the last state, with the new
    // rate and the slider's 12.
    EXPECT_TRUE(store.GetProfile(0)->SameSettings(22050, 4, 1, 12));
    EXPECT_EQ(editor.Buttons().closeCaption, static_cast<uint32_t>(ids::IDS_PROFILE_CLOSE));
}

TEST_F(ProfileEditorTest, NarrowFamiliesOfferTheirChoicesOnly) {
    // The recorder reported 16000 Hz stereo to a V3: not a choice it offers.
    store.RecorderSettings() = {"Own", false, 16000, 8, 2, 0, 2};
    store.AddProfile("V3", 11025, 8, 1, 0, false, 2);
    ProfileEditor editor(store, 2, 0, 1000);
    editor.Init();
    EXPECT_EQ(editor.Choices().rates, (std::vector<int32_t>{8000, 11025}));
    EXPECT_EQ(editor.Choices().bits, (std::vector<int16_t>{4, 8}));
    EXPECT_EQ(editor.Choices().channels, (std::vector<int16_t>{1}));
    EXPECT_FALSE(editor.Choices().gainEnabled);
    // A value the family lacks is left unselected and not replaced by a similar one, so the user
    // has to choose. The 8 bits are offered and therefore stay.
    EXPECT_FALSE(editor.Rate().has_value());
    EXPECT_FALSE(editor.Channels().has_value());
    EXPECT_EQ(editor.Bits(), 8);
    // Unselected choices cannot be saved, and the capacity says so.
    EXPECT_FALSE(editor.Buttons().saveAsEnabled);
    EXPECT_EQ(editor.CapacityText(), "Recording time: unknown");
    editor.ChooseRate(8000);
    editor.ChooseChannels(2);  // not offered
    // The rate alone is not enough: the stereo choice was ignored, so the channels are still open.
    EXPECT_FALSE(editor.Buttons().saveAsEnabled);
    editor.ChooseChannels(1);
    EXPECT_TRUE(editor.Buttons().saveAsEnabled);
    // The gain stays automatic: its controls are the family's.
    editor.OnAutoGain(false);
    EXPECT_TRUE(editor.AutoGain());
    // The recorder settings take position 0, so the first stored profile is at 1.
    editor.Select(1);
    EXPECT_EQ(editor.Rate(), 11025);
}

TEST_F(ProfileEditorTest, TheV2USetCannotBeSaved) {
    store.AddProfile("Mono Standard", 11025, 4, 1, 0, true, 8);
    ProfileEditor editor(store, 8, 0, 1000);
    editor.Init();
    EXPECT_TRUE(editor.Choices().rates.empty());
    const recorder::EditorButtons b = editor.Buttons();
    EXPECT_FALSE(b.deleteEnabled || b.saveEnabled || b.saveAsEnabled);
    // Called although its button is off: the unchanged count shows that SaveAs itself refuses and
    // does not rely on the button.
    editor.SaveAs(Names({"New"}));
    EXPECT_EQ(store.GetCount(), 1);
}

TEST_F(ProfileEditorTest, SavingTheRecorderSettingsNamesThem) {
    store.RecorderSettings() = {"Own", false, 16000, 8, 2, 0, 1};
    store.AddProfile("One", 8000, 4, 1, 0, false, 1);
    ProfileEditor editor(store, 1, 0, 1000);
    editor.Init();
    editor.ChooseBits(16);
    editor.Save();
    // The caption is rebuilt from the saved values, so it shows the new 16 bits and not the 8 that
    // were reported.
    EXPECT_EQ(editor.Entries()[0], (ProfileChoiceEntry{"Recorder settings Stereo:16000.16", -1}));
    EXPECT_TRUE(store.RecorderSettings().SameSettings(16000, 16, 2, 0));
}

TEST_F(ProfileEditorTest, SaveAsRefusesBuiltInNamesAndAsksBeforeOverwriting) {
    ThreeProfiles();
    store.AddProfile("Factory", 8000, 8, 1, 0, true, 0);
    store.RecorderSettings() = {"Own", false, 22050, 8, 1, 0, 1};
    ProfileEditor editor(store, 1, 0, 1000);  // the recorder settings, first
    editor.Init();
    // Four stored profiles and the recorder settings in front of them.
    ASSERT_EQ(editor.Entries().size(), 5u);

    // A built-in name and the recorder settings' caption are refused; then No
    // to overwriting "two"; then Yes to overwriting "Three".
    for (int answer : {platform::IDOK, platform::IDOK, platform::IDNO, platform::IDYES}) prompt.QueueAnswer(answer);
    // Names are compared without regard to case or surrounding blanks, so "factory" meets
    // "Factory" and " two " meets "Two". After a refusal or a No the name is asked for again; the
    // four names use up the four queued answers.
    editor.SaveAs(Names({"factory", "Recorder settings", " two ", "Three"}));
    // The recorder settings have no name of their own to keep, so the question starts out empty.
    EXPECT_EQ(asked.front(), "");
    ASSERT_EQ(prompt.History().size(), 4u);
    EXPECT_EQ(prompt.History()[0].text, platform::LoadResString(ids::IDS_PROFILE_NAME_TAKEN));
    EXPECT_EQ(prompt.History()[1].text, platform::LoadResString(ids::IDS_PROFILE_NAME_TAKEN));
    EXPECT_EQ(prompt.History()[2].text, platform::LoadResString(ids::IDS_PROFILE_OVERWRITE));
    // "Three" has taken over the recorder's values, while "Two" is untouched because its
    // overwriting was declined.
    EXPECT_TRUE(store.GetProfile(2)->SameSettings(22050, 8, 1, 0));
    EXPECT_TRUE(store.GetProfile(1)->SameSettings(11025, 8, 1, 5));
    // The recorder settings were saved under a name: their entry goes.
    EXPECT_FALSE(store.HasRecorderSettings());
    EXPECT_EQ(editor.Entries().size(), 4u);
    EXPECT_EQ(editor.SelectedName(), "Three");

    // A new name adds a profile; its separators are dropped; Cancel changes nothing.
    editor.ChooseRate(8000);
    editor.SaveAs(Names({"Field: recorder, 1"}));
    EXPECT_EQ(store.GetProfile(4)->name, "Field recorder 1");
    // The new profile gets the family the editor was opened for.
    EXPECT_EQ(store.GetProfile(4)->family, 1);
    EXPECT_EQ(editor.SelectedName(), "Field recorder 1");
    // Once a stored profile is selected, its name is the proposal.
    EXPECT_EQ(asked.back(), "Three");
    prompt.QueueAnswer(platform::IDCANCEL);
    editor.SaveAs(Names({"One"}));
    EXPECT_EQ(store.GetCount(), 5);
    EXPECT_TRUE(store.GetProfile(0)->SameSettings(8000, 4, 1, 0));

    // A name that would break its settings line is refused, and asked for again.
    prompt.ClearHistory();
    for (int i = 0; i < 3; ++i) prompt.QueueAnswer(platform::IDOK);
    // The refused names hold a line break, a tab and a character outside ASCII. Each uses one
    // queued answer, and "Clean" is saved without a question.
    editor.SaveAs(Names({"Two\r\nlines", "Tab\there", "Kanji \xE6\xBC\xA2", "Clean"}));
    ASSERT_EQ(prompt.History().size(), 3u);
    for (const auto& shown : prompt.History())
        EXPECT_EQ(shown.text, platform::LoadResString(ids::IDS_PROFILE_NAME_UNSAFE));
    // One more than the 5 before: neither the cancelled overwrite nor the refused names left a
    // profile behind.
    EXPECT_EQ(store.GetCount(), 6);
    EXPECT_EQ(store.GetProfile(5)->name, "Clean");
}

}  // namespace
