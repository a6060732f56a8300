#pragma once
// The recorder's PIN: answering its unlock challenge from the PIN typed,
// which PIN characters the firmware takes, and the default PIN setting.
// The PIN itself never goes on the wire in an unlock; only the response does.
#include <string>
#include <string_view>

namespace recorder {

// The PIN digit table of the build: 100 digits, ten rows of ten, row by row
// (row: a character of the challenge ordering, column: a PIN digit).
const std::string& PinDigitTable();

// A challenge can be answered when its index is four digits and the
// characters of the recorder id that order the digits (its first five) are
// digits: only then does every look-up stay inside the table.
bool IsWellFormedChallenge(std::string_view id, std::string_view index);

// The challenge's ordering of the ten digits: the id's first five
// characters without repeats, then the missing digits in ascending order.
std::string ChallengeOrdering(std::string_view id);

// The four-digit response to the challenge for pin; empty when the
// challenge is not well formed, the PIN is not four digits or the table is
// not 100 digits.
std::string MakeResponse(std::string_view id, std::string_view index, std::string_view pin, std::string_view table);

// The characters a PIN may hold: 0 to 9 with the extended firmware, else
// 1 to 9.
bool IsPinCharacter(char c, bool extendedFirmware);
// The text cut at its first character that is not a PIN character, and at
// four characters.
std::string FilterPinText(std::string_view text, bool extendedFirmware);
// Four PIN characters once blanks around it are trimmed.
bool IsCompletePin(std::string_view pin, bool extendedFirmware);
// Blanks around the text removed.
std::string TrimPin(std::string_view text);

// The default PIN as the setting gives it: four digits, else the built-in one.
std::string DefaultPinFromSetting(std::string_view value);
inline constexpr const char* kBuiltInDefaultPin = "6193";

// Overwrites the text before it is emptied, so that a PIN does not linger
// in freed memory.
void WipeSecret(std::string& text);

}  // namespace recorder
