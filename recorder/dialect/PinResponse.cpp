/*
 * Answers a challenge by table look-up and checks PIN text as it is typed, completed or read from
 * a setting. MakeResponse tests all its input first; then ChallengeOrdering turns the id into an
 * ordering of the ten digits, through which each index digit picks a table row and the PIN digit
 * at the same place picks the column. The checks on typed text depend on the firmware, while
 * MakeResponse and the default PIN setting take any digit.
 */
#include "recorder/dialect/PinResponse.h"

#include <algorithm>

#ifndef CORVANE_PIN_DIGIT_TABLE
#error "CORVANE_PIN_DIGIT_TABLE must be defined by the build"
#endif

namespace recorder {

namespace {

constexpr size_t kOrderingChars = 5;
constexpr size_t kPinLength = 4;
constexpr size_t kTableSize = 100;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

}  // namespace

const std::string& PinDigitTable() {
    static const std::string table = CORVANE_PIN_DIGIT_TABLE;
    return table;
}

// An id shorter than five characters is accepted if it is all digits, since the ordering fills
// itself up to ten; an empty id is refused.
bool IsWellFormedChallenge(std::string_view id, std::string_view index) {
    return !id.empty() && AllDigits(id.substr(0, kOrderingChars)) && index.size() == kPinLength && AllDigits(index);
}

std::string ChallengeOrdering(std::string_view id) {
    std::string seq;
    // A repeated character counts once: the id 33105 gives 3105, and the missing digits then make
    // it 3105246789.
    for (char c : id.substr(0, kOrderingChars))
        if (seq.find(c) == std::string::npos) seq.push_back(c);
    for (char c = '0'; c <= '9'; ++c)
        if (seq.find(c) == std::string::npos) seq.push_back(c);
    return seq;
}

std::string MakeResponse(std::string_view id, std::string_view index, std::string_view pin, std::string_view table) {
    if (!IsWellFormedChallenge(id, index) || pin.size() != kPinLength || !AllDigits(pin) ||
        table.size() != kTableSize || !AllDigits(table))
        return {};
    const std::string seq = ChallengeOrdering(id);
    std::string response(kPinLength, '0');
    for (size_t i = 0; i < kPinLength; ++i) {
        // With the ordering 3105246789, index digit 4 picks the character 2 and so row 2; PIN
        // digit 7 then reads table[27].
        const size_t row = static_cast<size_t>(seq[static_cast<size_t>(index[i] - '0')] - '0');
        const size_t column = static_cast<size_t>(pin[i] - '0');
        response[i] = table[row * 10 + column];
    }
    return response;
}

bool IsPinCharacter(char c, bool extendedFirmware) { return IsDigit(c) && (extendedFirmware || c != '0'); }

std::string FilterPinText(std::string_view text, bool extendedFirmware) {
    // Stops at the first unsuitable character and does not skip it, so "12a34" gives "12".
    size_t n = 0;
    while (n < text.size() && n < kPinLength && IsPinCharacter(text[n], extendedFirmware)) ++n;
    return std::string(text.substr(0, n));
}

std::string TrimPin(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool IsCompletePin(std::string_view pin, bool extendedFirmware) {
    const std::string trimmed = TrimPin(pin);
    return trimmed.size() == kPinLength &&
           std::all_of(trimmed.begin(), trimmed.end(), [&](char c) { return IsPinCharacter(c, extendedFirmware); });
}

std::string DefaultPinFromSetting(std::string_view value) {
    const std::string trimmed = TrimPin(value);
    return trimmed.size() == kPinLength && AllDigits(trimmed) ? trimmed : std::string(kBuiltInDefaultPin);
}

void WipeSecret(std::string& text) {
    // Writes through a volatile pointer must be carried out, whereas plain writes to a text about
    // to be cleared could be optimised away. The wipe has to come before clear(), which sets the
    // size to 0.
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = '\0';
    text.clear();
}

}  // namespace recorder
