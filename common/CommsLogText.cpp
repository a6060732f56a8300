#include "common/CommsLogText.h"

#include "common/TextEncoding.h"

CommsLogEntry PrepareCommsLogText(const std::string& utf8) {
    std::u32string chars;
    for (size_t pos = 0; pos < utf8.size();)
        chars += text::DecodeChar8(utf8, pos);

    CommsLogEntry entry;
    std::u32string kept;
    kept.reserve(chars.size());
    for (char32_t c : chars) {
        if (c == U'\b') {
            if (kept.empty())
                ++entry.takeBack;
            else
                kept.pop_back();
        } else {
            kept += c;
        }
    }

    for (char32_t c : kept) {
        if (c == U'\n')
            continue;
        text::AppendUtf8(entry.text, c);
        if (c == U'\r')
            entry.text += '\n';
    }
    return entry;
}
