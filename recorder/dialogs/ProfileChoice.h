#pragma once
// The main window's profile list (control 1055) over the profile store:
// its entries with their item data (the list position, -1 for the
// recorder-settings entry shown first), the selection, the profile that
// matches what the recorder reports (text 1147 and its tool tip), the line
// Apply sends and the remaining-recording-time text.
#include <cstdint>
#include <string>
#include <vector>

#include "recorder/dialogs/ProfileStore.h"

namespace recorder {

struct ProfileChoiceEntry {
    std::string text;
    int itemData = 0;
    friend bool operator==(const ProfileChoiceEntry&, const ProfileChoiceEntry&) = default;
};

class ProfileChoice {
public:
    explicit ProfileChoice(ProfileStore& store) : m_Store(store) {}

    // One entry per profile, its list position as item data; position 0 selected.
    void Reload();
    const std::vector<ProfileChoiceEntry>& Entries() const { return m_Entries; }
    int Selection() const { return m_Selection; }
    void SetSelection(int position);
    // The profile of the selected entry (by its item data); null without one.
    const RecordingProfile* Selected() const;
    // The position of the first entry with this text (exact), or -1.
    int FindEntry(const std::string& text) const;

    // The settings reply: the matching profile is selected, else the
    // recorder-settings entry describes them at the top.
    void SelectForSettings(int32_t rate, int bits, int channels, int gain);
    // A V2U's settings reply names its profile ("_" for blanks).
    void SelectByName(std::string name);
    const std::string& CurrentProfileName() const { return m_CurrentName; }
    // The tool tip of text 1147; empty for none.
    const std::string& ToolTip() const { return m_ToolTip; }
    // The session ended: text 1147 is emptied, a recorder-settings entry
    // dropped, the first entry selected when none is.
    void OnSessionReset();

    // Apply's line for the selected entry ("$V2,TYP,..."); empty when
    // nothing is selected or a V2U name cannot go on the line.
    std::string ApplyLine(bool isV2U) const;

    // Text 1061 for the free pages with the selected profile; the estimate
    // in whole seconds goes to estimatedSeconds (0 without a selection).
    std::string CapacityText(int64_t freePages, int family, int64_t* estimatedSeconds) const;
    // Text 1061 when no recorder is there.
    static std::string UnknownCapacityText();

    // The first entry whose text begins with prefix (either case), else 0.
    void SelectStartingWith(const std::string& prefix);

private:
    void DropRecorderSettingsEntry();

    ProfileStore& m_Store;
    std::vector<ProfileChoiceEntry> m_Entries;
    int m_Selection = -1;
    std::string m_CurrentName;
    std::string m_ToolTip;
};

// The channel caption: stereo for 2, mono otherwise.
std::string ChannelCaption(int channels);

}  // namespace recorder
