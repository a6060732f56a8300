/*
 * Connects the controls of the editor window to a ProfileEditor, which holds the selection, the
 * settings and the rules. A control's event reaches a handler, the handler passes the new value to
 * the editor, and the controls are then refreshed from what the editor reports, so the window
 * decides nothing about profiles itself. The constructor must find every control before DoModal
 * can run; DoModal initialises the editor, shows the window and afterwards keeps the selected
 * name. Handlers that can change more than one setting refresh the whole form, the others just the
 * parts that depend on them.
 */
#include "recorder/dialogs/ProfilesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/WxResources.h"
#include "recorder/dialogs/ProfileChoice.h"
#include "recorder/dialogs/ProfileSaveAsDlg.h"

using platform::ResString;

namespace {

// Null both when the window has no such control and when the control is of another type, so one
// test of the pointer covers both cases.
template <typename T>
T* Control(wxWindow* parent, int id) {
    return dynamic_cast<T*>(parent->FindWindow(id));
}

// The number itself is stored in the pointer-sized item data. It points to nothing, so it must not
// be dereferenced and there is nothing to free when a list is cleared.
void* AsItemData(intptr_t value) { return reinterpret_cast<void*>(value); }
intptr_t FromItemData(void* data) { return reinterpret_cast<intptr_t>(data); }

// Fills a choice with values (item data) and their captions; selects the
// item whose data is value, or none.
template <typename T, typename Caption>
void FillChoice(wxChoice* list, const std::vector<T>& values, std::optional<T> value, Caption caption) {
    list->Clear();
    for (T v : values) list->Append(caption(v), AsItemData(v));
    list->SetSelection(wxNOT_FOUND);
    if (!value) return;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (FromItemData(list->GetClientData(i)) == *value) list->SetSelection(static_cast<int>(i));
}

// Gives -1 when nothing is selected. The callers narrow the result to 32 or 16 bits, which keeps
// -1 intact for the editor to see.
intptr_t ChosenValue(const wxChoice* list) {
    const int at = list->GetSelection();
    return at == wxNOT_FOUND ? -1 : FromItemData(list->GetClientData(static_cast<unsigned>(at)));
}

}  // namespace

CProfiles::CProfiles(wxWindow* parent, recorder::ProfileStore& store, int16_t family, int selectedIndex,
                     int64_t freePages)
    : m_Editor(store, family, selectedIndex, freePages) {
    // When the template can't be loaded, m_Ready stays false and DoModal returns IDCANCEL without
    // showing anything.
    if (platform::LoadDialogTemplate(this, parent, ids::IDD_PROFILES)) FindControls();
}

void CProfiles::FindControls() {
    m_ProfileList = Control<wxChoice>(this, ids::IDC_PROF_LIST);
    m_RateList = Control<wxChoice>(this, ids::IDC_PROF_RATE);
    m_BitsList = Control<wxChoice>(this, ids::IDC_PROF_BITS);
    m_ChannelList = Control<wxChoice>(this, ids::IDC_PROF_CHANNELS);
    m_AutoGainBox = Control<wxCheckBox>(this, ids::IDC_PROF_AUTO_GAIN);
    m_GainSlider = Control<wxSlider>(this, ids::IDC_PROF_GAIN_SLIDER);
    m_GainLow = Control<wxStaticText>(this, ids::IDC_PROF_GAIN_LOW);
    m_GainHigh = Control<wxStaticText>(this, ids::IDC_PROF_GAIN_HIGH);
    m_GainEdit = Control<wxTextCtrl>(this, ids::IDC_PROF_GAIN);
    m_CapacityText = Control<wxStaticText>(this, ids::IDC_PROF_CAPACITY);
    m_FamilyText = Control<wxStaticText>(this, ids::IDC_PROF_FAMILY);
    m_DeleteButton = Control<wxButton>(this, ids::IDC_PROF_DELETE);
    m_SaveButton = Control<wxButton>(this, ids::IDC_PROF_SAVE);
    m_SaveAsButton = Control<wxButton>(this, ids::IDC_PROF_SAVE_AS);
    m_CloseButton = Control<wxButton>(this, wxID_CANCEL);
    // One missing control makes the whole dialog unusable, which is why the Show methods can use
    // these pointers without testing them. It also leaves the events unbound.
    m_Ready = m_ProfileList && m_RateList && m_BitsList && m_ChannelList && m_AutoGainBox && m_GainSlider &&
              m_GainLow && m_GainHigh && m_GainEdit && m_CapacityText && m_FamilyText && m_DeleteButton &&
              m_SaveButton && m_SaveAsButton && m_CloseButton;
    if (!m_Ready) return;
    // Command events travel up from the controls, so the dialog can catch them by id. The gain
    // text is bound on the edit control itself.
    for (int id : {ids::IDC_PROF_LIST, ids::IDC_PROF_RATE, ids::IDC_PROF_BITS, ids::IDC_PROF_CHANNELS})
        Bind(wxEVT_CHOICE, &CProfiles::OnChoice, this, id);
    for (int id : {ids::IDC_PROF_DELETE, ids::IDC_PROF_SAVE, ids::IDC_PROF_SAVE_AS, int{wxID_CANCEL}})
        Bind(wxEVT_BUTTON, &CProfiles::OnButton, this, id);
    Bind(wxEVT_SLIDER, &CProfiles::OnSliderEvent, this, ids::IDC_PROF_GAIN_SLIDER);
    m_GainEdit->Bind(wxEVT_TEXT, &CProfiles::OnGainText, this);
    Bind(wxEVT_CHECKBOX, &CProfiles::OnAutoGainBox, this, ids::IDC_PROF_AUTO_GAIN);
    Bind(wxEVT_CLOSE_WINDOW, &CProfiles::OnCloseWindow, this);
}

int CProfiles::DoModal() {
    if (!OnInitDialog()) return platform::IDCANCEL;
    // Every way of closing gives IDCANCEL, since changes reach the store through Save, Save As and
    // Delete and not through the dialog's answer.
    const int answer = platform::GetPrompt().RunDialog(GetTitle().utf8_string(), [this] {
        ShowModal();
        return platform::IDCANCEL;
    });
    // Closing is the editor's only way out, however it was closed.
    m_SelectedName = m_Editor.SelectedName();
    return answer;
}

bool CProfiles::OnInitDialog() {
    if (!m_Ready) return false;
    // Init precedes every read of the editor here: the caption, the slider range, the entries and
    // the settings below all come from it.
    m_Editor.Init();
    m_FamilyText->SetLabel(ResString(recorder::FamilyCaptionId(m_Editor.Family())));
    const recorder::FamilyChoices& choices = m_Editor.Choices();
    // The slider starts at 1, not 0, because 0 means automatic gain and has its own check box.
    m_GainSlider->SetRange(1, choices.gainMax);
    SetUpToolTips();
    ShowEntries();
    ShowSettings();
    return true;
}

void CProfiles::SetUpToolTips() {
    static const struct { int control; uint32_t text; } tips[] = {
        {ids::IDC_PROF_RATE, ids::IDS_PROFILE_RATE_TIP},
        {ids::IDC_PROF_BITS, ids::IDS_PROFILE_BITS_TIP},
        {ids::IDC_PROF_CHANNELS, ids::IDS_PROFILE_CHANNELS_TIP},
        {ids::IDC_PROF_CAPACITY, ids::IDS_PROFILE_CAPACITY_TIP},
        {ids::IDC_PROF_AUTO_GAIN, ids::IDS_PROFILE_AUTO_GAIN_TIP},
        {ids::IDC_PROF_GAIN_SLIDER, ids::IDS_PROFILE_GAIN_SLIDER_TIP},
        {ids::IDC_PROF_GAIN, ids::IDS_PROFILE_GAIN_TIP},
        {ids::IDC_PROF_DELETE, ids::IDS_PROFILE_DELETE_TIP},
        {ids::IDC_PROF_SAVE, ids::IDS_PROFILE_SAVE_TIP},
        {ids::IDC_PROF_SAVE_AS, ids::IDS_PROFILE_SAVE_AS_TIP},
        {wxID_CANCEL, ids::IDS_PROFILE_CLOSE_TIP},
        {ids::IDC_PROF_LIST, ids::IDS_PROFILE_LIST_TIP},
    };
    for (const auto& tip : tips)
        if (wxWindow* w = FindWindow(tip.control)) w->SetToolTip(ResString(tip.text));
}

// Rows are appended in the order of the editor's entries, and OnProfileSelected hands the row
// number back as the entry's position. Sorting the list control would therefore select the wrong
// profile.
void CProfiles::ShowEntries() {
    m_ProfileList->Clear();
    for (const recorder::ProfileChoiceEntry& e : m_Editor.Entries())
        m_ProfileList->Append(wxString::FromUTF8(e.text), AsItemData(e.itemData));
    m_ProfileList->SetSelection(m_Editor.Selection() >= 0 ? m_Editor.Selection() : wxNOT_FOUND);
}

// Refills all the setting controls from the editor. None of the calls used here raises a change
// event, so the refresh doesn't run the handlers again.
void CProfiles::ShowSettings() {
    const recorder::FamilyChoices& c = m_Editor.Choices();
    FillChoice(m_RateList, c.rates, m_Editor.Rate(),
               [](int32_t r) { return wxString::Format("%ld Hz", static_cast<long>(r)); });
    FillChoice(m_BitsList, c.bits, m_Editor.Bits(), [](int16_t b) { return wxString::Format("%d bit", b); });
    FillChoice(m_ChannelList, c.channels, m_Editor.Channels(),
               [](int16_t ch) { return wxString::FromUTF8(recorder::ChannelCaption(ch)); });
    m_AutoGainBox->SetValue(m_Editor.AutoGain());
    m_AutoGainBox->Enable(c.gainEnabled);
    m_GainSlider->SetValue(m_Editor.SliderPosition());
    // ChangeValue sends no text event, whereas SetValue would send one and enter OnGainEdit in the
    // middle of the refresh.
    m_GainEdit->ChangeValue(wxString::Format("%d", m_Editor.Gain()));
    const bool gain = m_Editor.GainControlsEnabled();
    // The casts give the list one element type; the four control classes differ, so the type
    // couldn't be deduced without them.
    for (wxWindow* w : {static_cast<wxWindow*>(m_GainSlider), static_cast<wxWindow*>(m_GainEdit),
                        static_cast<wxWindow*>(m_GainLow), static_cast<wxWindow*>(m_GainHigh)})
        w->Enable(gain);
    m_CapacityText->SetLabel(wxString::FromUTF8(m_Editor.CapacityText()));
    ShowButtons();
}

// Called after every change of a setting, as the editor derives both the enabled buttons and the
// caption of the close button from its current state.
void CProfiles::ShowButtons() {
    const recorder::EditorButtons b = m_Editor.Buttons();
    m_DeleteButton->Enable(b.deleteEnabled);
    m_SaveButton->Enable(b.saveEnabled);
    m_SaveAsButton->Enable(b.saveAsEnabled);
    m_CloseButton->SetLabel(ResString(b.closeCaption));
}

// An empty selection is wxNOT_FOUND, so the editor is then given -1.
void CProfiles::OnProfileSelected() {
    m_Editor.Select(m_ProfileList->GetSelection());
    ShowSettings();
}

// The chosen list already shows the new value, so the lists aren't refilled; the capacity and the
// buttons are what is refreshed. An id other than the three format lists changes nothing.
void CProfiles::OnFormatChosen(int controlId) {
    switch (controlId) {
        case ids::IDC_PROF_RATE: m_Editor.ChooseRate(static_cast<int32_t>(ChosenValue(m_RateList))); break;
        case ids::IDC_PROF_BITS: m_Editor.ChooseBits(static_cast<int16_t>(ChosenValue(m_BitsList))); break;
        case ids::IDC_PROF_CHANNELS: m_Editor.ChooseChannels(static_cast<int16_t>(ChosenValue(m_ChannelList))); break;
        default: return;
    }
    m_CapacityText->SetLabel(wxString::FromUTF8(m_Editor.CapacityText()));
    ShowButtons();
}

// The edit box shows the gain as the editor holds it after the move, not the raw slider position.
void CProfiles::OnGainSlider() {
    m_Editor.OnSlider(m_GainSlider->GetValue());
    m_GainEdit->ChangeValue(wxString::Format("%d", m_Editor.Gain()));
    ShowButtons();
}

void CProfiles::OnGainEdit() {
    int value = 0;
    // A text that is no number yet (being typed) changes nothing.
    if (!ParseInt(value, m_GainEdit->GetValue().utf8_string())) return;
    m_Editor.OnGainEdit(value);
    // The text is rewritten just when the editor kept another value than the one typed. Rewriting
    // it on each keystroke would disturb the caret while the user is still typing.
    if (value != m_Editor.Gain()) m_GainEdit->ChangeValue(wxString::Format("%d", m_Editor.Gain()));
    m_GainSlider->SetValue(m_Editor.SliderPosition());
    ShowButtons();
}

// The whole form is refreshed because the box also decides whether the slider, the edit box and
// their labels are enabled.
void CProfiles::OnAutoGain() {
    m_Editor.OnAutoGain(m_AutoGainBox->GetValue());
    ShowSettings();
}

// The entries are rebuilt before the settings, as deleting can change both the rows and the
// selection; Save and Save As follow the same order.
void CProfiles::OnDelete() {
    m_Editor.Delete();
    ShowEntries();
    ShowSettings();
}

void CProfiles::OnSave() {
    m_Editor.Save();
    ShowEntries();
    ShowSettings();
}

void CProfiles::OnSaveAs() {
    // The editor calls back for the name, passing the initial text, so it needs no knowledge of
    // windows. Each call gets a new dialog with this one as its parent.
    m_Editor.SaveAs([this](const std::string& initial) {
        CProfileSaveAs ask(this);
        return ask.Ask(initial);
    });
    ShowEntries();
    ShowSettings();
}

void CProfiles::OnCancel() {
    m_SelectedName = m_Editor.SelectedName();
    // EndModal may be called only while the modal loop runs; the test lets the handler be called
    // on a dialog that isn't shown.
    if (IsModal()) EndModal(wxID_CANCEL);
}

void CProfiles::OnChoice(wxCommandEvent& event) {
    if (event.GetId() == ids::IDC_PROF_LIST)
        OnProfileSelected();
    else
        OnFormatChosen(event.GetId());
}

void CProfiles::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ids::IDC_PROF_DELETE: OnDelete(); break;
        case ids::IDC_PROF_SAVE: OnSave(); break;
        case ids::IDC_PROF_SAVE_AS: OnSaveAs(); break;
        // The one remaining bound button is wxID_CANCEL, so the default case is the close button.
        default: OnCancel(); break;
    }
}

void CProfiles::OnSliderEvent(wxCommandEvent&) { OnGainSlider(); }
void CProfiles::OnGainText(wxCommandEvent&) { OnGainEdit(); }
void CProfiles::OnAutoGainBox(wxCommandEvent&) { OnAutoGain(); }
void CProfiles::OnCloseWindow(wxCloseEvent&) { OnCancel(); }
