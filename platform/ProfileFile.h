#pragma once
// An INI settings file with the semantics of the private-profile functions:
// sections and keys compare case-insensitively, keys may hold "/" and spaces,
// values are kept verbatim, a missing key yields the caller's default.
// Blanks around keys and values are dropped on read, as is one pair of
// matching quotes around a value; Save quotes the values that need it, so
// every value reads back as written. Lines starting with ";" are comments
// (not kept). Writes go to an owner-only temporary file in the same folder,
// flushed, then renamed over the original.
// Line breaks and NULs in names and values are stored as spaces.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class ProfileFile {
public:
    ProfileFile() = default;
    explicit ProfileFile(std::string path);

    // Reads the file (UTF-8, a byte-order mark allowed). A missing file is an
    // empty profile (true). An unreadable file leaves an empty profile and a
    // damaged one (NUL bytes, lines that are neither section, key nor
    // comment) keeps the lines that parse; both return false, with the
    // reason in LastError(). The first of repeated keys or sections counts.
    bool Load();
    bool Load(const std::string& path);
    // Writes the whole profile atomically; false (with LastError()) on failure.
    bool Save() const;

    const std::string& Path() const { return m_path; }
    const std::string& LastError() const { return m_error; }

    bool HasKey(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def = {}) const;
    // Like GetPrivateProfileInt: the leading decimal number of the value
    // (leading blanks, an optional sign, then digits, clamped to int32_t);
    // 0 when the value holds no number; the default when the key is
    // missing or its value empty.
    int32_t GetInt(const std::string& section, const std::string& key, int32_t def) const;

    // Set* change the profile in memory only; Write* also save it.
    void SetString(const std::string& section, const std::string& key, const std::string& value);
    void SetInt(const std::string& section, const std::string& key, int32_t value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, int32_t value);
    // Remove and save; true when saved or there was nothing to remove.
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;

private:
    struct Entry { std::string key, value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    Section* FindSection(const std::string& name);
    const Section* FindSection(const std::string& name) const;

    std::string m_path;
    mutable std::string m_error;
    std::vector<Section> m_sections;
};

// The program's own settings file (the one the profile functions use).
// SetProfilePath names it: a bare file name lives in UserConfigFolder()
// ("corvane2.ini" until named), a name with a "/" stands as given. It is
// loaded on first use; the functions below read and write it, saving on
// every write. They may be called from the user-interface thread only.
void SetProfilePath(const std::string& path);
const std::string& ProfilePath();
ProfileFile& Profile();
// Why the settings file could not be read cleanly (for the log); empty when
// it was, or when it does not exist yet.
const std::string& ProfileLoadError();
int32_t GetProfileInt(const std::string& section, const std::string& key, int32_t def);
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& def = {});
bool WriteProfileInt(const std::string& section, const std::string& key, int32_t value);
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);

}  // namespace platform
