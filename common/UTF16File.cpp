/*
 * Reads a file as UTF-16 or as 8-bit text, as its first two bytes decide in Open, and writes
 * either form. In UTF-16 mode Refill decodes raw blocks into a queue, from which both ReadString
 * forms take code units through PeekUnit and NextUnit. The handle then stands ahead of the reader,
 * and m_logicalPos keeps the byte offset of the next unit to deliver. Without a mark the reads go
 * straight to CStdioFile.
 */
#include "common/UTF16File.h"

#include "common/TextEncoding.h"

namespace {
constexpr size_t kRefillBytes = 4096;
constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

bool IsLineEnd(char16_t u) { return u == kCR || u == kLF; }
}  // namespace

CUTF16File::~CUTF16File() = default;

bool CUTF16File::Open(const std::string& name, unsigned flags, CFileException* error) {
    m_unicode = false;
    m_bigEndian = false;
    m_queue.clear();
    m_logicalPos = 0;
    if (!CStdioFile::Open(name, flags, error))
        return false;
    // A file opened for writing only cannot be searched for a mark, so it keeps m_unicode false.
    // WriteTextUnicode does not depend on that flag.
    if ((flags & (modeWrite | modeReadWrite)) == modeWrite)
        return true;
    try {
        // A file of 0 or 1 bytes cannot hold a mark and is read as 8-bit text.
        if (GetLength() > 1) {
            unsigned char mark[2] = {0, 0};
            RawRead(mark, 2);
            if (mark[0] == 0xFF && mark[1] == 0xFE) {
                m_unicode = true;
            } else if (mark[0] == 0xFE && mark[1] == 0xFF) {
                m_unicode = true;
                m_bigEndian = true;
            }
            if (m_unicode)
                m_logicalPos = 2;
            else
                RawSeek(0);
        }
    } catch (const CFileException& e) {
        if (error)
            *error = e;
        Abort();
        return false;
    }
    return true;
}

uint64_t CUTF16File::Seek(int64_t offset, int origin) {
    if (m_unicode && origin == current) {
        // The handle runs ahead of what was delivered.
        RawSeek(m_logicalPos);
    }
    const uint64_t pos = CStdioFile::Seek(offset, origin);
    m_logicalPos = RawPosition();
    // The queued units belong to the old position and would otherwise be delivered after the move.
    m_queue.clear();
    return pos;
}

void CUTF16File::Refill() {
    unsigned char bytes[kRefillBytes];
    const size_t n = RawRead(bytes, sizeof bytes);
    // Nothing or a single stray byte was left: the queue stays empty, which PeekUnit reports as
    // the end of the file.
    if (n < 2)
        return;
    for (size_t i = 0; i + 1 < n; i += 2) {
        // The bytes 41 00 in little-endian order and 00 41 in big-endian order both give 0x0041.
        const char16_t u = m_bigEndian ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                                       : static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        m_queue.push_back(u);
    }
    // Keep an odd byte for the next read; at the end of the file it is dropped.
    if (n % 2 != 0)
        RawSeek(RawPosition() - 1);
}

bool CUTF16File::PeekUnit(char16_t& unit) {
    if (m_queue.empty())
        Refill();
    if (m_queue.empty())
        return false;
    unit = m_queue.front();
    return true;
}

bool CUTF16File::NextUnit(char16_t& unit) {
    if (!PeekUnit(unit))
        return false;
    m_queue.pop_front();
    // Counted in bytes and only on delivery; peeking and refilling leave it alone.
    m_logicalPos += 2;
    return true;
}

void CUTF16File::ConsumePairedLineEnd(char16_t first) {
    char16_t next;
    // Peeking may refill the queue, so a CR LF pair split between two blocks is still recognised.
    if (!PeekUnit(next))
        return;
    // CR LF and LF CR are one line end; a second CR or LF starts an empty line.
    if (!IsLineEnd(next) || next == first)
        return;
    m_queue.pop_front();
    m_logicalPos += 2;
    RawSeek(m_logicalPos);
    // The queue has to go together with the seek, or the next refill would append units that it
    // already holds.
    m_queue.clear();
}

bool CUTF16File::ReadString(std::string& out) {
    if (!m_unicode)
        return CStdioFile::ReadString(out);
    out.clear();
    char16_t unit;
    // Peeking first tells the end of the file (false) from an empty line (true with an empty out).
    // A last line without a line end is also returned with true.
    if (!PeekUnit(unit))
        return false;
    std::u16string line;
    while (NextUnit(unit)) {
        if (IsLineEnd(unit)) {
            ConsumePairedLineEnd(unit);
            break;
        }
        line += unit;
    }
    out = text::Utf16ToUtf8(line);
    return true;
}

char16_t* CUTF16File::ReadString(char16_t* buffer, unsigned max) {
    if (!m_unicode)
        return CStdioFile::ReadString(buffer, max);
    if (max < 2)
        return nullptr;
    char16_t unit;
    if (!PeekUnit(unit))
        return nullptr;
    unsigned n = 0;
    // One place is kept for the closing zero. With max 4 the line "abcde" comes as "abc", and the
    // next call goes on with "de".
    while (n + 1 < max && NextUnit(unit)) {
        buffer[n++] = unit;
        if (IsLineEnd(unit)) {
            ConsumePairedLineEnd(unit);
            break;
        }
    }
    buffer[n] = 0;
    return buffer;
}

void CUTF16File::WriteText(const std::string& text, int mode) {
    if (mode == unicode)
        WriteTextUnicode(text);
    else
        WriteTextAnsi(text);
}

void CUTF16File::WriteTextAnsi(const std::string& text) { WriteString(text); }

void CUTF16File::WriteTextUnicode(const std::string& text) {
    if (m_unicode && !m_queue.empty()) {
        RawSeek(m_logicalPos);
        m_queue.clear();
    }
    DropReadAhead();
    const std::u16string units = text::Utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2 + 2);
    // Text added further on gets no second mark. Writing "A" at position 0 gives FF FE 41 00, and
    // at a later position just 41 00.
    if (RawPosition() == 0) {
        bytes += '\xFF';
        bytes += '\xFE';
    }
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    RawWrite(bytes.data(), bytes.size());
}
