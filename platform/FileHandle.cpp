/*
 * Wraps one file descriptor, with -1 standing for closed, around the POSIX file calls. Open
 * replaces whatever the handle held, reads and writes loop until the request is met or the system
 * stops, and failures put an error number into m_error. ReadAt reports through its own parameter
 * instead, so concurrent calls share no error field. The functions at the end work on paths and
 * need no handle.
 */
#include "platform/FileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace platform {

namespace fileerror {
const int kNotFound = ENOENT, kBadPath = ENOTDIR, kNameTooLong = ENAMETOOLONG, kTooManyOpen = EMFILE,
          kAccess = EACCES, kReadOnly = EROFS, kExists = EEXIST, kIsFolder = EISDIR, kBadHandle = EBADF,
          kIo = EIO, kNoSpace = ENOSPC, kQuota = EDQUOT, kTooLarge = EFBIG, kInvalid = EINVAL,
          kNotSeekable = ESPIPE, kBusy = ETXTBSY;
}

FileHandle::~FileHandle() { Close(); }

// The source is left closed, so just one handle closes the descriptor. Its error number is copied,
// not cleared.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_error(other.m_error) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this test, assigning a handle to itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
    }
    return *this;
}

// Must run before any call that could change errno. Returning false lets callers fail in one
// statement.
bool FileHandle::Fail() {
    m_error = errno;
    return false;
}

bool FileHandle::Open(const std::string& path, unsigned flags, unsigned mode) {
    Close();
    int oflags = O_CLOEXEC;
    // kReadWrite is two bits, so both must be set; testing kWrite first would open 0x03
    // write-only. With neither bit the file is opened for reading.
    if ((flags & kReadWrite) == kReadWrite)
        oflags |= O_RDWR;
    else if (flags & kWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & kCreate)
        oflags |= O_CREAT;
    // POSIX leaves O_EXCL without O_CREAT undefined, so kExclusive alone is ignored.
    if ((flags & kCreate) && (flags & kExclusive))
        oflags |= O_EXCL;
    if (flags & kTruncate)
        oflags |= O_TRUNC;
    // O_DSYNC waits for the data and the metadata needed to read it back, not for details such as
    // timestamps.
    if (flags & kSync)
        oflags |= O_DSYNC;
    int fd;
    do {
        fd = ::open(path.c_str(), oflags, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail();
    struct stat st;
    // open accepts a folder for reading, so the refusal has to be made here. Asking the
    // descriptor, not the path, examines the very object that was opened.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        m_error = EISDIR;
        return false;
    }
    m_fd = fd;
    m_error = 0;
    return true;
}

bool FileHandle::Close() {
    if (m_fd < 0)
        return true;
    // The member is cleared first, so the handle counts as closed whatever the system returns.
    const int fd = std::exchange(m_fd, -1);
    // Retrying close after EINTR could close a descriptor reused meanwhile.
    if (::close(fd) != 0 && errno != EINTR)
        return Fail();
    return true;
}

namespace {

// Calls readSome(at, count, done) until count bytes came or the file ended:
// the bytes read, or -1 with the system's error number in error.
template <class ReadSome>
int64_t ReadFully(void* buffer, size_t count, int& error, ReadSome readSome) {
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        // One call may deliver less than asked for: with count 10 and reads of 4, 4 and 0 bytes,
        // done goes to 4, then 8, and 8 is returned.
        const ssize_t n = readSome(p + done, count - done, done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A failure after some bytes have arrived still gives -1, not a partial count.
            error = errno;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

int64_t FileHandle::Read(void* buffer, size_t count) {
    if (m_fd < 0) {
        m_error = EBADF;
        return -1;
    }
    return ReadFully(buffer, count, m_error, [this](char* at, size_t n, size_t) { return ::read(m_fd, at, n); });
}

int64_t FileHandle::ReadAt(void* buffer, size_t count, uint64_t offset, int& error) const {
    error = 0;
    if (m_fd < 0) {
        error = EBADF;
        return -1;
    }
    return ReadFully(buffer, count, error, [this, offset](char* at, size_t n, size_t done) {
        // pread does not move the file position, so each further round has to add the bytes
        // already read to the offset.
        return ::pread(m_fd, at, n, static_cast<off_t>(offset + done));
    });
}

size_t FileHandle::Write(const void* data, size_t count) {
    if (m_fd < 0) {
        m_error = EBADF;
        return 0;
    }
    size_t done = 0;
    const auto* p = static_cast<const char*>(data);
    while (done < count) {
        const ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail();
            return done;
        }
        if (n == 0) {
            m_error = 0;
            return done;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

int64_t FileHandle::Seek(int64_t offset, Origin origin) {
    if (m_fd < 0) {
        m_error = EBADF;
        return -1;
    }
    const int whence = origin == Origin::kBegin ? SEEK_SET : origin == Origin::kCurrent ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        Fail();
        return -1;
    }
    return static_cast<int64_t>(pos);
}

// Seeking by 0 from the current place moves nothing and returns the offset.
int64_t FileHandle::Position() { return Seek(0, Origin::kCurrent); }

int64_t FileHandle::Size() {
    if (m_fd < 0) {
        m_error = EBADF;
        return -1;
    }
    // fstat gives the size without moving the position, which seeking to the end would do.
    struct stat st;
    if (::fstat(m_fd, &st) != 0) {
        Fail();
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

// A length beyond the end extends the file with zero bytes. The position stays where it was, even
// when that is now past the end.
bool FileHandle::Truncate(int64_t length) {
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || Fail();
}

bool FileHandle::Sync() {
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    if (::fsync(m_fd) == 0)
        return true;
    // Devices and pipes have nothing to write back.
    if (errno == EINVAL || errno == EROFS)
        return true;
    return Fail();
}

bool RemoveFile(const std::string& path, int* error) {
    if (::unlink(path.c_str()) == 0)
        return true;
    if (error)
        *error = errno;
    return false;
}

bool RenameFile(const std::string& from, const std::string& to, int* error) {
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    if (error)
        *error = errno;
    return false;
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows links, so a dangling link counts as missing. Anything but a folder, a device
    // included, counts as a file.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FreeDiskSpace(const std::string& folder, uint64_t& bytes) {
    struct statvfs st;
    if (::statvfs(folder.c_str(), &st) != 0)
        return false;
    bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return true;
}

std::string ErrorText(int error) {
    char buf[256];
    // The GNU strerror_r may return a fixed string and leave buf unfilled, so the returned pointer
    // is used, not buf.
    const char* text = ::strerror_r(error, buf, sizeof buf);
    return text ? text : "";
}

}  // namespace platform
