/*
 * Builds guarded lines, checks that a line holds a single command, and prepares lines for the wire
 * and for the log. LoggedCommandText refuses some lines whole and hands the rest to MaskSecrets,
 * which scans once for the token and the PIN fields and then runs the added masks. Those masks sit
 * in one list shared by the whole program without a lock, which is why they are added at start
 * only.
 */
#include "recorder/dialect/CommandLineRules.h"

#include <algorithm>
#include <vector>

#include "common/TextEncoding.h"

#ifndef CORVANE_GUARD_TOKEN
#error "CORVANE_GUARD_TOKEN must be defined by the build"
#endif

namespace recorder {

namespace {

constexpr std::string_view kMask = "****";
// What follows these up to the line end is a PIN, a PIN response or a PIN change.
constexpr std::string_view kSecretFields[] = {"PIN,", "PWD,"};

// The result is both the test and the distance to skip: the length of the field name found at i,
// or 0 when there is none.
size_t SecretFieldAt(std::string_view line, size_t i) {
    for (std::string_view field : kSecretFields)
        if (line.substr(i, field.size()) == field) return field.size();
    return 0;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::vector<SecretMask>& FamilyMasks() {
    static std::vector<SecretMask> masks;
    return masks;
}

}  // namespace

void AddSecretMask(SecretMask mask) {
    std::vector<SecretMask>& masks = FamilyMasks();
    if (mask && std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
}

const std::string& GuardToken() {
    static const std::string token = CORVANE_GUARD_TOKEN;
    return token;
}

std::string GuardedLine(std::string_view tail) {
    std::string line = "$V2,";
    line += GuardToken();
    line += ',';
    line += tail;
    line += "\r\n";
    return line;
}

bool IsSendableCommandLine(std::string_view line) {
    // One closing pair is removed and no more, so a line ending in two of them is refused; a line
    // without an ending passes.
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.remove_suffix(2);
    // The length 3 is given because the set contains a NUL, where a plain literal would be cut
    // short.
    return line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<std::string> LoggedCommandText(std::string_view line) {
    const std::string& token = GuardToken();
    if ((!token.empty() && Contains(line, token)) || Contains(line, "PWD") || Contains(line, "PING"))
        return std::nullopt;
    return MaskSecrets(line);
}

std::string MaskSecrets(std::string_view line) {
    std::string out;
    const std::string& token = GuardToken();
    size_t i = 0;
    while (i < line.size()) {
        // An empty token would match everywhere without moving i, and the loop would never end.
        if (!token.empty() && line.substr(i, token.size()) == token) {
            out += kMask;
            i += token.size();
        } else if (const size_t field = SecretFieldAt(line, i)) {
            out += line.substr(i, field);
            i += field;
            const size_t end = line.find_first_of("\r\n", i);
            const size_t stop = end == std::string_view::npos ? line.size() : end;
            // An empty field gets no mask: "$V2,PIN,1234\r\n" becomes "$V2,PIN,****\r\n" here,
            // while "$V2,PIN,\r\n" stays as it is.
            if (stop > i) out += kMask;
            i = stop;
        } else {
            out += line[i++];
        }
    }
    // Each added mask works on the result of the one before it.
    for (SecretMask mask : FamilyMasks()) out = mask(out);
    return out;
}

std::string CommandBytes(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size());
    for (size_t pos = 0; pos < line.size();) {
        const char32_t c = text::DecodeChar8(line, pos);
        bytes.push_back(c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?');
    }
    return bytes;
}

}  // namespace recorder
