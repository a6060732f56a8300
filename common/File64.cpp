/*
 * Wraps one platform file handle, turning creation-style arguments into handle flags and handle
 * errors into CFileException. Open reports failure through its result and the optional error
 * object, while reading, writing and seeking throw, also when no file is open. The file name is
 * kept while the file is open so that exceptions can carry it.
 */
#include "common/File64.h"

#include <limits>

using platform::FileHandle;

// A close error is dropped here because a destructor must not throw; call Close first to learn of
// it.
CFile64::~CFile64() {
    if (m_handle.IsOpen() && m_closeOnDelete)
        m_handle.Close();
    m_closeOnDelete = false;
    m_fileName.clear();
}

bool CFile64::Open(const std::string& name, uint32_t desiredAccess, uint32_t /*shareMode*/,
                   uint32_t creationDisposition, CFileException* error, uint32_t flagsAndAttributes,
                   unsigned createMode) {
    // A file already open is closed first and its close error ignored, so a failed Open leaves the
    // object without a file.
    Abort();
    unsigned flags = 0;
    if (desiredAccess & genericRead)
        flags |= FileHandle::kRead;
    if (desiredAccess & genericWrite)
        flags |= FileHandle::kWrite;
    // createAlways and truncateExisting both ask for truncation, so either one without
    // genericWrite is refused below with accessDenied before the handle is opened.
    switch (creationDisposition) {
    case createNew: flags |= FileHandle::kCreate | FileHandle::kExclusive; break;
    case createAlways: flags |= FileHandle::kCreate | FileHandle::kTruncate; break;
    case openExisting: break;
    case openAlways: flags |= FileHandle::kCreate; break;
    case truncateExisting: flags |= FileHandle::kTruncate; break;
    default:
        if (error)
            error->Set(CFileException::genericException, platform::fileerror::kInvalid, name);
        return false;
    }
    if (flagsAndAttributes & flagWriteThrough)
        flags |= FileHandle::kSync;
    // Truncation needs write access, as the classic API demands.
    if ((flags & FileHandle::kTruncate) && !(flags & FileHandle::kWrite)) {
        if (error)
            error->Set(CFileException::accessDenied, platform::fileerror::kAccess, name);
        return false;
    }
    if (!m_handle.Open(name, flags, createMode)) {
        if (error) {
            const int err = m_handle.LastError();
            error->Set(CFileException::OsErrorToCause(err), err, name);
        }
        return false;
    }
    m_closeOnDelete = true;
    m_fileName = name;
    return true;
}

void CFile64::Close() {
    bool failed = false;
    int err = 0;
    if (m_handle.IsOpen()) {
        failed = !m_handle.Close();
        err = m_handle.LastError();
    }
    // The name is copied and the members are reset before the throw, so the exception still names
    // the file and the object is ready for another Open.
    const std::string name = m_fileName;
    m_closeOnDelete = false;
    m_fileName.clear();
    if (failed)
        CFileException::ThrowOsError(err, name);
}

void CFile64::Abort() {
    if (m_handle.IsOpen())
        m_handle.Close();
    m_closeOnDelete = false;
    m_fileName.clear();
}

void CFile64::Throw(int32_t osError) const { CFileException::ThrowOsError(osError, m_fileName); }

void CFile64::ThrowIfClosed() const {
    if (!m_handle.IsOpen())
        throw CFileException(CFileException::invalidFile, platform::fileerror::kBadHandle, m_fileName);
}

size_t CFile64::Read(void* buffer, size_t count) {
    ThrowIfClosed();
    // Tested after the open check, so even an empty read throws on a closed file. A result below
    // count is not an error here; the caller must compare.
    if (count == 0)
        return 0;
    const int64_t n = m_handle.Read(buffer, count);
    if (n < 0)
        Throw(m_handle.LastError());
    return static_cast<size_t>(n);
}

size_t CFile64::ReadAt(uint64_t offset, void* buffer, size_t count) const {
    ThrowIfClosed();
    // The error comes back in a local variable, not through the handle's LastError as in Read.
    int err = 0;
    const int64_t n = count == 0 ? 0 : m_handle.ReadAt(buffer, count, offset, err);
    if (n < 0)
        Throw(err);
    return static_cast<size_t>(n);
}

void CFile64::Write(const void* data, size_t count) {
    ThrowIfClosed();
    if (count == 0)
        return;
    const size_t written = m_handle.Write(data, count);
    if (written == count)
        return;
    // A short write with no error number is reported as diskFull with -1 as the system error.
    const int err = m_handle.LastError();
    if (err != 0)
        Throw(err);
    throw CFileException(CFileException::diskFull, -1, m_fileName);
}

uint64_t CFile64::GetLength() {
    ThrowIfClosed();
    const int64_t n = m_handle.Size();
    if (n < 0)
        Throw(m_handle.LastError());
    return static_cast<uint64_t>(n);
}

uint64_t CFile64::GetPosition() {
    ThrowIfClosed();
    const int64_t n = m_handle.Position();
    if (n < 0)
        Throw(m_handle.LastError());
    return static_cast<uint64_t>(n);
}

// Works out an absolute target first and then moves the handle from the start. With a length of
// 100, going back 30 from the end gives 70, and going back 101 throws badSeek.
uint64_t CFile64::Seek(uint64_t offset, int origin, bool forward) {
    ThrowIfClosed();
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t base = 0;
    switch (origin) {
    case begin: forward = true; break;
    case current: base = GetPosition(); break;
    case end: base = GetLength(); break;
    default: throw CFileException(CFileException::badSeek, platform::fileerror::kInvalid, m_fileName);
    }
    uint64_t target;
    if (forward) {
        // base comes from a non-negative int64_t, so the subtraction cannot wrap, and the sum
        // stays within the signed range the handle takes.
        if (offset > kMax - base)
            throw CFileException(CFileException::badSeek, platform::fileerror::kInvalid, m_fileName);
        target = base + offset;
    } else {
        if (offset > base)
            throw CFileException(CFileException::badSeek, platform::fileerror::kInvalid, m_fileName);
        target = base - offset;
    }
    const int64_t pos = m_handle.Seek(static_cast<int64_t>(target), FileHandle::Origin::kBegin);
    if (pos < 0)
        Throw(m_handle.LastError());
    return static_cast<uint64_t>(pos);
}

void CFile64::SeekToBegin() { Seek(0, begin, true); }

uint64_t CFile64::SeekToEnd() { return Seek(0, end, false); }

void CFile64::SetLength(uint64_t length) {
    // Seeking first rejects lengths beyond the signed range and puts the position at the new end.
    // If the truncation then fails, the position has already moved.
    Seek(length, begin, true);
    if (!m_handle.Truncate(static_cast<int64_t>(length)))
        Throw(m_handle.LastError());
}

void CFile64::Flush() {
    // Unlike the reads and writes, flushing a closed file does nothing.
    if (!m_handle.IsOpen())
        return;
    if (!m_handle.Sync())
        Throw(m_handle.LastError());
}
