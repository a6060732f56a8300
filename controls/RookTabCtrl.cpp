/*
 * Runs a notebook whose pages build their own windows and bring a title and an icon. AddPage
 * creates the page's window, inserts the tab and then stores the icon in m_images. The tabs show
 * those icons only once AttachImageList has put that list on the notebook; pages may be added
 * before or after this. InitToolTips works on the pages present when it is called, so it belongs
 * after they have been added.
 */
#include "controls/RookTabCtrl.h"

#include <algorithm>

#include <wx/image.h>

#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

wxIMPLEMENT_DYNAMIC_CLASS(CRookTabCtrl, wxNotebook);

namespace {

// An icon that cannot be had still takes its place (empty), so that the
// images stay in tab order.
wxBitmap TabIcon(int id) {
    const int size = CRookTabCtrl::kIconSize;
    wxImage img;
    const wxIcon icon = platform::LoadIcon(id);
    if (icon.IsOk()) {
        wxBitmap bmp;
        bmp.CopyFromIcon(icon);
        img = bmp.ConvertToImage();
    }
    if (!img.IsOk()) {
        img.Create(size, size);
        img.InitAlpha();
        std::fill_n(img.GetAlpha(), static_cast<size_t>(size) * size, static_cast<unsigned char>(0));
    }
    if (img.GetWidth() != size || img.GetHeight() != size)
        img.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(img);
}

// Walks down through nested children as well. The control's id doubles as the string id; ids of 0
// or below, such as those wxWidgets assigns itself, are passed over.
void SetTips(wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
        const int id = child->GetId();
        if (id > 0 && platform::HasResString(static_cast<uint32_t>(id)))
            child->SetToolTip(platform::ResString(static_cast<uint32_t>(id)));
        SetTips(child);
    }
}

}  // namespace

bool CRookTabPage::CreatePage(wxWindow* parent) {
    if (m_templateId > 0 && platform::LoadPanelTemplate(this, parent, m_templateId))
        return true;
    return wxPanel::Create(parent, wxID_ANY);
}

CRookTabCtrl::CRookTabCtrl() : m_images(kIconSize, kIconSize, true, 8) {}

CRookTabCtrl::CRookTabCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxNotebook(parent, id, pos, size, style), m_images(kIconSize, kIconSize, true, 8) {}

CRookTabCtrl::~CRookTabCtrl() {
    // m_images is destroyed before the wxNotebook base, so the base must not be left pointing to
    // it.
    if (m_attached)
        SetImageList(m_previous);
}

void CRookTabCtrl::AttachImageList() {
    // The earlier list is noted on the first call only; a second call would otherwise record
    // m_images as the list to put back.
    if (!m_attached) {
        m_previous = GetImageList();
        m_attached = true;
    }
    SetImageList(&m_images);
    // Pages inserted before the attachment got image -1, so their indexes are set here.
    for (size_t i = 0; i < GetPageCount(); ++i)
        SetPageImage(i, static_cast<int>(i));
}

bool CRookTabCtrl::AddPage(int index, CRookTabPage* page, bool show) {
    if (!page)
        return false;
    const auto Fail = [&] {
        std::string text = platform::LoadResString(kIdsInsertFailed);
        if (text.empty())
            text = "The page could not be added:";
        platform::ShowMessage(platform::StrPrintf("%s %s", text.c_str(), page->GetTitle().utf8_string().c_str()),
                              platform::LoadResString(ids::IDS_APP_NAME), platform::MB_OK | platform::MB_ICONERROR);
        return false;
    };
    // An index equal to the page count is allowed and appends the tab.
    if (index < 0 || static_cast<size_t>(index) > GetPageCount())
        return Fail();
    // InsertPage needs a page that already has a window; one created beforehand is kept as it is.
    if (!page->GetHandle() && !page->CreatePage(this))
        return Fail();
    const int image = m_attached ? index : -1;
    // The notebook shows and hides its pages itself; a hidden page could
    // never be selected. Showing a page means selecting its tab.
    page->Show();
    if (!InsertPage(static_cast<size_t>(index), page, page->GetTitle(), show, image)) {
        page->Hide();
        return Fail();
    }
    // Added only after the insert succeeded, so a refused page leaves no image behind.
    m_images.Add(TabIcon(page->GetIconID()));
    return true;
}

void CRookTabCtrl::InitToolTips() {
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (wxWindow* page = GetPage(i))
            SetTips(page);
}

// With no current page the whole client area stands in, starting at 0,0.
wxRect CRookTabCtrl::GetPageRect() const {
    if (const wxWindow* page = GetCurrentPage())
        return page->GetRect();
    return wxRect(wxPoint(0, 0), GetClientSize());
}

int CRookTabCtrl::ResizePages() {
    const wxRect rect = GetPageRect();
    for (size_t i = 0; i < GetPageCount(); ++i)
        if (wxWindow* page = GetPage(i))
            page->SetSize(rect);
    return static_cast<int>(GetPageCount());
}

void CRookTabCtrl::RemoveAllPages() {
    if (!GetHandle())
        return;
    // Going from the end keeps the remaining indexes valid: after page 2 of three is deleted, 0
    // and 1 still name the same pages.
    for (size_t i = GetPageCount(); i > 0; --i)
        DeletePage(i - 1);
}

// A page that is not a CRookTabPage also gives null, through the dynamic_cast.
CRookTabPage* CRookTabCtrl::GetRookPage(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= GetPageCount())
        return nullptr;
    return dynamic_cast<CRookTabPage*>(GetPage(static_cast<size_t>(index)));
}
