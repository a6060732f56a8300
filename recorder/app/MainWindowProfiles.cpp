// Main window: the recording profiles. The profile list (1055) follows
// the store and the recorder's reported settings, Apply (1144) sends the
// selected profile, menu 32803 runs the profile editor.
#include <wx/choice.h>
#include <wx/stattext.h>

#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/dialogs/ProfileSources.h"
#include "recorder/dialogs/ProfilesDlg.h"

namespace {
// Same text as the ProfileIni default in the settings table, so a missing key reads as this
// marker. LoadDeviceProfiles compares against it before it fills iniPath; if the two texts
// differed, the marker itself would be handed on as a path.
constexpr const char* kNeverAsked = "NOINIT";
}  // namespace

// Works from the store outwards: LoadProfiles fills m_Profiles for the connected device, Reload
// renews the choice entries, ShowProfileList copies them to the controls. The entries' itemData
// are keys for m_Profiles.GetProfile, so entries made before a load must not be used after it.
void CCorvane2Dlg::LoadDeviceProfiles() {
    recorder::ProfileSourceContext ctx;
    ctx.isV2U = m_Link.DeviceKind() == DeviceV2U;
    ctx.v2uSubType = m_Recorder->V2USubType();
    ctx.family = static_cast<int16_t>(m_Recorder->RecorderFamily());
    const std::string& ini = m_Link.Settings().profileIni;
    if (ini != kNeverAsked) ctx.iniPath = ini;
    recorder::LoadProfiles(m_Profiles, platform::Profile(), ctx);
    m_ProfileChoice.Reload();
    ShowProfileList();
}

// Copies m_ProfileChoice to the controls and changes nothing in it. Code that alters the choice
// calls this afterwards, or the window keeps the old rows, name and tooltip. Either control may be
// absent.
void CCorvane2Dlg::ShowProfileList() {
    if (m_ProfileList) {
        m_ProfileList->Clear();
        // The key itself is stored in the pointer-sized client data. It points to no object, so
        // Clear leaves nothing to free.
        for (const recorder::ProfileChoiceEntry& e : m_ProfileChoice.Entries())
            m_ProfileList->Append(wxString::FromUTF8(e.text), reinterpret_cast<void*>(static_cast<intptr_t>(e.itemData)));
        // Clear has dropped the selection, so it is set again from the choice. A negative index
        // means no entry is selected and becomes wxNOT_FOUND, which shows the list without a
        // choice.
        m_ProfileList->SetSelection(m_ProfileChoice.Selection() >= 0 ? m_ProfileChoice.Selection() : wxNOT_FOUND);
    }
    if (m_ProfileText) {
        m_ProfileText->SetLabel(wxString::FromUTF8(m_ProfileChoice.CurrentProfileName()));
        m_ProfileText->SetToolTip(wxString::FromUTF8(m_ProfileChoice.ToolTip()));
    }
}

void CCorvane2Dlg::SelectProfileForSettings(int32_t rate, int bits, int channels, int gain) {
    m_ProfileChoice.SelectForSettings(rate, bits, channels, gain);
    ShowProfileList();
}

void CCorvane2Dlg::SelectProfileByName(const std::string& name) {
    m_ProfileChoice.SelectByName(name);
    ShowProfileList();
}

// CapacityText gives two results: the text, and the seconds through its last argument. It is
// called even without a label, so m_EstimatedRecordingSeconds is renewed either way.
void CCorvane2Dlg::ShowProfileCapacity() {
    const std::string text =
        m_ProfileChoice.CapacityText(m_Recorder->FreePages(), m_Recorder->RecorderFamily(), &m_EstimatedRecordingSeconds);
    if (m_RemainingText) m_RemainingText->SetLabel(wxString::FromUTF8(text));
}

void CCorvane2Dlg::OnProfileListChoice(wxCommandEvent&) {
    if (!m_ProfileList) return;
    // The control already shows the new row, so only the choice has to follow; no redraw is
    // needed.
    m_ProfileChoice.SetSelection(m_ProfileList->GetSelection());
    // The remaining time follows the profile chosen, once the free memory is known.
    if (m_Recorder->RecorderIdentified() && m_Recorder->ChainComplete()) ShowProfileCapacity();
}

// Sends nothing unless the user has the right, a session is up and the recorder is identified and
// not locked. The selected profile goes out as one command line, whose form depends on whether the
// device is a V2U.
void CCorvane2Dlg::OnApplyProfile() {
    if (!IsActionAllowed(RightsApplyProfile) || !m_Link.SessionEstablished() || !m_Recorder->RecorderIdentified() ||
        m_Recorder->RecorderLocked())
        return;
    const std::string line = m_ProfileChoice.ApplyLine(m_Link.DeviceKind() == DeviceV2U);
    // An empty line means there is nothing to send, so neither the log text nor a command goes
    // out.
    if (line.empty()) return;
    m_Link.LogStringId(ids::IDS_PROFILE_SENDING);
    m_Link.SendCommand(line, true);
}

void CCorvane2Dlg::OnEditProfiles() {
    if (!IsActionAllowed(RightsProfiles)) return;
    // 1: the profile that matches the recorder now, and its settings.
    const int current = m_ProfileChoice.FindEntry(m_ProfileChoice.CurrentProfileName());
    // A copy, not a pointer: the editor works on m_Profiles and LoadDeviceProfiles fills it again,
    // so a pointer taken here could be stale by the time of the comparison below.
    std::optional<recorder::RecordingProfile> before;
    if (current >= 0)
        if (const recorder::RecordingProfile* p = m_Profiles.GetProfile(m_ProfileChoice.Entries()[current].itemData))
            before = *p;
    const std::string currentName = m_ProfileChoice.CurrentProfileName();
    // 2-3.
    std::string selectedName;
    {
        CProfiles dlg(this, m_Profiles, m_Profiles.Family(), m_ProfileChoice.Selection(), m_Recorder->FreePages());
        dlg.DoModal();
        // The name is copied out before the dialog is destroyed at the end of this block.
        selectedName = dlg.m_SelectedName;
    }
    // Stored before LoadDeviceProfiles runs, because that call reads the same profile object again
    // and would otherwise bring back the state before the edit. A failed Save is logged and the
    // work goes on.
    recorder::StoreProfiles(m_Profiles, platform::Profile());
    if (!platform::Profile().Save())
        m_Link.LogText(" " + platform::Profile().Path() + ": " + platform::Profile().LastError() + "\r\n");
    LoadDeviceProfiles();
    // 4: the recorder's settings are matched again when their profile changed.
    if (m_Link.SessionEstablished() && m_Recorder->RecorderIdentified() && before) {
        // Looked up by the old name. A profile that was renamed or deleted gives -1, so p is null
        // and the settings are matched again.
        const int now = m_ProfileChoice.FindEntry(currentName);
        const recorder::RecordingProfile* p = now >= 0 ? m_Profiles.GetProfile(m_ProfileChoice.Entries()[now].itemData)
                                                       : nullptr;
        // The recorder still runs with the old values. If its profile was edited from 16000 to
        // 8000 Hz, SameSettings(16000, ...) is false and the search goes by 16000, not by the
        // edited rate.
        if (!p || !p->SameSettings(before->sampleRate, before->bits, before->channels, before->gain))
            m_ProfileChoice.SelectForSettings(before->sampleRate, before->bits, before->channels, before->gain);
    }
    // 5.
    m_ProfileChoice.SelectStartingWith(selectedName);
    // LoadDeviceProfiles drew the list before the selections above were made, so it is drawn once
    // more.
    ShowProfileList();
}

// Keeps the shown profile across a reload by its settings, not its name. They are copied first
// because the reload replaces the store they come from. With no session or no matching profile,
// the choice stays as LoadDeviceProfiles left it.
void CCorvane2Dlg::ReloadProfilesAfterConfiguration() {
    const int current = m_ProfileChoice.FindEntry(m_ProfileText ? m_ProfileText->GetLabel().utf8_string() : "");
    std::optional<recorder::RecordingProfile> kept;
    if (current >= 0)
        if (const recorder::RecordingProfile* p = m_Profiles.GetProfile(m_ProfileChoice.Entries()[current].itemData))
            kept = *p;
    LoadDeviceProfiles();
    if (m_Link.SessionEstablished() && kept) {
        m_ProfileChoice.SelectForSettings(kept->sampleRate, kept->bits, kept->channels, kept->gain);
        ShowProfileList();
    }
}

void CCorvane2Dlg::OnRecorderDialogsReset() {
    // The list was of the recorder's family: the next recorder may be of another.
    if (m_Profiles.Family() != 0) LoadDeviceProfiles();
    // Comes after the reload, so that the reset acts on the new entries.
    m_ProfileChoice.OnSessionReset();
    ShowProfileList();
    // Must follow ShowProfileList, which sets the tooltip from the choice and would overwrite this
    // general one.
    if (m_ProfileText) m_ProfileText->SetToolTip(platform::ResString(ids::IDS_TIP_PROFILE_TEXT));
    if (m_pTimerProgrammeDlg) m_pTimerProgrammeDlg->EnableRows(false);
}
