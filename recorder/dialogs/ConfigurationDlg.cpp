/*
 * Runs the modal options window, with the public members as both input and output. OnInitDialog
 * turns them into a shown kind, list rows and cut state. The handlers then follow one pattern:
 * read the controls, change the state, write the controls back. Each link kind has its own
 * connection object, which remembers its speed, port or device while other kinds are shown, and
 * m_ShownKind says whose rows the second list holds. OnOK validates, maps the choice to link
 * values and saves the options, while the link values themselves stay in the members for the
 * caller.
 */
#include "recorder/dialogs/ConfigurationDlg.h"

#include <optional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "common/PathDialog.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

using recorder::ConfigKind;

namespace {

constexpr int kRefreshTimer = 1;
// Eight seconds between ticks. Each tick refills the second list only for a kind that has a device
// list.
constexpr uint32_t kRefreshMs = 8000;

// Gives null both when no child has the id and when the child is of another class, so FindControls
// can test for either with one check.
template <typename T>
T* Control(wxWindow* parent, int id) {
    return dynamic_cast<T*>(parent->FindWindow(id));
}

// The argument type picks the direction. FromUTF8 gives an empty string for bytes that are not
// valid UTF-8.
wxString Utf8(const std::string& s) { return wxString::FromUTF8(s); }
std::string Utf8(const wxString& s) { return s.utf8_string(); }

// Item data is a number carried in the pointer itself, such as a baud rate, a port or a device
// index. It is never dereferenced or freed, and negative markers such as -1 and -2 survive the
// round trip.
void* AsItemData(intptr_t value) { return reinterpret_cast<void*>(value); }
intptr_t FromItemData(void* data) { return reinterpret_cast<intptr_t>(data); }

// The number in an edit; false when it is not a whole number in [0, max].
bool ParseCount(wxString text, int max, int* value) {
    // Text is a by-value copy, so trimming it leaves the edit alone. " 72 " gives 72, while an
    // empty text, "12a" or "-1" fails. On failure *value is left untouched, which ReadControls
    // relies on to keep the last good number.
    long n = 0;
    if (!text.Trim(true).Trim(false).ToLong(&n) || n < 0 || n > max) return false;
    *value = static_cast<int>(n);
    return true;
}

}  // namespace

// Related controls share one handler that tells them apart by id. The OK and Cancel entries take
// precedence over wxDialog's own handling, so both ways out pass through code that stops the timer
// and sets m_Result.
wxBEGIN_EVENT_TABLE(CConfigurationDlg, wxDialog)
    EVT_BUTTON(ids::IDC_CFG_BROWSE_DOWNLOAD, CConfigurationDlg::OnButton)
    EVT_BUTTON(ids::IDC_CFG_BROWSE_DECRYPT, CConfigurationDlg::OnButton)
    EVT_BUTTON(ids::IDC_CFG_BROWSE_PROFILE, CConfigurationDlg::OnButton)
    EVT_CHECKBOX(ids::IDC_CFG_CUT_BY_TIME, CConfigurationDlg::OnCheck)
    EVT_CHECKBOX(ids::IDC_CFG_CUT_BY_SIZE, CConfigurationDlg::OnCheck)
    EVT_CHECKBOX(ids::IDC_CFG_IM2_CUT, CConfigurationDlg::OnCheck)
    EVT_CHECKBOX(ids::IDC_CFG_USE_PROFILE, CConfigurationDlg::OnCheck)
    EVT_CHOICE(ids::IDC_CFG_LINK_KIND, CConfigurationDlg::OnKindSelection)
    EVT_BUTTON(wxID_OK, CConfigurationDlg::OnOkButton)
    EVT_BUTTON(wxID_CANCEL, CConfigurationDlg::OnCancelButton)
wxEND_EVENT_TABLE()

CConfigurationDlg::CConfigurationDlg(wxWindow* parent)
    : m_Kinds{&m_None, &m_TetherI, &m_Tether2, &m_Tether3, &m_PX1, &m_Bluetooth, &m_Serial} {
    // m_Kinds must list the objects in ConfigKind order, because Kind() indexes it with the enum
    // value. If the template fails to load, m_Ready stays false and DoModal returns IDCANCEL
    // without showing anything.
    if (platform::LoadDialogTemplate(this, parent, ids::IDD_CONFIGURATION)) FindControls();
}

// OnInitDialog can be called without DoModal, so the timer may still be running here and must not
// outlive its host.
CConfigurationDlg::~CConfigurationDlg() { platform::GetClock().KillTimer(this, kRefreshTimer); }

void CConfigurationDlg::FindControls() {
    m_KindList = Control<wxChoice>(this, ids::IDC_CFG_LINK_KIND);
    m_SecondList = Control<wxChoice>(this, ids::IDC_CFG_LINK_CHOICE);
    m_Slider = Control<wxSlider>(this, ids::IDC_CFG_ACCELERATION);
    m_SliderLow = Control<wxStaticText>(this, ids::IDC_CFG_ACCEL_LOW);
    m_SliderHigh = Control<wxStaticText>(this, ids::IDC_CFG_ACCEL_HIGH);
    m_Hint = Control<wxStaticText>(this, ids::IDC_CFG_LINK_HINT);
    m_DownloadEdit = Control<wxTextCtrl>(this, ids::IDC_CFG_DOWNLOAD_FOLDER);
    m_DecryptEdit = Control<wxTextCtrl>(this, ids::IDC_CFG_DECRYPT_FOLDER);
    m_AutoDecryptCheck = Control<wxCheckBox>(this, ids::IDC_CFG_AUTO_DECRYPT);
    m_CutTimeEdit = Control<wxTextCtrl>(this, ids::IDC_CFG_WAVE_CUT_TIME);
    m_CutSizeEdit = Control<wxTextCtrl>(this, ids::IDC_CFG_WAVE_CUT_SIZE);
    m_Im2CutEdit = Control<wxTextCtrl>(this, ids::IDC_CFG_IM2_CUT_SIZE);
    m_CutTimeCheck = Control<wxCheckBox>(this, ids::IDC_CFG_CUT_BY_TIME);
    m_CutSizeCheck = Control<wxCheckBox>(this, ids::IDC_CFG_CUT_BY_SIZE);
    m_Im2CutCheck = Control<wxCheckBox>(this, ids::IDC_CFG_IM2_CUT);
    m_ProfileEdit = Control<wxTextCtrl>(this, ids::IDC_CFG_PROFILE_FILE);
    m_ProfileCheck = Control<wxCheckBox>(this, ids::IDC_CFG_USE_PROFILE);
    m_ProfileButton = Control<wxButton>(this, ids::IDC_CFG_BROWSE_PROFILE);
    m_HiSpeedCheck = Control<wxCheckBox>(this, ids::IDC_CFG_HIGH_SPEED);
    // One missing control disables the whole dialog. The other methods use these pointers without
    // null checks and depend on this flag being tested at the entry points.
    m_Ready = m_KindList && m_SecondList && m_Slider && m_SliderLow && m_SliderHigh && m_Hint && m_DownloadEdit &&
              m_DecryptEdit && m_AutoDecryptCheck && m_CutTimeEdit && m_CutSizeEdit && m_Im2CutEdit &&
              m_CutTimeCheck && m_CutSizeCheck && m_Im2CutCheck && m_ProfileEdit && m_ProfileCheck &&
              m_ProfileButton && m_HiSpeedCheck;
}

// The initial state is built before the window is shown. The answer travels through m_Result and
// not through ShowModal's return value; it starts as IDCANCEL, so only a completed OnOK can turn
// it into IDOK.
int CConfigurationDlg::DoModal() {
    if (!m_Ready || !OnInitDialog()) return platform::IDCANCEL;
    m_Result = platform::IDCANCEL;
    const int answer = platform::GetPrompt().RunDialog(Utf8(GetTitle()), [this] {
        ShowModal();
        return m_Result;
    });
    // OK and Cancel stop the timer themselves; this covers a run that ended without either
    // handler.
    platform::GetClock().KillTimer(this, kRefreshTimer);
    return answer;
}

bool CConfigurationDlg::OnInitDialog() {
    if (!m_Ready) return false;
    // 1: the kinds, each with itself as item data.
    m_KindList->Clear();
    // Rows must stay in enum order: SetSelection below and SelectedKind both convert directly
    // between row number and ConfigKind, so a sorted list would select the wrong kind.
    for (CConnection* kind : m_Kinds) m_KindList->Append(Utf8(kind->GetName()), static_cast<void*>(kind));

    // 2: the kind the PortCode names.
    const recorder::KindPreselection pre = recorder::PreselectionFor(m_PortCode);
    if (pre.clearBaud) m_Baud = 0;
    // Speed and port go into the kind object before FillSecondList runs, since that method picks
    // the selected row by asking the object.
    CConnection* kind = Kind(pre.kind);
    if (pre.setSpeed) kind->SetSpeed(m_Baud);
    // The cast holds only for the port kinds, and PreselectionFor gives a nonzero port for no
    // other kind.
    if (pre.port != 0) static_cast<CConnectionSerial*>(kind)->SetSelectedPort(pre.port);
    m_ShownKind = pre.kind;
    m_KindList->SetSelection(static_cast<int>(pre.kind));
    m_SecondList->Enable(pre.kind != ConfigKind::None);
    m_HiSpeedCheck->Enable(kind->SupportsHiSpeed());
    FillSecondList();
    SetHint();

    // 3: the slider follows the kind.
    m_Slider->SetRange(0, static_cast<int>(recorder::kAccelerationTable.size()) - 1);
    m_Slider->SetTickFreq(1);
    SetSlider();

    // 4: cut and profile options.
    m_Cut = recorder::InitialCutOptions(m_WaveCutTime, m_WaveCutSize, m_IM2CutSize);
    // The check has no member of its own: a nonempty path means it is on. It is set here because
    // WriteControls only reads it, to enable the edit and button.
    m_ProfileCheck->SetValue(!m_ProfileIni.empty());

    // 5.
    platform::GetClock().SetTimer(this, kRefreshTimer, kRefreshMs);
    WriteControls();
    SetUpToolTips();
    return true;
}

// Pushes members to controls. ChangeValue is used for the edits because, unlike SetValue, it sends
// no text event. Edits that were not read into the members first are lost, so callers run
// ReadControls before this.
void CConfigurationDlg::WriteControls() {
    m_DownloadEdit->ChangeValue(Utf8(m_DownloadFolder));
    m_DecryptEdit->ChangeValue(Utf8(m_DecryptFolder));
    m_AutoDecryptCheck->SetValue(m_AutoDecrypt);
    m_ProfileEdit->ChangeValue(Utf8(m_ProfileIni));
    m_HiSpeedCheck->SetValue(m_Tether2HiSpeed);
    m_Slider->SetValue(recorder::SliderPositionFor(m_Acceleration));
    ApplyCutState();
    const bool useProfile = m_ProfileCheck->GetValue();
    m_ProfileEdit->Enable(useProfile);
    m_ProfileButton->Enable(useProfile);
}

// Makes m_Cut the single source: the public members, the edits, the checks and the enabled states
// are all set from it, so they cannot disagree after a check is clicked.
void CConfigurationDlg::ApplyCutState() {
    m_WaveCutTime = m_Cut.waveCutTime;
    m_WaveCutSize = m_Cut.waveCutSize;
    m_IM2CutSize = m_Cut.im2CutSize;
    m_CutTimeEdit->ChangeValue(wxString::Format("%d", m_Cut.waveCutTime));
    m_CutSizeEdit->ChangeValue(wxString::Format("%d", m_Cut.waveCutSize));
    m_Im2CutEdit->ChangeValue(wxString::Format("%d", m_Cut.im2CutSize));
    m_CutTimeCheck->SetValue(m_Cut.byTime);
    m_CutSizeCheck->SetValue(m_Cut.bySize);
    m_Im2CutCheck->SetValue(m_Cut.im2Cut);
    m_CutTimeEdit->Enable(m_Cut.byTime);
    m_CutSizeEdit->Enable(m_Cut.bySize);
    m_Im2CutEdit->Enable(m_Cut.im2Cut);
}

// Each number is parsed straight into m_Cut, in the order time, size, IM2 size. With strict off, a
// bad edit is skipped and m_Cut keeps its previous number. With strict on, the first bad edit gets
// the message and the focus, and the method returns before any public member has changed, though
// earlier good numbers are already in m_Cut.
bool CConfigurationDlg::ReadControls(bool strict) {
    struct {
        wxTextCtrl* edit;
        int max;
        int* value;
    } numbers[] = {
        {m_CutTimeEdit, recorder::kMaxWaveCutTime, &m_Cut.waveCutTime},
        {m_CutSizeEdit, recorder::kMaxCutSize, &m_Cut.waveCutSize},
        {m_Im2CutEdit, recorder::kMaxCutSize, &m_Cut.im2CutSize},
    };
    for (const auto& n : numbers) {
        if (ParseCount(n.edit->GetValue(), n.max, n.value) || !strict) continue;
        platform::ShowMessage(platform::StrPrintf("Please enter an integer between 0 and %d.", n.max),
                              platform::LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
        n.edit->SetFocus();
        n.edit->SelectAll();
        return false;
    }
    m_WaveCutTime = m_Cut.waveCutTime;
    m_WaveCutSize = m_Cut.waveCutSize;
    m_IM2CutSize = m_Cut.im2CutSize;
    m_DownloadFolder = Utf8(m_DownloadEdit->GetValue());
    m_DecryptFolder = Utf8(m_DecryptEdit->GetValue());
    m_AutoDecrypt = m_AutoDecryptCheck->GetValue();
    m_ProfileIni = Utf8(m_ProfileEdit->GetValue());
    m_Tether2HiSpeed = m_HiSpeedCheck->GetValue();
    // A disabled slider belongs to a kind without acceleration, for which SetSlider has already
    // put the fixed value into m_Acceleration.
    if (m_Slider->IsEnabled()) m_Acceleration = static_cast<int16_t>(recorder::AccelerationAt(m_Slider->GetValue()));
    return true;
}

// With no row selected GetSelection gives wxNOT_FOUND, which is -1, and that counts as kind None.
ConfigKind CConfigurationDlg::SelectedKind() const {
    const int sel = m_KindList->GetSelection();
    return sel >= 0 && sel < recorder::kConfigKindCount ? static_cast<ConfigKind>(sel) : ConfigKind::None;
}

// With no selection the default item comes back, its data being kNoSelection and its text empty.
// StoreChoice and MapLinkChoice both test for that.
recorder::ChosenItem CConfigurationDlg::SecondListChoice() const {
    recorder::ChosenItem item;
    const int sel = m_SecondList->GetSelection();
    if (sel == wxNOT_FOUND) return item;
    item.data = FromItemData(m_SecondList->GetClientData(static_cast<unsigned>(sel)));
    item.text = Utf8(m_SecondList->GetString(static_cast<unsigned>(sel)));
    return item;
}

// Rebuilds the rows for m_ShownKind, so that member must be updated first. The selection is
// restored from the kind object and not from the old rows, which is why callers save the pick with
// StoreChoice beforehand. Kind None leaves the list empty.
void CConfigurationDlg::FillSecondList() {
    m_SecondList->Clear();
    const ConfigKind kind = m_ShownKind;
    int select = wxNOT_FOUND;
    if (recorder::IsCableKind(kind)) {
        CConnection* k = Kind(kind);
        for (int i = 0; i < k->GetSpeedOptionCount(); ++i) {
            int baud = 0;
            std::string label;
            k->GetSpeedOption(i, &baud, &label);
            const int at = m_SecondList->Append(Utf8(label), AsItemData(baud));
            // If no option equals the stored speed, nothing is selected, and MapLinkChoice then
            // falls back to the first cable speed.
            if (baud == k->GetSpeed()) select = at;
        }
    } else if (recorder::IsPortKind(kind)) {
        auto* k = static_cast<CConnectionSerial*>(Kind(kind));
        const std::string com = platform::LoadResString(ids::IDS_COM);
        for (int i = 0; i < k->GetPortCount(); ++i) {
            int port = 0;
            k->GetPort(i, &port);
            const int at = m_SecondList->Append(Utf8(platform::StrPrintf("%s%d", com.c_str(), port)), AsItemData(port));
            if (port == k->GetSelectedPort()) select = at;
        }
    } else if (kind == ConfigKind::Bluetooth) {
        // Devices are searched here only if that has not happened yet; later searches come from
        // the timer.
        if (!m_Bluetooth.HasListed()) m_Bluetooth.RefreshDevices();
        for (int i = 0; i < m_Bluetooth.GetDeviceCount(); ++i) {
            const std::string serial = m_Bluetooth.GetDeviceSerial(i);
            // Devices without a serial get no row, so row and device index can differ. With
            // serials "A", "" and "B", the last one sits in row 1 but carries item data 2.
            if (serial.empty()) continue;
            const int at = m_SecondList->Append(Utf8(serial), AsItemData(i));
            if (serial == m_Bluetooth.GetSelectedSerial()) select = at;
        }
        // The placeholder row carries kNoDeviceItem, so MapLinkChoice does not take its text for a
        // device serial. With real devices but no remembered one among them, the first row is
        // selected.
        if (m_SecondList->IsEmpty())
            select = m_SecondList->Append("No Devices Found", AsItemData(recorder::kNoDeviceItem));
        else if (select == wxNOT_FOUND)
            select = 0;
    }
    if (select != wxNOT_FOUND) m_SecondList->SetSelection(select);
}

// Kind None has no caption, so id stays 0 and the label is blanked.
void CConfigurationDlg::SetHint() {
    uint32_t id = 0;
    if (recorder::IsCableKind(m_ShownKind))
        id = ids::IDS_CFG_SPEED_LABEL;
    else if (recorder::IsPortKind(m_ShownKind))
        id = ids::IDS_CFG_PORT_LABEL;
    else if (m_ShownKind == ConfigKind::Bluetooth)
        id = ids::IDS_CFG_DEVICE_LABEL;
    m_Hint->SetLabel(id ? platform::ResString(id) : wxString());
}

// Moving to a kind without acceleration overwrites m_Acceleration with the table's first value, 8.
// Returning to a cable therefore starts at 8 and not at the earlier setting.
void CConfigurationDlg::SetSlider() {
    const bool accel = Kind(m_ShownKind)->SupportsAcceleration();
    m_Slider->Enable(accel);
    m_SliderLow->Enable(accel);
    m_SliderHigh->Enable(accel);
    m_Acceleration = static_cast<int16_t>(recorder::AccelerationForKind(accel, m_Acceleration));
    m_Slider->SetValue(recorder::SliderPositionFor(m_Acceleration));
}

// Saves the selected row into the kind's object, from where FillSecondList restores it. The kind
// passed must be the one whose rows are in the list: the same number would mean a baud rate for a
// cable, a port for COM or PX1 and an index for Bluetooth.
void CConfigurationDlg::StoreChoice(ConfigKind kind) {
    const recorder::ChosenItem item = SecondListChoice();
    // Without a selection the object keeps what it had.
    if (item.data == recorder::kNoSelection) return;
    if (recorder::IsPortKind(kind))
        static_cast<CConnectionSerial*>(Kind(kind))->SetSelectedPort(static_cast<int>(item.data));
    else if (kind == ConfigKind::Bluetooth)
        m_Bluetooth.SelectDevice(item.data < m_Bluetooth.GetDeviceCount() ? static_cast<int>(item.data) : -1);
    else if (recorder::IsCableKind(kind))
        Kind(kind)->SetSpeed(static_cast<int>(item.data));
}

// The speed text is the default, so it also serves kind None, whose list is disabled.
void CConfigurationDlg::SetSecondListTip() {
    uint32_t id = ids::IDS_CFG_TIP_LINK_SPEED;
    if (recorder::IsPortKind(m_ShownKind)) id = ids::IDS_CFG_TIP_COM_PORT;
    if (m_ShownKind == ConfigKind::Bluetooth) id = ids::IDS_CFG_TIP_BLUETOOTH_DEVICE;
    m_SecondList->SetToolTip(platform::ResString(id));
}

void CConfigurationDlg::SetUpToolTips() {
    wxToolTip::Enable(true);
#ifdef __WXMSW__
    wxToolTip::SetMaxWidth(150);  // GTK wraps tips itself
#endif
    // An edit and its check share one text, so the same tip shows over either.
    static const struct { int control; uint32_t text; } tips[] = {
        {ids::IDC_CFG_IM2_CUT_SIZE, ids::IDS_CFG_TIP_IM2_CUT}, {ids::IDC_CFG_IM2_CUT, ids::IDS_CFG_TIP_IM2_CUT},
        {ids::IDC_CFG_ACCELERATION, ids::IDS_CFG_TIP_ACCELERATION}, {ids::IDC_CFG_HIGH_SPEED, ids::IDS_CFG_TIP_HIGH_SPEED},
        {ids::IDC_CFG_WAVE_CUT_TIME, ids::IDS_CFG_TIP_CUT_BY_TIME}, {ids::IDC_CFG_CUT_BY_TIME, ids::IDS_CFG_TIP_CUT_BY_TIME},
        {ids::IDC_CFG_WAVE_CUT_SIZE, ids::IDS_CFG_TIP_CUT_BY_SIZE}, {ids::IDC_CFG_CUT_BY_SIZE, ids::IDS_CFG_TIP_CUT_BY_SIZE},
        {ids::IDC_CFG_WAVE_GROUP, ids::IDS_CFG_TIP_WAVE_GROUP}, {ids::IDC_CFG_AUTO_DECRYPT, ids::IDS_CFG_TIP_AUTO_DECRYPT},
        {ids::IDC_CFG_LINK_KIND, ids::IDS_CFG_TIP_LINK_KIND}, {ids::IDC_CFG_LINK_LABEL, ids::IDS_CFG_TIP_LINK_KIND},
    };
    // The group box and the link label are not among the controls m_Ready vouches for, so each
    // lookup is tested for null.
    for (const auto& tip : tips)
        if (wxWindow* w = FindWindow(tip.control)) w->SetToolTip(platform::ResString(tip.text));
    SetSecondListTip();
    m_DownloadEdit->SetToolTip(Utf8(m_DownloadFolder));
    m_DecryptEdit->SetToolTip(Utf8(m_DecryptFolder));
    m_ProfileEdit->SetToolTip(Utf8(m_ProfileIni));
}

void CConfigurationDlg::OnKindChanged() {
    if (!m_Ready) return;
    // Typed values are collected first because WriteControls at the end rewrites every edit.
    // Strict is off: a half-typed number should not raise a message when only the kind changes.
    ReadControls(false);
    // This must precede the change of m_ShownKind, as the second list still holds the old kind's
    // rows.
    StoreChoice(m_ShownKind);
    m_ShownKind = SelectedKind();
    SetHint();
    FillSecondList();
    // Runs after m_ShownKind has changed and before WriteControls, which positions the slider from
    // the m_Acceleration set here.
    SetSlider();
    m_SecondList->Enable(m_ShownKind != ConfigKind::None);
    SetSecondListTip();
    m_HiSpeedCheck->Enable(Kind(m_ShownKind)->SupportsHiSpeed());
    WriteControls();
}

void CConfigurationDlg::OnTimerTick(int id) {
    if (id != kRefreshTimer || !m_Ready) return;
    CConnection* kind = Kind(m_ShownKind);
    if (!kind->HasDeviceList()) return;
    // Keep what the user picked in the list across the refill.
    StoreChoice(m_ShownKind);
    // The pick was stored before this call because Bluetooth rows carry indexes into the device
    // list as it was when the rows were filled. When the call returns false the rows stay as they
    // are.
    if (kind->RefreshDevices()) {
        SetHint();
        FillSecondList();
    }
}

// Reading first keeps what was typed in the other cut edits. SetCutByTime then sets its defaults
// over the numbers read, and ApplyCutState shows the result. Typing 30 and clearing the check
// gives 0; setting it again gives 72, not 30. The two handlers below work the same way.
void CConfigurationDlg::OnCutByTime() {
    if (!m_Ready) return;
    ReadControls(false);
    recorder::SetCutByTime(m_Cut, m_CutTimeCheck->GetValue());
    ApplyCutState();
}

void CConfigurationDlg::OnCutBySize() {
    if (!m_Ready) return;
    ReadControls(false);
    recorder::SetCutBySize(m_Cut, m_CutSizeCheck->GetValue());
    ApplyCutState();
}

void CConfigurationDlg::OnIm2Cut() {
    if (!m_Ready) return;
    ReadControls(false);
    recorder::SetIm2Cut(m_Cut, m_Im2CutCheck->GetValue());
    ApplyCutState();
}

void CConfigurationDlg::OnUseProfile() {
    if (!m_Ready) return;
    const bool on = m_ProfileCheck->GetValue();
    // Clearing the path is what records "off", since ReadControls takes the path from the edit
    // without looking at the check.
    if (!on) {
        m_ProfileIni.clear();
        m_ProfileEdit->ChangeValue(wxString());
    }
    m_ProfileEdit->Enable(on);
    m_ProfileButton->Enable(on);
}

void CConfigurationDlg::OnBrowseDownloadFolder() {
    if (!m_Ready) return;
    // Taking the edit's text first opens the chooser at a folder the user typed and has not yet
    // confirmed.
    m_DownloadFolder = Utf8(m_DownloadEdit->GetValue());
    CPathDialog chooser(platform::LoadResString(ids::IDS_CFG_DOWNLOAD_FOLDER), platform::LoadResString(ids::IDS_CFG_DOWNLOAD_FOLDER_HINT), m_DownloadFolder, this);
    // On cancel both folders and both edits stay as they were.
    if (chooser.DoModal() != platform::IDOK) return;
    // Converted files go beside the downloads unless chosen otherwise later.
    m_DownloadFolder = m_DecryptFolder = chooser.GetPathName();
    for (wxTextCtrl* edit : {m_DownloadEdit, m_DecryptEdit}) {
        edit->ChangeValue(Utf8(m_DownloadFolder));
        edit->SetToolTip(Utf8(m_DownloadFolder));
    }
}

void CConfigurationDlg::OnBrowseDecryptFolder() {
    if (!m_Ready) return;
    m_DecryptFolder = Utf8(m_DecryptEdit->GetValue());
    CPathDialog chooser(platform::LoadResString(ids::IDS_CFG_WAV_FOLDER), platform::LoadResString(ids::IDS_CFG_WAV_FOLDER_HINT), m_DecryptFolder, this);
    if (chooser.DoModal() != platform::IDOK) return;
    // Unlike the download chooser, this one changes only its own folder.
    m_DecryptFolder = chooser.GetPathName();
    m_DecryptEdit->ChangeValue(Utf8(m_DecryptFolder));
    m_DecryptEdit->SetToolTip(Utf8(m_DecryptFolder));
}

void CConfigurationDlg::OnBrowseProfile() {
    if (!m_Ready) return;
    m_ProfileIni = Utf8(m_ProfileEdit->GetValue());
    platform::FileChoice choice;
    choice.title = platform::LoadResString(ids::IDS_CHOOSE_PROFILE_FILE);
    choice.filter = "Profiles (*.ini)|*.ini||";
    choice.mustExist = true;
    choice.initialName = m_ProfileIni;
    // The Profiles folder beside the program is only a starting point when no file is named yet;
    // otherwise the current name is offered.
    if (m_ProfileIni.empty()) choice.initialFolder = platform::JoinPath(platform::ProgramFolder(), "Profiles");
    const std::optional<std::string> path = platform::GetPrompt().ChooseOpenFile(choice);
    if (!path) return;
    platform::ProfileFile file(*path);
    file.Load();
    // The file is loaded and tested before m_ProfileIni changes, so a rejected file leaves the
    // earlier path in place.
    if (!recorder::IsProfileFile(file)) {
        platform::ShowMessage(platform::LoadResString(ids::IDS_NO_PROFILES_IN_FILE), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_ICONEXCLAMATION);
        return;
    }
    m_ProfileIni = *path;
    m_ProfileEdit->ChangeValue(Utf8(m_ProfileIni));
    m_ProfileEdit->SetToolTip(Utf8(m_ProfileIni));
}

// On a bad number it returns before the timer is stopped or anything is saved, so the dialog
// carries on as before.
bool CConfigurationDlg::OnOK() {
    if (!m_Ready || !ReadControls(true)) return false;
    platform::GetClock().KillTimer(this, kRefreshTimer);
    const ConfigKind kind = SelectedKind();
    int firstSpeed = 0;
    // The first speed is the fallback for a cable with no row selected. Only the number is wanted,
    // so no label is requested.
    Kind(kind)->GetSpeedOption(0, &firstSpeed, nullptr);
    const recorder::LinkChoice link =
        recorder::MapLinkChoice(kind, SecondListChoice(), m_Baud, firstSpeed, m_Bluetooth.GetDefaultSpeed());
    m_PortCode = static_cast<int16_t>(link.portCode);
    m_Baud = link.baud;
    m_PortCfg = link.portCfg;
    // Reading the slider without testing whether it is enabled works because SetSlider parks a
    // disabled one at position 0, which gives 8.
    m_Acceleration = static_cast<int16_t>(recorder::AccelerationAt(m_Slider->GetValue()));

    recorder::ConfigurationOptions o;
    o.profileIni = m_ProfileIni;
    o.downloadFolder = m_DownloadFolder;
    o.decryptFolder = m_DecryptFolder;
    o.tether2HiSpeed = m_Tether2HiSpeed;
    o.acceleration = m_Acceleration;
    o.autoDecrypt = m_AutoDecrypt;
    o.waveCutTime = m_WaveCutTime;
    o.waveCutSize = m_WaveCutSize;
    o.im2CutSize = m_IM2CutSize;
    // Empty folders are filled in before saving and copied back, so the members, the saved options
    // and the edits all hold the same paths.
    recorder::FillEmptyFolders(o, platform::CurrentFolder());
    m_DownloadFolder = o.downloadFolder;
    m_DecryptFolder = o.decryptFolder;
    // Port code, baud and PortCfg are not among these options. They reach the caller through the
    // members.
    recorder::WriteConfigurationOptions(platform::Profile(), o, Kind(kind)->SupportsAcceleration());
    WriteControls();
    m_Result = platform::IDOK;
    // EndModal is valid only inside a modal loop, and OnOK can also be called directly. m_Result
    // is set before it because the callback in DoModal returns that value as soon as ShowModal
    // ends.
    if (IsModal()) EndModal(wxID_OK);
    return true;
}

void CConfigurationDlg::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ids::IDC_CFG_BROWSE_DOWNLOAD: OnBrowseDownloadFolder(); break;
        case ids::IDC_CFG_BROWSE_DECRYPT: OnBrowseDecryptFolder(); break;
        case ids::IDC_CFG_BROWSE_PROFILE: OnBrowseProfile(); break;
        default: break;
    }
}

void CConfigurationDlg::OnCheck(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ids::IDC_CFG_CUT_BY_TIME: OnCutByTime(); break;
        case ids::IDC_CFG_CUT_BY_SIZE: OnCutBySize(); break;
        case ids::IDC_CFG_IM2_CUT: OnIm2Cut(); break;
        case ids::IDC_CFG_USE_PROFILE: OnUseProfile(); break;
        default: break;
    }
}

void CConfigurationDlg::OnKindSelection(wxCommandEvent&) { OnKindChanged(); }

// The result can be dropped: when OnOK returns false it has already shown the message and left the
// window open.
void CConfigurationDlg::OnOkButton(wxCommandEvent&) { OnOK(); }

// The public members are not rolled back. Kind changes, cut checks and browsing may already have
// altered them, so a caller must ignore them after IDCANCEL.
void CConfigurationDlg::OnCancelButton(wxCommandEvent&) {
    platform::GetClock().KillTimer(this, kRefreshTimer);
    m_Result = platform::IDCANCEL;
    if (IsModal()) EndModal(wxID_CANCEL);
}
