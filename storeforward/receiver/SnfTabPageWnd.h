#pragma once
// A page of the receiver's control window: a panel made from its template
// when the window adds it, with the title and icon of its tab. The pages
// show the models the control window's reply router fills; after every
// receiver line the window asks each page to show what changed.
#include <wx/panel.h>
#include <wx/string.h>

class CSnfTabPage : public wxPanel {
public:
    CSnfTabPage(int templateId, const wxString& title, int iconId)
        : m_templateId(templateId), m_iconId(iconId), m_title(title) {}

    // Makes the page's window from its template as a child of parent (the
    // page's own controls when the template is missing), then OnInitPage.
    bool CreatePage(wxWindow* parent);

    // A new reading of the receiver: the page shows nothing of the last one.
    virtual void ClearPage() {}
    // A receiver line was routed: the page shows its model as it now stands.
    virtual void SyncWithModel() {}

    const wxString& GetTitle() const { return m_title; }
    int GetIconID() const { return m_iconId; }
    int GetTemplateID() const { return m_templateId; }

protected:
    // The template was loaded (or not: loaded false); the page finds or
    // makes its controls.
    virtual void OnInitPage(bool loaded) = 0;
    // The page's title static (control 1366): white on the title colour,
    // a 16-pixel medium font; made when the template had none.
    wxWindow* SetUpTitle(const wxString& text);

private:
    int m_templateId;
    int m_iconId;
    wxString m_title;
};
