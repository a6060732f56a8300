#pragma once
// CRookTabCtrl: a tab control whose pages are panels made from templates of
// the language library (CRookTabPage). Each tab carries its page and an
// icon (image index = tab index); the pages' controls get tool tips from the
// string table, one string per control id.
#include <wx/imaglist.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "language/ids.h"

class CRookTabPage : public wxPanel {
public:
    static constexpr int kDefaultIcon = ids::IDI_TAB_PAGE;

    // The window is made when the page is added to a tab control.
    explicit CRookTabPage(int templateId = 0) : m_templateId(templateId) {}

    // Makes the page's window from its template as a child of parent (an
    // empty panel when the template is missing).
    bool CreatePage(wxWindow* parent);

    virtual void ClearPage() {}
    virtual wxString GetTitle() const { return m_title; }
    void SetTitle(const wxString& title) { m_title = title; }
    int GetIconID() const { return m_iconId; }
    void SetIconID(int id) { m_iconId = id; }
    int GetTemplateID() const { return m_templateId; }

private:
    int m_iconId = kDefaultIcon;
    int m_templateId = 0;
    wxString m_title;
};

class CRookTabCtrl : public wxNotebook {
public:
    static constexpr int kIconSize = 16;
    static constexpr uint32_t kIdsInsertFailed = ids::IDS_TAB_INSERT_FAILED;

    CRookTabCtrl();
    CRookTabCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);
    ~CRookTabCtrl() override;

    // Puts the control's own image list on it (the one before is put back
    // when the control goes).
    void AttachImageList();
    // Inserts a tab for page at index and makes the page's window; show
    // selects it. On failure the user is told and the caller keeps the page.
    bool AddPage(int index, CRookTabPage* page, bool show);
    void InitToolTips();
    wxRect GetPageRect() const;
    int ResizePages();
    // Destroys every page, last first.
    void RemoveAllPages();

    CRookTabPage* GetRookPage(int index) const;
    const wxImageList& OwnImages() const { return m_images; }

private:
    wxImageList m_images;
    wxImageList* m_previous = nullptr;
    bool m_attached = false;

    wxDECLARE_DYNAMIC_CLASS(CRookTabCtrl);
};
