// The recording profiles as anyone may have edited them: the settings
// file's profile sections and the read-only profile .ini file, read for a
// recorder family or for all. Every profile taken holds settings the editor
// offers; the editable ones, stored and read again, come back as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/dialogs/ProfileSources.h"
#include "recorder/dialogs/ProfileStore.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/ScratchFiles.h"

namespace {

using namespace recorder;

void CheckOffered(const RecordingProfile& p) {
    fuzz::Check(IsOfferedSampleRate(p.sampleRate) && IsOfferedBits(p.bits), "a profile with settings not offered");
    fuzz::Check((p.channels == 1 || p.channels == 2) && p.gain >= 0 && p.gain <= kMaxGain,
                "a profile with channels or gain not offered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    fuzz::ClearScratchFolder();
    static const int16_t kFamilies[] = {0, FamilyV2, FamilyV3, FamilyV4, FamilyV5, FamilyT2, 3};
    ProfileSourceContext ctx;
    ctx.family = in.Pick(kFamilies);
    ctx.isV2U = in.Range(0, 7) == 0;
    ctx.v2uSubType = static_cast<int16_t>(in.Range(0, 2));
    const std::string settingsPath = fuzz::WriteScratchFile("corvane2.ini", in.Take(in.U16()));
    if (in.Bool()) ctx.iniPath = fuzz::WriteScratchFile("profiles.ini", in.Rest());

    platform::ProfileFile settings(settingsPath);
    settings.Load();
    ProfileStore store;
    LoadProfiles(store, settings, ctx);
    for (int i = 0; i < store.GetCount(); ++i) CheckOffered(*store.GetProfile(i));

    StoreProfiles(store, settings);
    fuzz::Check(settings.Save(), "the profiles cannot be saved");
    platform::ProfileFile reread(settingsPath);
    fuzz::Check(reread.Load(), "saved profiles do not load cleanly");
    ProfileStore again;
    LoadProfiles(again, reread, ctx);
    // Each goes to its own family's section, so the order may change; a
    // settings value is written as one line, a line end in a name as a blank,
    // a name is stored without its separators, and the blanks around it go
    // when it is read.
    auto editable = [](const ProfileStore& s) {
        std::vector<std::string> out;
        for (int i = 0; i < s.GetCount(); ++i) {
            RecordingProfile p = *s.GetProfile(i);
            if (p.builtIn) continue;
            std::replace_if(p.name.begin(), p.name.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
            p.name = TrimmedName(StorableProfileName(p.name));
            if (!p.name.empty()) out.push_back(FormatSettingsProfile(p));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    fuzz::Check(editable(again) == editable(store), "stored profiles read back otherwise");
    return 0;
}
