#pragma once
// A thin handle on an operating-system file. Every call reports failure by
// its result and leaves the system's error number in LastError(); nothing
// here throws. Reads and writes are unbuffered.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class FileHandle {
public:
    enum Flags : unsigned {
        kRead = 0x01,
        kWrite = 0x02,
        kReadWrite = kRead | kWrite,
        kCreate = 0x04,     // create when missing
        kExclusive = 0x08,  // with kCreate: fail when the file exists
        kTruncate = 0x10,   // empty an existing file
        kSync = 0x20,       // writes reach the disk before they return
    };

    FileHandle() = default;
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;

    // mode applies to a file that is created (e.g. 0600 for owner-only).
    // Folders are refused.
    bool Open(const std::string& path, unsigned flags, unsigned mode = 0666);
    bool IsOpen() const { return m_fd >= 0; }
    // Closes even when the system reports a failure; false in that case.
    bool Close();

    // Bytes read, fewer than count only at the end of the file; -1 on failure.
    int64_t Read(void* buffer, size_t count);
    // Read at offset, leaving the position alone; several threads may read
    // one handle at once. The system's error number goes to error.
    int64_t ReadAt(void* buffer, size_t count, uint64_t offset, int& error) const;
    // Writes all bytes unless the system fails or stops taking them; returns
    // the bytes written. When fewer than count, LastError() is the reason, 0
    // when the system accepted nothing without reporting an error.
    size_t Write(const void* data, size_t count);

    enum class Origin { kBegin, kCurrent, kEnd };
    // The new position from the start, -1 on failure.
    int64_t Seek(int64_t offset, Origin origin);
    int64_t Position();
    int64_t Size();
    bool Truncate(int64_t length);
    bool Sync();

    int LastError() const { return m_error; }

private:
    bool Fail();
    int m_fd = -1;
    int m_error = 0;
};

// The system's error number is returned through error when given.
bool RemoveFile(const std::string& path, int* error = nullptr);
bool RenameFile(const std::string& from, const std::string& to, int* error = nullptr);
bool FileExists(const std::string& path);
bool FreeDiskSpace(const std::string& folder, uint64_t& bytes);

// The standard text of a system error number.
std::string ErrorText(int error);

// Error numbers the file classes distinguish, so that they need no system
// header.
namespace fileerror {
extern const int kNotFound, kBadPath, kNameTooLong, kTooManyOpen, kAccess, kReadOnly, kExists,
    kIsFolder, kBadHandle, kIo, kNoSpace, kQuota, kTooLarge, kInvalid, kNotSeekable, kBusy;
}

}  // namespace platform
