/*
 * Builds the low-level format warning, shows it modally and reports as a bool whether the user
 * agreed. The constructor fills whatever controls the template supplied, and without a template a
 * bare titled dialog remains, so each lookup is checked before use. Both buttons end in OnButton,
 * which closes the modal loop with the button's own id, and Run turns that id into the answer.
 */
#include "recorder/dialogs/WarningLowFormatDlg.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "controls/ColourTextCtrl.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

namespace {
// The low byte is the red one, so this is pure red and not blue.
constexpr ColourRef kRed = 0x0000FF;
}  // namespace

CWarningLowFormatDlg::CWarningLowFormatDlg(wxWindow* parent) {
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        wxDialog::Create(parent, wxID_ANY, platform::ResString(ids::IDS_APP_NAME));
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(IDC_TEXT))) text->SetLabel(platform::ResString(ids::IDS_FORMAT_WARNING));
    if (auto* red = dynamic_cast<CColourText*>(FindWindow(IDC_RED_TEXT))) {
        red->SetLabel(platform::ResString(ids::IDS_FORMAT_KEEP_CONNECTED));
        red->SetTextColour(kRed);
    }
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(IDC_ICON)))
        icon->SetBitmap(wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    // Escape counts as a refusal, so dismissing the dialog cannot start a format.
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CWarningLowFormatDlg::OnButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CWarningLowFormatDlg::OnButton, this, wxID_CANCEL);
}

bool CWarningLowFormatDlg::Run() {
    CentreOnParent();
    const int answer = platform::GetPrompt().RunDialog(platform::LoadResString(ids::IDS_FORMAT_WARNING), [this] { return ShowModal(); });
    // The prompt service may answer with the toolkit's id or the platform's; either one means
    // consent, and anything else is a refusal.
    return answer == wxID_OK || answer == platform::IDOK;
}

void CWarningLowFormatDlg::OnButton(wxCommandEvent& event) {
    if (IsModal()) EndModal(event.GetId());
}
