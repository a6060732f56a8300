/*
 * Makes a name fit for use inside a file name, and tests a name by checking that this would change
 * nothing.
 */
#include "common/SafeFileName.h"

namespace {

bool IsUnsafeChar(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case '/': case '\\': case '*': case '?': case '[': case ']':
        case ':': case '|': case '"': case '<': case '>': case '^':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string SafeFileNamePart(std::string_view name) {
    if (name.size() > kMaxFileNamePart) {
        // Steps back over UTF-8 continuation bytes: if a character starts at byte 62 and covers
        // byte 64, 62 bytes are kept.
        size_t cut = kMaxFileNamePart;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name = name.substr(0, cut);
    }
    std::string out;
    out.reserve(name.size());
    for (unsigned char c : name) out += IsUnsafeChar(c) ? '_' : static_cast<char>(c);
    // Replacing pairs alone would turn "..." into "__.", so names made only of dots are handled
    // first.
    if (!out.empty() && out.find_first_not_of('.') == std::string::npos) return std::string(out.size(), '_');
    for (size_t pos; (pos = out.find("..")) != std::string::npos;) out.replace(pos, 2, "__");
    return out;
}

bool IsSafeFileNamePart(std::string_view name) { return SafeFileNamePart(name) == name; }
