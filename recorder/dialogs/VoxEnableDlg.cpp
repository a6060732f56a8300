/*
 * Lets the user choose a level and a duration on two sliders. The caller gives the values with
 * SetValues, calls Run and fetches the result with GetValues. The duration slider moves in steps,
 * and m_Duration follows it at once, while the level is taken over only on OK, so the results are
 * meant to be read after Run returns wxID_OK.
 */
#include "recorder/dialogs/VoxEnableDlg.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "controls/IconStaticCtrl.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/VoxSettings.h"

CDlgVoxEnable::CDlgVoxEnable(wxWindow* parent) {
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        wxDialog::Create(parent, wxID_ANY, platform::ResString(ids::IDS_APP_NAME));
    m_DurationSlider = dynamic_cast<wxSlider*>(FindWindow(IDC_DURATION));
    m_LevelSlider = dynamic_cast<wxSlider*>(FindWindow(IDC_LEVEL));
    m_LevelIcon = dynamic_cast<CIconStatic*>(FindWindow(IDC_LEVEL_ICON));
    m_DurationText = dynamic_cast<wxStaticText*>(FindWindow(IDC_DURATION_TEXT));
    // Thumb tracking updates the text and icon during a drag; the changed event brings the final
    // position.
    Bind(wxEVT_SCROLL_CHANGED, &CDlgVoxEnable::OnScroll, this);
    Bind(wxEVT_SCROLL_THUMBTRACK, &CDlgVoxEnable::OnScroll, this);
    Bind(wxEVT_BUTTON, &CDlgVoxEnable::OnOK, this, wxID_OK);
}

// The level is clamped here, but the duration is kept as given until OnInitDialog turns it into a
// step.
void CDlgVoxEnable::SetValues(int level, int durationSeconds) {
    m_Level = recorder::ClampVoxLevel(level);
    m_Duration = durationSeconds;
}

void CDlgVoxEnable::GetValues(int* level, int* durationSeconds) const {
    if (level) *level = m_Level;
    if (durationSeconds) *durationSeconds = m_Duration;
}

int CDlgVoxEnable::Run() {
    OnInitDialog();
    const int answer =
        platform::GetPrompt().RunDialog(platform::LoadResString(ids::IDS_APP_NAME), [this] { return ShowModal(); });
    // The prompt service may answer with either OK constant; anything else counts as Cancel.
    return answer == wxID_OK || answer == platform::IDOK ? wxID_OK : wxID_CANCEL;
}

void CDlgVoxEnable::OnInitDialog() {
    if (m_LevelSlider) {
        // The range is set before the value, because a slider holds its value within its current
        // range.
        m_LevelSlider->SetRange(recorder::kVoxMinLevel, recorder::kVoxMaxLevel);
        m_LevelSlider->SetTickFreq(20);
        m_LevelSlider->SetValue(m_Level);
    }
    ShowLevelIcon(m_Level);
    const int step = recorder::VoxStepForSeconds(m_Duration);
    if (m_DurationSlider) {
        m_DurationSlider->SetRange(recorder::kVoxFirstStep, recorder::kVoxLastStep);
        m_DurationSlider->SetTickFreq(1);
        m_DurationSlider->SetValue(step);
    }
    ShowStep(step);
    if (GetSizer()) GetSizer()->SetSizeHints(this);
}

void CDlgVoxEnable::ShowStep(int step) {
    // Replaces the seconds by those of the step, also on opening: a step of 5 minutes stores 300.
    m_Duration = recorder::VoxStepMinutes(step) * 60;
    if (m_DurationText) m_DurationText->SetLabel(wxString::FromUTF8(recorder::VoxStepText(step)));
}

void CDlgVoxEnable::ShowLevelIcon(int level) {
    const int icon = recorder::VoxLevelIcon(level);
    // The picture changes only when the level crosses into another icon.
    if (icon == m_LevelIconIndex) return;
    m_LevelIconIndex = icon;
    if (m_LevelIcon) m_LevelIcon->SetIconResource(icon);
}

// Both sliders share one handler, so the id tells which display to update.
void CDlgVoxEnable::OnSliderMoved(int sliderId) {
    if (sliderId == IDC_LEVEL && m_LevelSlider) ShowLevelIcon(m_LevelSlider->GetValue());
    if (sliderId == IDC_DURATION && m_DurationSlider) ShowStep(m_DurationSlider->GetValue());
}

void CDlgVoxEnable::OnScroll(wxScrollEvent& event) { OnSliderMoved(event.GetId()); }

void CDlgVoxEnable::OnOK(wxCommandEvent&) {
    if (m_LevelSlider) m_Level = m_LevelSlider->GetValue();
    if (IsModal()) EndModal(wxID_OK);
}

int CDlgVoxEnable::DurationStep() const { return recorder::VoxStepForSeconds(m_Duration); }

wxString CDlgVoxEnable::DurationText() const { return m_DurationText ? m_DurationText->GetLabel() : wxString(); }
