#pragma once
// The user-rights password, kept only as a salted hash: Argon2id over the
// password's UTF-16LE bytes with a fresh 16-byte salt, as a self-describing
// text ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"), so that one stored
// value verifies on every build.
#include <optional>
#include <string>

// A password in UTF-16 code units, wiped when it goes away.
class SecretText {
public:
    SecretText() { m_units.reserve(kReserve); }
    explicit SecretText(const std::wstring& text) : SecretText(text.data(), text.size()) {}
    SecretText(const wchar_t* chars, size_t length);
    ~SecretText() { Wipe(); }
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    bool empty() const { return m_units.empty(); }
    const std::u16string& Units() const { return m_units; }
    bool operator==(const SecretText& other) const;
    void Wipe();

private:
    // Room for any typed password, so that growing leaves no copies behind.
    static constexpr size_t kReserve = 256;
    std::u16string m_units;
};

// A value HashPassword could have written (the format, not the password).
bool IsPasswordHash(const std::string& stored);
// A fresh hash of the password; nothing when hashing failed (no memory).
std::optional<std::string> HashPassword(const SecretText& password);
// True only when stored is a well-formed hash of this password; compared in
// constant time. An empty or damaged stored value never matches.
bool VerifyPassword(const std::string& stored, const SecretText& password);
