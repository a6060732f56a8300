/*
 * Maps system error numbers to the coarser causes of CFileException and composes its message on
 * demand from the current fields.
 */
#include "common/FileException.h"

#include <utility>

#include "platform/FileHandle.h"

CFileException::CFileException(int cause, int32_t osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

int CFileException::OsErrorToCause(int32_t osError) {
    using namespace platform::fileerror;
    if (osError == kNotFound)
        return fileNotFound;
    if (osError == kBadPath || osError == kNameTooLong)
        return badPath;
    if (osError == kTooManyOpen)
        return tooManyOpenFiles;
    // Several errors share one cause, so the exact reason survives only in the error number that
    // ThrowOsError stores beside it.
    if (osError == kAccess || osError == kReadOnly || osError == kExists || osError == kIsFolder)
        return accessDenied;
    if (osError == kBadHandle)
        return invalidFile;
    if (osError == kIo)
        return hardIO;
    if (osError == kNoSpace || osError == kQuota || osError == kTooLarge)
        return diskFull;
    if (osError == kNotSeekable)
        return badSeek;
    if (osError == kBusy)
        return sharingViolation;
    return genericException;
}

void CFileException::ThrowOsError(int32_t osError, const std::string& fileName) {
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}

void CFileException::Set(int cause, int32_t osError, const std::string& fileName) {
    m_cause = cause;
    m_lOsError = osError;
    m_strFileName = fileName;
    m_what.clear();
}

const char* CFileException::what() const noexcept {
    try {
        // Rebuilt at each call because the fields are public and may have changed; the returned
        // pointer holds until the next call of what or Set.
        m_what = "file error " + std::to_string(m_cause);
        if (m_lOsError > 0)
            m_what += " (" + platform::ErrorText(m_lOsError) + ")";
        if (!m_strFileName.empty())
            m_what += ": " + m_strFileName;
        return m_what.c_str();
    } catch (...) {
        // Building the text can run out of memory, and an exception leaving a noexcept function
        // would end the program.
        return "file error";
    }
}
