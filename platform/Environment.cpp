/*
 * Reads environment variables and expands references to them in one pass from left to right, so a
 * "$" inside an inserted value is not expanded again.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace platform {
namespace {

// A digit cannot start a name, so "$1" stays as it is.
bool IsNameChar(char c, bool first) {
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (!first && c >= '0' && c <= '9');
}

}  // namespace

std::optional<std::string> GetEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string ExpandEnvironmentVariables(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '$' || i + 1 >= text.size()) {
            out += text[i++];
            continue;
        }
        const bool braced = text[i + 1] == '{';
        const size_t start = i + (braced ? 2 : 1);
        size_t end = start;
        while (end < text.size() && IsNameChar(text[end], end == start)) ++end;
        // With no name or no closing brace only the "$" is copied and scanning resumes behind it,
        // so "${A" comes out unchanged.
        if (end == start || (braced && (end >= text.size() || text[end] != '}'))) {
            out += text[i++];
            continue;
        }
        out += GetEnvironmentVariable(text.substr(start, end - start)).value_or("");
        i = braced ? end + 1 : end;
    }
    return out;
}

}  // namespace platform
