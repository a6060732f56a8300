// The settings file as anyone may have edited it: loaded, saved and loaded
// again it keeps every section, key and value it had; and values set
// through the program read back as they were set after a save and a load.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/ScratchFiles.h"

namespace {

using platform::ProfileFile;

struct Snapshot {
    std::vector<std::string> sections;
    std::vector<std::vector<std::string>> keys, values;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(const ProfileFile& p) {
    Snapshot s;
    s.sections = p.Sections();
    for (const std::string& section : s.sections) {
        s.keys.push_back(p.Keys(section));
        s.values.emplace_back();
        for (const std::string& key : s.keys.back()) s.values.back().push_back(p.GetString(section, key));
    }
    return s;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// What a key or section name of the program can be: one line, no blanks
// around it, no '=' in a key, no ']' in a section name, not a comment.
std::string Name(std::string_view raw, bool section) {
    std::string out;
    for (char c : raw)
        if (c != '\n' && c != '\r' && c != '\0' && c != '=' && c != ']' && !(section && c == '[')) out += c;
    for (;;) {
        while (!out.empty() && Blank(out.front())) out.erase(0, 1);
        while (!out.empty() && Blank(out.back())) out.pop_back();
        if (out.empty() || (out[0] != ';' && out[0] != '[')) return out;
        out.erase(0, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzBytes in(data, size);
    const std::string path = fuzz::WriteScratchFile("corvane2.ini", in.Take(in.U16()));
    ProfileFile loaded(path);
    loaded.Load();
    const Snapshot before = Take(loaded);
    fuzz::Check(loaded.Save(), "a loaded profile cannot be saved");
    ProfileFile again(path);
    fuzz::Check(again.Load(), "a saved profile does not load cleanly");
    fuzz::Check(Take(again) == before, "a saved profile reads back otherwise");

    // The program's own writes.
    struct Set { std::string section, key, value; };
    std::vector<Set> sets;
    while (!in.Empty() && sets.size() < 16) {
        Set s{Name(in.Piece(24), true), Name(in.Piece(24), false), std::string(in.Piece(40))};
        if (s.key.empty()) continue;
        again.SetString(s.section, s.key, s.value);
        sets.push_back(s);
    }
    fuzz::Check(again.Save(), "a profile with set values cannot be saved");
    ProfileFile reread(path);
    fuzz::Check(reread.Load(), "a profile with set values does not load cleanly");
    fuzz::Check(Take(reread) == Take(again), "set values read back otherwise");
    for (const Set& s : sets) fuzz::Check(reread.HasKey(s.section, s.key), "a set key is lost");
    return 0;
}
