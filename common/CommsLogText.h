#pragma once
// How a communications-log entry is prepared before it is shown and written.
#include <cstddef>
#include <string>

// The window keeps at most kCommsLogMaxChars characters; beyond that the
// oldest kCommsLogTrimChars go at once, so appending stays cheap.
constexpr size_t kCommsLogMaxChars = 16383;
constexpr size_t kCommsLogTrimChars = 4097;

struct CommsLogEntry {
    std::string text;     // UTF-8, every line end CR LF
    size_t takeBack = 0;  // characters to remove from what is already shown
};

// A backspace removes the character before it; a leading one takes back a
// character already shown. Line feeds are dropped and every CR becomes CR LF.
CommsLogEntry PrepareCommsLogText(const std::string& utf8);
