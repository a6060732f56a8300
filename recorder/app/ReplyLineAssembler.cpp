/*
 * Turns reads of any size into text lines that end at a carriage return. Append filters each byte
 * and stores it as UTF-8, and TakeLine hands out the oldest whole line, so a caller repeats it
 * until it returns false. The flags m_discarding and m_lineStart carry the state of a line from
 * one read to the next.
 */
#include "recorder/app/ReplyLineAssembler.h"

#include "common/TextEncoding.h"

namespace recorder {

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

size_t OpenLineStart(const std::string& buffer) {
    const size_t cr = buffer.rfind('\r');
    return cr == std::string::npos ? 0 : cr + 1;
}

// Continuation bytes (10xxxxxx) are not counted, so a character stored as several bytes counts
// once.
size_t CharacterCount(const std::string& buffer, size_t from) {
    size_t n = 0;
    for (size_t i = from; i < buffer.size(); ++i) n += (static_cast<unsigned char>(buffer[i]) & 0xC0) != 0x80;
    return n;
}

}  // namespace

size_t ReplyLineAssembler::Append(const char* data, size_t length, size_t limit) {
    std::string& buffer = m_buffer;
    size_t dropped = 0;
    size_t openStart = OpenLineStart(buffer);
    size_t open = CharacterCount(buffer, openStart);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (m_discarding) {
            ++dropped;
            // The carriage return is counted as dropped but not stored, so an over-long line
            // leaves no empty line behind.
            if (c == '\r') {
                m_discarding = false;
                m_lineStart = true;
            }
            continue;
        }
        if (c == 0) continue;
        if (m_lineStart) {
            if (IsBlank(c)) continue;
            m_lineStart = false;
        }
        if (c == '\r') {
            buffer.push_back('\r');
            openStart = buffer.size();
            open = 0;
            m_lineStart = true;
            continue;
        }
        if (c < 0x80)
            buffer.push_back(static_cast<char>(c));
        else
            text::AppendUtf8(buffer, c);
        // With a limit of 4, the fifth character removes all five from the buffer and adds 5 to
        // the count. Whole lines before openStart stay.
        if (++open > limit) {
            buffer.resize(openStart);
            dropped += open;
            open = 0;
            m_discarding = true;
        }
    }
    return dropped;
}

bool ReplyLineAssembler::TakeLine(std::string& line) {
    const size_t cr = m_buffer.find('\r');
    if (cr == std::string::npos) return false;
    line.assign(m_buffer, 0, cr);
    m_buffer.erase(0, cr + 1);
    return true;
}

void ReplyLineAssembler::ClearOpenLine() {
    m_buffer.resize(OpenLineStart(m_buffer));
    m_discarding = false;
}

void ReplyLineAssembler::Clear() {
    m_buffer.clear();
    m_discarding = false;
    // A line feed still on its way belongs to the carriage return before
    // the purge: it is dropped when it comes.
}

}  // namespace recorder
