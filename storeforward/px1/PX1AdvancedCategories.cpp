/*
 * Describes the advanced settings as tables and holds the rules for their values. The slot number
 * ties the parts together: it is the index of a value in the settings, and it selects both the
 * options of a choice cell and the check for typed text. The grid dialog builds its rows from the
 * tables and asks IsAcceptableAdvancedValue before a cell changes.
 */
#include "storeforward/px1/PX1AdvancedCategories.h"

#include "common/CommandText.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "storeforward/px1/PX1Dialect.h"

namespace px1 {

namespace {

using K = PX1CellKind;

// Row order here is the order in the grid, while the slot says which value a row edits, so rows
// can move without changing where values are kept.
constexpr PX1AdvancedRow kFtp[] = {
    {ids::IDS_PX1ADV_FTP_LABEL[0], 1, K::Text, ids::IDS_PX1ADV_FTP_DESC[0]},
    {ids::IDS_PX1ADV_FTP_LABEL[1], kPX1FtpPasswordSlot, K::Password, ids::IDS_PX1ADV_FTP_DESC[1]},
    {ids::IDS_PX1ADV_FTP_LABEL[2], 3, K::Text, ids::IDS_PX1ADV_FTP_DESC[2]},
    {ids::IDS_PX1ADV_FTP_LABEL[3], 4, K::Number, ids::IDS_PX1ADV_FTP_DESC[3]},
    {ids::IDS_PX1ADV_FTP_LABEL[4], 5, K::Text, ids::IDS_PX1ADV_FTP_DESC[4]},
};
constexpr PX1AdvancedRow kPpp[] = {
    {ids::IDS_PX1ADV_PPP_LABEL[0], 6, K::Text, ids::IDS_PX1ADV_PPP_DESC[0]},
    {ids::IDS_PX1ADV_PPP_LABEL[1], kPX1PppPasswordSlot, K::Password, ids::IDS_PX1ADV_PPP_DESC[1]},
    {ids::IDS_PX1ADV_PPP_LABEL[2], 8, K::Text, ids::IDS_PX1ADV_PPP_DESC[2]},
};
constexpr PX1AdvancedRow kSegSize[] = {
    {ids::IDS_PX1ADV_SEGSIZE_LABEL, 9, K::Choice, ids::IDS_PX1ADV_SEGSIZE_DESC},
};
constexpr PX1AdvancedRow kNot[] = {
    {ids::IDS_PX1ADV_NOT_LABEL[0], 10, K::Text, ids::IDS_PX1ADV_NOT_DESC[0]},
    {ids::IDS_PX1ADV_NOT_LABEL[1], 11, K::Choice, ids::IDS_PX1ADV_NOT_DESC[1]},
};
constexpr PX1AdvancedRow kVlt[] = {
    {ids::IDS_PX1ADV_VLT_LABEL, 0, K::Text, ids::IDS_PX1ADV_VLT_DESC},
};

// A category is addressed by its position, so the order must match PX1AdvancedCategoryIndex. The
// spans refer to the static arrays above, which live as long as the program.
constexpr PX1AdvancedCategory kCategories[] = {
    {ids::IDS_PX1ADV_CAT_FTP, kFtp},     {ids::IDS_PX1ADV_CAT_PPP, kPpp}, {ids::IDS_PX1ADV_CAT_SEGSIZE, kSegSize},
    {ids::IDS_PX1ADV_CAT_NOT, kNot},     {ids::IDS_PX1ADV_CAT_VLT, kVlt},
};

constexpr double kMaxVolts = 25.5;

}  // namespace

std::span<const PX1AdvancedCategory> AdvancedCategories() { return kCategories; }

std::vector<std::string> AdvancedChoices(int slot) {
    // Slots 9 and 11 are the ones with choice cells; another slot gets an empty list.
    if (slot == 9) return {"5", "10", "20", "50"};
    if (slot == 11)
        return {platform::LoadResString(ids::IDS_PX1ADV_NOT_CHOICE[0]),
                platform::LoadResString(ids::IDS_PX1ADV_NOT_CHOICE[1])};
    return {};
}

int AdvancedDescription(int category, int row) {
    if (category < 0 || category >= static_cast<int>(std::size(kCategories))) return 0;
    const std::span<const PX1AdvancedRow> rows = kCategories[category].rows;
    // Rows count from 1 here and from 0 in the table. The first category has 5 rows, so row 5
    // reads index 4 and row 6 gives 0.
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row - 1)].descriptionId : 0;
}

bool IsAcceptableAdvancedValue(int slot, const std::string& text) {
    // The length is counted in bytes, so a UTF-8 letter outside ASCII uses up more than one.
    if (text.size() > kPX1MaxValue) return false;
    // The voltage goes out as tenths of a volt: a decimal comma is no separator there.
    if (slot == 0) {
        if (text.empty()) return true;
        const std::optional<std::string> deci = VoltsToDeciVolts(text);
        // The limit is compared in tenths: 25.5 V is 255 and passes, 25.6 V is 256 and does not.
        // Text that gives no number of tenths is refused.
        return deci && std::stod(*deci) <= kMaxVolts * 10;
    }
    if (!IsSafeCommandText(text, kDollarDialectSeparators)) return false;
    // An empty port also passes, as it holds no character that is not a digit.
    if (slot == 4) return text.find_first_not_of("0123456789") == std::string::npos;
    return true;
}

void ShowValueRefused(int labelId, int captionId) {
    // The text serves as a printf format with one string argument, so a translation must keep a
    // single %s and add no other conversion.
    const std::string format = platform::LoadFormatString(ids::IDS_PX1_VALUE_REFUSED, "%s", "The %s cannot go to the unit.");
    const std::string name = platform::LoadResString(static_cast<uint32_t>(labelId));
    platform::ShowMessage(platform::StrPrintf(format.c_str(), name.c_str()),
                          platform::LoadResString(static_cast<uint32_t>(captionId)),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace px1
