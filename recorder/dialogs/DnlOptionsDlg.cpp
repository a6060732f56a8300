#include "recorder/dialogs/DnlOptionsDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/Prompt.h"
#include "platform/StringTable.h"

CDnlOptions::CDnlOptions(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8(platform::LoadResString(146))) {}

int CDnlOptions::Ask(const std::string& question) {
    m_Question = question;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, IDC_QUESTION, wxString::FromUTF8(m_Question)), 0, wxALL, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const struct { int id; const char* label; } table[] = {
        {IDC_AFRESH, "Download again"}, {IDC_RESUME, "Resume"}, {IDC_SKIP, "Skip"}};
    for (const auto& b : table) buttons->Add(new wxButton(this, b.id, b.label), 0, wxALL, 6);
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxBOTTOM, 6);
    SetSizerAndFit(sizer);
    SetEscapeId(IDC_RESUME);
    Bind(wxEVT_BUTTON, &CDnlOptions::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDnlOptions::OnClose, this);
    // Through the prompt service, so that nothing waits for a person where none is.
    const int result = platform::GetPrompt().RunDialog(m_Question, [this] { return ShowModal(); });
    return result == IDC_AFRESH ? 1 : result == IDC_SKIP ? 3 : 2;
}

void CDnlOptions::OnButton(wxCommandEvent& event) { EndModal(event.GetId()); }

void CDnlOptions::OnClose(wxCloseEvent&) { EndModal(IDC_RESUME); }
