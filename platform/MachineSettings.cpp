/*
 * Looks up machine settings in an INI file whose sections stand in for registry keys. Each read
 * works out the path from the environment, loads the file afresh and finds the section by its
 * normalised key path, so an edit shows at the next call. The values are then fetched under the
 * section name as the file spells it.
 */
#include "platform/MachineSettings.h"

#include <cstdlib>

#include "platform/Paths.h"
#include "platform/ProfileFile.h"

namespace platform {

namespace {

std::string KeyName(std::string path) {
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return path;
}

// The section of the file that stands for keyPath, or empty when none does.
std::optional<std::string> FindKey(const ProfileFile& file, const std::string& keyPath) {
    const std::string wanted = KeyName(keyPath);
    // ProfileFile keeps sections apart that differ only in a trailing backslash; here the first of
    // them in file order wins.
    for (const std::string& section : file.Sections())
        if (KeyName(section) == wanted)
            return section;
    return std::nullopt;
}

ProfileFile LoadMachineFile() {
    ProfileFile file(MachineSettingsPath());
    // A damaged file still offers the lines that parse.
    file.Load();
    return file;
}

}  // namespace

std::string MachineSettingsPath() {
    std::string dirs;
    if (const char* env = std::getenv("XDG_CONFIG_DIRS"))
        dirs = env;
    std::string first;
    size_t pos = 0;
    // Entries are tried in order: with "etc:/opt/xdg" the relative first one is passed over and
    // /opt/xdg is taken.
    while (pos <= dirs.size()) {
        size_t colon = dirs.find(':', pos);
        if (colon == std::string::npos)
            colon = dirs.size();
        const std::string dir = dirs.substr(pos, colon - pos);
        pos = colon + 1;
        // Relative entries are invalid by the XDG rules and are skipped.
        if (!dir.empty() && dir[0] == '/') {
            first = dir;
            break;
        }
    }
    if (first.empty())
        first = "/etc/xdg";
    return JoinPath(JoinPath(first, "corvane2"), "machine.ini");
}

std::optional<std::string> ReadMachineValue(const std::string& keyPath, const std::string& valueName) {
    const ProfileFile file = LoadMachineFile();
    const std::optional<std::string> section = FindKey(file, keyPath);
    if (!section || !file.HasKey(*section, valueName))
        return std::nullopt;
    return file.GetString(*section, valueName);
}

std::vector<std::pair<std::string, std::string>> ReadMachineValues(const std::string& keyPath) {
    std::vector<std::pair<std::string, std::string>> out;
    const ProfileFile file = LoadMachineFile();
    if (const std::optional<std::string> section = FindKey(file, keyPath))
        for (const std::string& name : file.Keys(*section))
            out.emplace_back(name, file.GetString(*section, name));
    return out;
}

}  // namespace platform
