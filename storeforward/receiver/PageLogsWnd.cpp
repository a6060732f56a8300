/*
 * Shows the log model's entries and passes Save and Erase on to that model. Saving asks for a
 * path, lets the model write the file and reports only a failure. Erasing hands the model m_send,
 * the page's way to send a line to the receiver. The rows change only through SyncWithModel, which
 * shows the model's entries as they stand.
 */
#include "storeforward/receiver/PageLogsWnd.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "storeforward/receiver/SnfLogListCtrl.h"

namespace {

constexpr const char* kSaveTitle = "Save Log File";
// The %d in this text and the next takes the save result's cause.
constexpr const char* kOpenFailed = "The supplied file could not be opened for writing. (Error code %d)";
constexpr const char* kWriteFailed = "Failed to write to the supplied file. (Error code %d)";

}  // namespace

wxBEGIN_EVENT_TABLE(CPageLogs, CSnfTabPage)
    EVT_BUTTON(ids::IDC_SNF_LOG_SAVE, CPageLogs::OnSave)
    EVT_BUTTON(ids::IDC_SNF_LOG_ERASE, CPageLogs::OnEraseLogs)
wxEND_EVENT_TABLE()

CPageLogs::CPageLogs(snf::SnfLogList& logs, SendLine send)
    : CSnfTabPage(ids::IDD_SNF_LOGS, "Logs", ids::IDI_SNF_LOGS), m_logs(logs), m_send(std::move(send)) {}

void CPageLogs::OnInitPage() {
    m_list = wxDynamicCast(FindWindow(ids::IDC_SNF_LOG_LIST), CSnfLogListCtrl);
    // The buttons are only looked for, not kept: their clicks arrive by identifier through the
    // event table, so the page needs no pointers to them.
    if (!m_list || !FindWindow(ids::IDC_SNF_LOG_SAVE) || !FindWindow(ids::IDC_SNF_LOG_ERASE)) {
        DestroyChildren();
        m_list = new CSnfLogListCtrl(this, ids::IDC_SNF_LOG_LIST);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->Add(new wxButton(this, ids::IDC_SNF_LOG_SAVE, "Save..."), 0, wxRIGHT, 5);
        buttons->Add(new wxButton(this, ids::IDC_SNF_LOG_ERASE, "Erase"), 0);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_list, 1, wxEXPAND | wxALL, 5);
        sizer->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
        SetSizer(sizer);
    }
    m_list->SetUpColumns();
    SyncWithModel();
}

void CPageLogs::ClearPage() {
    // The model is emptied first, since SyncWithModel would otherwise show the old entries again.
    m_logs.Clear();
    SyncWithModel();
}

void CPageLogs::SyncWithModel() {
    if (m_list) m_list->ShowEntries(m_logs.Entries());
}

void CPageLogs::OnSave(wxCommandEvent&) {
    platform::FileChoice choice;
    choice.title = kSaveTitle;
    // Pairs of label and pattern divided by "|", with "||" at the end.
    choice.filter = "SnF Log Files (*.sfl)|*.sfl|All Files (*.*)|*.*||";
    choice.defaultExtension = "sfl";
    choice.overwritePrompt = true;
    const std::optional<std::string> path = platform::GetPrompt().ChooseSaveFile(choice);
    // No path means that no file was chosen, which ends the save without a message.
    if (!path) return;
    const snf::SnfLogSaveResult result = m_logs.Save(*path);
    if (result.kind == snf::SnfLogSaveResult::Saved) return;
    // A result that is neither Saved nor OpenFailed is reported as a failed write.
    const char* text = result.kind == snf::SnfLogSaveResult::OpenFailed ? kOpenFailed : kWriteFailed;
    platform::ShowMessage(platform::StrPrintf(text, result.cause), kSaveTitle,
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CPageLogs::OnEraseLogs(wxCommandEvent&) { m_logs.RequestErase(m_send); }
