/*
 * Keeps the list of recording profiles to choose from and matches it with what a recorder reports.
 * Reload fills m_Entries from the store, where itemData is the profile's index; settings that
 * match no profile get an extra entry at the front with itemData -1. That entry shifts the
 * positions by one, so the methods that look for a match drop it before they use a store index as
 * a position. ApplyLine and CapacityText then work from whatever Selected returns. m_CurrentName
 * and m_ToolTip describe the recorder's own state and can differ from the selection.
 */
#include "recorder/dialogs/ProfileChoice.h"

#include <algorithm>

#include "common/CommandText.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/dialect/RecordingListing.h"

namespace recorder {

namespace {

using platform::LoadResString;

std::string GainText(int gain) {
    // A gain of 0 stands for automatic gain and is shown as a word.
    return gain != 0 ? platform::StrPrintf("%i", gain) : LoadResString(ids::IDS_PROFILE_AUTO_GAIN);
}

// Composed piece by piece: a translated text is never used as a format.
std::string RecorderSettingsName(int32_t rate, int bits, int channels, int gain) {
    // For 44100, 16, 2 and gain 5 the part after the stereo caption reads ":44100.16.", then the
    // gain caption and ": 5".
    return LoadResString(ids::IDS_PROFILE_RECORDER) + " " + ChannelCaption(channels) + ":" + std::to_string(rate) +
           "." + std::to_string(bits) + "." + LoadResString(ids::IDS_PROFILE_GAIN) + ": " + GainText(gain);
}

std::string SettingsToolTip(int32_t rate, int bits, int channels, int gain) {
    return ChannelCaption(channels) + ":" + std::to_string(rate) + "," + std::to_string(bits) + "," +
           LoadResString(ids::IDS_PROFILE_BIT) + " " + LoadResString(ids::IDS_PROFILE_GAIN) + " - " + GainText(gain);
}

}  // namespace

// Any count other than 2 is captioned mono.
std::string ChannelCaption(int channels) { return LoadResString(channels == 2 ? ids::IDS_STEREO : ids::IDS_MONO); }

void ProfileChoice::Reload() {
    // Only store profiles are added again, so a recorder-settings entry is gone from the list
    // afterwards and the first profile is selected.
    m_Entries.clear();
    for (int i = 0; i < m_Store.GetCount(); ++i) m_Entries.push_back({m_Store.GetProfile(i)->name, i});
    m_Selection = m_Entries.empty() ? -1 : 0;
}

void ProfileChoice::SetSelection(int position) {
    // A position outside the list clears the selection instead of being cut to the nearest entry.
    m_Selection = position >= 0 && position < static_cast<int>(m_Entries.size()) ? position : -1;
}

const RecordingProfile* ProfileChoice::Selected() const {
    if (m_Selection < 0) return nullptr;
    const int data = m_Entries[static_cast<size_t>(m_Selection)].itemData;
    // The front entry has no profile behind it once the store's recorder settings are gone.
    if (data < 0 && !m_Store.HasRecorderSettings()) return nullptr;
    return m_Store.GetProfile(data);
}

int ProfileChoice::FindEntry(const std::string& text) const {
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].text == text) return static_cast<int>(i);
    return -1;
}

void ProfileChoice::DropRecorderSettingsEntry() {
    if (!m_Entries.empty() && m_Entries.front().itemData < 0) {
        m_Entries.erase(m_Entries.begin());
        // Entries behind the removed one move up by one, so selection 3 becomes 2 and still means
        // the same profile. A selection of 0 or -1 ends on the new first entry, or on -1 if the
        // list is now empty.
        if (m_Selection > 0)
            --m_Selection;
        else
            m_Selection = m_Entries.empty() ? -1 : 0;
    }
    m_Store.RecorderSettings().name.clear();
}

void ProfileChoice::SelectForSettings(int32_t rate, int bits, int channels, int gain) {
    if (m_Store.HasRecorderSettings()) {
        DropRecorderSettingsEntry();
        m_Selection = m_Entries.empty() ? -1 : 0;
    }
    // Capped before the comparison, so a higher reported gain matches a profile set to kMaxGain.
    // The name and tool tip show the capped value too.
    gain = std::min(gain, static_cast<int>(kMaxGain));
    const auto b = static_cast<int16_t>(bits), ch = static_cast<int16_t>(channels), g = static_cast<int16_t>(gain);
    int taken = -1;
    if (m_Store.GetCount() > 0) {
        const RecordingProfile* selected = Selected();
        // The selected profile is tried first, so when several share the same settings the choice
        // does not jump to another one.
        if (selected && m_Selection >= 0 && selected->SameSettings(rate, b, ch, g))
            taken = m_Entries[static_cast<size_t>(m_Selection)].itemData;
        else
            taken = m_Store.FindProfile(rate, b, ch, g);
    }
    if (taken >= 0) {
        m_CurrentName = m_Store.GetProfile(taken)->name;
        // Without the recorder-settings entry, positions and list positions agree.
        m_Selection = taken;
    } else {
        RecordingProfile& settings = m_Store.RecorderSettings();
        settings = RecordingProfile{RecorderSettingsName(rate, bits, channels, gain), false, rate, b, ch, g,
                                    m_Store.Family()};
        m_CurrentName = settings.name;
        // With three profiles, their positions become 1 to 3 while their itemData stays 0 to 2.
        m_Entries.insert(m_Entries.begin(), ProfileChoiceEntry{settings.name, -1});
        m_Selection = 0;
    }
    m_ToolTip = SettingsToolTip(rate, bits, channels, gain);
}

void ProfileChoice::SelectByName(std::string name) {
    // Undoes the form in which ApplyLine sends a name: "Long_Play" becomes "LONG PLAY", and
    // profile names are compared in upper case as well.
    std::replace(name.begin(), name.end(), '_', ' ');
    name = UpperName(name);
    if (m_Store.HasRecorderSettings()) {
        DropRecorderSettingsEntry();
        m_Selection = m_Entries.empty() ? -1 : 0;
    }
    int taken = -1;
    if (m_Store.GetCount() > 0) {
        const RecordingProfile* selected = Selected();
        taken = selected && UpperName(selected->name) == name ? m_Entries[static_cast<size_t>(m_Selection)].itemData
                                                               : m_Store.FindProfileByName(name);
    }
    if (taken >= 0) {
        m_CurrentName = m_Store.GetProfile(taken)->name;
        m_Selection = taken;
        m_ToolTip.clear();
        return;
    }
    // Not shown in the list: a V2U is offered its own set only.
    m_Store.RecorderSettings() =
        RecordingProfile{LoadResString(ids::IDS_V2U_UNKNOWN_PROFILE), false, 11025, 4, 1, 0, kFamilyV2USet};
    // The selection is left alone here, so the current name is that of the unknown profile while
    // Selected still returns a listed one, if any.
    m_CurrentName = m_Store.RecorderSettings().name;
    m_ToolTip = m_CurrentName;
}

void ProfileChoice::OnSessionReset() {
    m_CurrentName.clear();
    m_ToolTip.clear();
    // The reset removes what came from the recorder; the store's profiles stay listed.
    DropRecorderSettingsEntry();
    if (m_Selection < 0 && !m_Entries.empty()) m_Selection = 0;
}

std::string ProfileChoice::ApplyLine(bool isV2U) const {
    const RecordingProfile* p = Selected();
    if (!p) return {};
    // Here the settings themselves are sent: 44100, 16 bits, 2 channels and gain 0 give
    // "$V2,TYP,44100,16,2,OFF,0" and a line end.
    if (!isV2U)
        return platform::StrPrintf("$V2,TYP,%ld,%d,%d,OFF,%d\r\n", static_cast<long>(p->sampleRate), p->bits,
                                   p->channels, p->gain);
    std::string name = UpperName(p->name);
    std::replace(name.begin(), name.end(), ' ', '_');
    // The name becomes part of a command line, so one that is empty or fails the check yields an
    // empty string. Callers must take that as nothing to send, as with no selection.
    if (name.empty() || !IsSafeCommandText(name, kDollarDialectSeparators)) return {};
    return "$V2,TYP," + name + "\r\n";
}

std::string ProfileChoice::UnknownCapacityText() {
    return platform::StrPrintf(platform::LoadFormatString(ids::IDS_REMAINING_TIME, "%s", "%s").c_str(),
                               LoadResString(ids::IDS_UNKNOWN).c_str());
}

std::string ProfileChoice::CapacityText(int64_t freePages, int family, int64_t* estimatedSeconds) const {
    // Zeroed first, so the caller gets 0 and not an old value when no profile is selected.
    if (estimatedSeconds) *estimatedSeconds = 0;
    const RecordingProfile* p = Selected();
    if (!p) return UnknownCapacityText();
    // The clamp keeps the cast from wrapping: -5 becomes 0, and 5000000000 becomes 4294967295. The
    // size in MB is formatted from the unclamped count.
    const unsigned pages = static_cast<unsigned>(std::clamp<int64_t>(freePages, 0, UINT32_MAX));
    const std::string time = EstimateRecordingTime(estimatedSeconds, pages, static_cast<unsigned>(std::max(p->sampleRate, 0)),
                                                   p->bits, p->channels, family);
    return platform::StrPrintf(platform::LoadFormatString(ids::IDS_REMAINING_TIME, "%s", "%s").c_str(),
                               time.c_str()) +
           "   " + FormatPagesAsMB(freePages);
}

void ProfileChoice::SelectStartingWith(const std::string& prefix) {
    // Both sides are lowered, so case does not matter. The first entry that begins with the prefix
    // wins, an empty prefix matches the first entry, and no match falls back to it too.
    const std::string lower = LowerName(prefix);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (LowerName(m_Entries[i].text).rfind(lower, 0) == 0) {
            m_Selection = static_cast<int>(i);
            return;
        }
    m_Selection = m_Entries.empty() ? -1 : 0;
}

}  // namespace recorder
