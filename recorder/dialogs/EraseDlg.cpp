/*
 * Puts up a modeless text notice in two steps: the constructor only keeps the owner and the text,
 * and CreateShown builds the window, fills the label and shows it.
 */
#include "recorder/dialogs/EraseDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/WxResources.h"

CEraseDlg::CEraseDlg(wxWindow* owner, const std::string& text) : m_Owner(owner), m_Text(text) {}

bool CEraseDlg::CreateShown() {
    // The fallback window has a caption style only and no text control, so Text returns an empty
    // string for it.
    if (!platform::LoadDialogTemplate(this, m_Owner, IDD) &&
        !wxDialog::Create(m_Owner, wxID_ANY, platform::ResString(ids::IDS_APP_NAME), wxDefaultPosition,
                          wxDefaultSize, wxCAPTION))
        return false;
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(IDC_TEXT))) text->SetLabel(wxString::FromUTF8(m_Text));
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    CentreOnParent();
    Show();
    return true;
}

wxString CEraseDlg::Text() const {
    auto* text = dynamic_cast<wxStaticText*>(FindWindow(IDC_TEXT));
    return text ? text->GetLabel() : wxString();
}
