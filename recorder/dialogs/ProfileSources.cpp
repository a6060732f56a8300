/*
 * Fills the profile store from the settings file and an optional ini file, and writes the user's
 * own profiles back. LoadProfiles empties the store, then adds family sections, the common section
 * and the ini profiles, or just a fixed set for a V2U. Each profile is one comma-separated value,
 * and one that fails its parser is skipped. StoreProfiles regroups the profiles by section and
 * relies on the store's family still being the one set on loading, as that tells which sections
 * were read.
 */
#include "recorder/dialogs/ProfileSources.h"

#include "common/TextHelpers.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "recorder/dialect/RecorderIdentity.h"

namespace recorder {

namespace {

constexpr const char* kCommonSection = "Device Profiles";
constexpr const char* kIniSection = "Profiles";
constexpr const char* kCountKey = "NumProfiles";
// The family sections read when the family is not known, in this order.
constexpr int16_t kAllFamilies[] = {FamilyV2, FamilyV3, FamilyV4, FamilyV5, FamilyT2};

std::string FamilySection(int16_t family) { return "Device Profiles for " + RecorderFamilyName(family); }

bool IsKnownFamily(int16_t family) {
    for (int16_t f : kAllFamilies)
        if (f == family) return true;
    return false;
}

std::string ProfileKey(int n) { return platform::StrPrintf("Profile%d", n); }

// The positions are parameters because the two line formats order their fields differently. They
// are not checked against the size of f, so callers test the field count first. On failure out
// keeps its former format and gain.
bool ParseSettings(const std::vector<std::string>& f, size_t rate, size_t bits, size_t channels, size_t gain,
                   RecordingProfile& out) {
    int32_t r = 0;
    int b = 0, c = 0, g = 0;
    if (!ParseLong(r, f[rate]) || !ParseInt(b, f[bits]) || !ParseInt(c, f[channels]) || !ParseInt(g, f[gain]))
        return false;
    if (!IsOfferedSampleRate(r) || !IsOfferedBits(static_cast<int16_t>(b)) || (c != 1 && c != 2) || g < 0)
        return false;
    out.sampleRate = r;
    out.bits = static_cast<int16_t>(b);
    out.channels = static_cast<int16_t>(c);
    // Gain above the maximum is lowered here, not refused; 0 remains automatic.
    out.gain = static_cast<int16_t>(std::min(g, static_cast<int>(kMaxGain)));
    return true;
}

// Family 0 on either side means unspecified and conflicts with nothing.
bool OtherFamily(int16_t family, int16_t current) { return family != 0 && current != 0 && family != current; }

void LoadSection(ProfileStore& store, const platform::ProfileFile& settings, const std::string& section,
                 bool familySection, int16_t current) {
    const int16_t count = static_cast<int16_t>(settings.GetInt(section, kCountKey, 0));
    for (int i = 0; i < count; ++i) {
        const auto p = ParseSettingsProfile(settings.GetString(section, ProfileKey(i)), familySection, current);
        // Loaded as not built in, so the editor may change it and StoreProfiles writes it back. A
        // bad line does not end the loop; the following numbers are still read.
        if (p) store.AddProfile(p->name, p->sampleRate, p->bits, p->channels, p->gain, false, p->family);
    }
}

void LoadIni(ProfileStore& store, const std::string& path, int16_t current) {
    platform::ProfileFile ini(path);
    ini.Load();
    const int16_t count = static_cast<int16_t>(ini.GetInt(kIniSection, kCountKey, 0));
    for (int i = 0; i < count; ++i) {
        const auto p = ParseIniProfile(ini.GetString(kIniSection, ProfileKey(i)), current);
        // Marked built in, which keeps ini profiles out of the settings file when StoreProfiles
        // runs.
        if (p) store.AddProfile(p->name, p->sampleRate, p->bits, p->channels, p->gain, true, p->family);
    }
}

}  // namespace

bool IsOfferedSampleRate(int32_t rate) { return rate == 8000 || rate == 11025 || rate == 16000 || rate == 22050; }
bool IsOfferedBits(int16_t bits) { return bits == 4 || bits == 8 || bits == 16; }

// A comma inside a name would split it into two fields: "Left, right:2" is stored as "Left
// right2".
std::string StorableProfileName(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != ',' && c != ':') out += c;
    return out;
}

std::optional<RecordingProfile> ParseSettingsProfile(std::string_view value, bool familySection,
                                                     int16_t currentFamily) {
    std::vector<std::string> f;
    SplitString(f, value, ',');
    // Only the common section may omit the family field. "Lecture,0,8000,4,1,0,0" is read there as
    // 8000 Hz, 4 bits, mono, automatic gain and family 0; in a family section it is refused.
    if (f.size() != 8 && (familySection || f.size() != 7)) return std::nullopt;
    RecordingProfile p;
    p.name = TrimmedName(f[0]);
    if (p.name.empty() || !ParseSettings(f, 2, 3, 4, 6, p)) return std::nullopt;
    p.family = f.size() == 8 ? RecorderFamilyFromId(f[7]) : 0;
    // The common section lets other families' profiles through, so they are in the store when
    // StoreProfiles rewrites that section.
    if (familySection && OtherFamily(p.family, currentFamily)) return std::nullopt;
    return p;
}

// The field order must match the positions ParseSettingsProfile passes on: rate 2, bits 3,
// channels 4, gain 6. The zeros at 1 and 5 are placeholders that the parser does not read.
std::string FormatSettingsProfile(const RecordingProfile& p) {
    return platform::StrPrintf("%s,0,%ld,%d,%d,0,%d,%s", StorableProfileName(p.name).c_str(),
                               static_cast<long>(p.sampleRate), p.bits, p.channels, p.gain,
                               RecorderFamilyName(p.family).c_str());
}

std::optional<RecordingProfile> ParseIniProfile(std::string_view value, int16_t currentFamily) {
    // The cut comes before the split, so an overlong value can lose its last fields and then be
    // refused for its field count.
    value = value.substr(0, kMaxIniValue);
    if (value.empty()) return std::nullopt;
    std::vector<std::string> f;
    SplitString(f, value, ',');
    if (f.size() != 5 && f.size() != 6) return std::nullopt;
    RecordingProfile p;
    p.name = TrimmedName(f[0]);
    int gain = 0;
    // Unlike in the settings file, a gain above the maximum rejects the whole line, so it is
    // tested before ParseSettings would lower it.
    if (p.name.empty() || !ParseInt(gain, f[4]) || gain > kMaxGain || !ParseSettings(f, 1, 2, 3, 4, p))
        return std::nullopt;
    p.builtIn = true;
    p.family = f.size() == 6 ? RecorderFamilyFromId(f[5]) : 0;
    if (OtherFamily(p.family, currentFamily)) return std::nullopt;
    return p;
}

std::vector<RecordingProfile> V2UProfiles(int16_t subType) {
    static const RecordingProfile table[] = {
        {"Stereo Long", true, 8000, 4, 2, 0, kFamilyV2USet},
        {"Stereo Standard", true, 11025, 4, 2, 0, kFamilyV2USet},
        {"Stereo High", true, 11025, 8, 2, 0, kFamilyV2USet},
        {"Mono Long", true, 8000, 4, 1, 0, kFamilyV2USet},
        {"Mono Standard", true, 11025, 4, 1, 0, kFamilyV2USet},
        {"Mono High", true, 11025, 8, 1, 0, kFamilyV2USet},
    };
    if (subType == 1) return {std::begin(table), std::end(table)};
    // Subtype 0 gets only the mono rows, so the three stereo rows must stay first in the table.
    if (subType == 0) return {std::begin(table) + 3, std::end(table)};
    return {};
}

void LoadProfiles(ProfileStore& store, const platform::ProfileFile& settings, const ProfileSourceContext& ctx) {
    store.RecorderSettings().name.clear();
    // Emptied first, so that loading again does not add each profile twice.
    store.RemoveAll();
    if (ctx.isV2U) {
        store.SetFamily(kFamilyV2USet);
        for (const RecordingProfile& p : V2UProfiles(ctx.v2uSubType))
            store.AddProfile(p.name, p.sampleRate, p.bits, p.channels, p.gain, true, p.family);
        return;
    }
    store.SetFamily(ctx.family);
    if (ctx.family != 0) {
        // A family outside the known list has no section of its own and gets only the common and
        // ini profiles.
        if (IsKnownFamily(ctx.family)) LoadSection(store, settings, FamilySection(ctx.family), true, ctx.family);
    } else {
        // Passing 0 as the current family turns the family filter off.
        for (int16_t f : kAllFamilies) LoadSection(store, settings, FamilySection(f), true, 0);
    }
    LoadSection(store, settings, kCommonSection, false, ctx.family);
    if (!ctx.iniPath.empty()) LoadIni(store, ctx.iniPath, ctx.family);
}

void StoreProfiles(const ProfileStore& store, platform::ProfileFile& settings) {
    // The V2U's set is all built in, and no section was read for it.
    if (store.Family() == kFamilyV2USet) return;
    const int16_t current = store.Family();
    struct Counter {
        std::string section;
        int count = 0;
    };
    std::vector<Counter> counters;
    // The returned reference lasts only until the next call, because adding a counter can move the
    // vector's elements.
    auto counterOf = [&](const std::string& section) -> Counter& {
        for (Counter& c : counters)
            if (c.section == section) return c;
        counters.push_back({section, 0});
        return counters.back();
    };
    for (int i = 0; i < store.GetCount(); ++i) {
        const RecordingProfile& p = *store.GetProfile(i);
        if (p.builtIn) continue;
        // While one family's profiles are loaded, the other families'
        // sections were not read: a profile of theirs stays in the common
        // section rather than overwrite a profile it never saw.
        const bool ownSection = IsKnownFamily(p.family) && (current == 0 || p.family == current);
        Counter& c = counterOf(ownSection ? FamilySection(p.family) : std::string(kCommonSection));
        // Numbering restarts in each section: profiles for V2, common and V2 become Profile0,
        // Profile0 and Profile1.
        settings.SetString(c.section, ProfileKey(c.count++), FormatSettingsProfile(p));
    }
    if (current != 0) {
        // Written even when it is 0, so that a section whose last profile was deleted loads as
        // empty; old keys past the count are no longer read. Sections of other families keep their
        // counts.
        if (IsKnownFamily(current)) settings.SetInt(FamilySection(current), kCountKey, counterOf(FamilySection(current)).count);
    } else {
        for (int16_t f : kAllFamilies) settings.SetInt(FamilySection(f), kCountKey, counterOf(FamilySection(f)).count);
    }
    settings.SetInt(kCommonSection, kCountKey, counterOf(kCommonSection).count);
}

}  // namespace recorder
