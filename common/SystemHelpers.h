#pragma once
// Small services around the system: the program's version record and
// version text, the file system and free space of a volume, an integer into
// a settings file, and questions about COM ports and link codes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A file's version record. The program has no version resource of its own
// kind: its record is made from the build's version, and it is the only file
// whose record can be read.
class FileVersionInfo {
public:
    // US English, Unicode: the translation of the program's record.
    static constexpr uint32_t kProgramTranslation = 0x040904B0;

    // False (nothing loaded) for any file but the running program.
    bool Load(const std::string& fileName);
    // Empty when nothing is loaded or the value is missing; translation 0
    // takes the loaded one.
    std::string GetValue(const std::string& name, uint32_t translation = 0) const;
    std::string GetProductVersion() const { return GetValue("ProductVersion"); }
    void Free();
    uint32_t Translation() const { return m_translation; }

private:
    bool m_loaded = false;
    uint32_t m_translation = 0;
    std::vector<std::pair<std::string, std::string>> m_values;
};

// The program's version line: IDS_VERSION_PRODUCT, IDS_VERSION_WORD and the version.
std::string GetAppVersionText();
// The version line for a product version "a, b, c, d": "a.b.c, build d"
// when c is even, "a.b.c" when odd.
std::string FormatAppVersionText(const std::string& productVersion);
// Just the numbers: "a.b.c, build d" or "a.b.c".
std::string FormatVersionNumbers(const std::string& productVersion);

// The file-system name of path's volume ("FAT32" for every FAT volume);
// empty when the volume cannot be asked.
std::string GetFileSystemName(const std::string& rootPath);
// The name for a file-system type number.
std::string FileSystemNameOf(uint64_t type);
// Bytes free to the user on path's volume; all bits set when that cannot be told.
uint64_t GetFreeDiskSpace(const std::string& path);

// Writes value as "%d" into file. False when the file cannot be read
// cleanly (it is left as it is) or cannot be written.
bool WritePrivateProfileInt(const std::string& section, const std::string& key, int value, const std::string& file);

// True when the COM port named (e.g. "COM3") is a USB-serial or Bluetooth
// port, by its device in the COM port map.
bool IsVirtualComPort(const std::string& portName);
// 1 to 999 (a COM port) and 8001 to 8255 (the PX1 unit on COM 1 to 255).
bool IsValidComPortCode(unsigned code);
