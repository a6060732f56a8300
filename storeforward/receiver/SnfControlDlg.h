#pragma once
// The control window of the store-and-forward receiver: a modeless dialog
// with four tab pages (scripts, downloads, logs, information), made once by
// the main window and kept hidden until a receiver is read. Reading the
// receiver runs a queue of six start-up queries with the progress window;
// every line the link delivers while a receiver is connected comes through
// ParseReply, which routes it to the page it concerns and lets it answer
// the pending query.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "integrations/IntegrationsDlg.h"
#include "integrations/LineQueueRunner.h"
#include "integrations/IntegrationServices.h"
#include "storeforward/receiver/SnfDownloadServices.h"
#include "storeforward/receiver/SnfReceiverPages.h"
#include "storeforward/scripts/PageScriptsHost.h"

class CPageDownloads;
class CPageInfo;
class CPageLogs;
class CProgressDlg;
class CRookTabCtrl;
class CSnfTabPage;
class wxCloseEvent;

class CDlgSnfControl : public wxDialog,
                       public CIntegrationsDlg,
                       public scripts::PageScriptsHost,
                       private integrations::LineQueueHost,
                       private snf::SnfDownloadHost {
public:
    // Closing is the integration's: stop, then hide.
    using CIntegrationsDlg::Close;

    // The scripts page belongs to the scripts folder, which names its maker
    // once before any control window is made; without one an empty page
    // holds the first tab.
    using ScriptsPageMaker = std::function<CSnfTabPage*(CDlgSnfControl&)>;
    static void SetScriptsPageMaker(ScriptsPageMaker maker);

    CDlgSnfControl(integrations::IntegrationServices& services, snf::SnfDownloadServices& data, wxWindow* owner);
    ~CDlgSnfControl() override;

    // A receiver was identified, or menu command 32772: a running download
    // is stopped, every page emptied, the start-up queries sent.
    void ReadDevice();
    // Every line while a receiver is connected; true when it was a
    // store-and-forward line (the main window's polling resumes on false).
    bool ParseReply(const std::string& line);
    // The one way out for the pages' command lines (no main-window reply timer).
    bool SendLine(const std::string& line) override;
    // The scripts page's host: the pages, the log, the folder for scripts.
    snf::SnfReceiverPages& ReceiverPages() override { return m_pages; }
    void AppendToCommsLog(const std::string& text) override;
    std::string GetDownloadFolder() override;
    // Data-channel bytes while binary data is expected.
    bool OnRawReceive(const uint8_t* data, size_t count);
    // An erase or a download runs, or the user still wants one: no ping then.
    bool IsBusy() const { return m_pages.IsBusy(); }
    int GetBusyFlags() const { return m_pages.Downloads().BusyFlags(); }
    void StopActivity() override;
    // The window goes: its work stops without a word, as the services it
    // reports to go with it.
    bool Destroy() override;

    snf::SnfReceiverPages& Pages() { return m_pages; }
    const snf::SnfReceiverPages& Pages() const { return m_pages; }
    integrations::IntegrationServices* Services() const { return m_services; }
    const integrations::LineQueueRunner& Queue() const { return m_queue; }
    CProgressDlg* ProgressWindow() const { return m_progress; }
    CRookTabCtrl* TabControl() const { return m_tabs; }
    // The pages in tab order: scripts, downloads, logs, information.
    const std::vector<CSnfTabPage*>& TabPages() const { return m_tabPages; }
    CSnfTabPage* ScriptsPage() const { return m_scriptsPage; }
    CPageDownloads* DownloadsPage() const { return m_downloadsPage; }
    CPageLogs* LogsPage() const { return m_logsPage; }
    CPageInfo* InfoPage() const { return m_infoPage; }

protected:
    wxWindow* IntegrationWindow() override { return this; }

private:
    void OnInitDialog();
    void AddPage(CSnfTabPage* page);
    void SyncPages();
    void OnCloseBox(wxCloseEvent& event);

    // LineQueueHost
    void SendQueuedLine(const std::string& line) override;
    void LogStringId(int id) override;
    bool IsCancelRequested() override;
    void ClearCancelRequest() override;
    void OnQueueProgress(int done, int total) override;
    void OnQueueFinished(bool cancelled) override;

    // SnfDownloadHost
    bool SendByte(uint8_t byte) override;
    void SetLinkDataReadSize(int bytes) override;
    void SetBinaryDataExpected(bool expected) override;
    bool HasUnexpectedData() override;
    void ClearUnexpectedData() override;
    void EnableLinkSerialPolling(bool enable) override;
    std::string GetFilePrefix() override;
    void ClosePlayback() override;
    void OpenDownloadedRecording(const std::string& name, uint32_t number) override;
    void ItemsChanged() override;
    void ItemProgressChanged(size_t row) override;
    void DownloadEnded(size_t row, bool complete) override;

    // Null once the window is going.
    integrations::IntegrationServices* m_services;
    snf::SnfDownloadServices* m_data;
    snf::SnfReceiverPages m_pages;
    integrations::LineQueueRunner m_queue;
    CProgressDlg* m_progress = nullptr;
    CRookTabCtrl* m_tabs = nullptr;
    std::vector<CSnfTabPage*> m_tabPages;
    CSnfTabPage* m_scriptsPage = nullptr;
    CPageDownloads* m_downloadsPage = nullptr;
    CPageLogs* m_logsPage = nullptr;
    CPageInfo* m_infoPage = nullptr;

    wxDECLARE_EVENT_TABLE();
};
