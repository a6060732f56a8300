// The advanced settings' categories: every slot sent by the advanced lines
// is edited by exactly one row, passwords in password cells, and the rule
// for a typed value.
#include "storeforward/px1/PX1AdvancedCategories.h"

#include <gtest/gtest.h>

#include <set>

#include "language/ids.h"

namespace {

using namespace px1;

TEST(PX1AdvancedCategoriesTest, EveryValueTheUnitIsSentHasOneRow) {
    // A multiset keeps duplicates, so a slot edited by two rows fails the comparison below, where
    // a plain set would hide it.
    std::multiset<int> slots;
    for (const PX1AdvancedCategory& c : AdvancedCategories())
        for (const PX1AdvancedRow& r : c.rows) {
            slots.insert(r.slot);
            // The equality works both ways: a password shown in an ordinary cell fails, and so
            // does a password cell on another slot.
            EXPECT_EQ(r.kind == PX1CellKind::Password, r.slot == kPX1FtpPasswordSlot || r.slot == kPX1PppPasswordSlot)
                << r.slot;
        }
    EXPECT_EQ(slots, (std::multiset<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(AdvancedCategories()[CategoryFtp].nameId, ids::IDS_PX1ADV_CAT_FTP);
    EXPECT_EQ(AdvancedCategories()[CategoryVlt].rows[0].slot, 0);
    EXPECT_EQ(AdvancedChoices(9), (std::vector<std::string>{"5", "10", "20", "50"}));
    EXPECT_EQ(AdvancedChoices(11).size(), 2u);
}

// Rows count from 1 here, so row 5 of the FTP category maps to description 4. Row 0, a row past
// the end and an unknown category give 0 instead of a description.
TEST(PX1AdvancedCategoriesTest, RowDescriptions) {
    EXPECT_EQ(AdvancedDescription(CategoryFtp, 1), ids::IDS_PX1ADV_FTP_DESC[0]);
    EXPECT_EQ(AdvancedDescription(CategoryFtp, 5), ids::IDS_PX1ADV_FTP_DESC[4]);
    EXPECT_EQ(AdvancedDescription(CategoryPpp, 3), ids::IDS_PX1ADV_PPP_DESC[2]);
    EXPECT_EQ(AdvancedDescription(CategorySegSize, 1), ids::IDS_PX1ADV_SEGSIZE_DESC);
    EXPECT_EQ(AdvancedDescription(CategoryNot, 2), ids::IDS_PX1ADV_NOT_DESC[1]);
    EXPECT_EQ(AdvancedDescription(CategoryVlt, 1), ids::IDS_PX1ADV_VLT_DESC);
    EXPECT_EQ(AdvancedDescription(CategoryVlt, 2), 0);
    EXPECT_EQ(AdvancedDescription(CategoryFtp, 0), 0);
    EXPECT_EQ(AdvancedDescription(7, 1), 0);
}

// Text slots refuse commas, '$' and control characters but take empty text and bytes above 0x7F,
// up to 255 bytes. Slot 0 takes a voltage up to 25.5 with either decimal sign, and slot 4 takes
// digits without blanks or sign.
TEST(PX1AdvancedCategoriesTest, TypedValues) {
    const struct {
        int slot;
        std::string text;
        bool ok;
    } cases[] = {
        {1, "user", true},          {1, "", true},           {1, "us,er", false},       {1, "us$er", false},
        {2, "pa\rss", false},       {2, "pa\nss", false},    {2, "tab\there", false},   {2, "p\xC3\xA4ss", true},
        {3, std::string(255, 'h'), true}, {3, std::string(256, 'h'), false},
        {0, "", true},              {0, "12.5", true},       {0, "12,5", true},         {0, "25.5", true},
        {0, "25.6", false},         {0, "volts", false},     {4, "21", true},           {4, "", true},
        {4, "2 1", false},          {4, "-21", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAcceptableAdvancedValue(c.slot, c.text), c.ok) << c.slot << " " << c.text;
}

}  // namespace
