#include "recorder/app/ReplyLineAssembler.h"

#include "common/TextEncoding.h"

namespace recorder {

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t OpenLineStart(const std::string& buffer) {
    const size_t cr = buffer.rfind('\r');
    return cr == std::string::npos ? 0 : cr + 1;
}

size_t CharacterCount(const std::string& buffer, size_t from) {
    size_t n = 0;
    for (size_t i = from; i < buffer.size(); ++i) n += (static_cast<unsigned char>(buffer[i]) & 0xC0) != 0x80;
    return n;
}

}  // namespace

size_t ReplyLineAssembler::Append(std::string& buffer, bool& discarding, const char* data, size_t length,
                                  size_t limit) {
    size_t dropped = 0;
    size_t openStart = OpenLineStart(buffer);
    size_t open = CharacterCount(buffer, openStart);
    bool skipBlanks = false;
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (discarding) {
            ++dropped;
            if (c == '\r') {
                discarding = false;
                skipBlanks = true;
            }
            continue;
        }
        if (c == 0) continue;
        if (skipBlanks) {
            if (IsBlank(c)) continue;
            skipBlanks = false;
        }
        if (c == '\r') {
            buffer.push_back('\r');
            openStart = buffer.size();
            open = 0;
            continue;
        }
        if (c < 0x80)
            buffer.push_back(static_cast<char>(c));
        else
            text::AppendUtf8(buffer, c);
        if (++open > limit) {
            buffer.resize(openStart);
            dropped += open;
            open = 0;
            discarding = true;
        }
    }
    return dropped;
}

bool ReplyLineAssembler::TakeLine(std::string& buffer, std::string& line) {
    const size_t cr = buffer.find('\r');
    if (cr == std::string::npos) return false;
    line.assign(buffer, 0, cr);
    size_t next = cr + 1;
    while (next < buffer.size() && IsBlank(static_cast<unsigned char>(buffer[next]))) ++next;
    buffer.erase(0, next);
    return true;
}

}  // namespace recorder
