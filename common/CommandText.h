#pragma once
// Text that goes into a field of a device command line: a user's entry, a
// value read back from a settings file, a name a device gave. Such text must
// not be able to end the field, end the line or start a new one.
#include <string_view>

// False when the text holds one of `separators`, a CR, LF or NUL, any other
// control character (C0, DEL, C1), or a character the 8-bit line cannot
// carry (above U+00FF). The text is UTF-8; a byte that is not valid UTF-8
// counts as the Windows-1252 character it would be read as.
bool IsSafeCommandText(std::string_view text, std::string_view separators);

// The separators of the comma-separated "$..." dialects: the field
// separator and the start of a line.
inline constexpr std::string_view kDollarDialectSeparators = ",$";
