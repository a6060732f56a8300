/*
 * Decodes the text one character at a time, so a multi-byte character is judged whole, and stops
 * at the first forbidden one.
 */
#include "common/CommandText.h"

#include "common/TextEncoding.h"

bool IsSafeCommandText(std::string_view text, std::string_view separators) {
    for (size_t pos = 0; pos < text.size();) {
        const char32_t c = text::DecodeChar8(text, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c > 0xFF)
            return false;
        if (c < 0x80 && separators.find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}
