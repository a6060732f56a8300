#pragma once
// The failure of a file operation: a cause from the list below, the system's
// error number (-1 when there is none) and the file's name.
#include <cstdint>
#include <exception>
#include <string>

class CFileException : public std::exception {
public:
    enum Cause : int {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(int cause, int32_t osError, std::string fileName = {});

    // The cause a system error number stands for.
    static int OsErrorToCause(int32_t osError);
    // Throws the exception for a system error number.
    [[noreturn]] static void ThrowOsError(int32_t osError, const std::string& fileName = {});

    void Set(int cause, int32_t osError, const std::string& fileName);

    const char* what() const noexcept override;

    int m_cause = none;
    int32_t m_lOsError = -1;
    std::string m_strFileName;

private:
    mutable std::string m_what;
};
