#pragma once
// The advanced settings of the PX1 unit as its grid shows them: five
// categories, each a few rows that edit one advanced value each, with the
// kind of cell, its label and its description; and the rule for a value
// typed into a cell.
#include <span>
#include <string>
#include <vector>

#include "storeforward/px1/PX1Settings.h"

namespace px1 {

enum class PX1CellKind { Text, Password, Number, Choice };

struct PX1AdvancedRow {
    int labelId;
    int slot;
    PX1CellKind kind;
    int descriptionId;
};

struct PX1AdvancedCategory {
    int nameId;
    std::span<const PX1AdvancedRow> rows;
};

enum PX1AdvancedCategoryIndex : int { CategoryFtp = 0, CategoryPpp, CategorySegSize, CategoryNot, CategoryVlt };

// In the order of the category list.
std::span<const PX1AdvancedCategory> AdvancedCategories();
// The options of a choice row: the segment sizes, or the texts of the two
// notification choices (they are the words the unit is sent).
std::vector<std::string> AdvancedChoices(int slot);
// The description of a grid row (1 the first value row) of a category; 0
// for none.
int AdvancedDescription(int category, int row);
// Whether text may stand in a slot: nothing that could end a field or the
// line, not too long; a voltage empty or from 0 to 25.5 ('.' or ','); a
// port digits.
bool IsAcceptableAdvancedValue(int slot, const std::string& text);
// Tells the user that the value labelled labelId cannot go to the unit.
void ShowValueRefused(int labelId, int captionId);

}  // namespace px1
