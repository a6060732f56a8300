#pragma once
// The profile editor's state over the profile store: its profile list
// (control 1153, the recorder-settings entry first with item data -1), the
// rate, bits and channel choices the family offers, the gain controls, the
// buttons' states and what Delete, Save and Save As do to the store. The
// dialog (CProfiles) only mirrors it in its controls.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "language/ids.h"
#include "recorder/dialogs/ProfileChoice.h"
#include "recorder/dialogs/ProfileStore.h"

namespace recorder {

struct FamilyChoices {
    std::vector<int32_t> rates;
    std::vector<int16_t> bits;
    std::vector<int16_t> channels;
    int16_t gainMax = 1;       // the slider runs from 1 to this
    bool gainEnabled = false;  // the automatic-gain box, slider and edit
};
const FamilyChoices& ChoicesForFamily(int16_t family);
// The family caption (static 1207).
uint32_t FamilyCaptionId(int16_t family);

struct EditorButtons {
    bool deleteEnabled = false;
    bool saveEnabled = false;
    bool saveAsEnabled = false;
    // The caption of button 2: "close", or "close without saving" while
    // the controls differ from the selected profile.
    uint32_t closeCaption = ids::IDS_PROFILE_CLOSE;
};

class ProfileEditor {
public:
    ProfileEditor(ProfileStore& store, int16_t family, int selectedIndex, int64_t freePages);

    // Fills the list; with no profile at all a recorder-settings entry of
    // 8000 Hz, 4 bits, mono and automatic gain is made. Then shows the selection.
    void Init();
    const std::vector<ProfileChoiceEntry>& Entries() const { return m_Entries; }
    int Selection() const { return m_Selection; }
    const FamilyChoices& Choices() const { return ChoicesForFamily(m_Family); }
    int16_t Family() const { return m_Family; }

    // A selection change of the profile list.
    void Select(int position);

    // The choices shown: none when the profile holds a value the family does
    // not offer (the choice is then left unselected and cannot be saved).
    std::optional<int32_t> Rate() const { return m_Rate; }
    std::optional<int16_t> Bits() const { return m_Bits; }
    std::optional<int16_t> Channels() const { return m_Channels; }
    void ChooseRate(int32_t rate);
    void ChooseBits(int16_t bits);
    void ChooseChannels(int16_t channels);

    // Gain: 0 is automatic (box ticked, slider at 1, controls disabled).
    int Gain() const { return m_Gain; }
    bool AutoGain() const { return m_AutoGain; }
    bool GainControlsEnabled() const { return m_GainControlsEnabled; }
    int SliderPosition() const { return m_Gain > 0 ? std::min(m_Gain, static_cast<int>(Choices().gainMax)) : 1; }
    void OnSlider(int position);
    void OnGainEdit(int value);
    void OnAutoGain(bool ticked);

    bool Modified() const { return m_Modified; }
    EditorButtons Buttons() const;
    std::string CapacityText() const;

    void Delete();
    void Save();
    // Asks for a name (initial text in, none for Cancel) until one is taken
    // or the user gives up; messages go through the prompt service.
    void SaveAs(const std::function<std::optional<std::string>(const std::string&)>& askName);

    // The text of the selected entry (empty with none): where the main
    // window's list goes once the editor closes.
    std::string SelectedName() const;

private:
    const RecordingProfile* SelectedProfile() const;
    int SelectedItemData() const;
    void ShowSelected();
    void SetGain(int gain);
    void Changed();
    bool ValuesComplete() const;
    void MakeDefaultRecorderSettings();
    void RemoveRecorderSettingsEntry();

    ProfileStore& m_Store;
    int16_t m_Family;
    int m_SelectedIndex;
    int64_t m_FreePages;
    std::vector<ProfileChoiceEntry> m_Entries;
    int m_Selection = -1;
    std::optional<int32_t> m_Rate;
    std::optional<int16_t> m_Bits;
    std::optional<int16_t> m_Channels;
    int m_Gain = 0;
    bool m_AutoGain = true;
    bool m_GainControlsEnabled = false;
    bool m_Modified = false;
};

}  // namespace recorder
