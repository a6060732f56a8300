/*
 * Plays both ends of a download for tests: the engine calls a fake window, and what it sends goes
 * on to a simulated recorder. Bytes and command lines are noted in the window and then written to
 * the link. The link's replies come back through a callback that picks the matching engine
 * handler, while one pull object is shared by engine and link. Recordings have to be added before
 * a download starts, because each one fills the simulator's list and the window's rows at the same
 * index.
 */
#pragma once
// A download engine on a fake window, pulling from the simulated recorder in
// process on the virtual clock.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "recorder/app/MainWindowTimers.h"
#include "recorder/transfer/DownloadEngine.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/RecordingPage.h"
#include "tests/recorder/transfer/SimulatedRecorderLink.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recorder::testing {

// `row` is what the engine reads and updates; `pages` is a copy of the simulator's fixture pages
// to compare against, empty for a recording without pages.
struct FakeRecording {
    DownloadRow row;
    std::vector<recordings::RecordingPage> pages;
    bool selected = true;
};

// Answers come from plain fields that a test may change beforehand, and calls leave counters or
// lists to check afterwards. The link is tested for null wherever it is used, so the window also
// works alone.
class FakeHost : public DownloadHost {
public:
    bool SendByte(uint8_t b) override;
    bool SendLine(const std::string& line) override;
    void PrepareLinkForCommand() override {
        ++purges;
        if (link) link->Purge();
    }
    void SetHighSpeedMode(bool) override {}
    // Noted in `lines` only and not written to the link, so the simulator gets no such query.
    void SendBadBlockQuery() override { lines.push_back("$V2,BAD\r\n"); }
    void StartPingTimer() override { ++pingStarts; }
    void KillReplyAndPingTimers() override {}
    // Setting a running id again replaces its interval. Only KillTimer removes an entry from
    // `timers`, so the map shows what was set and not yet killed.
    bool SetTimer(int id, uint32_t ms) override {
        timers[id] = ms;
        if (link) link->SetTimer(id, ms);
        return true;
    }
    void KillTimer(int id) override {
        timers.erase(id);
        if (link) link->KillTimer(id);
    }
    void AppendToCommsLog(const std::string& text) override { log += text; }
    void ReadControls() override {}
    void RefreshControls() override {}
    void UpdateControls() override {}
    void SetTitleProgress(const std::string& p) override { title = p; }
    void SetRemainingText(const std::string& t) override { remaining = t; }
    void ShowFileName(const std::string&) override {}
    std::optional<DownloadRow> Row(int row) override {
        if (row < 0 || row >= int(recordings.size())) return std::nullopt;
        return recordings[row].row;
    }
    // Searches strictly after the given row, so -1 starts at the top. With rows 0 and 2 selected,
    // 0 gives 2 and 2 gives -1.
    int NextSelectedRow(int after) override {
        for (int i = after + 1; i < int(recordings.size()); ++i)
            if (recordings[i].selected) return i;
        return -1;
    }
    // The row is not checked here, so it must be a valid index.
    void DeselectRow(int row) override { recordings[row].selected = false; }
    void FocusRow(int) override {}
    void SetDownloadProgress(int row, int64_t pages) override {
        if (row >= 0) recordings[row].row.pagesDownloaded = pages;
    }
    void SetBadPageCount(int row, int64_t count) override {
        if (row >= 0) recordings[row].row.badPages = count;
    }
    // Counts what is still missing: selected rows of 100 pages with 30 done and 40 with none done
    // give 110.
    int64_t SelectedPagesToDownload() override {
        int64_t n = 0;
        for (auto& r : recordings)
            if (r.selected) n += r.row.pages - r.row.pagesDownloaded;
        return n;
    }
    int64_t SelectedWaveSize() override { return 0; }
    std::string RecorderId() override { return recorderId; }
    int32_t PortCode() override { return portCode; }
    int32_t Baud() override { return 115200; }
    bool IsVirtualPort() override { return false; }
    bool IsHighSpeedLink() override { return false; }
    bool HighSpeedAgreed() override { return false; }
    uint32_t CancelRetryMs() override { return 3000; }
    uint32_t TransferReplyMs() override { return 3000; }
    DownloadSettings Settings() override { return settings; }
    bool IsDownloadAllowed() override { return allowed; }
    void ClosePlayback() override {}
    void CloseAllPages() override {}
    void OpenRecordingOfRow(int row) override { opened.push_back(row); }
    // Runs `then` before returning, so whatever it continues happens inside the caller's own call.
    void ConvertRecordingLater(const std::string& base, const std::string&, std::function<void()> then) override {
        converted.push_back(base);
        if (then) then();
    }
    int MakeSurePathExists(const std::string&) override { return 0; }
    uint64_t FreeBytes(const std::string&) override { return freeBytes; }
    std::string FileSystemName(const std::string&) override { return fileSystem; }
    int AskResume(const std::string& q) override {
        questions.push_back(q);
        return resumeAnswer;
    }
    int Message(const std::string& text, unsigned) override {
        messages.push_back(text);
        return messageAnswer;
    }
    void MessageLater(const std::string& text, unsigned) override { laterMessages.push_back(text); }
    void ShowInterruptedNotice() override { ++notices; }
    void ReidentifyLater() override { ++reidentifications; }
    // Each call moves the time on by 5 ms, giving 5, 10, 15, so two readings always differ. It is
    // independent of the timers.
    double NowMs() override { return now += 5; }

    // Not owned; null until the rig sets it.
    SimulatedRecorderLink* link = nullptr;
    std::vector<FakeRecording> recordings;
    std::string recorderId = "V2-0815";
    int32_t portCode = 1;
    DownloadSettings settings;
    bool allowed = true;
    uint64_t freeBytes = 1ull << 40;
    std::string fileSystem = "ext4";
    int resumeAnswer = 2;
    int messageAnswer = 6;
    std::map<int, uint32_t> timers;
    std::string log;
    std::string title, remaining;
    std::vector<std::string> lines;
    std::string bytes;
    std::vector<std::string> questions, messages, laterMessages, converted;
    std::vector<int> opened;
    int purges = 0, pingStarts = 0, notices = 0, reidentifications = 0;
    double now = 0;
};

// Ties the engine and its fake window to the simulated recorder: the
// recorder's recordings become the window's rows, its reply lines reach the
// engine's handlers.
class DownloadRig {
public:
    explicit DownloadRig(sim::RecorderSimConfig config = {})
        : engine(host, pull, running), link(pull, std::move(config)) {
        host.link = &link;
        // Only the handler kind counts; the reply text is ignored. The callback holds `this` and
        // `host.link` points to a member, so the rig must stay at one address.
        link.onReply = [this](ReplyHandler h, const std::string&) {
            switch (h) {
                case ReplyHandler::DownloadAck: engine.OnDownloadAck(); break;
                case ReplyHandler::DownloadNak: engine.OnDownloadNak(); break;
                case ReplyHandler::DownloadEnd: engine.OnDownloadEnd(); break;
                case ReplyHandler::DownloadCancelled: engine.OnDownloadCancelled(); break;
                case ReplyHandler::FinishRecordingDownload: engine.OnDownloadTimeout(); break;
                default: break;
            }
        };
    }

    // A recording of the recorder and its row in the list (8 kHz, 8 bits, mono).
    FakeRecording& AddRecording(uint32_t number, uint32_t pages, int64_t address = 0, uint32_t seed = 1) {
        sim::SimRecording s;
        // The simulator gets the number cut to 16 bits while the row keeps it whole, so they agree
        // only up to 65535.
        s.number = static_cast<uint16_t>(number);
        s.pages = pages;
        s.listWithAddress = true;
        s.firstPageAddress = static_cast<uint32_t>(address);
        s.seed = seed;
        m_recordings.push_back(s);
        // The whole list is handed over again, and this must precede the Fixture call, which looks
        // up the recording just added.
        link.Sim().SetRecordings(m_recordings);
        FakeRecording r;
        if (pages) r.pages = link.Sim().Fixture(m_recordings.size() - 1).pages;
        r.row.number = number;
        r.row.pages = pages;
        r.row.firstPageAddress = address;
        r.row.sampleRate = 8000;
        r.row.bits = 8;
        r.row.channels = 1;
        // Taken from the simulator's recording, so the listed start agrees with it.
        r.row.start = DateTime(s.year, s.month, s.day, s.hour, s.minute, s.second);
        r.row.durationSeconds = 3725.4;
        // 528 bytes per page plus 128 leading bytes and three index pages (128 + 3 * 528 = 1712);
        // 100 pages give 54512.
        r.row.ix2Size = int64_t(pages) * 528 + 1712;
        host.recordings.push_back(r);
        // The reference points into a vector, so it may dangle after the next AddRecording and
        // does after ClearRecordings.
        return host.recordings.back();
    }
    void ClearRecordings() {
        m_recordings.clear();
        link.Sim().SetRecordings({});
        host.recordings.clear();
    }
    void SetFaults(const sim::DownloadFaults& faults) { link.Sim().SetFaults(faults); }

    // The page requests the engine sent.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const std::string& l : host.lines)
            if (l.rfind("$V2,DNL,", 0) == 0) out.push_back(l);
        return out;
    }
    // Pull bytes of one kind the engine sent.
    int Pulls(char c) const { return int(std::count(host.bytes.begin(), host.bytes.end(), c)); }

    // Members are built in this order: the engine needs host, pull and running before it, and the
    // link needs pull.
    FakeHost host;
    BlockPull pull;
    bool running = false;
    DownloadEngine engine;
    SimulatedRecorderLink link;

private:
    std::vector<sim::SimRecording> m_recordings;
};

inline bool FakeHost::SendByte(uint8_t b) {
    bytes += char(b);
    if (link) link->Write(std::string(1, char(b)));
    return true;
}
inline bool FakeHost::SendLine(const std::string& line) {
    lines.push_back(line);
    if (link) link->Write(line);
    return true;
}

}  // namespace recorder::testing
