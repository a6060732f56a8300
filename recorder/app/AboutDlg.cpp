/*
 * Builds the about box from its dialog template, or from a plain layout made in code when the
 * template does not load. The constructor then sets the title and the version label, and
 * VersionText reads that label back instead of working the text out again.
 */
#include "recorder/app/AboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controls/WxControlsXmlHandler.h"
#include "language/ids.h"
#include "platform/WxResources.h"
#include "recorder/app/AboutText.h"

wxBEGIN_EVENT_TABLE(CAboutDlg, wxDialog)
    EVT_MOTION(CAboutDlg::OnMouseMove)
wxEND_EVENT_TABLE()

CAboutDlg::CAboutDlg(wxWindow* parent) {
    RegisterControlsXmlHandlers();
    if (!platform::LoadDialogTemplate(this, parent, ids::IDD_ABOUTBOX)) {
        wxDialog::Create(parent, wxID_ANY, wxString());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Carries the id that both FindWindow calls look for, so the fallback layout gets its
        // version text the same way.
        sizer->Add(new wxStaticText(this, ids::IDC_VERSION_TEXT, wxString()), 0, wxALL, 12);
        sizer->Add(new wxButton(this, wxID_OK), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 12);
        SetSizerAndFit(sizer);
    }
    SetTitle(platform::ResString(ids::IDS_ABOUT) + " " + platform::ResString(ids::IDS_APP_NAME));
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(ids::IDC_VERSION_TEXT))) {
        text->SetLabel(wxString::FromUTF8(recorder::AboutVersionText(recorder::RunningProgramVersion())));
        // Comes after SetLabel because the new text changes the size needed, and before the
        // centring, which depends on the final size.
        Fit();
    }
    CentreOnParent();
}

wxString CAboutDlg::VersionText() const {
    auto* text = dynamic_cast<wxStaticText*>(FindWindow(ids::IDC_VERSION_TEXT));
    return text ? text->GetLabel() : wxString();
}

void CAboutDlg::OnMouseMove(wxMouseEvent& event) {
    SetCursor(wxCursor(wxCURSOR_ARROW));
    event.Skip();
}
