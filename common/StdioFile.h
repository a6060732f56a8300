#pragma once
// A text file: lines of 8-bit text (see common/TextEncoding.h) with CR LF
// line ends in text mode, read ahead through a buffer. Failures after Open
// throw CFileException.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/FileException.h"
#include "platform/FileHandle.h"

class CStdioFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,  // sharing is not enforced on this system
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        modeOwnerOnly = 0x100000,  // a created file gets mode 0600
    };
    enum SeekOrigin : int { begin = 0, current = 1, end = 2 };

    CStdioFile() = default;
    virtual ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // On failure the error, when given, receives the cause, the system error
    // and the name; nothing is thrown.
    virtual bool Open(const std::string& name, unsigned flags, CFileException* error = nullptr);
    virtual uint64_t Seek(int64_t offset, int origin);
    // One line without its line end; false when nothing was left to read.
    virtual bool ReadString(std::string& out);
    // At most max - 1 UTF-16 code units of one line, its line end ("\n")
    // included, and a terminating zero; null when nothing was left to read
    // or max leaves no room for a unit. With room for one unit a character
    // of two units comes in two reads.
    virtual char16_t* ReadString(char16_t* buffer, unsigned max);
    // In text mode every line feed is written as CR LF.
    void WriteString(const std::string& text);

    size_t Read(void* buffer, size_t count);
    void Write(const void* data, size_t count);
    uint64_t GetPosition();
    uint64_t GetLength();
    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    void Flush();
    void Close();
    void Abort();

    bool IsOpen() const { return m_handle.IsOpen(); }
    const std::string& GetFilePath() const { return m_fileName; }

protected:
    // Unbuffered access for classes that do their own reading; DropReadAhead
    // first puts the handle back at the logical position.
    void DropReadAhead();
    size_t RawRead(void* buffer, size_t count);
    void RawWrite(const void* data, size_t count);
    uint64_t RawPosition();
    void RawSeek(uint64_t position);
    [[noreturn]] void Throw(int32_t osError) const;

private:
    // Makes at least count bytes available ahead unless the file ends first.
    size_t Fill(size_t count);

    platform::FileHandle m_handle;
    std::string m_fileName;
    bool m_text = true;
    std::string m_ahead;
    size_t m_aheadPos = 0;
    // The second unit of a character whose first the last read gave.
    char16_t m_pendingUnit = 0;
};
