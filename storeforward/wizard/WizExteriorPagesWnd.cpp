/*
 * Prepares the first and last pages of a wizard. Fonts are set once in OnInitPage, while the
 * completion page reads the sheet's summary lines again at each activation. Controls are looked up
 * by id, and one that the template lacks is passed over.
 */
#include "storeforward/wizard/WizExteriorPagesWnd.h"

#include <wx/panel.h>
#include <wx/stattext.h>

#include "controls/ColourStaticCtrl.h"
#include "language/ids.h"
#include "platform/WxResources.h"

void SetWizardTitleFont(CColourStatic* title) {
    if (title)
        title->SetTextFont(12, platform::ResString(ids::IDS_WIZ_TITLE_FONT), 1, false);
}

CWizWelcomePage::CWizWelcomePage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId,
                                 int subtitleId)
    : CItemWizardPage(sheet, templateId, captionId, titleId, subtitleId, true) {}

void CWizWelcomePage::OnInitPage() {
    SetWizardTitleFont(Control<CColourStatic>(ids::IDC_WIZ_WELCOME_TITLE));
    // The new font changes the title's size, so the page is laid out again.
    Layout();
}

CWizCompletionPage::CWizCompletionPage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId,
                                       int subtitleId)
    : CItemWizardPage(sheet, templateId, captionId, titleId, subtitleId, true) {}

void CWizCompletionPage::OnInitPage() {
    SetWizardTitleFont(Control<CColourStatic>(ids::IDC_WIZ_COMPLETION_TITLE));
    // The glyphs' own symbol face is not found everywhere: the default face
    // at their size shows the template's glyph.
    for (int k = 0; k < kLines; ++k)
        if (auto* glyph = Control<CColourStatic>(ids::IDC_WIZ_SUMMARY_GLYPH[k]))
            glyph->SetTextFont(11, wxString(), 0, false);
    ShowSummary();
}

// The lines are added while the wizard runs, after OnInitPage, so the list has to be filled again
// here.
void CWizCompletionPage::OnSetActive() {
    CItemWizardPage::OnSetActive();
    ShowSummary();
}

void CWizCompletionPage::ShowSummary() {
    const std::vector<std::string> lines = GetSheet()->GetSummaryLines();
    for (int k = 0; k < kLines; ++k) {
        // With two lines held, rows 0 and 1 are shown; rows 2 to 5 lose their glyph and have their
        // text emptied, which clears lines dropped by going back.
        const bool held = static_cast<size_t>(k) < lines.size();
        if (auto* glyph = Control<CColourStatic>(ids::IDC_WIZ_SUMMARY_GLYPH[k]))
            glyph->Show(held);
        if (auto* text = Control<wxStaticText>(ids::IDC_WIZ_SUMMARY_TEXT[k]))
            text->SetLabel(held ? wxString::FromUTF8(lines[static_cast<size_t>(k)]) : wxString());
    }
    if (Content())
        Content()->Layout();
}
