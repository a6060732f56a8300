#pragma once
// The recording profiles of the connected recorder's family: named sets of
// sample rate, bits, channels and gain, in insertion order, plus the
// recorder-settings entry (position -1) that describes reported settings no
// profile matches. The main window keeps one store for its whole life; the
// profile editor changes it in memory.
#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

// Profile families: the recorder families, plus the V2U's fixed set.
inline constexpr int16_t kFamilyV2USet = 8;
// The highest gain; 0 is automatic gain.
inline constexpr int16_t kMaxGain = 32;

struct RecordingProfile {
    std::string name;
    bool builtIn = false;  // from the profile .ini file or the V2U set: never changed, deleted or saved
    int32_t sampleRate = 0;
    int16_t bits = 0;
    int16_t channels = 0;
    int16_t gain = 0;
    int16_t family = 0;

    bool SameSettings(int32_t rate, int16_t b, int16_t ch, int16_t g) const {
        return sampleRate == rate && bits == b && channels == ch && gain == g;
    }
};

class ProfileStore {
public:
    // Appends an entry; returns its name.
    const std::string& AddProfile(const std::string& name, int32_t sampleRate, int16_t bits, int16_t channels,
                                  int16_t gain, bool builtIn, int16_t family);
    // A negative position gives the recorder-settings entry; null past the end.
    RecordingProfile* GetProfile(int position);
    const RecordingProfile* GetProfile(int position) const;
    int GetCount() const { return static_cast<int>(m_List.size()); }
    void RemoveAll() { m_List.clear(); }
    // Nothing when position is not below the count.
    void RemoveProfile(int position);
    // The first entry equal in all four values, or -1.
    int FindProfile(int32_t rate, int16_t bits, int16_t channels, int16_t gain) const;
    // The first entry whose upper-cased name equals name, or -1.
    int FindProfileByName(const std::string& name) const;

    void SetFamily(int16_t family) { m_Family = family; }
    int16_t Family() const { return m_Family; }

    RecordingProfile& RecorderSettings() { return m_RecorderSettings; }
    const RecordingProfile& RecorderSettings() const { return m_RecorderSettings; }
    // The recorder-settings entry exists while its name is not empty.
    bool HasRecorderSettings() const { return !m_RecorderSettings.name.empty(); }

private:
    std::vector<RecordingProfile> m_List;
    RecordingProfile m_RecorderSettings;
    int16_t m_Family = 0;
};

// ASCII upper and lower case, as names are compared.
std::string UpperName(const std::string& name);
std::string LowerName(const std::string& name);
// Blanks and tabs around a name removed.
std::string TrimmedName(const std::string& name);

}  // namespace recorder
