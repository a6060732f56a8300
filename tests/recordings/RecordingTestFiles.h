/*
 * TempFolder makes its folder in the constructor and hands out paths inside it as strings;
 * WriteBytes and ReadBytes take such paths, and what lies there vanishes with the object, which
 * must therefore outlive the use of its files.
 */
#pragma once

// A fresh folder under the system temp folder, removed afterwards, and whole
// files written and read back.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace recordings::test {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-rec-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place; on failure m_path stays empty and
        // the destructor removes nothing.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline void WriteBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are handed to the file
    // before the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace recordings::test
