#pragma once
// printf-style formatting into std::string. The numeric locale stays the
// classic one for the whole program, so numbers print with "." and no
// grouping.
#include <cstdarg>
#include <string>

namespace platform {

std::string StrPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string StrVPrintf(const char* fmt, va_list args);

}  // namespace platform
