#pragma once
// The wizards' common frame on wxWizard: a sheet that keeps its pages in
// order, the way taken through them and up to six summary lines for the
// completion page, and a page that loads its template under a header band
// (title, subtitle, header bitmap) or, as an exterior page, beside the
// watermark, and sets the buttons by its place: Next on the first page,
// Back and Next in between, Finish alone on the last.
//
// A page's OnWizardNext and OnWizardBack answer the template id of the page
// to go to, 0 for the neighbouring page (Back: the page the way came from),
// or -1 to stay.
#include <string>
#include <vector>

#include <wx/wizard.h>

#include "storeforward/wizard/WizardPath.h"
#include "storeforward/wizard/WizardSummary.h"

class CItemWizardPage;
class wxButton;
class wxPanel;

class CItemWizardSheet : public wxWizard {
public:
    // The buttons a page asks for; those not named are disabled.
    enum WizardButtons : int { WizBack = 0x1, WizNext = 0x2, WizFinish = 0x4 };

    CItemWizardSheet(int captionId, wxWindow* parent, int watermarkId, int headerId);
    ~CItemWizardSheet() override;

    // Pages are made with this sheet as their parent and join its order here.
    void AddPage(CItemWizardPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CItemWizardPage* GetPage(int index) const;
    int GetPageIndex(const wxWizardPage* page) const;
    CItemWizardPage* PageByTemplate(int templateId) const;
    CItemWizardPage* GetActivePage() const;

    // Refused (false) when six lines are held already. A line belongs to
    // the active page: going back to it or past it takes the line away.
    bool AddSummaryLine(const std::string& line);
    std::vector<std::string> GetSummaryLines() const { return m_summary.Lines(); }

    // Shows the first page and runs the sheet modally (through the prompt
    // service, which tests script). IDOK when it was finished.
    int DoModal();
    // The first page is shown; DoModal does this itself.
    bool Start();
    bool Finished() const { return m_finished; }

    void SetWizardButtons(int buttons);
    wxButton* BackButton() const;
    wxButton* NextButton() const;
    wxButton* CancelButton() const;

    const wizard::WizardPath& Path() const { return m_path; }
    // Whether the page stands on the way from the first page to the active one.
    bool Travelled(const wxWizardPage* page) const { return m_path.Travelled(GetPageIndex(page)); }

    int WatermarkId() const { return m_watermarkId; }
    int HeaderId() const { return m_headerId; }

    bool ShowPage(wxWizardPage* page, bool goingForward = true) override;
    // The neighbour in sheet order (none from the last page), and the page
    // Back leads to from the active page.
    wxWizardPage* NextPageOf(const wxWizardPage* page) const;
    wxWizardPage* PrevPageOf(const wxWizardPage* page) const;

protected:
    // Called once, before the first page is shown: the sheet's own start.
    virtual void OnInitDialog();

private:
    void OnNext(wxCommandEvent& event);
    void OnBack(wxCommandEvent& event);
    void OnFinished(wxWizardEvent& event);
    wxWizardPage* Resolve(int answer, bool forward) const;

    std::vector<CItemWizardPage*> m_pages;
    wizard::WizardPath m_path;
    wizard::WizardSummary m_summary;
    wxString m_caption;
    int m_watermarkId;
    int m_headerId;
    bool m_begun = false;
    bool m_finished = false;
};

class CItemWizardPage : public wxWizardPage {
public:
    // Exterior pages (welcome and completion) have no header band. A
    // template id of 0 gives an empty page.
    CItemWizardPage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId, int subtitleId,
                    bool exterior = false);

    wxWizardPage* GetPrev() const override;
    wxWizardPage* GetNext() const override;

    int TemplateId() const { return m_templateId; }
    bool IsExterior() const { return m_exterior; }
    CItemWizardSheet* GetSheet() const { return m_sheet; }
    wxString Caption() const;
    wxString HeaderTitle() const;
    wxString HeaderSubtitle() const;
    // The page's template; controls are found in it by their ids.
    wxPanel* Content() const { return m_content; }
    template <typename T>
    T* Control(int id) const {
        return m_content ? dynamic_cast<T*>(m_content->FindWindow(id)) : nullptr;
    }

    virtual int OnWizardNext() { return 0; }
    virtual int OnWizardBack() { return 0; }
    // The page became active: the buttons by its place. Pages that
    // override it call it first.
    virtual void OnSetActive();
    // The sheet starts: once, before any page is shown.
    virtual void OnInitPage() {}

private:
    void BuildHeader(wxWindow* into);

    CItemWizardSheet* m_sheet;
    int m_templateId;
    int m_captionId;
    int m_titleId;
    int m_subtitleId;
    bool m_exterior;
    wxPanel* m_content = nullptr;
};
