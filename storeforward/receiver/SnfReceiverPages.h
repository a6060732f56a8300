#pragma once
// What the receiver's control window holds besides its windows: the reply
// router and the four pages' models (scripts, downloads, logs,
// information), each reply handed to the page it concerns. The window adds
// the queue of start-up queries (on the shared line-queue runner) and the
// pages' controls.
#include <string>
#include <string_view>
#include <vector>

#include "storeforward/receiver/SnfDownloadSession.h"
#include "storeforward/receiver/SnfInfoTopics.h"
#include "storeforward/receiver/SnfLogList.h"
#include "storeforward/receiver/SnfReplyRouter.h"
#include "storeforward/scripts/ScriptSendHandshake.h"
#include "storeforward/scripts/ScriptSlotList.h"

namespace snf {

class SnfReceiverPages : private SnfReplyHandlers {
public:
    explicit SnfReceiverPages(SnfDownloadHost& downloadHost) : m_downloads(downloadHost) {}

    // A new reading of the receiver: a running download is stopped first,
    // every page emptied, the serial forgotten. Returns the queries to queue.
    std::vector<std::string> ReadDevice();
    // Every received line while a receiver is connected.
    SnfRouteOutcome ParseReply(std::string_view line) { return m_router.Route(line); }
    // The control window's busy test: an erase or a download under way, or
    // a download the user still wants.
    bool IsBusy() const { return m_downloads.IsBusy(); }
    // The control window stops all activity.
    void StopActivity() { m_downloads.StopDownload(); }

    // The wizard's send page while it runs (none: save replies are answered 1).
    void SetSendPage(scripts::ScriptSendHandshake* page) { m_sendPage = page; }

    SnfDownloadSession& Downloads() { return m_downloads; }
    const SnfDownloadSession& Downloads() const { return m_downloads; }
    const SnfLogList& Logs() const { return m_logs; }
    SnfLogList& Logs() { return m_logs; }
    const SnfInfoTopics& Info() const { return m_info; }
    SnfInfoTopics& Info() { return m_info; }
    scripts::ScriptSlotList& Scripts() { return m_scripts; }
    const SnfReplyRouter& Router() const { return m_router; }

private:
    void SetSerial(const std::string& serial) override { m_info.SetSerial(serial); }
    int OnScriptList(const Fields& f, int mode) override { return m_scripts.OnScriptList(f, mode); }
    int OnScriptReset(const Fields& f) override { return m_scripts.OnScriptReset(f); }
    int OnScriptDelete(const Fields& f) override { return m_scripts.OnScriptDelete(f); }
    int OnScriptSave(const Fields& f) override { return m_sendPage ? m_sendPage->OnScriptReply(f) : 1; }
    int OnLogPrint(const Fields& f, int mode) override { return m_logs.OnPrintReply(f, mode); }
    int OnLogDelete(const Fields& f) override { return m_logs.OnDelReply(f); }
    int OnRecordingList(const Fields& f, int mode) override { return m_downloads.OnLstReply(f, mode); }
    int OnVersion(const Fields& f) override { return m_info.OnVerReply(f); }
    int OnFreeMemory(const Fields& f) override { return m_info.OnFreeReply(f); }
    int OnErase(const Fields& f, int mode) override { return m_downloads.OnEraseReply(f, mode); }
    int OnDownload(const Fields& f, int mode) override { return m_downloads.OnDnlReply(f, mode); }

    SnfDownloadSession m_downloads;
    SnfLogList m_logs;
    SnfInfoTopics m_info;
    scripts::ScriptSlotList m_scripts;
    scripts::ScriptSendHandshake* m_sendPage = nullptr;
    SnfReplyRouter m_router{*this};
};

}  // namespace snf
