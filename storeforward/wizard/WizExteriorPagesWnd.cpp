#include "storeforward/wizard/WizExteriorPagesWnd.h"

#include <wx/font.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "language/ids.h"
#include "platform/WxResources.h"

wxFont WizardTitleFont() {
    return wxFont(wxFontInfo(12).Bold().FaceName(platform::ResString(ids::IDS_WIZ_TITLE_FONT)));
}

CWizWelcomePage::CWizWelcomePage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId,
                                 int subtitleId)
    : CItemWizardPage(sheet, templateId, captionId, titleId, subtitleId, true) {}

void CWizWelcomePage::OnInitPage() {
    if (auto* title = Control<wxStaticText>(ids::IDC_WIZ_WELCOME_TITLE))
        SetLabelFont(title, WizardTitleFont());
    Layout();
}

CWizCompletionPage::CWizCompletionPage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId,
                                       int subtitleId)
    : CItemWizardPage(sheet, templateId, captionId, titleId, subtitleId, true) {}

void CWizCompletionPage::OnInitPage() {
    if (auto* title = Control<wxStaticText>(ids::IDC_WIZ_COMPLETION_TITLE))
        SetLabelFont(title, WizardTitleFont());
    // The glyphs' own symbol face is not found everywhere: the default face
    // at their size shows the template's glyph.
    for (int k = 0; k < kLines; ++k)
        if (auto* glyph = Control<wxStaticText>(ids::IDC_WIZ_SUMMARY_GLYPH[k]))
            SetLabelFont(glyph, wxFont(wxFontInfo(11)));
    ShowSummary();
}

void CWizCompletionPage::OnSetActive() {
    CItemWizardPage::OnSetActive();
    ShowSummary();
}

void CWizCompletionPage::ShowSummary() {
    const std::vector<std::string> lines = GetSheet()->GetSummaryLines();
    for (int k = 0; k < kLines; ++k) {
        const bool held = static_cast<size_t>(k) < lines.size();
        if (auto* glyph = Control<wxStaticText>(ids::IDC_WIZ_SUMMARY_GLYPH[k]))
            glyph->Show(held);
        if (auto* text = Control<wxStaticText>(ids::IDC_WIZ_SUMMARY_TEXT[k]))
            text->SetLabel(held ? wxString::FromUTF8(lines[static_cast<size_t>(k)]) : wxString());
    }
    if (Content())
        Content()->Layout();
}
