/*
 * Decodes the text one character at a time and rebuilds it with uniform line ends and visible
 * control codes.
 */
#include "common/CommsLogText.h"

#include <cstdio>

#include "common/TextEncoding.h"

namespace {
bool IsShownEscaped(char32_t c) { return (c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F); }
}  // namespace

std::string PrepareCommsLogText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    for (size_t pos = 0; pos < utf8.size();) {
        const char32_t c = text::DecodeChar8(utf8, pos);
        if (c == U'\n')
            continue;
        if (c == U'\r') {
            out += "\r\n";
        } else if (IsShownEscaped(c)) {
            // The highest escaped code is 0x9F, so four characters and the terminator fit.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            text::AppendUtf8(out, c);
        }
    }
    return out;
}
