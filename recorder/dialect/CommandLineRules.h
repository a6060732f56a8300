#pragma once
// What may be sent as a command line, and how sent and received lines are
// written to the communications log: pings, password lines and lines that
// carry the guard token are not logged, PINs and PIN responses are logged as
// "****".
#include <optional>
#include <string>
#include <string_view>

namespace recorder {

// The recorder's guard token, a build setting.
const std::string& GuardToken();
// "$V2," + the guard token + "," + tail + "\r\n".
std::string GuardedLine(std::string_view tail);

// False when the line holds a CR, LF or NUL anywhere but in its closing
// "\r\n".
bool IsSendableCommandLine(std::string_view line);

// The text to log after "<< " for a line sent; none when it is not logged.
std::optional<std::string> LoggedCommandText(std::string_view line);
// A line with its secrets replaced by "****".
std::string MaskSecrets(std::string_view line);
// A further rule for MaskSecrets: the secrets of another family's lines.
// Added once (a second add of the same rule does nothing); at start only.
using SecretMask = std::string (*)(std::string_view line);
void AddSecretMask(SecretMask mask);

// The UTF-8 line as the 8-bit bytes written: characters up to U+00FF as
// one byte each, others as '?'.
std::string CommandBytes(std::string_view line);

}  // namespace recorder
