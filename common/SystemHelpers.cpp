/*
 * Answers questions about the running program, disk volumes and COM ports, mostly by shaping what
 * the platform layer reports. The version line is built in steps: GetAppVersionText finds the
 * program's path, FileVersionInfo supplies the build's version for it, and FormatAppVersionText
 * puts two string-table texts before the numbers. Failed queries are reported through return
 * values such as an empty text, UINT64_MAX or false.
 */
#include "common/SystemHelpers.h"

#include <cinttypes>
#include <cstdio>

#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/DiskInfo.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramFile.h"
#include "platform/StringTable.h"

#ifndef CORVANE_PRODUCT_VERSION
#error "CORVANE_PRODUCT_VERSION comes from the build"
#endif

bool FileVersionInfo::Load(const std::string& fileName) {
    // Clearing first means that a refused file leaves no record of an earlier load behind.
    Free();
    if (!platform::IsSameFile(fileName, platform::RunningProgramPath())) return false;
    m_values = {{"ProductVersion", CORVANE_PRODUCT_VERSION}, {"FileVersion", CORVANE_PRODUCT_VERSION}};
    m_translation = kProgramTranslation;
    m_loaded = true;
    return true;
}

std::string FileVersionInfo::GetValue(const std::string& name, uint32_t translation) const {
    if (!m_loaded) return {};
    if (translation != 0 && translation != m_translation) return {};
    for (const auto& [key, value] : m_values) {
        if (key == name) return value;
    }
    return {};
}

void FileVersionInfo::Free() {
    m_loaded = false;
    m_translation = 0;
    m_values.clear();
}

// Fields that do not parse stay 0. "2, 5, 4, 17" gives "2.5.4, build 17" and "2, 5, 3, 17" gives
// "2.5.3", while "2.5.4" stops at the first dot and gives "2.0.0, build 0".
std::string FormatVersionNumbers(const std::string& productVersion) {
    int a = 0, b = 0, c = 0, d = 0;
    std::sscanf(productVersion.c_str(), "%d, %d, %d, %d", &a, &b, &c, &d);
    return c % 2 == 0 ? platform::StrPrintf("%d.%d.%d, build %d", a, b, c, d) : platform::StrPrintf("%d.%d.%d", a, b, c);
}

std::string FormatAppVersionText(const std::string& productVersion) {
    const std::string version = FormatVersionNumbers(productVersion);
    return platform::LoadResString(ids::IDS_VERSION_PRODUCT) + " " + platform::LoadResString(ids::IDS_VERSION_WORD) + " " + version;
}

std::string GetAppVersionText() {
    const std::string self = platform::RunningProgramPath();
    if (self.empty()) return "???";
    FileVersionInfo info;
    if (!info.Load(self)) return {};
    return FormatAppVersionText(info.GetProductVersion());
}

std::string FileSystemNameOf(uint64_t type) {
    static const struct { uint64_t type; const char* name; } kNames[] = {
        // Every FAT flavour answers as FAT32, so the FAT size check always applies.
        {0x4d44, "FAT32"},
        {0x2011BAB0, "exFAT"},
        {0x5346544e, "NTFS"},
        {0x65735546, "fuseblk"},
        {0xEF53, "ext4"},
        {0x9123683E, "btrfs"},
        {0x58465342, "xfs"},
        {0x2fc12fc1, "zfs"},
        {0xF2F52010, "f2fs"},
        {0x3153464a, "jfs"},
        {0x52654973, "reiserfs"},
        {0x01021994, "tmpfs"},
        {0x794c7630, "overlay"},
        {0x6969, "nfs"},
        {0xFF534D42, "cifs"},
        {0xFE534D42, "smb2"},
        {0x9660, "CDFS"},
        {0x15013346, "UDF"},
    };
    for (const auto& n : kNames) {
        if (n.type == type) return n.name;
    }
    // An unlisted type is still shown, as hex: 0x1234 becomes "0x1234".
    return platform::StrPrintf("0x%" PRIx64, type);
}

std::string GetFileSystemName(const std::string& rootPath) {
    uint64_t type = 0;
    if (!platform::QueryFileSystemType(rootPath, &type)) return {};
    return FileSystemNameOf(type);
}

uint64_t GetFreeDiskSpace(const std::string& path) {
    uint64_t bytes = 0;
    // An unanswered query reads as unlimited space, so a caller comparing sizes does not take the
    // disk for full.
    if (!platform::QueryFreeBytes(path, &bytes)) return UINT64_MAX;
    return bytes;
}

bool WritePrivateProfileInt(const std::string& section, const std::string& key, int value, const std::string& file) {
    platform::ProfileFile profile(file);
    // Saving over a file that did not read cleanly would lose what did not parse.
    if (!profile.Load()) return false;
    return profile.WriteString(section, key, platform::StrPrintf("%d", value));
}

bool IsVirtualComPort(const std::string& portName) { return platform::IsVirtualComPortName(portName); }

bool IsValidComPortCode(unsigned code) {
    constexpr unsigned kPX1Base = 8000;
    // 8000 itself is refused, since the port number added to the base starts at 1.
    return (code >= 1 && code <= 999) || (code > kPX1Base && code <= kPX1Base + platform::kHighestListedComPort);
}
