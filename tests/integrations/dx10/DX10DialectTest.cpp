/*
 * Checks the DX10 dialect through plain calls, with no session or device: the command table, the
 * lines built from it, reply parsing, masking and profile keys. The table's order matters as much
 * as its content, since the read run in the session tests expects the same list of codes. Text
 * results are compared exactly, line ends included. One test also registers the mask with the
 * recorder's log rules and reads the result back through them.
 */
#include "integrations/dx10/DX10Dialect.h"

#include <gtest/gtest.h>

#include <set>

#include "recorder/dialect/CommandLineRules.h"

namespace {

using namespace integrations::dx10;

// Flattens the table to one list of codes, each entry's primary before its optional secondary.
std::vector<int> ReadOrder() {
    std::vector<int> codes;
    for (const CommandEntry& e : CommandTable()) {
        codes.push_back(e.primary.code);
        if (e.secondary) codes.push_back(e.secondary->code);
    }
    return codes;
}

TEST(DX10DialectTest, TableHoldsTwentyFiveEntriesAndFortyOneCodes) {
    // With 25 primaries, the 41 codes mean that 16 entries carry a secondary.
    EXPECT_EQ(CommandTable().size(), 25u);
    const std::vector<int> expected = {29, 90, 10, 11, 40, 51, 41, 52, 42, 53, 43, 54, 44, 55, 45, 56, 46, 57, 47,
                                       58, 48, 59, 49, 89, 87, 85, 88, 86, 20, 19, 31, 70, 32, 33, 75, 72, 76, 74,
                                       78, 77, 71};
    EXPECT_EQ(ReadOrder(), expected);
    // Check boxes and edits share one set of control numbers, so a number used twice anywhere in
    // the table makes `insert` report false.
    std::set<int> controls;
    for (const CommandEntry& e : CommandTable()) {
        EXPECT_TRUE(controls.insert(e.checkBox).second) << e.checkBox;
        EXPECT_TRUE(controls.insert(e.primary.control).second) << e.primary.control;
        if (e.secondary) {
            EXPECT_TRUE(controls.insert(e.secondary->control).second) << e.secondary->control;
        }
    }
    EXPECT_EQ(FindEntryByCode(41)->checkBox, 1238);
    EXPECT_EQ(FindSetting(86)->control, 1277);
    EXPECT_EQ(FindSetting(99), nullptr);
}

TEST(DX10DialectTest, Lines) {
    EXPECT_EQ(QueryLine(29), "*29##\r\n");
    EXPECT_EQ(WriteLine(51, "0123"), "*51#0123#\r\n");
    EXPECT_EQ(WriteLine(51, ""), "*51##\r\n");  // an empty value writes what the query asks
    EXPECT_EQ(CustomLine("7", "12"), "*7#12#\r\n");
}

// A `#` ends a field, so a value such as `3#*9` would begin a second command on the wire. The code
// may have one to three digits, and neither part may be empty.
TEST(DX10DialectTest, CustomCommandsAreDigitsOnly) {
    const struct {
        const char* cmd;
        const char* val;
        bool ok;
    } cases[] = {{"7", "1", true},   {"123", "0042", true}, {"1234", "1", false}, {"", "1", false},
                 {"12", "", false},  {"1#", "2", false},    {"12", "3#*9", false}, {"12", "3\r\n*85#1", false},
                 {" 12", "3", false}, {"-1", "3", false}};
    for (const auto& c : cases) EXPECT_EQ(IsValidCustomCommand(c.cmd, c.val), c.ok) << c.cmd << "/" << c.val;
}

TEST(DX10DialectTest, Replies) {
    EXPECT_FALSE(ParseDxLine("$V2,ACK,VER,1"));
    EXPECT_FALSE(ParseDxLine("*D,1,2,ACK"));
    auto r = ParseDxLine("*DX,51,0123,ACK  ");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->wellFormed);
    EXPECT_EQ(r->code, 51);
    EXPECT_EQ(r->value, "0123");
    EXPECT_EQ(r->status, "ACK");
    // A line that starts as a DX reply but is cut short or has no numeric code still gives a
    // result, with `wellFormed` false. Lines of another kind, as above, give none.
    for (const char* bad : {"*DX", "*DX,51", "*DX,51,1", "*DX,x,1,ACK", "*DX,,1,ACK"}) {
        r = ParseDxLine(bad);
        ASSERT_TRUE(r) << bad;
        EXPECT_FALSE(r->wellFormed) << bad;
    }
}

// The mask is four stars whatever the value's length, so the log does not show how long a secret
// is. Empty values stay empty, and codes 50 and 51 pass unchanged.
TEST(DX10DialectTest, SecretValuesAreMaskedBothWays) {
    const struct {
        const char* line;
        const char* logged;
    } cases[] = {
        {"*85#1234#\r\n", "*85#****#\r\n"},
        {"*86#12345678#\r\n", "*86#****#\r\n"},
        {"*40#80962#\r\n", "*40#****#\r\n"},
        {"*49#11111#", "*49#****#"},
        {"*DX,85,1234,ACK", "*DX,85,****,ACK"},
        {"*DX,43,99999,INV", "*DX,43,****,INV"},
        {"xx*DX,86,28461937,ACK", "xx*DX,86,****,ACK"},
        {"*85##\r\n", "*85##\r\n"},
        {"*DX,85,,NAK", "*DX,85,,NAK"},
        {"*51#0123#\r\n", "*51#0123#\r\n"},
        {"*DX,51,0123,ACK", "*DX,51,0123,ACK"},
        {"*DX,50,7,ACK", "*DX,50,7,ACK"},
        {"*8#5#", "*8#5#"},
        {"$V2,PONG,0,1,V3C", "$V2,PONG,0,1,V3C"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskSecrets(c.line), c.logged) << c.line;
}

TEST(DX10DialectTest, TheMainWindowsLogRulesTakeTheMaskOnce) {
    recorder::AddSecretMask(&MaskSecrets);
    recorder::AddSecretMask(&MaskSecrets);
    EXPECT_EQ(recorder::LoggedCommandText("*85#1234#\r\n").value_or(""), "*85#****#\r\n");
    EXPECT_EQ(recorder::MaskSecrets("*DX,86,12345678,ACK"), "*DX,86,****,ACK");
    EXPECT_EQ(recorder::MaskSecrets("*DX,29,30071,ACK"), "*DX,29,30071,ACK");
}

TEST(DX10DialectTest, ProfileKeysCoverTheTableAndMarkTheSecrets) {
    std::set<std::string> secret;
    for (const ProfileKey& k : ProfileKeys())
        if (k.secret) secret.insert(k.key);
    // Twelve equals the ten table codes 40 to 49 plus 85 and 86.
    EXPECT_EQ(secret.size(), 12u);
    EXPECT_TRUE(secret.count("SIMPIN1"));
    EXPECT_TRUE(secret.count("SIMPUK"));
    EXPECT_TRUE(secret.count("SetCallerPin_0"));
    EXPECT_TRUE(secret.count("SetCallerPIN_9"));
    for (const ProfileKey& k : ProfileKeys())
        if (k.secret) {
            EXPECT_TRUE(k.textDefault.empty()) << k.key;
        }
    EXPECT_EQ(ProfileKeys().size(), 40u);
}

}  // namespace
