// The string ids named in language/ids.h against the English string tables,
// loaded file by file as the language library loads them: every named id
// has its text, no id has two texts, and no number has two names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/StringTable.h"

namespace {

namespace fs = std::filesystem;

struct NamedId {
    std::string name;  // "IDS_NO_REPLY", "IDS_HELP_DOC[2]"
    uint32_t number;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The IDS_ constants of the header, an array giving one id per element.
// Those built into the program are not looked for in the library.
std::vector<NamedId> StringIdsOf(const std::string& header) {
    static const std::regex declaration(R"(^\s*constexpr\s+int\s+(IDS_\w+)(\[\d+\])?\s*=\s*([^;]+);)");
    static const std::regex number(R"(\d+)");
    std::vector<NamedId> named;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, declaration) || line.find("built into the program") != std::string::npos)
            continue;
        const std::string values = m[3];
        const bool array = m[2].matched;
        int index = 0;
        for (auto it = std::sregex_iterator(values.begin(), values.end(), number); it != std::sregex_iterator(); ++it) {
            const std::string name = array ? m[1].str() + "[" + std::to_string(index++) + "]" : m[1].str();
            named.push_back({name, static_cast<uint32_t>(std::stoul(it->str()))});
        }
    }
    return named;
}

class LanguageIdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("CORVANE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        m_language = fs::path(source) / "language";
        LoadEnglishTables();
    }
    void TearDown() override { platform::ClearStringTable(); }

    // Each table alone, so that an id two files define is seen, and its
    // elements counted, so that an id one file defines twice is seen.
    void LoadEnglishTables() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_language / "english")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("strings", 0) == 0 && entry.path().extension() == ".xml") files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        ASSERT_FALSE(files.empty());
        static const std::regex element(R"(<string\s)");
        for (const fs::path& file : files) {
            const std::string xml = ReadText(file);
            const std::string name = file.filename().string();
            platform::ClearStringTable();
            std::string why;
            ASSERT_TRUE(platform::LoadStringTableXml(xml, &why)) << name << ": " << why;
            const auto& entries = platform::StringTableEntries();
            const auto elements = std::distance(std::sregex_iterator(xml.begin(), xml.end(), element),
                                                std::sregex_iterator());
            EXPECT_EQ(static_cast<size_t>(elements), entries.size()) << name << " defines an id twice";
            for (const auto& [id, text] : entries) {
                const auto [at, added] = m_definedIn.emplace(id, name);
                if (!added) m_twice.push_back(std::to_string(id) + " in " + at->second + " and " + name);
            }
        }
    }

    fs::path m_language;
    std::map<uint32_t, std::string> m_definedIn;  // id -> the table that defines it
    std::vector<std::string> m_twice;
};

TEST_F(LanguageIdsTest, NoStringIdIsDefinedTwice) {
    EXPECT_GT(m_definedIn.size(), 400u);
    EXPECT_TRUE(m_twice.empty()) << ::testing::PrintToString(m_twice);
}

TEST_F(LanguageIdsTest, EveryNamedStringIdHasItsEnglishText) {
    const std::vector<NamedId> named = StringIdsOf(ReadText(m_language / "ids.h"));
    ASSERT_GT(named.size(), 400u);
    std::vector<std::string> missing;
    for (const NamedId& id : named)
        if (!m_definedIn.count(id.number)) missing.push_back(id.name + " = " + std::to_string(id.number));
    EXPECT_TRUE(missing.empty()) << "no English text: " << ::testing::PrintToString(missing);
}

TEST_F(LanguageIdsTest, NoStringIdHasTwoNames) {
    std::map<uint32_t, std::set<std::string>> names;
    for (const NamedId& id : StringIdsOf(ReadText(m_language / "ids.h"))) names[id.number].insert(id.name);
    std::vector<std::string> twice;
    for (const auto& [number, all] : names)
        if (all.size() > 1) twice.push_back(std::to_string(number) + ": " + ::testing::PrintToString(all));
    EXPECT_TRUE(twice.empty()) << ::testing::PrintToString(twice);
}

}  // namespace
