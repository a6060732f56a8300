#pragma once
// A text file that is read as UTF-16 when it starts with a byte-order mark
// (either byte order) and as 8-bit text otherwise, and that writes UTF-16LE
// with a byte-order mark or, on request, 8-bit text.
#include <cstdint>
#include <deque>
#include <string>

#include "common/StdioFile.h"

class CUTF16File : public CStdioFile {
public:
    enum TextMode : int { ansi = 0, unicode = 1 };

    CUTF16File() = default;
    ~CUTF16File() override;

    bool Open(const std::string& name, unsigned flags, CFileException* error = nullptr) override;
    uint64_t Seek(int64_t offset, int origin) override;
    // A line ends at CR, LF, CR LF or LF CR; empty lines are kept. Code units
    // that form no character (a lone surrogate) read as U+FFFD.
    bool ReadString(std::string& out) override;
    // In UTF-16 mode stores the line end as its first code unit.
    char16_t* ReadString(char16_t* buffer, unsigned max) override;

    // mode unicode: WriteTextUnicode; any other: WriteTextAnsi.
    virtual void WriteText(const std::string& text, int mode);
    virtual void WriteTextAnsi(const std::string& text);
    // UTF-16LE code units as they stand (no line-end translation), after the
    // byte-order mark when the file position is 0.
    virtual void WriteTextUnicode(const std::string& text);

    bool IsUnicode() const { return m_unicode; }
    bool IsBigEndian() const { return m_bigEndian; }

private:
    void Refill();
    bool NextUnit(char16_t& unit);
    bool PeekUnit(char16_t& unit);
    // After a two-unit line end the handle goes back to the logical position.
    void ConsumePairedLineEnd(char16_t first);

    bool m_unicode = false;
    bool m_bigEndian = false;
    std::deque<char16_t> m_queue;
    uint64_t m_logicalPos = 0;
};
