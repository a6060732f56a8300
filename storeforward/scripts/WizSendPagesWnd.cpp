/*
 * Takes the script text stored on the sheet through saving, choosing a target and sending. The
 * save and send choice decides the way: sending only jumps past the file pages, and saving only
 * ends after them. The pages hand data on through the sheet, which holds the script, the IP and
 * the MAC as text; the send page reads all three when it becomes active, so the confirm and target
 * pages must have run before it. A handler returns 0 to go on, a template id to jump, or -1 to
 * stay on the page after an error.
 */
#include "storeforward/scripts/WizSendPagesWnd.h"

#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/MACAddrEditCtrl.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "storeforward/scripts/IPAddressCtrl.h"
#include "storeforward/scripts/PageScriptsHost.h"
#include "storeforward/scripts/ScriptFile.h"
#include "storeforward/scripts/ScriptTargetList.h"

namespace {

constexpr unsigned kWarning = platform::MB_OK | platform::MB_ICONEXCLAMATION;

std::string Utf8(const wxString& s) { return s.utf8_string(); }

}  // namespace

CWizSaveSendOptionsPage::CWizSaveSendOptionsPage(CItemScriptWizardSheet* sheet)
    : CItemWizardPage(sheet, ids::IDD_WIZ_SAVE_SEND_OPTIONS, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_SCRIPT_TITLE,
                      ids::IDS_WIZ_SAVE_SEND_SUBTITLE) {}

// Also asked by the file-saved page, so the choice is read from the control each time and not
// stored. Without the control, sending only is assumed.
int CWizSaveSendOptionsPage::GetChoice() const {
    const auto* box = Control<wxRadioBox>(ids::IDC_WIZ_SAVE_SEND_CHOICE);
    return box ? box->GetSelection() : SendOnly;
}

int CWizSaveSendOptionsPage::OnWizardNext() { return GetChoice() == SendOnly ? ids::IDD_WIZ_TARGET : 0; }

wxBEGIN_EVENT_TABLE(CWizSaveAsPage, CItemWizardPage)
    EVT_BUTTON(ids::IDC_WIZ_BROWSE, CWizSaveAsPage::OnBrowse)
wxEND_EVENT_TABLE()

CWizSaveAsPage::CWizSaveAsPage(CItemScriptWizardSheet* sheet, std::string downloadFolder)
    : CItemWizardPage(sheet, ids::IDD_WIZ_SAVE_AS, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_SCRIPT_TITLE,
                      ids::IDS_WIZ_SAVE_AS_SUBTITLE),
      m_downloadFolder(std::move(downloadFolder)) {
    // Strips all trailing separators but never the last character, so "/tmp//" becomes "/tmp"
    // while "/" stays as it is.
    while (m_downloadFolder.size() > 1 && (m_downloadFolder.back() == '/' || m_downloadFolder.back() == '\\'))
        m_downloadFolder.pop_back();
}

void CWizSaveAsPage::OnInitPage() {
    if (auto* path = Control<wxTextCtrl>(ids::IDC_WIZ_SAVE_PATH))
        path->ChangeValue(wxEmptyString);
}

void CWizSaveAsPage::OnBrowse(wxCommandEvent&) {
    platform::FileChoice choice;
    // Pairs of label and pattern separated by bars, with a double bar at the end.
    choice.filter = "SnF Script Files (*.sfs)|*.sfs|All Files (*.*)|*.*||";
    choice.initialFolder = m_downloadFolder;
    choice.defaultExtension = "sfs";
    choice.overwritePrompt = true;
    // A cancelled dialog gives no value, and the path already in the field is kept.
    if (const std::optional<std::string> chosen = platform::GetPrompt().ChooseSaveFile(choice))
        if (auto* path = Control<wxTextCtrl>(ids::IDC_WIZ_SAVE_PATH))
            path->ChangeValue(wxString::FromUTF8(*chosen));
}

// The file is written before the page is left, so that after a failure the user is still here and
// can choose another path. Each failure shows its message and returns -1.
int CWizSaveAsPage::OnWizardNext() {
    const auto* edit = Control<wxTextCtrl>(ids::IDC_WIZ_SAVE_PATH);
    const std::string path = edit ? Utf8(edit->GetValue()) : std::string();
    if (path.empty()) {
        platform::ShowMessage("Please supply a file path for sending!", "Save Script", kWarning);
        return -1;
    }
    auto* sheet = static_cast<CItemScriptWizardSheet*>(GetSheet());
    const scripts::ScriptFileResult written = scripts::WriteScriptFile(path, std::string_view(sheet->GetScript()));
    // A file that could not be opened is told apart from one that failed during writing; both
    // messages carry the error code from the result.
    if (written.kind == scripts::ScriptFileResult::OpenFailed) {
        platform::ShowMessage(
            platform::StrPrintf("The supplied file could not be opened for writing. (Error code %d)", written.cause),
            "Save Script", kWarning);
        return -1;
    }
    if (written.kind != scripts::ScriptFileResult::Ok) {
        platform::ShowMessage(
            platform::StrPrintf("Failed to write to the supplied file. (Error code %d)", written.cause), "Save Script",
            kWarning);
        return -1;
    }
    // Reached only after a successful write, so the completion summary never lists a file that was
    // not saved.
    sheet->AddSummaryLine("Saved Script as " + path);
    return 0;
}

CWizFileSavedPage::CWizFileSavedPage(CItemScriptWizardSheet* sheet)
    : CItemWizardPage(sheet, ids::IDD_WIZ_FILE_SAVED, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_SCRIPT_TITLE,
                      ids::IDS_WIZ_FILE_SAVED_SUBTITLE) {}

int CWizFileSavedPage::OnWizardNext() {
    // A script saved only needs no target: the wizard ends here.
    const auto* options =
        dynamic_cast<const CWizSaveSendOptionsPage*>(GetSheet()->PageByTemplate(ids::IDD_WIZ_SAVE_SEND_OPTIONS));
    // Any other choice goes on to the next page in order, the target page.
    if (options && options->GetChoice() == CWizSaveSendOptionsPage::SaveOnly)
        return ids::IDD_WIZ_COMPLETION;
    return 0;
}

CWizTargetPage::CWizTargetPage(CItemScriptWizardSheet* sheet)
    : CItemWizardPage(sheet, ids::IDD_WIZ_TARGET, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_SCRIPT_TITLE,
                      ids::IDS_WIZ_TARGET_SUBTITLE) {
    // The template keeps a place for the address control.
    if (auto* place = Control<wxPanel>(ids::IDC_WIZ_IP_ADDRESS)) {
        // The control is a child of the placeholder panel, which destroys it along with itself. If
        // the template has no such panel, m_ip stays null, and OnWizardNext then finds no typed
        // address.
        m_ip = new CIPAddressCtrl(place, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(m_ip, 0);
        place->SetSizerAndFit(sizer);
        Content()->Layout();
    }
}

// Fills one list of earlier targets and sets its radio button to match. With no entries both are
// disabled, so the user cannot choose to pick from an empty list.
void CWizTargetPage::FillList(int listId, int radioId, const std::vector<std::string>& entries) {
    auto* list = Control<wxListBox>(listId);
    if (!list)
        return;
    list->Clear();
    for (const std::string& e : entries)
        list->Append(wxString::FromUTF8(e));
    // Selects the first entry, so that switching to the list gives a target without a further
    // click.
    if (!entries.empty())
        list->SetSelection(0);
    list->Enable(!entries.empty());
    if (auto* radio = Control<wxRadioButton>(radioId))
        radio->Enable(!entries.empty());
}

void CWizTargetPage::OnInitPage() {
    const platform::ProfileFile& profile = platform::Profile();
    FillList(ids::IDC_WIZ_IP_LIST, ids::IDC_WIZ_IP_FROM_LIST, scripts::LoadTargetList(profile, scripts::TargetKind::IPv4));
    FillList(ids::IDC_WIZ_MAC_LIST, ids::IDC_WIZ_MAC_FROM_LIST, scripts::LoadTargetList(profile, scripts::TargetKind::MAC));
    // Typing is the starting choice for both parts, as it is open even when no earlier targets are
    // stored.
    for (int typed : {ids::IDC_WIZ_IP_TYPED, ids::IDC_WIZ_MAC_TYPED})
        if (auto* radio = Control<wxRadioButton>(typed))
            radio->SetValue(true);
}

// Goes back to the options whichever way led here, so the file pages are not shown again after a
// saved script.
int CWizTargetPage::OnWizardBack() { return ids::IDD_WIZ_SAVE_SEND_OPTIONS; }

bool CWizTargetPage::Typed(int typedRadioId) const {
    const auto* radio = Control<wxRadioButton>(typedRadioId);
    // Without the radio button the typed field is used.
    return !radio || radio->GetValue();
}

std::vector<std::string> CWizTargetPage::ListEntries(int listId) const {
    std::vector<std::string> entries;
    if (const auto* list = Control<wxListBox>(listId))
        for (unsigned i = 0; i < list->GetCount(); ++i)
            entries.push_back(Utf8(list->GetString(i)));
    return entries;
}

// No selection gives an empty string, which the caller hands to FormattedTarget like any other
// entry.
std::string CWizTargetPage::Selected(int listId) const {
    const auto* list = Control<wxListBox>(listId);
    if (!list || list->GetSelection() == wxNOT_FOUND)
        return {};
    return Utf8(list->GetString(static_cast<unsigned>(list->GetSelection())));
}

// Finds an IP and a MAC, each either typed or picked from its list, independently of the other.
// Both must be good before anything is stored: a valid IP with a bad MAC shows the error and
// changes neither the profile nor the sheet.
int CWizTargetPage::OnWizardNext() {
    using scripts::TargetKind;
    const bool typedIp = Typed(ids::IDC_WIZ_IP_TYPED);
    const bool typedMac = Typed(ids::IDC_WIZ_MAC_TYPED);
    std::optional<std::string> ip;
    if (!typedIp)
        ip = scripts::FormattedTarget(TargetKind::IPv4, Selected(ids::IDC_WIZ_IP_LIST));
    else if (m_ip)
        if (const std::optional<IPv4Bytes> typed = m_ip->GetAddress()) {
            std::string text;
            // The address control gives bytes, so they are turned into text to match what the list
            // branch delivers.
            FormatIPv4(*typed, text);
            ip = text;
        }
    std::optional<std::string> mac;
    if (!typedMac)
        mac = scripts::FormattedTarget(TargetKind::MAC, Selected(ids::IDC_WIZ_MAC_LIST));
    else if (const auto* edit = Control<CMACAddrEdit>(ids::IDC_WIZ_MAC_ADDRESS))
        mac = scripts::FormattedTarget(TargetKind::MAC, Utf8(edit->GetValue()));
    if (!ip || !mac) {
        platform::ShowMessage("Error: an IP or MAC entry was not valid.\r\n\r\nPlease check your settings and try again.",
                              "Set Target", kWarning);
        return -1;
    }
    platform::ProfileFile& profile = platform::Profile();
    // Only typed entries are added to the profile; a picked one came from the stored list already.
    // The entries now shown are passed along with the new one.
    if (typedIp)
        scripts::AddTargetEntry(profile, TargetKind::IPv4, ListEntries(ids::IDC_WIZ_IP_LIST), *ip);
    if (typedMac)
        scripts::AddTargetEntry(profile, TargetKind::MAC, ListEntries(ids::IDC_WIZ_MAC_LIST), *mac);
    auto* sheet = static_cast<CItemScriptWizardSheet*>(GetSheet());
    // Stored as text; the send page parses both back into bytes.
    sheet->SetTargetIP(*ip);
    sheet->SetTargetMAC(*mac);
    return 0;
}

CWizSendProgressPage::CWizSendProgressPage(CItemScriptWizardSheet* sheet)
    : CItemWizardPage(sheet, ids::IDD_WIZ_SEND_PROGRESS, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_SCRIPT_TITLE,
                      ids::IDS_WIZ_SEND_SUBTITLE) {
    // Bound on the sheet, where the wizard's cancel event arrives, so that a running send can be
    // stopped.
    sheet->Bind(wxEVT_WIZARD_CANCEL, &CWizSendProgressPage::OnCancel, this);
}

// The result is filled in whether or not the send succeeded; the return value tells the caller if
// it can be used.
bool CWizSendProgressPage::GetResult(scripts::ScriptSlotInfo& result) const {
    result = m_send.Result();
    return m_send.Succeeded();
}

// Starts the send as soon as the page is shown, without a further click. The buttons are switched
// off first, and Next comes back only when StepChanged reports step 3.
void CWizSendProgressPage::OnSetActive() {
    CItemWizardPage::OnSetActive();
    GetSheet()->SetWizardButtons(0);
    if (wxWindow* done = Content()->FindWindow(ids::IDC_WIZ_SEND_DONE))
        done->Hide();
    const auto* sheet = static_cast<CItemScriptWizardSheet*>(GetSheet());
    std::vector<uint16_t> words;
    scripts::CScriptTokenCollection script;
    // The words are taken over only if the whole text decodes without an error, so a partly
    // decoded script is never passed on.
    if (scripts::DecodeScriptText(sheet->GetScript(), words) == scripts::ScriptTextError::None)
        for (const uint16_t w : words)
            script.Add(w);
    // The texts come from the target page, which stores them only after both entries passed its
    // check.
    IPv4Bytes ip{};
    MacBytes mac{};
    ParseIPv4(sheet->GetTargetIP(), ip);
    ParseMAC(sheet->GetTargetMAC(), mac);
    m_send.Start(script, ip, mac);
}

// With no host set this returns false, telling the caller that the line did not go out.
bool CWizSendProgressPage::SendLine(const std::string& line) { return m_host && m_host->SendLine(line); }

// Shows the progress of m_send. Steps 0 to 3 move the gauges, 3 being the successful end, while
// step 4 means that the script was not sent. The status text is refreshed for every step.
void CWizSendProgressPage::StepChanged(int step) {
    auto* status = Control<wxStaticText>(ids::IDC_WIZ_SEND_STATUS);
    auto* sent = Control<wxGauge>(ids::IDC_WIZ_SEND_BAR);
    auto* taken = Control<wxGauge>(ids::IDC_WIZ_SEND_END_BAR);
    // One row per step: step 2 fills the first bar to 2 with the second still at 0, and step 3
    // sets the second to 1.
    const struct {
        int sent, taken;
    } bars[] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}};
    // Keeps the index inside the table; at step 4 the gauges stay where the send got to.
    if (step >= 0 && step < 4) {
        if (sent)
            sent->SetValue(bars[step].sent);
        if (taken)
            taken->SetValue(bars[step].taken);
    }
    if (status)
        status->SetLabel(wxString::FromUTF8(m_send.StatusText()));
    if (step == 3) {
        // Only Next is turned on, so after a finished send the way leads forward and not back.
        GetSheet()->SetWizardButtons(CItemWizardSheet::WizNext);
        if (wxWindow* done = Content()->FindWindow(ids::IDC_WIZ_SEND_DONE))
            done->Show();
        // The mark was hidden until now, so the page is laid out again to give it its place.
        Content()->Layout();
    } else if (step == 4 && m_host) {
        // Next stays off after a failure; the reason appears in the status text and, if there is a
        // host, in its log.
        m_host->AppendToCommsLog(" The script was not sent: " + m_send.StatusText() + "\r\n");
    }
}

// Next is off until step 3, so this summary line is added only after a send that went through.
int CWizSendProgressPage::OnWizardNext() {
    GetSheet()->AddSummaryLine("Sent script to Receiver");
    return 0;
}

void CWizSendProgressPage::OnCancel(wxWizardEvent& event) {
    // Ends the send before the wizard goes on to close.
    m_send.Stop();
    // Lets the event travel on to other handlers; without it, handling would end here.
    event.Skip();
}
