#pragma once
// A page of the receiver's control window: a tab page made from its
// template, with the title and icon of its tab. The pages show the models
// the control window's reply router fills; after every receiver line the
// window asks each page to show what changed.
#include <wx/string.h>

#include "controls/RookTabCtrl.h"

class CColourStatic;

class CSnfTabPage : public CRookTabPage {
public:
    CSnfTabPage(int templateId, const wxString& title, int iconId);

    // Makes the page's window from its template as a child of parent, then
    // lets the page find its controls (or make them, where the template
    // has none).
    bool CreateSnfPage(wxWindow* parent);

    // A receiver line was routed: the page shows its model as it now stands.
    virtual void SyncWithModel() {}

protected:
    virtual void OnInitPage() = 0;
    // The page's title static (control 1366): white on the title colour,
    // a 16-pixel medium font; made when the template has none.
    CColourStatic* SetUpTitle(const wxString& text);
};
