/*
 * Shows how far a long format has come and holds its window open until the owner removes it.
 * CreateShown builds the window and finds the gauge; after that the owner pushes pass, time,
 * recorder text and position in through the setters. The texts live in the controls themselves,
 * and the getters read them back from there. A control that is absent makes its setter do nothing
 * and its getter return an empty string or 0.
 */
#include "recorder/dialogs/LowLevelFormatDlg.h"

#include <algorithm>
#include <climits>

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controls/ColourTextCtrl.h"
#include "platform/Format.h"
#include "platform/WxResources.h"

namespace {
// Red is the lowest byte of a ColourRef, so this is red and not blue.
constexpr ColourRef kRed = 0x0000FF;
// The bar counts in whole blocks up to what a wx gauge can hold.
int GaugeValue(uint32_t n) { return static_cast<int>(std::min<uint32_t>(n, INT_MAX)); }
}  // namespace

CLowLevelFormatDlg::CLowLevelFormatDlg(wxWindow* owner) : m_Owner(owner) {}

bool CLowLevelFormatDlg::CreateShown() {
    if (!platform::LoadDialogTemplate(this, m_Owner, IDD) &&
        !wxDialog::Create(m_Owner, wxID_ANY, platform::ResString(ids::IDS_APP_NAME), wxDefaultPosition,
                          wxDefaultSize, wxCAPTION))
        return false;
    // Stays null in the fallback window, which has no gauge; each use tests it.
    m_Progress = dynamic_cast<wxGauge*>(FindWindow(IDC_PROGRESS));
    if (auto* warning = dynamic_cast<CColourText*>(FindWindow(IDC_WARNING))) warning->SetTextColour(kRed);
    Bind(wxEVT_CHAR_HOOK, &CLowLevelFormatDlg::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CLowLevelFormatDlg::OnClose, this);
    CentreOnParent();
    Show();
    return true;
}

// The hook gets keys before the focused control does. An event that is not skipped ends here,
// which is how Enter and Escape are swallowed while other keys pass on.
void CLowLevelFormatDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_ESCAPE) event.Skip();
}

void CLowLevelFormatDlg::OnClose(wxCloseEvent& event) {
    // Only the end of the format (or of the session) takes it away.
    if (event.CanVeto()) event.Veto();
}

void CLowLevelFormatDlg::SetText(int id, const wxString& text) {
    if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(id))) t->SetLabel(text);
}

wxString CLowLevelFormatDlg::Text(int id) const {
    auto* t = dynamic_cast<wxStaticText*>(FindWindow(id));
    return t ? t->GetLabel() : wxString();
}

void CLowLevelFormatDlg::SetPass(int16_t pass, int16_t passes) {
    SetText(IDC_PASS_TEXT, wxString::FromUTF8(platform::StrPrintf("%d of %d", pass, passes)));
}

void CLowLevelFormatDlg::SetTimeText(const std::string& text) { SetText(IDC_TIME_TEXT, wxString::FromUTF8(text)); }

void CLowLevelFormatDlg::SetRecorderText(const std::string& text) {
    SetText(IDC_RECORDER_TEXT, wxString::FromUTF8(text));
}

// A range of 0 is raised to 1. Set the range before the position, because SetProgressPos cuts to
// the range in force at that moment: position 120 with range 100 shows 100.
void CLowLevelFormatDlg::SetProgressRange(uint32_t range) {
    if (m_Progress) m_Progress->SetRange(std::max(1, GaugeValue(range)));
}

void CLowLevelFormatDlg::SetProgressPos(uint32_t position) {
    if (m_Progress) m_Progress->SetValue(std::min(GaugeValue(position), m_Progress->GetRange()));
}

wxString CLowLevelFormatDlg::PassText() const { return Text(IDC_PASS_TEXT); }
wxString CLowLevelFormatDlg::TimeText() const { return Text(IDC_TIME_TEXT); }
wxString CLowLevelFormatDlg::RecorderText() const { return Text(IDC_RECORDER_TEXT); }
int CLowLevelFormatDlg::ProgressRange() const { return m_Progress ? m_Progress->GetRange() : 0; }
int CLowLevelFormatDlg::ProgressPos() const { return m_Progress ? m_Progress->GetValue() : 0; }
