/*
 * Supplies what links share by default: channel calls fall through to plain Read and Write, the
 * description is the no-link text, and errno values are folded into a few result codes.
 */
#include "links/SerialBase.h"

#include <cerrno>

#include "language/ids.h"
#include "platform/StringTable.h"

int LinkErrorFromErrno(int err) {
    switch (err) {
    case 0: return 0;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
    case ENOTTY: return LinkErrorFileNotFound;
    case EBUSY:
    case EACCES:
    case EPERM:
    case EAGAIN: return LinkErrorAccessDenied;
    case EBADF: return LinkErrorInvalidHandle;
    case EINVAL: return LinkErrorInvalidParameter;
    // Values not listed above, such as EIO, end up as the general failure.
    default: return LinkErrorGenFailure;
    }
}

int CSerialBase::WriteChannel(int /*channel*/, const void* data, int length) { return Write(data, length); }

int CSerialBase::ReadChannel(int /*channel*/, void* buffer, unsigned maxLength) { return Read(buffer, maxLength); }

std::string CSerialBase::GetDescription() { return platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION); }

int CSerialBase::GetBaud(int* out) const {
    // A null out is accepted and simply gets nothing.
    if (out != nullptr) *out = m_Baud;
    return 0;
}
