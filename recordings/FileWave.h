#pragma once

// A PCM WAV file with the canonical 44-byte header. A writer's header is
// patched with the final sizes when it closes; a reader's header is checked
// before anything trusts it.

#include <cstdint>
#include <string>

#include "common/File64.h"
#include "recordings/WaveHeader.h"

namespace recordings {

enum class WaveAccess {
    Read,   // an existing file, shared for reading and writing
    Write,  // created anew (an existing file is emptied), shared for reading and writing
};

class CFileWave {
public:
    CFileWave() = default;
    CFileWave(const CFileWave&) = delete;
    CFileWave& operator=(const CFileWave&) = delete;
    virtual ~CFileWave();

    // Read: checks the header and places the position at the first sample; a
    // refused file is closed again and nothing is written to it. Write: writes
    // the header of a new file (11025 Hz, 16 bits, mono). Failures of the file
    // after it opened throw CFileException.
    WaveResult Open(const std::string& path, WaveAccess access, CFileException* error = nullptr);
    bool IsOpen() const { return m_file.IsOpen(); }

    // Rewrites the header in place and keeps the position. Only for writers,
    // and only for a format that a reader accepts.
    WaveResult SetFormat(uint32_t rate, uint16_t bits, uint16_t channels);
    bool GetFormat(uint32_t& rate, uint16_t& bits, uint16_t& channels) const;
    const WaveFormat& GetFormat() const { return m_layout.format; }

    // Reads samples from the current position; never past the end of the data.
    uint32_t Read(void* buffer, uint32_t length);
    bool Write(const void* buffer, uint32_t length);
    bool GetWriteResult(uint32_t& bytes) const;
    // Writes at the current position and ends the file there.
    void WriteAndTruncate(const void* buffer, uint32_t length);

    // Sample bytes / byte rate: of the checked data for a reader, of the file
    // beyond the header for a writer.
    int32_t GetDurationSeconds();
    double GetDuration();
    uint64_t GetDataSize();

    // A writer ends the file at the current position and patches the sizes;
    // a reader's file is left as it is.
    void Close();

private:
    uint64_t WrittenDataSize();

    CFile64 m_file;
    WaveAccess m_access = WaveAccess::Read;
    WaveLayout m_layout;
    uint64_t m_readLeft = 0;
    uint32_t m_lastWritten = 0;
};

}  // namespace recordings
