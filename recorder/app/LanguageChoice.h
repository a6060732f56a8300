#pragma once
// Which language library to load.
#include <optional>
#include <string>

namespace recorder {

// The language name from the machine-wide value: lower-cased, letters only,
// at most nine of them. A missing, empty, longer or otherwise unusable
// value gives "english", since the name becomes part of a file path.
std::string LanguageNameFromValue(const std::optional<std::string>& value);

// Reads the value from the machine-wide settings and applies the rules.
std::string ReadLanguageName();

// The archive of a language: "<name>.xrs".
std::string LanguageArchiveName(const std::string& language);

}  // namespace recorder
