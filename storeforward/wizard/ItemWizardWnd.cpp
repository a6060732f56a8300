/*
 * Runs a wizard whose pages decide where the buttons lead. Start initialises the pages and shows
 * the first; from then on OnNext and OnBack ask the active page for an answer, Resolve turns it
 * into a page by way of the path, and ShowPage makes the move and records it. The path is the
 * shared state: the neighbours wxWizard asks for, the Back button and the dropping of summary
 * lines are settled from it. Pages have to be added before Start, since AddPage ignores later
 * ones.
 */
#include "storeforward/wizard/ItemWizardWnd.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "controls/WxControlsXmlHandler.h"
#include "platform/Prompt.h"
#include "platform/WxResources.h"

namespace {

void SetLabelFont(wxStaticText* label, const wxFont& font) {
    label->SetFont(font);
    // The label keeps the size it had in the old font unless told.
    const wxSize text = label->GetTextExtent(label->GetLabel());
    label->SetMinSize(wxSize(text.x + 2, text.y));
    label->InvalidateBestSize();
}

}  // namespace

// The base class is built first, so GetTitle already returns the caption. The copy is needed
// because ShowPage overwrites the title, and goes back to this one for a page without a caption.
CItemWizardSheet::CItemWizardSheet(int captionId, wxWindow* parent, int watermarkId, int headerId)
    : wxWizard(parent, wxID_ANY, platform::ResString(static_cast<uint32_t>(captionId))),
      m_caption(GetTitle()),
      m_watermarkId(watermarkId),
      m_headerId(headerId) {
    // Ahead of the wizard's own handler, so that a page's answer decides
    // where the buttons lead.
    Bind(wxEVT_BUTTON, &CItemWizardSheet::OnNext, this, wxID_FORWARD);
    Bind(wxEVT_BUTTON, &CItemWizardSheet::OnBack, this, wxID_BACKWARD);
    Bind(wxEVT_WIZARD_FINISHED, &CItemWizardSheet::OnFinished, this);
}

CItemWizardSheet::~CItemWizardSheet() = default;

// The sheet keeps a bare pointer; the page is its child window and is deleted with it. Setting the
// count clears the path, which does no harm before Start.
void CItemWizardSheet::AddPage(CItemWizardPage* page) {
    if (!page || m_begun)
        return;
    m_pages.push_back(page);
    m_path.SetPageCount(GetPageCount());
}

CItemWizardPage* CItemWizardSheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

// Answers -1 for null and for a page that was not added, which GetPage in turn maps to null.
int CItemWizardSheet::GetPageIndex(const wxWizardPage* page) const {
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == page)
            return static_cast<int>(i);
    return -1;
}

CItemWizardPage* CItemWizardSheet::PageByTemplate(int templateId) const {
    for (CItemWizardPage* p : m_pages)
        if (p->TemplateId() == templateId)
            return p;
    return nullptr;
}

CItemWizardPage* CItemWizardSheet::GetActivePage() const { return dynamic_cast<CItemWizardPage*>(GetCurrentPage()); }

// A line added from OnWizardNext belongs to the page being left, as the path has not moved yet.
// Before Start the page is -1, and such a line survives going back.
bool CItemWizardSheet::AddSummaryLine(const std::string& line) { return m_summary.Add(line, m_path.Current()); }

void CItemWizardSheet::OnInitDialog() {
    if (wxWindow* help = FindWindow(wxID_HELP))
        help->Hide();
    for (CItemWizardPage* p : m_pages)
        p->OnInitPage();
}

bool CItemWizardSheet::Start() {
    if (m_pages.empty())
        return false;
    if (m_begun)
        return true;
    // Set before OnInitDialog, so that AddPage called from a page's OnInitPage is refused and
    // cannot change m_pages during the loop.
    m_begun = true;
    // Run as a modal sheet even when a scripted prompt runs it: finishing or
    // cancelling hides the sheet and leaves its deletion to the caller.
    m_wasModal = true;
    OnInitDialog();
    // Every page reachable by Next is measured, so the sheet fits the largest.
    GetPageAreaSizer()->Add(m_pages.front());
    m_firstpage = m_pages.front();
    return ShowPage(m_pages.front(), true);
}

int CItemWizardSheet::DoModal() {
    // The first page is shown before the prompt service is called, so a scripted run finds the
    // wizard already standing on it.
    if (!Start())
        return platform::IDCANCEL;
    return platform::GetPrompt().RunDialog(m_caption.utf8_string(), [this] {
        return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
    });
}

wxButton* CItemWizardSheet::BackButton() const { return dynamic_cast<wxButton*>(FindWindow(wxID_BACKWARD)); }
wxButton* CItemWizardSheet::NextButton() const { return dynamic_cast<wxButton*>(FindWindow(wxID_FORWARD)); }
wxButton* CItemWizardSheet::CancelButton() const { return dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL)); }

// Next and Finish are one button with two labels. WizFinish alone (4) disables Back (4 & 1 is 0)
// and enables the forward button under its finish label.
void CItemWizardSheet::SetWizardButtons(int buttons) {
    if (wxButton* back = BackButton())
        back->Enable((buttons & WizBack) != 0);
    if (wxButton* next = NextButton()) {
        const wxString& label = (buttons & WizFinish) ? m_finishLabel : m_nextLabel;
        if (!label.empty() && next->GetLabel() != label)
            next->SetLabel(label);
        next->Enable((buttons & (WizNext | WizFinish)) != 0);
    }
}

// Goes by sheet order and not by the path, so wxWizard can walk the pages to measure them before
// the path has started.
wxWizardPage* CItemWizardSheet::NextPageOf(const wxWizardPage* page) const {
    const int index = GetPageIndex(page);
    if (index < 0 || m_path.IsLast(index))
        return nullptr;
    return GetPage(index + 1);
}

wxWizardPage* CItemWizardSheet::PrevPageOf(const wxWizardPage* page) const {
    const int index = GetPageIndex(page);
    if (index < 0)
        return nullptr;
    // The active page follows the way taken: with the path 0, 2 after a jump, page 2 leads back to
    // 0 and not to 1. Other pages answer by sheet order.
    if (index == m_path.Current()) {
        const std::optional<int> back = m_path.BackTarget();
        return back ? GetPage(*back) : nullptr;
    }
    if (index == 0 || m_path.IsLast(index))
        return nullptr;
    return GetPage(index - 1);
}

// An answer of 0 or an id that no page has leaves jumpIndex at -1, which the path takes as the
// neighbour. Null means there is nowhere to go.
wxWizardPage* CItemWizardSheet::Resolve(int answer, bool forward) const {
    const CItemWizardPage* jump = answer > 0 ? PageByTemplate(answer) : nullptr;
    const int jumpIndex = jump ? GetPageIndex(jump) : -1;
    const std::optional<int> target = forward ? m_path.NextTarget(jumpIndex) : m_path.BackTarget(jumpIndex);
    return target ? GetPage(*target) : nullptr;
}

// The event is not skipped, so wxWizard's own button handler does not run and move a second time.
void CItemWizardSheet::OnNext(wxCommandEvent&) {
    CItemWizardPage* page = GetActivePage();
    if (!page)
        return;
    const int answer = page->OnWizardNext();
    if (answer == -1)
        return;
    // From the last page Resolve gives null, and passing null on is what makes wxWizard finish.
    ShowPage(Resolve(answer, true), true);
}

void CItemWizardSheet::OnBack(wxCommandEvent&) {
    CItemWizardPage* page = GetActivePage();
    if (!page)
        return;
    const int answer = page->OnWizardBack();
    if (answer == -1)
        return;
    // Null must not reach ShowPage here: it would finish the wizard instead of staying.
    if (wxWizardPage* target = Resolve(answer, false))
        ShowPage(target, false);
}

bool CItemWizardSheet::ShowPage(wxWizardPage* page, bool goingForward) {
    // The way is updated first: the wizard asks the new page for its
    // neighbours while it shows it.
    const wizard::WizardPath before = m_path;
    const int to = GetPageIndex(page);
    if (page) {
        if (!GetCurrentPage())
            m_path.Start(to);
        else if (goingForward)
            m_path.MovedForward(to);
        else
            m_path.MovedBack(to);
    }
    // The base refuses when a handler vetoes the page change. The path is then put back, and
    // title, summary and buttons stay as they were.
    if (!wxWizard::ShowPage(page, goingForward)) {
        m_path = before;
        return false;
    }
    auto* shown = dynamic_cast<CItemWizardPage*>(page);
    if (!shown)
        return true;
    // Going back from 3 to 2 on the path 0, 2, 3 drops the lines of 2 and 3 and keeps those of 0.
    // The target's own lines go too, since leaving it again can add them anew.
    if (!goingForward)
        m_summary.DropLines(to, [this](int p) { return !m_path.Travelled(p); });
    const wxString caption = shown->Caption();
    SetTitle(caption.empty() ? m_caption : caption);
    // Comes last, because the buttons depend on the updated path and wxWizard::ShowPage has set
    // them in its own way.
    shown->OnSetActive();
    return true;
}

void CItemWizardSheet::OnFinished(wxWizardEvent& event) {
    m_finished = true;
    event.Skip();
}

CItemWizardPage::CItemWizardPage(CItemWizardSheet* sheet, int templateId, int captionId, int titleId, int subtitleId,
                                 bool exterior)
    : wxWizardPage(sheet),
      m_sheet(sheet),
      m_templateId(templateId),
      m_captionId(captionId),
      m_titleId(titleId),
      m_subtitleId(subtitleId),
      m_exterior(exterior) {
    auto* sizer = new wxBoxSizer(exterior ? wxHORIZONTAL : wxVERTICAL);
    if (exterior) {
        const wxBitmap watermark = platform::LoadBitmap(sheet->WatermarkId());
        if (watermark.IsOk())
            sizer->Add(new wxStaticBitmap(this, wxID_ANY, watermark), 0, wxALIGN_TOP);
    } else {
        BuildHeader(this);
        sizer->Add(FindWindow("header"), 0, wxEXPAND);
        sizer->Add(new wxStaticLine(this), 0, wxEXPAND);
    }
    // The handlers have to be registered before the template is loaded, or its custom controls
    // could not be created.
    RegisterControlsXmlHandlers();
    // Left uncreated for the loader to fill in. If there is no template or loading fails, a plain
    // panel takes its place, so Content is not null after construction.
    m_content = new wxPanel;
    if (templateId <= 0 || !platform::LoadPanelTemplate(m_content, this, templateId)) {
        delete m_content;
        m_content = new wxPanel(this);
    }
    sizer->Add(m_content, 1, wxEXPAND | wxALL, 10);
    SetSizer(sizer);
}

void CItemWizardPage::BuildHeader(wxWindow* into) {
    auto* header = new wxPanel(into, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "header");
    // Background and text colours are both fixed, so a dark desktop theme cannot put light text on
    // the white band.
    header->SetBackgroundColour(*wxWHITE);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(header, wxID_ANY, HeaderTitle(), wxDefaultPosition, wxDefaultSize, 0, "title");
    SetLabelFont(title, title->GetFont().Bold());
    title->SetForegroundColour(*wxBLACK);
    auto* subtitle =
        new wxStaticText(header, wxID_ANY, HeaderSubtitle(), wxDefaultPosition, wxDefaultSize, 0, "subtitle");
    subtitle->SetForegroundColour(*wxBLACK);
    texts->Add(title, 0, wxLEFT | wxTOP, 10);
    texts->Add(subtitle, 0, wxLEFT | wxTOP | wxBOTTOM, 20);
    row->Add(texts, 1, wxEXPAND | wxLEFT, 6);
    const wxBitmap bitmap = platform::LoadBitmap(m_sheet->HeaderId());
    if (bitmap.IsOk())
        row->Add(new wxStaticBitmap(header, wxID_ANY, bitmap), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    header->SetSizer(row);
}

wxString CItemWizardPage::Caption() const { return platform::ResString(static_cast<uint32_t>(m_captionId)); }
wxString CItemWizardPage::HeaderTitle() const { return platform::ResString(static_cast<uint32_t>(m_titleId)); }
wxString CItemWizardPage::HeaderSubtitle() const { return platform::ResString(static_cast<uint32_t>(m_subtitleId)); }

wxWizardPage* CItemWizardPage::GetPrev() const { return m_sheet->PrevPageOf(this); }
wxWizardPage* CItemWizardPage::GetNext() const { return m_sheet->NextPageOf(this); }

// With five pages passed in order, page 0 gets Next, page 2 gets Back and Next, and page 4 gets
// Finish alone. A single page counts as the last.
void CItemWizardPage::OnSetActive() {
    const int index = m_sheet->GetPageIndex(this);
    const bool last = index == m_sheet->GetPageCount() - 1;
    int buttons = last ? CItemWizardSheet::WizFinish : CItemWizardSheet::WizNext;
    if (!last && m_sheet->Path().HasBack())
        buttons |= CItemWizardSheet::WizBack;
    m_sheet->SetWizardButtons(buttons);
}
