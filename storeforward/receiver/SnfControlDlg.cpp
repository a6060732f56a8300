/*
 * Builds the tab pages over the models in m_pages and links those models to the main window's
 * services. ReadDevice loads the start-up queries into m_queue, which sends them through
 * SendQueuedLine; the replies enter through ParseReply, which moves the queue on, and
 * OnQueueFinished brings the window up. The downloads model calls the host methods, which go on to
 * m_data, m_services or the downloads page. Destroy sets both service pointers to null while the
 * window may still live, so each use of them is tested first.
 */
#include "storeforward/receiver/SnfControlDlg.h"

#include <wx/sizer.h>

#include "common/ProgressDlg.h"
#include "controls/RookTabCtrl.h"
#include "controls/WxControlsXmlHandler.h"
#include "language/ids.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "storeforward/receiver/PageDownloadsWnd.h"
#include "storeforward/receiver/PageInfoWnd.h"
#include "storeforward/receiver/PageLogsWnd.h"
#include "storeforward/receiver/SnfTabPageWnd.h"

namespace {

// The start-up queue: each query waits 5000 ms for its reply and goes out
// at most five times; an answered one is followed by the next after 250 ms.
integrations::LineQueuePolicy StartupQueuePolicy() {
    integrations::LineQueuePolicy policy;
    policy.replyTimerId = 1;
    policy.replyTimeoutMs = 5000;
    // A query that is never answered holds the queue for up to 5 x 5000 ms = 25 s.
    policy.maxSends = 5;
    policy.stepTimerId = 2;
    policy.stepDelayMs = 250;
    return policy;
}

// A static inside the function is made at the first call, so a maker can be set even while other
// files' globals are still being initialised.
CDlgSnfControl::ScriptsPageMaker& ScriptsMaker() {
    static CDlgSnfControl::ScriptsPageMaker maker;
    return maker;
}

// Holds the scripts tab while no scripts page is built in.
class CEmptyScriptsPage : public CSnfTabPage {
public:
    CEmptyScriptsPage() : CSnfTabPage(0, "Scripts", 0) {}

protected:
    void OnInitPage() override {}
};

}  // namespace

wxBEGIN_EVENT_TABLE(CDlgSnfControl, wxDialog)
    EVT_CLOSE(CDlgSnfControl::OnCloseBox)
wxEND_EVENT_TABLE()

void CDlgSnfControl::SetScriptsPageMaker(ScriptsPageMaker maker) { ScriptsMaker() = std::move(maker); }

// m_pages and m_queue receive this window before its later members are initialised, so their
// constructors may keep the reference but must not call back through it.
CDlgSnfControl::CDlgSnfControl(integrations::IntegrationServices& services, snf::SnfDownloadServices& data,
                               wxWindow* owner)
    : m_services(&services), m_data(&data), m_pages(*this), m_queue(*this, StartupQueuePolicy()) {
    // Must come before the template is loaded, as the loader needs the handlers to make the custom
    // controls.
    RegisterControlsXmlHandlers();
    if (!platform::LoadDialogTemplate(this, owner, ids::IDD_SNF_CONTROL))
        wxDialog::Create(owner, wxID_ANY, "Store 'n' Forward", wxDefaultPosition, wxSize(520, 420),
                         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    m_tabs = wxDynamicCast(FindWindow(ids::IDC_SNF_TABS), CRookTabCtrl);
    if (!m_tabs) {
        m_tabs = new CRookTabCtrl(this, ids::IDC_SNF_TABS);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_tabs, 1, wxEXPAND | wxALL, 5);
        SetSizer(sizer);
    }
    // A child of this window, so that it goes when the window goes.
    m_progress = new CProgressDlg(this);
    // The progress window must exist before OnInitDialog and any later ReadDevice or StopActivity,
    // which use m_progress untested.
    m_progress->Create();
    OnInitDialog();
}

// The pages and the progress window go while the models they show still exist.
CDlgSnfControl::~CDlgSnfControl() {
    // Left to wxDialog's own destructor, the children would go only after m_pages, and the pages
    // would hold references to dead models.
    m_tabs->RemoveAllPages();
    DestroyChildren();
}

void CDlgSnfControl::OnInitDialog() {
    const ScriptsPageMaker& maker = ScriptsMaker();
    // Both an unset maker and one that returns null lead to the empty page, so the first tab is
    // there either way.
    m_scriptsPage = maker ? maker(*this) : nullptr;
    if (!m_scriptsPage) m_scriptsPage = new CEmptyScriptsPage;
    m_downloadsPage = new CPageDownloads(m_pages.Downloads());
    m_logsPage = new CPageLogs(m_pages.Logs(), [this](const std::string& line) { return SendLine(line); });
    m_infoPage = new CPageInfo(m_pages.Info());
    // The order of this list is the order of the tabs.
    for (CSnfTabPage* page : {m_scriptsPage, static_cast<CSnfTabPage*>(m_downloadsPage),
                              static_cast<CSnfTabPage*>(m_logsPage), static_cast<CSnfTabPage*>(m_infoPage)})
        AddPage(page);
    m_tabs->SetSelection(0);
    m_tabs->AttachImageList();
    m_tabs->InitToolTips();
    // Room for the four tabs with their icons.
    const wxSize least = FromDIP(wxSize(560, 440));
    // When either side is too short, both are set to the least size.
    SetMinSize(least);
    if (GetSize().GetWidth() < least.GetWidth() || GetSize().GetHeight() < least.GetHeight()) SetSize(least);
    Layout();
    m_tabs->ResizePages();
}

// A page the tab control could not take is gone; the window goes on without it.
void CDlgSnfControl::AddPage(CSnfTabPage* page) {
    // A page that already has its window, as one from the scripts maker may, is not created twice.
    // The index is the count of pages taken so far, so a refused page leaves no gap: if the second
    // fails, the third gets index 1.
    if ((page->GetHandle() || page->CreateSnfPage(m_tabs)) &&
        m_tabs->AddPage(static_cast<int>(m_tabPages.size()), page, m_tabPages.empty())) {
        m_tabPages.push_back(page);
        return;
    }
    // The pointer is cleared before the page goes, so that later calls such as ItemsChanged pass
    // it by.
    if (page == m_scriptsPage) m_scriptsPage = nullptr;
    if (page == m_downloadsPage) m_downloadsPage = nullptr;
    if (page == m_logsPage) m_logsPage = nullptr;
    if (page == m_infoPage) m_infoPage = nullptr;
    page->Destroy();
}

// ---- reading the receiver, its lines and data ----

void CDlgSnfControl::ReadDevice() {
    // The old queue stops first, so that no query of an earlier reading goes out while the models
    // and pages are emptied.
    m_queue.Stop();
    std::vector<std::string> queries = m_pages.ReadDevice();
    for (CSnfTabPage* page : m_tabPages) page->ClearPage();
    Hide();
    // Counted before the move below empties the vector.
    const int total = static_cast<int>(queries.size());
    m_queue.Load(std::move(queries));
    m_progress->SetText(platform::LoadResString(ids::IDS_INTEG_READING));
    m_progress->SetTotal(total);
    m_progress->SetPos(0);
    m_progress->Show();
    // Comes last, because the queue reports its progress to the window prepared above.
    m_queue.Start();
}

bool CDlgSnfControl::ParseReply(const std::string& line) {
    const snf::SnfRouteOutcome outcome = m_pages.ParseReply(line);
    if (!outcome.consumed) return false;
    // The pages are brought up to date for every consumed line, whether or not a query is pending.
    SyncPages();
    // A reply with more lines to come only restarts the wait; its last line moves the queue on,
    // and only if it answers the pending query. Another store-and-forward line arriving meanwhile
    // updates the pages and leaves the queue waiting.
    if (const std::string* pending = m_queue.PendingLine(); pending && outcome.queueEffect) {
        if (outcome.more)
            m_queue.RestartTimeout();
        else if (snf::SnfReplyRouter::Answers(outcome, *pending))
            m_queue.Advance();
    }
    return true;
}

bool CDlgSnfControl::SendLine(const std::string& line) {
    return m_services && m_services->SendCommand(line, false);
}

bool CDlgSnfControl::OnRawReceive(const uint8_t* data, size_t count) {
    return m_pages.Downloads().OnData(data, count);
}

void CDlgSnfControl::SyncPages() {
    for (CSnfTabPage* page : m_tabPages) page->SyncWithModel();
}

void CDlgSnfControl::StopActivity() {
    m_progress->Hide();
    m_queue.Stop();
    m_pages.StopActivity();
}

bool CDlgSnfControl::Destroy() {
    // The queue and the models stop while the services can still be reached. The pointers are
    // cleared after that, because wxDialog::Destroy puts off the deletion and calls may still
    // arrive in between.
    m_queue.Stop();
    m_pages.StopActivity();
    m_services = nullptr;
    m_data = nullptr;
    return wxDialog::Destroy();
}

void CDlgSnfControl::OnCloseBox(wxCloseEvent& event) {
    // The main window owns this window for the whole run: the close box hides it.
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    // Reached when the close cannot be refused, as with a forced close.
    Destroy();
}

// ---- the start-up queue ----

void CDlgSnfControl::SendQueuedLine(const std::string& line) { SendLine(line); }

void CDlgSnfControl::LogStringId(int id) {
    if (m_services) m_services->LogStringId(id);
}

bool CDlgSnfControl::IsCancelRequested() { return m_progress->m_Cancelled; }
void CDlgSnfControl::ClearCancelRequest() { m_progress->m_Cancelled = false; }
// The total is left out here because ReadDevice has already set it.
void CDlgSnfControl::OnQueueProgress(int done, int) { m_progress->SetPos(done); }

// A cancelled reading ends the same way as a complete one: the window appears with what was read,
// and polling resumes.
void CDlgSnfControl::OnQueueFinished(bool) {
    m_progress->Hide();
    Show(true);
    Raise();
    if (m_services) m_services->ResumePolling();
}

// ---- the downloads model's host ----

bool CDlgSnfControl::SendByte(uint8_t byte) { return m_data && m_data->SendByte(byte); }

void CDlgSnfControl::SetLinkDataReadSize(int bytes) {
    if (m_data) m_data->SetLinkDataReadSize(bytes);
}

void CDlgSnfControl::SetBinaryDataExpected(bool expected) {
    if (m_data) m_data->SetBinaryDataExpected(expected);
}

bool CDlgSnfControl::HasUnexpectedData() { return m_data && m_data->HasUnexpectedData(); }

void CDlgSnfControl::ClearUnexpectedData() {
    if (m_data) m_data->ClearUnexpectedData();
}

void CDlgSnfControl::EnableLinkSerialPolling(bool enable) {
    if (m_data) m_data->EnableLinkSerialPolling(enable);
}

std::string CDlgSnfControl::GetDownloadFolder() { return m_data ? m_data->GetDownloadFolder() : std::string(); }
std::string CDlgSnfControl::GetFilePrefix() { return m_data ? m_data->GetFilePrefix() : std::string(); }

void CDlgSnfControl::ClosePlayback() {
    if (m_data) m_data->ClosePlayback();
}

void CDlgSnfControl::OpenDownloadedRecording(const std::string& name, uint32_t number) {
    if (!m_data) return;
    // Only the name and number are filled in for the file name; the other fields keep their
    // defaults.
    snf::SnfDownloadItem item;
    item.name = name;
    item.number = number;
    m_data->OpenRecordingFile(m_pages.Downloads().SegmentFileNameFor(item));
}

void CDlgSnfControl::AppendToCommsLog(const std::string& text) {
    if (m_services) m_services->AppendToCommsLog(text);
}

void CDlgSnfControl::ItemsChanged() {
    // The page is null when the tab control did not take it; the download itself does not depend
    // on it.
    if (m_downloadsPage) m_downloadsPage->OnItemsChanged();
}

void CDlgSnfControl::ItemProgressChanged(size_t row) {
    if (m_downloadsPage) m_downloadsPage->OnItemProgressChanged(row);
}

// A download that ends without a line from the receiver (a cancel it never
// confirmed) must not leave the link unpolled.
void CDlgSnfControl::DownloadEnded(size_t row, bool complete) {
    if (m_downloadsPage) m_downloadsPage->OnDownloadEnded(row, complete);
    if (m_services) m_services->ResumePolling();
}
