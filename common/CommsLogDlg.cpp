/*
 * Shows log entries in a read-only edit and hands the same text to the daily file. AppendText
 * trims the edit, prepares and shows the entry, then passes it to WriteLogLine, which puts a note
 * in the window when the file starts failing. The file's timers run on this window and come back
 * through OnTimerTick. An ordinary close only hides the window; the real teardown runs once, from
 * Destroy or the destructor. Placement and visibility are kept in the profile between starts.
 */
#include "common/CommsLogDlg.h"

#include <algorithm>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/CommsLogText.h"
#include "language/ids.h"
#include "platform/FileHandle.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

namespace {

const char* const kSection = "CommsLog";

void LaunchWithDesktop(const std::string& path) { wxLaunchDefaultApplication(wxString::FromUTF8(path)); }

CCommsLogDlg::Launcher& CurrentLauncher() {
    static CCommsLogDlg::Launcher launcher = LaunchWithDesktop;
    return launcher;
}

}  // namespace

void CCommsLogDlg::SetLauncher(Launcher launcher) {
    // An empty launcher restores the desktop one, so the stored function can be called without a
    // check.
    CurrentLauncher() = launcher ? std::move(launcher) : Launcher(LaunchWithDesktop);
}

CCommsLogDlg::CCommsLogDlg(wxWindow* parent) : m_log(this) {
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        wxDialog::Create(parent, wxID_ANY, platform::ResString(ids::IDS_APP_NAME), wxDefaultPosition, wxSize(345, 480),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    m_edit = wxDynamicCast(FindWindow(IDC_LOG_EDIT), CMenuEdit);
    if (!m_edit) {
        // A template that names a plain edit still gets the log's menu.
        if (wxWindow* other = FindWindow(IDC_LOG_EDIT))
            other->Destroy();
        m_edit = new CMenuEdit(this, IDC_LOG_EDIT, wxEmptyString, wxPoint(0, 0), GetClientSize(),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_NOHIDESEL);
    }

    // Bound before OnInitDialog, whose SetSize leads to the size event that fits the edit to the
    // window.
    Bind(wxEVT_SIZE, &CCommsLogDlg::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &CCommsLogDlg::OnClose, this);
    Bind(EVT_OPEN_LOG, &CCommsLogDlg::OnOpenLogEvent, this);

    OnInitDialog();
    if (platform::GetProfileInt(kSection, "Display", 0) != 0)
        Show(true);
}

// Covers a window deleted without Destroy(); after Destroy() the call does nothing.
CCommsLogDlg::~CCommsLogDlg() { OnDestroyWindow(); }

void CCommsLogDlg::OnInitDialog() {
    m_log.SetFolder(CommsLogFile::ChooseLogFolder(platform::CurrentFolder()));
    const wxIcon icon = platform::LoadIcon(ids::IDI_COMMS_LOG);
    if (icon.IsOk())
        SetIcon(icon);
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    const int left = platform::GetProfileInt(kSection, "Left", 50);
    const int top = platform::GetProfileInt(kSection, "Top", 50);
    // Stored sizes below the minimum are raised to it: a width of 100 becomes 288.
    const int width = std::max<int>(kMinWidth, platform::GetProfileInt(kSection, "Width", 345));
    const int height = std::max<int>(kMinHeight, platform::GetProfileInt(kSection, "Height", 480));
    SetSize(left, top, width, height);
}

void CCommsLogDlg::OnDestroyWindow() {
    if (m_destroying)
        return;
    // Set before anything else, so that a hide during teardown does not store the window as hidden
    // and a second call returns at once.
    m_destroying = true;
    m_log.Close();
    // A minimised window does not have the placement the user chose, so the values saved earlier
    // are kept.
    if (!IsIconized()) {
        const wxPoint pos = GetPosition();
        const wxSize size = GetSize();
        platform::WriteProfileInt(kSection, "Left", pos.x);
        platform::WriteProfileInt(kSection, "Top", pos.y);
        platform::WriteProfileInt(kSection, "Width", size.x);
        platform::WriteProfileInt(kSection, "Height", size.y);
    }
}

bool CCommsLogDlg::Destroy() {
    OnDestroyWindow();
    return wxDialog::Destroy();
}

bool CCommsLogDlg::Show(bool show) {
    // The base returns false when the window already was in that state, and then neither the menu
    // nor the setting is touched.
    const bool changed = wxDialog::Show(show);
    // Hiding on the way to destruction is not the user's choice.
    if (changed && !m_destroying && !IsBeingDeleted()) {
        CheckMainMenu(show);
        platform::WriteProfileInt(kSection, "Display", show ? 1 : 0);
    }
    return changed;
}

void CCommsLogDlg::CheckMainMenu(bool shown) {
    auto* frame = wxDynamicCast(GetParent(), wxFrame);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    // The parent may be no frame, or have no menu bar or no such item; the check mark is then
    // skipped.
    if (bar && bar->FindItem(ID_SHOW_COMMS_LOG))
        bar->Check(ID_SHOW_COMMS_LOG, shown);
}

void CCommsLogDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!m_edit)
        return;
    const wxSize client = GetClientSize();
    const int top = m_edit->GetPosition().y;
    // The edit keeps its top and fills the rest: a client height of 400 with the top at 30 gives
    // 370. The lower limit of 0 matters because wxWidgets reads -1 as a default size.
    m_edit->SetSize(0, top, client.x, std::max(0, client.y - top));
}

void CCommsLogDlg::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed, such as Close(true), has to destroy the window.
    if (event.CanVeto()) {
        event.Veto();
        Show(false);
        return;
    }
    Destroy();
}

void CCommsLogDlg::OnTimerTick(int id) { m_log.OnTimer(id); }

void CCommsLogDlg::AppendText(const wxString& text) {
    std::string copy = text.utf8_string();
    if (m_edit) {
        long length = m_edit->GetLastPosition();
        // The length is checked before the new entry goes in, so the edit can exceed the limit by
        // one entry. It is read again after the trim because it serves as the insertion point
        // below.
        if (length > static_cast<long>(kCommsLogMaxChars)) {
            m_edit->Remove(0, static_cast<long>(kCommsLogTrimChars));
            length = m_edit->GetLastPosition();
        }
        copy = PrepareCommsLogText(copy);
        // The control ends its lines with a line feed alone.
        wxString shown = wxString::FromUTF8(copy);
        shown.Replace("\r\n", "\n");
        m_edit->Replace(length, length, shown);
        m_edit->ShowPosition(m_edit->GetLastPosition());
    }
    // The file gets the prepared text with its CR LF pairs intact; only the copy for the edit
    // loses them.
    WriteLogLine(copy);
}

void CCommsLogDlg::WriteLogLine(const std::string& text) {
    m_log.WriteLogLine(text);
    // The notice is true once per run of failures, so a lasting fault does not fill the window.
    // The note goes straight to the edit, since AppendText would try to log it and come back here.
    if (m_log.TakeFailureNotice() && m_edit) {
        const std::string format = platform::LoadFormatString(
            ids::IDS_LOG_NOT_WRITTEN, "%s", "The log file %s cannot be written. Entries are kept in this window only.");
        const std::string note = platform::StrPrintf(format.c_str(), m_log.TodaysFileName().c_str());
        m_edit->AppendText(wxString::FromUTF8(note) + "\n");
    }
}

void CCommsLogDlg::OnOpenLogEvent(wxCommandEvent&) { OnOpenLog(); }

void CCommsLogDlg::OnOpenLog() {
    const std::string path = m_log.TodaysFileName();
    // The name follows the current date, so after midnight there is no file until the first entry
    // of the new day.
    if (!platform::FileExists(path)) {
        const std::string format =
            platform::LoadFormatString(ids::IDS_NO_LOG_YET, "%s", "There is no log for today yet:\n%s");
        platform::ShowMessage(platform::StrPrintf(format.c_str(), path.c_str()),
                              platform::LoadResString(ids::IDS_APP_NAME), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    CurrentLauncher()(path);
}
