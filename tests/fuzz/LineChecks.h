#pragma once
// What the targets check of what the program sends to a device and of what
// reaches the communications log, and received lines as the program cuts them.
#include <string>
#include <string_view>

#include "common/CommsLogText.h"
#include "tests/fuzz/FuzzBytes.h"

namespace fuzz {

// One command line: it ends in CR LF, with no CR, LF or NUL before that.
inline void CheckCommandLine(std::string_view line) {
    Check(line.size() >= 2 && line.substr(line.size() - 2) == "\r\n", "a command without its line end");
    Check(line.substr(0, line.size() - 2).find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
          "a command with a line end or NUL inside");
}

// A line as the receive path hands it over: cut at CR or LF, without them.
inline std::string ReceivedLine(FuzzBytes& in) {
    const std::string_view line = in.Until('\n');
    return std::string(line.substr(0, line.find('\r')));
}

// Text as the log window shows it: no control characters but line ends and tabs.
inline void CheckLogText(const std::string& text) {
    for (unsigned char c : PrepareCommsLogText(text))
        Check(c >= 0x20 || c == '\r' || c == '\n' || c == '\t', "a control character reaches the log");
}

}  // namespace fuzz
