#pragma once
// A binary file with 64-bit sizes and positions. Every failure but Open's
// throws CFileException.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/FileException.h"
#include "platform/FileHandle.h"

class CFile64 {
public:
    // The createMode of files that hold recordings or what is made of them.
    static constexpr unsigned kOwnerOnly = 0600;

    // Open's arguments keep the values of the classic file-creation API.
    enum Access : uint32_t { genericRead = 0x80000000u, genericWrite = 0x40000000u };
    enum Share : uint32_t { shareNone = 0, shareRead = 1, shareWrite = 2, shareDelete = 4 };
    enum Disposition : uint32_t {
        createNew = 1,
        createAlways = 2,
        openExisting = 3,
        openAlways = 4,
        truncateExisting = 5,
    };
    enum Attributes : uint32_t { attributeNormal = 0x80, flagWriteThrough = 0x80000000u };
    enum SeekOrigin : int { begin = 0, current = 1, end = 2 };

    CFile64() = default;
    ~CFile64();
    CFile64(const CFile64&) = delete;
    CFile64& operator=(const CFile64&) = delete;

    // Sharing is not enforced on this system. createMode is the permission of
    // a created file (0600 for files that must stay private). On failure the
    // error, when given, receives the cause, the system error and the name.
    bool Open(const std::string& name, uint32_t desiredAccess, uint32_t shareMode, uint32_t creationDisposition,
              CFileException* error = nullptr, uint32_t flagsAndAttributes = attributeNormal,
              unsigned createMode = 0666);
    void Close();
    void Abort();

    size_t Read(void* buffer, size_t count);
    // Read at offset without moving the position; safe from several threads.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
    void Write(const void* data, size_t count);
    uint64_t GetLength();
    uint64_t GetPosition();
    // origin begin: offset from the start; current and end: forward or back
    // from the position or the length.
    uint64_t Seek(uint64_t offset, int origin, bool forward = true);
    void SeekToBegin();
    uint64_t SeekToEnd();
    // The position is left at the new end.
    void SetLength(uint64_t length);
    void Flush();

    bool IsOpen() const { return m_handle.IsOpen(); }
    const std::string& GetFileName() const { return m_fileName; }

private:
    [[noreturn]] void Throw(int32_t osError) const;
    void ThrowIfClosed() const;

    platform::FileHandle m_handle;
    bool m_closeOnDelete = false;
    std::string m_fileName;
};

inline uint64_t MakeUInt64(uint32_t low, uint32_t high) { return (uint64_t{high} << 32) | low; }
inline void SplitUInt64(uint64_t value, uint32_t* high, uint32_t* low) {
    *high = static_cast<uint32_t>(value >> 32);
    *low = static_cast<uint32_t>(value);
}
