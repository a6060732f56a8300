/*
 * Pins down how a PIN is answered: the challenge yields an ordering of the ten digits, the index
 * picks four of them, and each picked digit together with the PIN digit at the same place selects
 * an entry of a 100-digit table. Two artificial tables isolate the row and the column half of that
 * lookup, and the recorder simulator is the reference for the real table. The rest covers which
 * typed or stored PINs are accepted.
 */
#include "recorder/dialect/PinResponse.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sim/recorder/RecorderSim.h"

namespace {

using recorder::MakeResponse;

// Entry [p][q] is p: the response spells the ordering characters the index picks.
std::string RowTable() {
    std::string t;
    // Ten copies of each digit in turn, so the entry at 10 * p + q is p whatever q is.
    for (char p = '0'; p <= '9'; ++p) t += std::string(10, p);
    return t;
}

TEST(PinResponseTest, TheChallengeOrdersTheDigits) {
    // Digits come in the order of their first appearance, repeats dropped: 3, 7, 1, 4. The missing
    // ones follow in ascending order: 0, 2, 5, 6, 8, 9.
    EXPECT_EQ(recorder::ChallengeOrdering("33714"), "3714025689");
    EXPECT_EQ(recorder::ChallengeOrdering("99999"), "9012345678");
    // Only the first five characters order.
    EXPECT_EQ(recorder::ChallengeOrdering("1234567"), "1234506789");
    EXPECT_EQ(recorder::ChallengeOrdering("7"), "7012345689");
}

TEST(PinResponseTest, ResponseLooksUpTheOrderingAndThePinDigit) {
    const std::string rows = RowTable();
    // Index 0123 takes the first four characters of 3714025689. With this table the PIN digit has
    // no influence.
    EXPECT_EQ(MakeResponse("33714", "0123", "5555", rows), "3714");
    EXPECT_EQ(MakeResponse("33714", "4567", "5555", rows), "0256");
    // Four equal index digits take one ordering character four times.
    EXPECT_EQ(MakeResponse("33714", "5555", "1234", rows), "2222");
    // Entry [p][q] is q: the response is the PIN whatever the challenge.
    std::string columns;
    // Ten identical rows, so the entry depends on the PIN digit alone.
    for (int p = 0; p < 10; ++p) columns += "0123456789";
    EXPECT_EQ(MakeResponse("33714", "9081", "2468", columns), "2468");
    // The recorder simulator answers the same.
    const std::string& table = recorder::PinDigitTable();
    // The indexes mix repeated and distinct digits. The expected answers are computed, not written
    // out, so they follow a change of the table.
    for (const char* index : {"0000", "1379", "4092", "9999"})
        EXPECT_EQ(MakeResponse("01234", index, "6193", table), sim::RecorderSim::PinResponse("01234", index, "6193", table))
            << index;
}

TEST(PinResponseTest, NothingAnswersAChallengeOrPinThatIsNotDigits) {
    const std::string rows = RowTable();
    const struct { const char* id; const char* index; const char* pin; } refused[] = {
        {"33714", "12a4", "1234"}, {"33714", "123", "1234"},   {"33714", "12345", "1234"}, {"33714", "", "1234"},
        {"33714", "-123", "1234"}, {"V3-01", "1234", "1234"}, {"3371x", "1234", "1234"},  {"", "1234", "1234"},
        {"33714", "1234", "12a4"}, {"33714", "1234", "123"},  {"33714", "1234", "12345"},
    };
    // An empty string is the refusal for a bad challenge, index or PIN alike.
    for (const auto& c : refused) EXPECT_EQ(MakeResponse(c.id, c.index, c.pin, rows), "") << c.id << " " << c.index;
    // Characters past the fifth do not order, so they need not be digits.
    EXPECT_TRUE(recorder::IsWellFormedChallenge("33714-V3", "0123"));
    // A table that is not 100 digits gives nothing.
    EXPECT_EQ(MakeResponse("33714", "0123", "1234", "0123456789"), "");
    // Still 100 characters long, so it is the content and not the length that is refused here.
    EXPECT_EQ(MakeResponse("33714", "0123", "1234", rows.substr(1) + "x"), "");
}

TEST(PinResponseTest, BuildTableIsTenRowsOfTenDigits) {
    const std::string& table = recorder::PinDigitTable();
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(table.find_first_not_of("0123456789"), std::string::npos);
}

TEST(PinResponseTest, DigitFilterCutsAtTheFirstCharacterTheFirmwareDoesNotTake) {
    // Without the extended flag 0 is not taken and ends the text: "120" keeps "12". A fifth digit
    // is cut off in either mode.
    const struct { const char* typed; bool extended; const char* kept; } cases[] = {
        {"120", false, "12"}, {"120", true, "120"}, {"12a4", false, "12"}, {"12a4", true, "12"},
        {"12345", true, "1234"}, {"0", false, ""}, {" 12", true, ""}, {"9999", false, "9999"},
    };
    for (const auto& c : cases) EXPECT_EQ(recorder::FilterPinText(c.typed, c.extended), c.kept) << c.typed;
}

TEST(PinResponseTest, CompletePinsAndTheDefaultPinSetting) {
    // Spaces around the PIN are ignored, but one inside it makes it incomplete.
    EXPECT_TRUE(recorder::IsCompletePin(" 1234 ", false));
    EXPECT_FALSE(recorder::IsCompletePin("12 4", true));
    EXPECT_FALSE(recorder::IsCompletePin("1230", false));
    EXPECT_TRUE(recorder::IsCompletePin("1230", true));
    EXPECT_FALSE(recorder::IsCompletePin("123", true));
    // A setting that is not four digits after trimming falls back to the built-in default.
    EXPECT_EQ(recorder::DefaultPinFromSetting(""), "6193");
    EXPECT_EQ(recorder::DefaultPinFromSetting("12345"), "6193");
    EXPECT_EQ(recorder::DefaultPinFromSetting("12a4"), "6193");
    EXPECT_EQ(recorder::DefaultPinFromSetting(" 4321 "), "4321");
    std::string secret = "2468";
    recorder::WipeSecret(secret);
    EXPECT_TRUE(secret.empty());
}

}  // namespace
