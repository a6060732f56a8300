#pragma once
// Window tests of the receiver's control window: the real window against
// the simulated receiver in process, with a stand-in main window that sends
// the window's lines and bytes to the receiver, hands the receiver's lines
// to the window's parser and its data-channel bytes to the window while it
// expects binary data (else they are noted as unexpected), on the tests'
// virtual clock.
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "common/NandEcc.h"
#include "platform/StringTable.h"
#include "storeforward/receiver/PageDownloadsWnd.h"
#include "storeforward/receiver/PageInfoWnd.h"
#include "storeforward/receiver/PageLogsWnd.h"
#include "storeforward/receiver/SnfControlDlg.h"
#include "integrations/IntegrationServices.h"
#include "storeforward/receiver/SnfDownloadServices.h"
#include "storeforward/receiver/SnfListCtrl.h"
#include "storeforward/receiver/SnfLogListCtrl.h"
#include "tests/platform/TempFolder.h"
#include "tests/sim/snf/SnfReceiverSim.h"
#include "tests/support/WxTestApp.h"

namespace snf_test {

inline std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Selects row alone and presses Download, as the technician does.
inline void PressDownload(CPageDownloads* page, long row) {
    for (long r = 0; r < page->List()->GetItemCount(); ++r)
        page->List()->SetItemState(r, r == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    testsupport::PumpEvents(1);
    testsupport::PressToggleButton(page, ids::IDC_SNF_DOWNLOAD);
}

inline std::string SegmentPath(snf::SnfDownloadSession& session, size_t row) {
    return session.SegmentFileNameFor(session.Items()[row]);
}

class StandInMainWindow : public integrations::IntegrationServices, public snf::SnfDownloadServices {
public:
    StandInMainWindow(sim::SnfReceiverSim& receiver, std::string folder)
        : m_receiver(receiver), m_folder(std::move(folder)) {}

    bool SendCommand(const std::string& line, bool armReplyTimer) override {
        if (armReplyTimer) ++replyTimerRequests;
        // The main window refuses a line with a line end or NUL inside.
        const size_t end = line.find_first_of(std::string("\r\n\0", 3));
        if (hungUp || line.size() < 2 || end != line.size() - 2) {
            refused.push_back(line);
            return false;
        }
        sent.push_back({testsupport::Clock().NowMs(), line.substr(0, end)});
        if (!swallow || !swallow(line.substr(0, end))) m_receiver.Feed(line);
        return true;
    }
    void ResumePolling() override { ++resumePollingCalls; }
    bool IsBusy() const override { return false; }
    void AppendToCommsLog(const std::string& utf8) override { log += utf8; }
    void LogStringId(int id) override {
        loggedIds.push_back(id);
        log += " " + platform::LoadResString(static_cast<uint32_t>(id)) + "\r\n";
    }
    void SetReplyEchoSuppressed(bool) override {}
    bool IsActionAllowed(uint32_t) const override { return true; }

    bool SendByte(uint8_t byte) override {
        if (hungUp) return false;
        bytes.push_back(byte);
        m_receiver.Feed(std::string(1, static_cast<char>(byte)));
        return true;
    }
    void SetLinkDataReadSize(int size) override { readSize = static_cast<size_t>(size); }
    void EnableLinkSerialPolling(bool on) override { serialPolling = on; }
    void SetBinaryDataExpected(bool on) override { binaryExpected = on; }
    bool IsBinaryDataExpected() const override { return binaryExpected; }
    bool HasUnexpectedData() const override { return unexpected; }
    void ClearUnexpectedData() override { unexpected = false; }
    std::string GetDownloadFolder() override { return m_folder + "/"; }
    std::string GetFilePrefix() override { return prefix; }
    void ClosePlayback() override { ++playbackCloses; }
    void OpenRecordingFile(const std::string& path) override { opened.push_back(path); }

    // The lines sent, without their line ends.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : sent) out.push_back(s.second);
        return out;
    }
    // Times (virtual ms) at which line went out.
    std::vector<uint64_t> SendTimes(const std::string& line) const {
        std::vector<uint64_t> out;
        for (const auto& s : sent)
            if (s.second == line) out.push_back(s.first);
        return out;
    }

    // Lines the receiver never hears (sent all the same).
    std::function<bool(const std::string&)> swallow;
    std::vector<std::pair<uint64_t, std::string>> sent;
    std::vector<std::string> refused, opened;
    std::vector<uint8_t> bytes;
    std::vector<int> loggedIds;
    std::string log;
    std::string prefix = "Default";
    size_t readSize = 4224;
    bool serialPolling = true;
    bool binaryExpected = false;
    bool unexpected = false;
    bool hungUp = false;
    int replyTimerRequests = 0;
    int resumePollingCalls = 0;
    int playbackCloses = 0;

private:
    sim::SnfReceiverSim& m_receiver;
    std::string m_folder;
};

class SnfWindowRig {
public:
    explicit SnfWindowRig(sim::SnfReceiverSimConfig config)
        : receiver((BuildEccTable(), std::move(config))), main(receiver, folder.Path()) {
        dlg = new CDlgSnfControl(main, main, nullptr);
        testsupport::PumpEvents();
    }
    ~SnfWindowRig() {
        dlg->Destroy();
        testsupport::PumpEvents();
    }

    // Moves bytes both ways until nothing moves; the number of lines and
    // reads that moved. A hang-up is the main window's lost link: it
    // resets the session, which closes the control window.
    int Pump() {
        int moved = 0;
        for (bool again = true; again && !main.hungUp && (readsPerPump == 0 || reads < readsPerPump);) {
            again = false;
            if (receiver.TakeHangUp()) {
                main.hungUp = true;
                dlg->Close();
                break;
            }
            buffer += receiver.TakeOutput();
            for (size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                received.push_back(line);
                if (!dlg->ParseReply(line)) notConsumed.push_back(line);
                again = true;
                ++moved;
            }
            const std::string data = receiver.TakeChannelOutput(2, main.readSize);
            if (!data.empty()) {
                again = true;
                ++moved;
                ++reads;
                if (main.binaryExpected)
                    dlg->OnRawReceive(reinterpret_cast<const uint8_t*>(data.data()), data.size());
                else
                    main.unexpected = true;
            }
        }
        reads = 0;
        return moved;
    }
    // Lets ms of virtual time pass, serving the link between timers.
    void Run(uint64_t ms) {
        Pump();
        testsupport::Clock().Advance(ms, [this] {
            Pump();
            testsupport::PumpEvents(1);
        });
    }
    bool Drive(const std::function<bool()>& pred, int realSeconds = 30) {
        return testsupport::DriveUntil(pred, [this] { return Pump() > 0; }, realSeconds);
    }
    void Reconnect() {
        main.hungUp = false;
        buffer.clear();
    }
    // Reads the receiver as the main window does when it identifies one.
    bool ReadAndWait() {
        dlg->ReadDevice();
        return Drive([this] { return !dlg->Queue().IsRunning() && dlg->IsShown(); });
    }

    CPageDownloads* Downloads() const { return dlg->DownloadsPage(); }
    CSnfListCtrl* Recordings() const { return Downloads()->List(); }
    snf::SnfDownloadSession& Session() { return dlg->Pages().Downloads(); }
    CSnfLogListCtrl* LogRows() const { return dlg->LogsPage()->List(); }

    void SelectRow(long row) {
        for (long r = 0; r < Recordings()->GetItemCount(); ++r)
            Recordings()->SetItemState(r, r == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        testsupport::PumpEvents(1);
    }
    void Download(long row) { PressDownload(Downloads(), row); }
    void ReleaseDownload() {
        wxToggleButton* button = Downloads()->DownloadButton();
        button->SetValue(false);
        wxCommandEvent release(wxEVT_TOGGLEBUTTON, ids::IDC_SNF_DOWNLOAD);
        release.SetEventObject(button);
        release.SetInt(0);
        button->GetEventHandler()->ProcessEvent(release);
    }
    void Press(wxWindow* page, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        wxWindow* button = page->FindWindow(id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    bool Downloaded() { return Session().CurrentRow() < 0 && !Downloads()->DownloadButton()->GetValue(); }
    bool DownloadAndWait(long row) {
        Download(row);
        return Drive([this] { return Downloaded(); }, 60);
    }

    // The information page's text of topic (its row in the list), chosen
    // as a click chooses it.
    std::string TopicText(int row) {
        CPageInfo* info = dlg->InfoPage();
        info->TopicList()->SetSelection(row);
        wxCommandEvent change(wxEVT_LISTBOX, ids::IDC_SNF_TOPICS);
        change.SetEventObject(info->TopicList());
        change.SetInt(row);
        info->TopicList()->GetEventHandler()->ProcessEvent(change);
        return info->TextBox()->GetValue().utf8_string();
    }
    std::string SegmentPath(size_t row) { return snf_test::SegmentPath(Session(), row); }

    platform_test::TempFolder folder;
    sim::SnfReceiverSim receiver;
    StandInMainWindow main;
    CDlgSnfControl* dlg = nullptr;
    std::string buffer;
    std::vector<std::string> received, notConsumed;
    // Data-channel reads per pump (0: all there are), so that a transfer
    // takes virtual time.
    int readsPerPump = 0;

private:
    int reads = 0;
};

}  // namespace snf_test
