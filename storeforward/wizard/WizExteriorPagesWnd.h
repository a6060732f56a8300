#pragma once
// The welcome and completion pages both wizards share in form: exterior
// pages beside the watermark. The welcome page's title gets the wizards'
// title font; the completion page lists the sheet's summary lines, each
// behind a glyph, and hides the glyphs of the lines it does not hold.
#include "storeforward/wizard/ItemWizardWnd.h"

class CWizWelcomePage : public CItemWizardPage {
public:
    CWizWelcomePage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId, int subtitleId);
    void OnInitPage() override;
};

class CWizCompletionPage : public CItemWizardPage {
public:
    static constexpr int kLines = 6;

    CWizCompletionPage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId, int subtitleId);
    void OnInitPage() override;
    void OnSetActive() override;

private:
    void ShowSummary();
};

class CColourStatic;

// The title of the wizards' exterior pages: 12-point bold in the face the
// language library names.
void SetWizardTitleFont(CColourStatic* title);
