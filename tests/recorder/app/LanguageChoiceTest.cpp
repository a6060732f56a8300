#include "recorder/app/LanguageChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(LanguageChoice, NameRules) {
    struct Case { std::optional<std::string> value; const char* expected; } cases[] = {
        {std::nullopt, "english"},       // no installer key or value
        {"English", "english"},
        {"FrEnCh", "french"},            // mixed case names the library in lower case
        {"abcdefghi", "abcdefghi"},      // nine letters fit
        {"abcdefghij", "english"},       // ten do not: no truncated name
        {"", "english"},
        {"../etc", "english"},           // the name becomes a path
        {"fr/de", "english"},
        {"deutsch1", "english"},
        {"esp\xc3\xb1ol", "english"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recorder::LanguageNameFromValue(c.value), c.expected) << c.value.value_or("<none>");
}

TEST(LanguageChoice, ReadsMachineSettings) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("corvane2-lang-" + std::to_string(::getpid()));
    fs::create_directories(root / "corvane2");
    setenv("XDG_CONFIG_DIRS", root.c_str(), 1);
    EXPECT_EQ(recorder::ReadLanguageName(), "english");
    {
        std::ofstream f(root / "corvane2" / "machine.ini");
        f << "[Software\\Kestravian\\Installer\\Corvane2\\]\nLanguage=Svenska\n";
    }
    EXPECT_EQ(recorder::ReadLanguageName(), "svenska");
    EXPECT_EQ(recorder::LanguageArchiveName("svenska"), "svenska.xrs");
    fs::remove_all(root);
}

}  // namespace
