/*
 * Builds a modal warning in the constructor, shows it through the prompt service and hands links
 * clicked in its text to the platform's opener.
 */
#include "recorder/dialogs/TestModeOnDlg.h"

#include <wx/artprov.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/OpenDocument.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

CDlgTestModeOn::CDlgTestModeOn(wxWindow* parent) {
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        wxDialog::Create(parent, wxID_ANY, platform::ResString(ids::IDS_APP_NAME));
    SetTitle(platform::ResString(ids::IDS_TEST_MODE_TITLE));
    if (auto* text = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_TEXT))) {
        text->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        // ChangeValue sets the text without sending a text-changed event, as SetValue would.
        text->ChangeValue(platform::ResString(ids::IDS_TEST_MODE_TEXT));
        text->Bind(wxEVT_TEXT_URL, &CDlgTestModeOn::OnLink, this);
    }
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(IDC_ICON)))
        icon->SetBitmap(wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Bind(wxEVT_BUTTON, &CDlgTestModeOn::OnOK, this, wxID_OK);
}

int CDlgTestModeOn::Run() {
    CentreOnParent();
    return platform::GetPrompt().RunDialog(platform::LoadResString(ids::IDS_TEST_MODE_TITLE), [this] { return ShowModal(); });
}

bool CDlgTestModeOn::OpenLink(const std::string& url) { return platform::OpenLink(url); }

void CDlgTestModeOn::OnLink(wxTextUrlEvent& event) {
    // URL events also come for mouse movement and other buttons. Only a left press opens the link;
    // the rest pass on to the control.
    if (!event.GetMouseEvent().LeftDown()) {
        event.Skip();
        return;
    }
    auto* text = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_TEXT));
    // The event carries positions, not the address: start 10 and end 30 fetch the 20 characters
    // between them.
    if (text) OpenLink(text->GetRange(event.GetURLStart(), event.GetURLEnd()).utf8_string());
}

void CDlgTestModeOn::OnOK(wxCommandEvent&) {
    // EndModal is valid only during ShowModal.
    if (IsModal()) EndModal(wxID_OK);
}
