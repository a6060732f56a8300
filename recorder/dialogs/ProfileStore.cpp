/*
 * Keeps the profiles in one vector addressed by position, with a separate entry that answers for
 * negative positions. Lookups scan from the front and return the first match, so insertion order
 * decides between duplicates. Entries are handed out as pointers or references into the vector, so
 * adding or removing a profile can leave an earlier one dangling.
 */
#include "recorder/dialogs/ProfileStore.h"

namespace recorder {

const std::string& ProfileStore::AddProfile(const std::string& name, int32_t sampleRate, int16_t bits,
                                            int16_t channels, int16_t gain, bool builtIn, int16_t family) {
    m_List.push_back(RecordingProfile{name, builtIn, sampleRate, bits, channels, gain, family});
    return m_List.back().name;
}

RecordingProfile* ProfileStore::GetProfile(int position) {
    if (position < 0) return &m_RecorderSettings;
    return position < GetCount() ? &m_List[static_cast<size_t>(position)] : nullptr;
}

const RecordingProfile* ProfileStore::GetProfile(int position) const {
    return const_cast<ProfileStore*>(this)->GetProfile(position);
}

void ProfileStore::RemoveProfile(int position) {
    if (position < 0 || position >= GetCount()) return;
    m_List.erase(m_List.begin() + position);
}

int ProfileStore::FindProfile(int32_t rate, int16_t bits, int16_t channels, int16_t gain) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_List[static_cast<size_t>(i)].SameSettings(rate, bits, channels, gain)) return i;
    return -1;
}

// Only the stored side is converted, so name must come already upper-cased, for instance from
// UpperName: "MEMO" finds a profile stored as "Memo", but "Memo" finds nothing.
int ProfileStore::FindProfileByName(const std::string& name) const {
    for (int i = 0; i < GetCount(); ++i)
        if (UpperName(m_List[static_cast<size_t>(i)].name) == name) return i;
    return -1;
}

std::string UpperName(const std::string& name) {
    std::string out = name;
    // Bytes outside a to z stay as they are, so accented letters in UTF-8 are kept intact and
    // compare case-sensitively.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string TrimmedName(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t");
    // A name of blanks only becomes empty. Past this line a last non-blank exists: " ab " gives
    // first 1 and last 2, so length 2.
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace recorder
