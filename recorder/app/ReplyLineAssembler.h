#pragma once
// Received bytes to reply lines: each byte is one 8-bit character, a line
// ends at a carriage return, and white space that begins the next line (the
// line feed after the carriage return) is dropped, also when it comes in
// the next read.
#include <cstddef>
#include <string>

namespace recorder {

// Longer than any reply a device sends; received text that runs past it
// without a carriage return is dropped up to the next one.
inline constexpr size_t kMaxReplyLineLength = 4096;

class ReplyLineAssembler {
public:
    // Appends received bytes (kept as UTF-8). NUL bytes are dropped. A line
    // that grows past limit characters is dropped whole, up to its carriage
    // return. Returns the characters dropped so.
    size_t Append(const char* data, size_t length, size_t limit = kMaxReplyLineLength);
    // When a whole line is held: line = its text without the carriage
    // return; true.
    bool TakeLine(std::string& line);
    // Forgets the text held (a purge of the link); blanks after a carriage
    // return already read are still dropped.
    void Clear();
    // Forgets only the text after the last whole line: the whole lines are
    // still to be handled.
    void ClearOpenLine();

    const std::string& Buffer() const { return m_buffer; }
    // True while the rest of an over-long line is dropped.
    bool Discarding() const { return m_discarding; }

private:
    std::string m_buffer;
    bool m_discarding = false;
    // The last byte was a carriage return: blanks that follow are dropped.
    bool m_lineStart = false;
};

}  // namespace recorder
