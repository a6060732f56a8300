/*
 * Holds the state behind a profile-editing dialog, between the user's input and the profile store.
 * Init builds the entry list from the store, and a selection copies that profile's values into
 * pending rate, bits, channels and gain, which the input handlers then alter. Only Save and SaveAs
 * write the pending values to the store, while Delete takes a profile out of both store and list.
 * Item data is the store index, so list and store must change in step. Init has to run first,
 * since the constructor leaves the list empty.
 */
#include "recorder/dialogs/ProfileEditor.h"

#include <algorithm>

#include "common/CommandText.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/dialect/RecordingListing.h"
#include "recorder/dialogs/ProfileSources.h"

namespace recorder {

namespace {


using platform::LoadResString;

// A value outside the list becomes no value, which keeps ValuesComplete false and so blocks
// saving. With the rates 8000 and 11025, a profile at 16000 Hz gets no rate.
template <typename T>
std::optional<T> Offered(const std::vector<T>& choices, T value) {
    if (std::find(choices.begin(), choices.end(), value) == choices.end()) return std::nullopt;
    return value;
}

}  // namespace

// The sets are static, so the returned reference stays valid after the call. A family without a
// case of its own gets the full set.
const FamilyChoices& ChoicesForFamily(int16_t family) {
    static const FamilyChoices full{{8000, 11025, 16000, 22050}, {4, 8, 16}, {1, 2}, kMaxGain, true};
    static const FamilyChoices narrow{{8000, 11025}, {4, 8}, {1}, 1, false};
    static const FamilyChoices none{{}, {}, {}, 1, false};
    switch (family) {
        case 2: case 4: case 5: return narrow;
        // With empty lists Offered refuses each value, so the choices can never become complete.
        case kFamilyV2USet: return none;
        default: return full;
    }
}

uint32_t FamilyCaptionId(int16_t family) {
    switch (family) {
        case FamilyV2: return ids::IDS_FAMILY_V2;
        case FamilyV3: return ids::IDS_FAMILY_V3;
        case FamilyT2: return ids::IDS_FAMILY_T2;
        case FamilyV5: return ids::IDS_FAMILY_V5;
        case FamilyV4: return ids::IDS_FAMILY_V4;
        case kFamilyV2USet: return ids::IDS_FAMILY_V2U;
        default: return ids::IDS_FAMILY_ALL;
    }
}

ProfileEditor::ProfileEditor(ProfileStore& store, int16_t family, int selectedIndex, int64_t freePages)
    : m_Store(store), m_Family(family), m_SelectedIndex(selectedIndex), m_FreePages(freePages) {}

// Replaces the store's recorder settings and appends the entry, so both callers use it only on an
// empty list, where it lands at position 0.
void ProfileEditor::MakeDefaultRecorderSettings() {
    const std::string caption = LoadResString(ids::IDS_PROFILE_RECORDER_SETTINGS);
    m_Store.RecorderSettings() = RecordingProfile{caption, false, 8000, 4, 1, 0, 0};
    m_Entries.push_back({caption, -1});
}

void ProfileEditor::Init() {
    m_Entries.clear();
    // With this entry in front, list position and store index differ by one: store profile 2 sits
    // at position 3. Code that reaches the store must therefore go through the item data.
    if (m_Store.HasRecorderSettings()) m_Entries.push_back({LoadResString(ids::IDS_PROFILE_RECORDER_SETTINGS), -1});
    for (int i = 0; i < m_Store.GetCount(); ++i) m_Entries.push_back({m_Store.GetProfile(i)->name, i});
    if (m_Entries.empty()) {
        MakeDefaultRecorderSettings();
        m_Selection = 0;
    } else {
        // The index handed to the constructor is a list position, not a store index; out of range
        // it falls back to the first entry.
        m_Selection = m_SelectedIndex >= 0 && m_SelectedIndex < static_cast<int>(m_Entries.size()) ? m_SelectedIndex : 0;
    }
    ShowSelected();
}

// Returns -2 for no selection, because -1 already stands for the recorder-settings entry.
int ProfileEditor::SelectedItemData() const {
    return m_Selection >= 0 && m_Selection < static_cast<int>(m_Entries.size())
               ? m_Entries[static_cast<size_t>(m_Selection)].itemData
               : -2;
}

// The -1 of the recorder-settings entry is passed to the store like an index; only -2 is caught
// here.
const RecordingProfile* ProfileEditor::SelectedProfile() const {
    const int data = SelectedItemData();
    return data == -2 ? nullptr : m_Store.GetProfile(data);
}

void ProfileEditor::Select(int position) {
    m_Selection = position >= 0 && position < static_cast<int>(m_Entries.size()) ? position : -1;
    ShowSelected();
}

// Discards pending edits and reloads them from the selected profile; without one the choices are
// emptied and the gain is automatic.
void ProfileEditor::ShowSelected() {
    const RecordingProfile* p = SelectedProfile();
    const FamilyChoices& c = Choices();
    m_Rate = p ? Offered(c.rates, p->sampleRate) : std::nullopt;
    m_Bits = p ? Offered(c.bits, p->bits) : std::nullopt;
    m_Channels = p ? Offered(c.channels, p->channels) : std::nullopt;
    SetGain(p ? p->gain : 0);
    m_Modified = false;
}

// Leaves m_Modified alone so that ShowSelected can use it too. A negative gain changes nothing. A
// stored manual gain is kept even when the family offers no gain controls; only the controls stay
// disabled.
void ProfileEditor::SetGain(int gain) {
    const bool familyGain = Choices().gainEnabled;
    if (gain == 0) {
        m_AutoGain = true;
        m_Gain = 0;
        m_GainControlsEnabled = false;
    } else if (gain > 0) {
        m_AutoGain = false;
        m_Gain = std::min(gain, static_cast<int>(kMaxGain));
        m_GainControlsEnabled = familyGain;
    }
}

void ProfileEditor::Changed() { m_Modified = true; }

// A rate that is not offered clears the choice instead of keeping the former one, and still counts
// as a change.
void ProfileEditor::ChooseRate(int32_t rate) {
    m_Rate = Offered(Choices().rates, rate);
    Changed();
}

void ProfileEditor::ChooseBits(int16_t bits) {
    m_Bits = Offered(Choices().bits, bits);
    Changed();
}

void ProfileEditor::ChooseChannels(int16_t channels) {
    m_Channels = Offered(Choices().channels, channels);
    Changed();
}

void ProfileEditor::OnSlider(int position) {
    if (!Choices().gainEnabled || m_AutoGain) return;
    // The lower bound is 1 because SetGain takes 0 as automatic.
    SetGain(std::clamp(position, 1, static_cast<int>(Choices().gainMax)));
    Changed();
}

void ProfileEditor::OnGainEdit(int value) {
    if (!Choices().gainEnabled || m_AutoGain) return;
    SetGain(std::clamp(value, 1, static_cast<int>(kMaxGain)));
    Changed();
}

void ProfileEditor::OnAutoGain(bool ticked) {
    if (!Choices().gainEnabled) return;
    // Unticking starts manual gain at 1; an earlier manual value is not brought back.
    SetGain(ticked ? 0 : 1);
    Changed();
}

bool ProfileEditor::ValuesComplete() const { return m_Rate && m_Bits && m_Channels; }

EditorButtons ProfileEditor::Buttons() const {
    EditorButtons b;
    b.closeCaption = m_Modified ? ids::IDS_PROFILE_CLOSE_UNSAVED : ids::IDS_PROFILE_CLOSE;
    // The V2U's set offers no choices: nothing of it can be saved.
    const bool savable = ValuesComplete() && m_Family != kFamilyV2USet;
    const int data = SelectedItemData();
    const RecordingProfile* p = SelectedProfile();
    // Only a user's own profile can be deleted or overwritten. A built-in profile or the recorder
    // settings can be copied through Save As.
    if (data >= 0 && p && !p->builtIn) {
        b.deleteEnabled = true;
        b.saveAsEnabled = savable;
        b.saveEnabled = m_Modified && savable;
    } else {
        // The values can be complete with nothing selected, since the choice handlers do not look
        // at the selection; hence the test for -2.
        b.saveAsEnabled = savable && data != -2;
    }
    return b;
}

std::string ProfileEditor::CapacityText() const {
    std::string time = LoadResString(ids::IDS_UNKNOWN);
    if (ValuesComplete()) {
        // The estimate takes an unsigned count, so a negative page number becomes 0 and an
        // oversized one the largest value instead of wrapping.
        const unsigned pages = static_cast<unsigned>(std::clamp<int64_t>(m_FreePages, 0, UINT32_MAX));
        time = EstimateRecordingTime(nullptr, pages, static_cast<unsigned>(*m_Rate), *m_Bits, *m_Channels, m_Family);
    }
    return LoadResString(ids::IDS_PROFILE_RECORDING_TIME) + " " + time;
}

void ProfileEditor::Delete() {
    const int data = SelectedItemData();
    if (data == -2) return;
    // The recorder-settings entry cannot be deleted; the request only throws away the pending
    // edits.
    if (data < 0) {
        ShowSelected();
        return;
    }
    const RecordingProfile* p = m_Store.GetProfile(data);
    if (!p || p->builtIn) return;
    m_Store.RemoveProfile(data);
    m_Entries.erase(m_Entries.begin() + m_Selection);
    // Later profiles move down one index in the store. Deleting item 1 from -1, 0, 1, 2 leaves -1,
    // 0, 2, and the last must become 1.
    for (size_t i = static_cast<size_t>(m_Selection); i < m_Entries.size(); ++i) --m_Entries[i].itemData;
    // After the last entry goes, the selection moves to the one before it. If the list is now
    // empty this gives -1, which the next block turns into 0.
    if (m_Selection >= static_cast<int>(m_Entries.size())) --m_Selection;
    if (m_Entries.empty()) {
        MakeDefaultRecorderSettings();
        m_Selection = 0;
    }
    ShowSelected();
}

void ProfileEditor::Save() {
    const int data = SelectedItemData();
    if (data == -2 || !ValuesComplete() || m_Family == kFamilyV2USet) return;
    RecordingProfile* p = m_Store.GetProfile(data);
    if (!p || p->builtIn) return;
    p->sampleRate = *m_Rate;
    p->bits = *m_Bits;
    p->channels = *m_Channels;
    p->gain = static_cast<int16_t>(m_Gain);
    // Saved recorder settings are renamed after their format: stereo, 11025 Hz and 4 bits end in
    // the stereo caption and ":11025.4". The list text has to follow, as it is a copy.
    if (data < 0) {
        p->name = platform::StrPrintf("%s %s:%li.%i", LoadResString(ids::IDS_PROFILE_SAVED_SETTINGS).c_str(),
                                      ChannelCaption(*m_Channels).c_str(), static_cast<long>(*m_Rate), *m_Bits);
        m_Entries[static_cast<size_t>(m_Selection)].text = p->name;
    }
    m_Modified = false;
}

// Positions shift by one but item data stays, because the settings entry is not counted in the
// store indexes.
void ProfileEditor::RemoveRecorderSettingsEntry() {
    if (!m_Entries.empty() && m_Entries.front().itemData < 0) {
        m_Entries.erase(m_Entries.begin());
        if (m_Selection > 0) --m_Selection;
    }
    m_Store.RecorderSettings().name.clear();
}

// Loops until a name is stored or the user cancels. Nothing is written before the name has passed
// the checks, so a cancel leaves store, list and pending values as they were.
void ProfileEditor::SaveAs(const std::function<std::optional<std::string>(const std::string&)>& askName) {
    if (!ValuesComplete() || m_Family == kFamilyV2USet) return;
    const RecordingProfile* selected = SelectedProfile();
    const bool startedOnSettings = SelectedItemData() < 0;
    // Only a user's own profile offers its name and passes on its family. A copy of anything else
    // starts with an empty name and the editor's family.
    const bool editable = selected && !selected->builtIn && !startedOnSettings;
    std::string name = editable ? selected->name : std::string();
    const int16_t family = editable ? selected->family : m_Family;
    const std::string title = LoadResString(ids::IDS_APP_NAME);
    for (;;) {
        const std::optional<std::string> asked = askName(name);
        if (!asked) return;
        name = StorableProfileName(TrimmedName(*asked));
        if (name.empty()) continue;
        // The name becomes a line of the 8-bit settings file.
        if (!IsSafeCommandText(name, "")) {
            platform::ShowMessage(LoadResString(ids::IDS_PROFILE_NAME_UNSAFE), title, platform::MB_ICONEXCLAMATION);
            // An unusable name is not offered again, unlike a taken one, which stays in the box to
            // be altered.
            name.clear();
            continue;
        }
        int found = -1;
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (LowerName(m_Entries[i].text) == LowerName(name)) {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0) {
            m_Store.AddProfile(name, *m_Rate, *m_Bits, *m_Channels, static_cast<int16_t>(m_Gain), false, family);
            // Relies on AddProfile putting the new profile last in the store.
            m_Entries.push_back({name, m_Store.GetCount() - 1});
            m_Selection = static_cast<int>(m_Entries.size()) - 1;
            // Must follow the new selection, which it moves along: with the settings entry and two
            // profiles, the new entry goes from position 3 to 2.
            if (startedOnSettings) RemoveRecorderSettingsEntry();
            break;
        }
        const int data = m_Entries[static_cast<size_t>(found)].itemData;
        RecordingProfile* target = m_Store.GetProfile(data);
        if (data < 0 || !target || target->builtIn) {
            platform::ShowMessage(LoadResString(ids::IDS_PROFILE_NAME_TAKEN), title, platform::MB_ICONEXCLAMATION);
            continue;
        }
        const int answer = platform::ShowMessage(LoadResString(ids::IDS_PROFILE_OVERWRITE), title,
                                                 platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDCANCEL) return;
        // No leads back to the name question, while Cancel above ends the whole save.
        if (answer != platform::IDYES) continue;
        // Only the format and gain are replaced; the target keeps its own name, spelling and
        // family.
        target->sampleRate = *m_Rate;
        target->bits = *m_Bits;
        target->channels = *m_Channels;
        target->gain = static_cast<int16_t>(m_Gain);
        m_Selection = found;
        if (startedOnSettings) RemoveRecorderSettingsEntry();
        break;
    }
    m_Modified = false;
}

std::string ProfileEditor::SelectedName() const {
    return m_Selection >= 0 && m_Selection < static_cast<int>(m_Entries.size())
               ? m_Entries[static_cast<size_t>(m_Selection)].text
               : std::string();
}

}  // namespace recorder
