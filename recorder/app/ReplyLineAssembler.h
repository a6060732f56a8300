#pragma once
// Received bytes to reply lines: each byte is one 8-bit character, a line
// ends at a carriage return, and white space that begins the next line (the
// line feed after the carriage return) is dropped.
#include <cstddef>
#include <string>

namespace recorder {

// Longer than any reply a device sends; received text that runs past it
// without a carriage return is dropped up to the next one.
inline constexpr size_t kMaxReplyLineLength = 4096;

class ReplyLineAssembler {
public:
    // Appends to buffer (UTF-8). NUL bytes are dropped. A line that grows
    // past limit characters is dropped whole, and discarding stays set until
    // its carriage return arrives. Returns the characters dropped so.
    static size_t Append(std::string& buffer, bool& discarding, const char* data, size_t length,
                         size_t limit = kMaxReplyLineLength);
    // When buffer holds a carriage return: line = the text before it, buffer
    // = the text after it without leading white space; true.
    static bool TakeLine(std::string& buffer, std::string& line);
};

}  // namespace recorder
