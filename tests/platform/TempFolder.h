/*
 * Helpers that put a test's outside state back when they go out of scope: a unique temporary
 * folder, an environment variable, and two functions to write and read whole files. Both classes
 * act on things shared by the process or the system, so they cannot be copied; a second owner
 * would remove or restore twice.
 */
#pragma once
// A fresh folder under the system temp folder, removed afterwards, and
// environment variables set for the length of a test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace platform_test {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards. If it
        // fails, Path() stays empty and the destructor removes nothing; tests can check for that.
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-plat-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) {
            // Undo test chmods so that removal succeeds.
            for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
                std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
            std::filesystem::remove_all(m_path, ec);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Joins as plain text, so a name starting with a slash still lands inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// An empty optional unsets the variable for the scope. Nested objects for one name must end in
// reverse order to bring back the first value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. A
        // variable that was unset leaves m_old empty and is unset again, not set to an empty text.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

inline void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace platform_test
