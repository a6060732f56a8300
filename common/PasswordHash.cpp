/*
 * Turns a password into an Argon2id text through libsodium and checks typed passwords against such
 * a text. A password travels as a SecretText, is laid out as bytes by a short-lived LeBytes and
 * goes from there to the library; both holders zero their memory when they end. Verification first
 * puts the stored text through the format and cost test, so no hash is computed for a value that
 * fails it. Hashing and that test start libsodium on first use and fail when it cannot start.
 */
#include "common/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/TextEncoding.h"

namespace {

// sodium_init gives 0 on the first success and 1 when it was already initialised, so a negative
// result alone means failure. The static keeps the outcome for later calls.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The UTF-16LE bytes of the password in a buffer that is wiped after use.
class LeBytes {
public:
    explicit LeBytes(const std::u16string& units) : m_bytes(units.size() * 2) {
        // The low byte goes first whatever the machine's own byte order: the unit 0x20AC becomes
        // AC 20. Changing this layout would make existing hashes stop matching.
        for (size_t i = 0; i < units.size(); ++i) {
            m_bytes[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
            m_bytes[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
        }
    }
    ~LeBytes() {
        if (!m_bytes.empty())
            sodium_memzero(m_bytes.data(), m_bytes.size());
    }
    LeBytes(const LeBytes&) = delete;
    LeBytes& operator=(const LeBytes&) = delete;
    // An empty password still hands the library a valid pointer: its
    // arguments are declared never null.
    const char* data() const { return m_bytes.empty() ? "" : reinterpret_cast<const char*>(m_bytes.data()); }
    unsigned long long size() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
};

// The cost a stored hash asks for stays within what this program writes
// and a little more, so that a hand-edited value cannot make the check
// take minutes or all the memory.
bool CostIsReasonable(const std::string& stored) {
    unsigned long long memoryKiB = 0;
    unsigned long long passes = 0;
    const size_t m = stored.find("$m=");
    const size_t t = stored.find(",t=");
    if (m == std::string::npos || t == std::string::npos || t < m)
        return false;
    auto number = [&](size_t at, unsigned long long& out) {
        // Reads at most 12 digits, so the sum cannot overflow 64 bits; no digit at all counts as
        // failure.
        size_t i = at;
        for (; i < stored.size() && stored[i] >= '0' && stored[i] <= '9' && i - at < 12; ++i)
            out = out * 10 + static_cast<unsigned long long>(stored[i] - '0');
        return i > at;
    };
    if (!number(m + 3, memoryKiB) || !number(t + 3, passes))
        return false;
    // The library's memory limit is in bytes while the m field counts KiB, hence the division.
    // With the interactive limit of 64 MiB, values up to 4 * 65536 = 262144 KiB pass.
    return memoryKiB <= 4 * (crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) &&
           passes <= 4 * crypto_pwhash_OPSLIMIT_INTERACTIVE;
}

}  // namespace

SecretText::SecretText(const wchar_t* chars, size_t length) {
    // Twice the length leaves room for surrogate pairs where wchar_t has 32 bits, so the loop
    // never reallocates and leaves an unwiped buffer behind.
    m_units.reserve(std::max(kReserve, length * 2 + 2));
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = chars[i];
        if constexpr (sizeof(wchar_t) == 2)
            m_units.push_back(static_cast<char16_t>(c));
        else
            text::AppendUtf16(m_units, static_cast<char32_t>(c));
    }
}

SecretText::SecretText(SecretText&& other) noexcept {
    m_units.reserve(kReserve);
    m_units.swap(other.m_units);
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        // Wiping comes before the swap, so the source receives an empty buffer and not this
        // object's old password.
        Wipe();
        m_units.swap(other.m_units);
    }
    return *this;
}

bool SecretText::operator==(const SecretText& other) const { return m_units == other.m_units; }

void SecretText::Wipe() {
    // The whole buffer, as a short string keeps its characters in place.
    if (m_units.capacity() > 0)
        sodium_memzero(m_units.data(), m_units.capacity() * sizeof(char16_t));
    m_units.clear();
}

std::optional<std::string> HashPassword(const SecretText& password) {
    if (!SodiumReady())
        return std::nullopt;
    const LeBytes bytes(password.Units());
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str_alg(out, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool IsPasswordHash(const std::string& stored) {
    if (!SodiumReady() || stored.empty() || stored.size() >= crypto_pwhash_STRBYTES ||
        stored.find('\0') != std::string::npos || stored.rfind("$argon2id$", 0) != 0 || !CostIsReasonable(stored))
        return false;
    char str[crypto_pwhash_STRBYTES] = {};
    // The size test above leaves at least one byte of the zeroed array untouched, which terminates
    // the string for the library.
    std::memcpy(str, stored.data(), stored.size());
    // The library answers -1 for a text it cannot parse, 0 when the cost equals these limits and 1
    // when it differs. Accepting 1 keeps hashes of another permitted cost usable.
    return crypto_pwhash_str_needs_rehash(str, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

bool VerifyPassword(const std::string& stored, const SecretText& password) {
    if (!IsPasswordHash(stored))
        return false;
    char str[crypto_pwhash_STRBYTES] = {};
    std::memcpy(str, stored.data(), stored.size());
    const LeBytes bytes(password.Units());
    return crypto_pwhash_str_verify(str, bytes.data(), bytes.size()) == 0;
}
