/*
 * Checks password hashing and the self-clearing password text against libsodium itself. Hashes
 * made by HashPassword go back through VerifyPassword, while others are built directly with
 * libsodium to pin down exactly which bytes get hashed. Broken stored strings are given to both
 * VerifyPassword and IsPasswordHash, which must refuse them without help from the caller.
 */
#include "common/PasswordHash.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace {

TEST(PasswordHashTest, SamePasswordTwiceGivesTwoHashesThatBothVerify) {
    const SecretText pw(L"Sesam öffne dich");
    const std::string a = HashPassword(pw).value();
    const std::string b = HashPassword(pw).value();
    // Each hash carries its own random salt, so equal passwords give different strings. Only
    // VerifyPassword can tell whether a password matches.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(VerifyPassword(a, pw));
    EXPECT_TRUE(VerifyPassword(b, pw));
    EXPECT_FALSE(VerifyPassword(a, SecretText(L"Sesam Öffne dich")));
    EXPECT_FALSE(VerifyPassword(a, SecretText(L"")));
    EXPECT_TRUE(IsPasswordHash(a));
}

TEST(PasswordHashTest, HashedOverUtf16LittleEndianBytes) {
    // "P€ß" followed by a character outside the basic plane.
    const std::wstring text = L"P\u20AC\u00DF\U0001F511";
    // The last character becomes a surrogate pair: 0x1F511 - 0x10000 = 0xF511, giving 0xD83D and
    // 0xDD11, stored low byte first as 3D D8 11 DD.
    const unsigned char le[] = {'P', 0, 0xAC, 0x20, 0xDF, 0x00, 0x3D, 0xD8, 0x11, 0xDD};
    // sodium_init returns 1 when the library is already set up, so only a negative value is a
    // failure.
    ASSERT_GE(sodium_init(), 0);
    char stored[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(stored, reinterpret_cast<const char*>(le), sizeof le, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    EXPECT_TRUE(VerifyPassword(stored, SecretText(text)));

    const std::string utf8 = "P\xE2\x82\xAC\xC3\x9F\xF0\x9F\x94\x91";
    ASSERT_EQ(crypto_pwhash_str(stored, utf8.data(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    // The same text as UTF-8 must not match. Switching the encoding would make every stored hash
    // useless.
    EXPECT_FALSE(VerifyPassword(stored, SecretText(text)));
}

TEST(PasswordHashTest, DamagedStoredValuesNeverMatch) {
    const SecretText pw(L"pw");
    const std::string good = HashPassword(pw).value();
    std::string flipped = good;
    char& c = flipped[flipped.size() - 10];
    // Swapping one letter of the encoded hash for another valid one keeps the format intact, so
    // only the comparison can fail.
    c = c == 'A' ? 'B' : 'A';
    const std::string damaged[] = {
        "",
        "garbage",
        "pw",
        "$argon2id$",
        good + std::string(200, 'x'),
        std::string("$argon2id$v=19$m=65536,t=2,p=1$\0abc", 36),
        // A cost far beyond what the program writes is not even tried.
        "$argon2id$v=19$m=4194304,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g",
        "$argon2id$v=19$m=65536,t=100000,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g",
        "$argon2i$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g",
    };
    for (const std::string& stored : damaged) {
        EXPECT_FALSE(VerifyPassword(stored, pw)) << stored;
        EXPECT_FALSE(IsPasswordHash(stored)) << stored;
    }
    // Well formed, but the hash of some other password; and a cut one,
    // which may or may not still decode.
    EXPECT_TRUE(IsPasswordHash(flipped));
    EXPECT_FALSE(VerifyPassword(flipped, pw));
    for (size_t cut = 1; cut <= 8; ++cut)
        EXPECT_FALSE(VerifyPassword(good.substr(0, good.size() - cut), pw)) << cut;
}

TEST(PasswordHashTest, SecretTextIsWipedAndMovedWhole) {
    SecretText a(L"abc");
    SecretText b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.Units(), u"abc");
    b.Wipe();
    EXPECT_TRUE(b.empty());
    // One character outside the basic plane counts as two UTF-16 units, whatever the width of
    // wchar_t.
    EXPECT_EQ(SecretText(L"\U0001F511").Units().size(), 2u);
}

}  // namespace
