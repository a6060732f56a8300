/*
 * Asks a question in a modal dialog and turns the way it ends into 1, 2 or 3. Ask fills in the
 * text, binds the events and runs the window; the handlers end the modal loop with a control id,
 * which Ask then maps to the answer.
 */
#include "recorder/dialogs/DnlOptionsDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

CDnlOptions::CDnlOptions(wxWindow* parent) {
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        wxDialog::Create(parent, wxID_ANY, platform::ResString(ids::IDS_APP_NAME));
}

int CDnlOptions::Ask(const std::string& question) {
    m_Question = question;
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(IDC_QUESTION))) {
        text->SetLabel(wxString::FromUTF8(m_Question));
        if (GetSizer()) GetSizer()->SetSizeHints(this);
    }
    SetEscapeId(IDC_RESUME);
    Bind(wxEVT_BUTTON, &CDnlOptions::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDnlOptions::OnClose, this);
    // Through the prompt service, so that nothing waits for a person where none is.
    const int result = platform::GetPrompt().RunDialog(m_Question, [this] { return ShowModal(); });
    return result == IDC_AFRESH ? 1 : result == IDC_SKIP ? 3 : 2;
}

// The button's id is itself the modal result, so a button without its own case in Ask counts as 2.
void CDnlOptions::OnButton(wxCommandEvent& event) { EndModal(event.GetId()); }

void CDnlOptions::OnClose(wxCloseEvent&) { EndModal(IDC_RESUME); }
