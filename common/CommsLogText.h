#pragma once
// How a communications-log entry is prepared before it is shown and written.
#include <cstddef>
#include <string>

// The window keeps at most kCommsLogMaxChars characters; beyond that the
// oldest kCommsLogTrimChars go at once, so appending stays cheap.
constexpr size_t kCommsLogMaxChars = 16383;
constexpr size_t kCommsLogTrimChars = 4097;

// UTF-8 with every line end CR LF: line feeds are dropped and every CR
// becomes CR LF. Every other control character but the tab (backspace,
// escape, delete, the C1 controls) is shown as "\xNN", so that text from a
// device can neither rub out what is shown nor drive a terminal that shows
// the file.
std::string PrepareCommsLogText(const std::string& utf8);
