/*
 * Reads and writes a file through a platform handle, with a read-ahead buffer between the handle
 * and the callers that want lines or characters. Fill tops up m_ahead and the readers advance
 * m_aheadPos, so the handle can stand further on than the caller's logical position. GetPosition
 * subtracts that difference, Read uses up the buffer before it turns to the handle, and Write
 * first moves the handle back. Open must succeed before data can be transferred; later failures
 * are thrown as CFileException with the file's name.
 */
#include "common/StdioFile.h"

#include <algorithm>
#include <cstdint>

#include "common/TextEncoding.h"

using platform::FileHandle;

namespace {
constexpr size_t kReadChunk = 4096;
}

// The result of closing is dropped here, because an exception leaving a destructor would end the
// program; call Close to learn of a failure.
CStdioFile::~CStdioFile() {
    if (m_handle.IsOpen())
        m_handle.Close();
}

bool CStdioFile::Open(const std::string& name, unsigned flags, CFileException* error) {
    // A file still open from before is closed without an error report, and its buffer goes with
    // it.
    Abort();
    unsigned hflags = 0;
    // modeRead is 0 and cannot be tested as a bit, so reading is what remains when neither write
    // flag is set.
    if (flags & modeReadWrite)
        hflags |= FileHandle::kReadWrite;
    else if (flags & modeWrite)
        hflags |= FileHandle::kWrite;
    else
        hflags |= FileHandle::kRead;
    if (flags & modeCreate) {
        hflags |= FileHandle::kCreate;
        if (!(flags & modeNoTruncate))
            hflags |= FileHandle::kTruncate;
    }
    if (!m_handle.Open(name, hflags, (flags & modeOwnerOnly) ? 0600 : 0666)) {
        if (error) {
            const int err = m_handle.LastError();
            error->Set(CFileException::OsErrorToCause(err), err, name);
        }
        return false;
    }
    m_fileName = name;
    m_text = !(flags & typeBinary);
    m_ahead.clear();
    m_aheadPos = 0;
    m_pendingUnit = 0;
    return true;
}

void CStdioFile::Throw(int32_t osError) const { CFileException::ThrowOsError(osError, m_fileName); }

size_t CStdioFile::RawRead(void* buffer, size_t count) {
    const int64_t n = m_handle.Read(buffer, count);
    if (n < 0)
        Throw(m_handle.LastError());
    return static_cast<size_t>(n);
}

void CStdioFile::RawWrite(const void* data, size_t count) {
    if (count == 0)
        return;
    if (m_handle.Write(data, count) == count)
        return;
    const int err = m_handle.LastError();
    // A short write with no system error is taken as a full disk; -1 fills the place of the error
    // number.
    if (err != 0)
        Throw(err);
    throw CFileException(CFileException::diskFull, -1, m_fileName);
}

uint64_t CStdioFile::RawPosition() {
    const int64_t pos = m_handle.Position();
    if (pos < 0)
        Throw(m_handle.LastError());
    return static_cast<uint64_t>(pos);
}

void CStdioFile::RawSeek(uint64_t position) {
    if (m_handle.Seek(static_cast<int64_t>(position), FileHandle::Origin::kBegin) < 0)
        Throw(m_handle.LastError());
}

// With 4096 bytes buffered and 100 consumed, the handle is moved back 3996 bytes, to where the
// caller believes the file stands.
void CStdioFile::DropReadAhead() {
    const size_t unread = m_ahead.size() - m_aheadPos;
    m_ahead.clear();
    m_aheadPos = 0;
    if (unread > 0 && m_handle.Seek(-static_cast<int64_t>(unread), FileHandle::Origin::kCurrent) < 0)
        Throw(m_handle.LastError());
}

size_t CStdioFile::Fill(size_t count) {
    // Consumed bytes are dropped before the buffer grows, which moves the unread part to the
    // front; positions taken before a call to Fill may be stale afterwards.
    if (m_aheadPos > 0 && m_ahead.size() - m_aheadPos < count) {
        m_ahead.erase(0, m_aheadPos);
        m_aheadPos = 0;
    }
    while (m_ahead.size() - m_aheadPos < count) {
        char chunk[kReadChunk];
        const size_t n = RawRead(chunk, sizeof chunk);
        if (n == 0)
            break;
        m_ahead.append(chunk, n);
    }
    return m_ahead.size() - m_aheadPos;
}

uint64_t CStdioFile::Seek(int64_t offset, int origin) {
    int64_t base = 0;
    switch (origin) {
    case begin: break;
    case current: base = static_cast<int64_t>(GetPosition()); break;
    case end: base = static_cast<int64_t>(GetLength()); break;
    default: throw CFileException(CFileException::badSeek, platform::fileerror::kInvalid, m_fileName);
    }
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        throw CFileException(CFileException::badSeek, platform::fileerror::kInvalid, m_fileName);
    // Clearing waits until here because GetPosition counts the unread bytes, and a refused seek
    // must leave the buffer as it was.
    m_ahead.clear();
    m_aheadPos = 0;
    m_pendingUnit = 0;
    RawSeek(static_cast<uint64_t>(base + offset));
    return static_cast<uint64_t>(base + offset);
}

// Gathers the bytes of the whole line before decoding, so a character or CR LF split between two
// chunks is still recognised. An empty line gives true with an empty text; a last line without a
// line feed is returned too, with a trailing CR kept.
bool CStdioFile::ReadString(std::string& out) {
    out.clear();
    m_pendingUnit = 0;
    std::string bytes;
    bool any = false;
    while (Fill(1) > 0) {
        any = true;
        const size_t start = m_aheadPos;
        const size_t lf = m_ahead.find('\n', start);
        if (lf == std::string::npos) {
            bytes.append(m_ahead, start, std::string::npos);
            m_aheadPos = m_ahead.size();
            continue;
        }
        bytes.append(m_ahead, start, lf - start);
        m_aheadPos = lf + 1;
        if (m_text && !bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
        break;
    }
    if (!any)
        return false;
    out = text::DecodeText8(bytes);
    return true;
}

char16_t* CStdioFile::ReadString(char16_t* buffer, unsigned max) {
    if (max < 2)
        return nullptr;
    unsigned n = 0;
    if (m_pendingUnit != 0) {
        buffer[n++] = m_pendingUnit;
        m_pendingUnit = 0;
    } else if (Fill(1) == 0) {
        return nullptr;
    }
    // Four bytes are the longest UTF-8 sequence, so asking for four keeps a character whole unless
    // the file ends.
    while (n + 1 < max && Fill(4) > 0) {
        if (m_text && m_ahead[m_aheadPos] == '\r' && Fill(2) >= 2 && m_ahead[m_aheadPos + 1] == '\n')
            ++m_aheadPos;
        const std::string_view window(m_ahead.data() + m_aheadPos, std::min<size_t>(4, m_ahead.size() - m_aheadPos));
        size_t used = 0;
        const char32_t c = text::DecodeChar8(window, used);
        std::u16string units;
        text::AppendUtf16(units, c);
        // A pair that does not fit stays unread for the next call. With max 2 and n 0, U+1F600
        // gives D83D now and DE00 from m_pendingUnit next time.
        if (n + units.size() + 1 > max) {
            if (n > 0)
                break;
            // Room for one unit only: the pair goes out in two reads.
            buffer[n++] = units[0];
            m_pendingUnit = units[1];
            m_aheadPos += used;
            break;
        }
        for (char16_t u : units)
            buffer[n++] = u;
        m_aheadPos += used;
        if (c == U'\n')
            break;
    }
    buffer[n] = 0;
    return buffer;
}

void CStdioFile::WriteString(const std::string& textIn) {
    std::string bytes = text::EncodeText8(textIn);
    if (m_text) {
        std::string crlf;
        crlf.reserve(bytes.size() + bytes.size() / 16);
        for (size_t i = 0; i < bytes.size(); ++i) {
            // A line end the caller already wrote as CR LF stays as it is.
            if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
                crlf += '\r';
            crlf += bytes[i];
        }
        bytes.swap(crlf);
    }
    Write(bytes.data(), bytes.size());
}

size_t CStdioFile::Read(void* buffer, size_t count) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    const size_t buffered = std::min(count, m_ahead.size() - m_aheadPos);
    if (buffered > 0) {
        m_ahead.copy(out, buffered, m_aheadPos);
        m_aheadPos += buffered;
        done = buffered;
    }
    if (done < count)
        done += RawRead(out + done, count - done);
    return done;
}

void CStdioFile::Write(const void* data, size_t count) {
    DropReadAhead();
    RawWrite(data, count);
}

uint64_t CStdioFile::GetPosition() { return RawPosition() - (m_ahead.size() - m_aheadPos); }

uint64_t CStdioFile::GetLength() {
    const int64_t n = m_handle.Size();
    if (n < 0)
        Throw(m_handle.LastError());
    return static_cast<uint64_t>(n);
}

void CStdioFile::Flush() {
    if (m_handle.IsOpen() && !m_handle.Sync())
        Throw(m_handle.LastError());
}

void CStdioFile::Close() {
    m_ahead.clear();
    m_aheadPos = 0;
    // The name is kept aside so that the object is already reset if closing fails and throws.
    const std::string name = m_fileName;
    m_fileName.clear();
    if (m_handle.IsOpen() && !m_handle.Close())
        CFileException::ThrowOsError(m_handle.LastError(), name);
}

void CStdioFile::Abort() {
    if (m_handle.IsOpen())
        m_handle.Close();
    m_ahead.clear();
    m_aheadPos = 0;
    m_fileName.clear();
}
