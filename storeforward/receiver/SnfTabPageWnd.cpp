/*
 * Creates a tab page's window and prepares its title control. CreateSnfPage makes the window first
 * and then calls the derived page's OnInitPage, because FindWindow can find controls only once the
 * window exists.
 */
#include "storeforward/receiver/SnfTabPageWnd.h"

#include <wx/font.h>

#include "controls/ColourStaticCtrl.h"
#include "language/ids.h"

namespace {

constexpr ColourRef kTitleBackground = 0x646F71;
constexpr ColourRef kTitleText = 0xFFFFFF;

}  // namespace

CSnfTabPage::CSnfTabPage(int templateId, const wxString& title, int iconId) : CRookTabPage(templateId) {
    SetTitle(title);
    if (iconId > 0) SetIconID(iconId);
}

bool CSnfTabPage::CreateSnfPage(wxWindow* parent) {
    if (!CreatePage(parent)) return false;
    OnInitPage();
    return true;
}

CColourStatic* CSnfTabPage::SetUpTitle(const wxString& text) {
    auto* title = wxDynamicCast(FindWindow(ids::IDC_SNF_PAGE_TITLE), CColourStatic);
    // The text is used only for a new control; one from the template keeps its own text.
    if (!title) title = new CColourStatic(this, ids::IDC_SNF_PAGE_TITLE, text);
    title->SetTextColour(kTitleText);
    title->SetBkColour(kTitleBackground);
    wxFont font(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS));
    font.SetNumericWeight(500);
    title->SetFont(font);
    return title;
}
