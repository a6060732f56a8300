// Password edits are masked whatever the template says, and give up their
// text when read.
#include "common/PasswordEditWindow.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

#include "tests/common/WxGuiEnvironment.h"

namespace {

// The replacement takes over the identifier, the other style flags and the place in the sizer.
// Look the edit up again or use the returned pointer afterwards, since the identifier no longer
// leads to the plain one.
TEST(PasswordEditWindowTest, PlainEditFromATemplateIsReplacedByAMaskedOne) {
    wxDialog dlg(nullptr, wxID_ANY, "t");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* plain = new wxTextCtrl(&dlg, 1216, "", wxDefaultPosition, wxSize(200, -1), wxTE_PROCESS_ENTER);
    sizer->Add(plain);
    dlg.SetSizer(sizer);
    wxTextCtrl* masked = MaskedPasswordEdit(&dlg, 1216);
    ASSERT_NE(masked, nullptr);
    EXPECT_TRUE(masked->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(masked->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(dlg.FindWindow(1216), masked);
    EXPECT_EQ(masked->GetContainingSizer(), sizer);
    // A masked one stays as it is.
    EXPECT_EQ(MaskedPasswordEdit(&dlg, 1216), masked);
    // An identifier that no child has gives null.
    EXPECT_EQ(MaskedPasswordEdit(&dlg, 9999), nullptr);
}

TEST(PasswordEditWindowTest, ReadingEmptiesTheEdit) {
    wxDialog dlg(nullptr, wxID_ANY, "t");
    auto* edit = new wxTextCtrl(&dlg, 1205, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    edit->SetValue(wxString::FromUTF8("Grüße \xF0\x9F\x94\x91"));
    // The second argument decides whether the edit is emptied; false leaves the text for the next
    // read.
    SecretText kept = TakePasswordText(edit, false);
    EXPECT_FALSE(edit->IsEmpty());
    const SecretText taken = TakePasswordText(edit, true);
    EXPECT_TRUE(edit->IsEmpty());
    EXPECT_TRUE(kept == taken);
    // Units are UTF-16, so the last character, beyond U+FFFF, takes two of them: D83D DD11.
    EXPECT_EQ(taken.Units(), u"Gr\u00FC\u00DFe \U0001F511");
    EXPECT_TRUE(TakePasswordText(nullptr, true).empty());
}

}  // namespace
