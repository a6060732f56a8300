/*
 * Turns the machine-wide language value into the file name of a language archive. The value is
 * checked before it becomes a name; LanguageArchiveName just appends the extension and expects a
 * checked name.
 */
#include "recorder/app/LanguageChoice.h"

#include "platform/MachineSettings.h"

namespace recorder {

// Built into the program: they are needed before the library is loaded.
const char kInstallerKey[] = "Software\\Kestravian\\Installer\\Corvane2\\";
const char kLanguageValue[] = "Language";
constexpr size_t kMaxLanguageChars = 9;

std::string LanguageNameFromValue(const std::optional<std::string>& value) {
    const std::string fallback = "english";
    if (!value || value->empty() || value->size() > kMaxLanguageChars) return fallback;
    std::string name;
    for (char c : *value) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // One unsuitable character rejects the whole value: "German" gives "german", but "pt-BR"
        // gives "english".
        if (c < 'a' || c > 'z') return fallback;
        name += c;
    }
    return name;
}

std::string ReadLanguageName() {
    return LanguageNameFromValue(platform::ReadMachineValue(kInstallerKey, kLanguageValue));
}

std::string LanguageArchiveName(const std::string& language) { return language + ".xrs"; }

}  // namespace recorder
