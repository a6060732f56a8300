#include "storeforward/receiver/SnfTabPageWnd.h"

#include <wx/font.h>
#include <wx/stattext.h>

#include "language/ids.h"
#include "platform/WxResources.h"

namespace {

const wxColour kTitleBackground(0x71, 0x6F, 0x64);

}  // namespace

bool CSnfTabPage::CreatePage(wxWindow* parent) {
    bool loaded = m_templateId > 0 && platform::LoadPanelTemplate(this, parent, m_templateId);
    if (!loaded && !wxPanel::Create(parent, wxID_ANY)) return false;
    OnInitPage(loaded);
    return true;
}

wxWindow* CSnfTabPage::SetUpTitle(const wxString& text) {
    wxWindow* title = FindWindow(ids::IDC_SNF_PAGE_TITLE);
    if (!title) title = new wxStaticText(this, ids::IDC_SNF_PAGE_TITLE, text);
    title->SetBackgroundColour(kTitleBackground);
    title->SetForegroundColour(*wxWHITE);
    wxFont font(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS));
    font.SetNumericWeight(500);
    title->SetFont(font);
    return title;
}
