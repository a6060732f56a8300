#pragma once
// The receiver control window's logs page: the receiver's log, saved as a
// ".sfl" text file (Save) or erased on the receiver (Erase, after a
// question). The entries are the log model's.
#include <functional>
#include <string>

#include "storeforward/receiver/SnfLogList.h"
#include "storeforward/receiver/SnfTabPageWnd.h"

class CSnfLogListCtrl;
class wxButton;
class wxCommandEvent;

class CPageLogs : public CSnfTabPage {
public:
    using SendLine = std::function<bool(const std::string&)>;

    CPageLogs(snf::SnfLogList& logs, SendLine send);

    void ClearPage() override;
    void SyncWithModel() override;

    CSnfLogListCtrl* List() const { return m_list; }

protected:
    void OnInitPage() override;

private:
    void OnSave(wxCommandEvent& event);
    void OnEraseLogs(wxCommandEvent& event);

    snf::SnfLogList& m_logs;
    SendLine m_send;
    CSnfLogListCtrl* m_list = nullptr;

    wxDECLARE_EVENT_TABLE();
};
