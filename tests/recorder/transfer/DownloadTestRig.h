#pragma once
// A download engine on a fake window and a small in-process recorder that
// answers requests and pull bytes, with faults to inject.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "recorder/transfer/DownloadEngine.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/RecordingPage.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recorder::testing {

struct FakeRecording {
    DownloadRow row;
    std::vector<recordings::RecordingPage> pages;
    bool selected = true;
};

class FakeRecorder;

class FakeHost : public DownloadHost {
public:
    bool SendByte(uint8_t b) override;
    bool SendLine(const std::string& line) override;
    void PrepareLinkForCommand() override { ++purges; }
    void SetHighSpeedMode(bool) override {}
    void SendBadBlockQuery() override { lines.push_back("$V2,BAD\r\n"); }
    void StartPingTimer() override { ++pingStarts; }
    void KillReplyAndPingTimers() override {}
    bool SetTimer(int id, uint32_t ms) override {
        timers[id] = ms;
        return true;
    }
    void KillTimer(int id) override { timers.erase(id); }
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
    int NextSelectedRow(int after) override {
        for (int i = after + 1; i < int(recordings.size()); ++i)
            if (recordings[i].selected) return i;
        return -1;
    }
    void DeselectRow(int row) override { recordings[row].selected = false; }
    void FocusRow(int) override {}
    void SetDownloadProgress(int row, int64_t pages) override {
        if (row >= 0) recordings[row].row.pagesDownloaded = pages;
    }
    void SetBadPageCount(int row, int64_t count) override {
        if (row >= 0) recordings[row].row.badPages = count;
    }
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
    void ConvertRecordingLater(const std::string& base, const std::string&) override { converted.push_back(base); }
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
    double NowMs() override { return now += 5; }

    FakeRecorder* recorder = nullptr;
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
    int purges = 0, pingStarts = 0, notices = 0;
    double now = 0;
};

// Answers like a recorder: a request gets "ACK", each 'N' the next block of
// the range (and "END" after the last), 'R' the last block again, 'C' "CANCEL".
class FakeRecorder {
public:
    FakeRecorder(FakeHost& host, DownloadEngine& engine) : m_host(host), m_engine(engine) { host.recorder = this; }

    void OnLine(const std::string& line) {
        unsigned number = 0;
        int64_t first = 0, last = 0;
        int ppb = 0;
        if (std::sscanf(line.c_str(), "$V2,DNL,%u,%" SCNd64 ",%" SCNd64 ",%d", &number, &first, &last, &ppb) != 4)
            return;
        requests.push_back(line);
        if (nakRequest && *nakRequest == requests.size()) {
            Post([this] { m_engine.OnDownloadNak(); });
            return;
        }
        m_pages = nullptr;
        int64_t base = 0;
        for (auto& r : m_host.recordings)
            if (r.row.number == number) {
                m_pages = &r.pages;
                base = r.row.firstPageAddress;
            }
        m_first = first - base;
        m_last = last - base;
        m_next = m_first;
        m_ppb = ppb;
        m_lastBlock.clear();
        Post([this] { m_engine.OnDownloadAck(); });
    }

    void OnByte(uint8_t b) {
        ++pulls[b];
        if (b == 'C') {
            if (!silent) Post([this] { m_engine.OnDownloadCancelled(); });
            return;
        }
        if (silent) return;
        if (b == 'N') {
            ++m_nCount;
            if (dropNext.count(m_nCount)) return;
            if (m_next > m_last) {
                Post([this] { m_engine.OnDownloadEnd(); });
                return;
            }
            const int64_t n = std::min<int64_t>(m_ppb, m_last - m_next + 1);
            m_lastBlock.clear();
            for (int64_t i = 0; i < n; ++i) {
                recordings::RecordingPage p = (*m_pages)[size_t(m_next + i)];
                const int64_t index = m_next + i;
                Corrupt(index, p);
                m_lastBlock.insert(m_lastBlock.end(), p.begin(), p.end());
            }
            m_next += n;
            ++blocksSent;
            if (hangUpAfterBlocks && blocksSent == *hangUpAfterBlocks) {
                silent = true;
                return;
            }
        } else if (b == 'R') {
            // The last block again, with the same faults.
            if (m_lastBlock.empty()) return;
            const int64_t n = int64_t(m_lastBlock.size() / 528);
            for (int64_t i = 0; i < n; ++i) {
                const int64_t index = m_next - n + i;
                recordings::RecordingPage p = (*m_pages)[size_t(index)];
                Corrupt(index, p);
                std::copy(p.begin(), p.end(), m_lastBlock.begin() + i * 528);
            }
        } else {
            return;
        }
        std::vector<uint8_t> block = m_lastBlock;
        Post([this, block] { m_engine.OnBlockModeData(block.data(), block.size()); });
    }

    // Runs what the recorder has to say; with timers, expires the one the
    // engine waits on while the recorder stays silent.
    void Run(bool withTimers = true, int limit = 100000) {
        for (int i = 0; i < limit; ++i) {
            if (!m_queue.empty()) {
                auto f = m_queue.front();
                m_queue.pop_front();
                f();
                continue;
            }
            if (!withTimers || m_host.timers.empty()) return;
            // The shortest armed timer expires first.
            auto it = std::min_element(m_host.timers.begin(), m_host.timers.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
            m_engine.OnTimer(it->first);
        }
    }

    void Corrupt(int64_t index, recordings::RecordingPage& p) {
        if (corruptAlways.count(index) || (corruptOnce.count(index) && corruptOnce[index]-- > 0)) p[100] ^= 0xFF;
        if (corruptVarying.count(index)) p[100] ^= static_cast<uint8_t>(++m_variant | 1);
    }

    void Post(std::function<void()> f) { m_queue.push_back(std::move(f)); }

    std::vector<std::string> requests;
    std::map<uint8_t, int> pulls;
    std::set<int> dropNext;            // 1-based count of 'N' bytes that get lost
    std::map<int64_t, int> corruptOnce;  // page index -> times it is sent corrupted
    std::set<int64_t> corruptAlways;
    std::set<int64_t> corruptVarying;  // bad differently each time
    std::optional<size_t> nakRequest;  // 1-based request to refuse
    std::optional<int> hangUpAfterBlocks;
    bool silent = false;
    int blocksSent = 0;

private:
    FakeHost& m_host;
    DownloadEngine& m_engine;
    std::deque<std::function<void()>> m_queue;
    const std::vector<recordings::RecordingPage>* m_pages = nullptr;
    int64_t m_first = 0, m_last = 0, m_next = 0;
    int m_ppb = 1;
    int m_nCount = 0;
    int m_variant = 0;
    std::vector<uint8_t> m_lastBlock;
};

inline bool FakeHost::SendByte(uint8_t b) {
    bytes += char(b);
    if (recorder) recorder->OnByte(b);
    return true;
}
inline bool FakeHost::SendLine(const std::string& line) {
    lines.push_back(line);
    if (recorder) recorder->OnLine(line);
    return true;
}

}  // namespace recorder::testing
