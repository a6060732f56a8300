#pragma once
// The recorder download: the batch of selected recordings, the sequence of
// page requests per recording, the block engine that pulls the pages with
// single bytes ('N', 'R', 'C') and checks them, and the files they go to.
// Everything runs on the user-interface thread; the window behind it is
// reached through DownloadHost.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recorder/transfer/DownloadFiles.h"
#include "recorder/transfer/DownloadPlan.h"
#include "recorder/transfer/InterruptedDownload.h"

namespace recorder {

namespace PullByte {
constexpr uint8_t Next = 'N';
constexpr uint8_t Repeat = 'R';
constexpr uint8_t Cancel = 'C';
}  // namespace PullByte

// Settings a download reads, clamped to what the configuration allows.
struct DownloadSettings {
    int32_t acceleration = 8;
    int32_t im2CutSize = 0;
    bool autoDecrypt = false;
    bool verbose = false;
    std::string downloadFolder;
    std::string decryptFolder;
    std::string prefix;
};

// Two receive buffers of 256 pages; the other buffer keeps the block
// received before the current one.
class BlockReceiver {
public:
    static constexpr size_t kCapacity = size_t{kMaxBlockPages} * kDownloadPageSize;

    // Stores what fits into the current buffer; bytes beyond it are dropped.
    void Append(const uint8_t* data, size_t count);
    void Flip() { m_current ^= 1; }
    void ClearCurrent() { m_count[m_current] = 0; }
    void SetCurrentCount(uint32_t count) { m_count[m_current] = count; }

    uint32_t Count() const { return m_count[m_current]; }
    uint32_t OtherCount() const { return m_count[m_current ^ 1]; }
    const uint8_t* Current() const { return m_buffer[m_current].data(); }
    const uint8_t* Other() const { return m_buffer[m_current ^ 1].data(); }
    int Index() const { return m_current; }

private:
    std::array<std::array<uint8_t, kCapacity>, 2> m_buffer{};
    uint32_t m_count[2] = {0, 0};
    int m_current = 0;
};

// Failing pages of a block, by index.
std::vector<int> CheckBlockPages(const uint8_t* block, uint32_t pages);
// "c(1,5)": the 1-based numbers of the listed pages.
std::string FormatBadPageList(const std::vector<int>& list);

class DownloadHost {
public:
    virtual ~DownloadHost() = default;

    virtual bool SendByte(uint8_t byte) = 0;
    // A command line without the reply timer.
    virtual bool SendLine(const std::string& line) = 0;
    virtual void PrepareLinkForCommand() = 0;
    virtual void SetHighSpeedMode(bool on) = 0;
    virtual void SendBadBlockQuery() = 0;
    virtual void StartPingTimer() = 0;
    virtual void KillReplyAndPingTimers() = 0;

    // Window timers by id; false when the system refuses one.
    virtual bool SetTimer(int id, uint32_t ms) = 0;
    virtual void KillTimer(int id) = 0;

    virtual void AppendToCommsLog(const std::string& text) = 0;
    // The download button into the flag.
    virtual void ReadControls() = 0;
    // The flag and the texts into the controls.
    virtual void RefreshControls() = 0;
    virtual void UpdateControls() = 0;
    // Progress after the base title; empty restores the base title.
    virtual void SetTitleProgress(const std::string& progress) = 0;
    virtual void SetRemainingText(const std::string& text) = 0;
    virtual void ShowFileName(const std::string& name) = 0;

    virtual std::optional<DownloadRow> Row(int row) = 0;
    // The next selected row after `after` (-1: the first); -1 when none.
    virtual int NextSelectedRow(int after) = 0;
    virtual void DeselectRow(int row) = 0;
    virtual void FocusRow(int row) = 0;
    virtual void SetDownloadProgress(int row, int64_t pages) = 0;
    virtual void SetBadPageCount(int row, int64_t count) = 0;
    virtual int64_t SelectedPagesToDownload() = 0;
    virtual int64_t SelectedWaveSize() = 0;

    virtual std::string RecorderId() = 0;
    virtual int32_t PortCode() = 0;
    virtual int32_t Baud() = 0;
    virtual bool IsVirtualPort() = 0;
    virtual bool IsHighSpeedLink() = 0;
    virtual bool HighSpeedAgreed() = 0;
    virtual uint32_t CancelRetryMs() = 0;
    virtual uint32_t TransferReplyMs() = 0;
    virtual DownloadSettings Settings() = 0;
    virtual bool IsDownloadAllowed() = 0;

    virtual void ClosePlayback() = 0;
    virtual void CloseAllPages() = 0;
    virtual void OpenRecordingOfRow(int row) = 0;
    // Runs after the current handler has returned.
    virtual void ConvertRecordingLater(const std::string& base, const std::string& waveBase) = 0;
    // 0 when declined; see MakeSurePathExists.
    virtual int MakeSurePathExists(const std::string& folder) = 0;
    virtual uint64_t FreeBytes(const std::string& folder) = 0;
    virtual std::string FileSystemName(const std::string& folder) = 0;
    // The three-button resume question: 1 afresh, 2 resume, 3 skip.
    virtual int AskResume(const std::string& question) = 0;
    // A message box; returns the answer.
    virtual int Message(const std::string& text, unsigned style) = 0;
    virtual void ShowInterruptedNotice() = 0;
    // A message box shown after the current handler has returned.
    virtual void MessageLater(const std::string& text, unsigned style) = 0;
    // The high-resolution counter in milliseconds.
    virtual double NowMs() = 0;
};

class DownloadEngine {
public:
    DownloadEngine(DownloadHost& host, uint16_t& receiveMode, bool& downloadRunning);

    // Compare copy of Acceleration pages; again after the configuration.
    void AllocateCompareBuffer(int32_t acceleration);
    void FreeCompareBuffer();

    // Batch (button 1020 and the entry points).
    void OnDownload();
    void DownloadNextSelected();
    void StartRecordingDownload(int row);
    void EndDownloadSession();

    // Replies.
    void OnDownloadAck();
    void OnDownloadEnd();
    void OnDownloadNak();
    void OnDownloadCancelled();
    void OnDownloadTimeout();

    // Received bytes while a download step is in block mode.
    void OnBlockModeData(const uint8_t* data, size_t count);
    // Timers 10, 12, 13 and 17; false for other ids.
    bool OnTimer(int id);

    // Recovery.
    void CheckInterruptedDownload();
    void ClearInterruptedDownload() { m_Interrupted.Clear(); }
    // The session with the recorder was reset.
    void ResetSession();
    // The link failed under a running download: its timers stop and its
    // files keep whole pages only.
    void OnLinkLost();
    void CloseSegmentFiles();

    // Bluetooth bridge: every block is checked for a repeat.
    void SetAlwaysCheck(bool on) { m_AlwaysCheck = on; }
    bool AlwaysCheck() const { return m_AlwaysCheck; }

    bool IsTransferActive() const;
    uint32_t GetPagesPerBlock() const { return m_Plan.pagesInBlock; }
    const DownloadPlan& Plan() const { return m_Plan; }
    const InterruptedMark& Interrupted() const { return m_Interrupted; }
    InterruptedMark& Interrupted() { return m_Interrupted; }
    bool UnattendedResume() const { return m_UnattendedResume; }
    void SetUnattendedResume(bool on) { m_UnattendedResume = on; }
    int RowBeingDownloaded() const { return m_RowBeingDownloaded; }
    const RecordingFileNames& FileNames() const { return m_Names; }
    const std::string& ProgressText() const { return m_ProgressText; }
    const std::string& RemainingText() const { return m_RemainingText; }
    bool BadBlockQueryPending() const { return m_BadBlockQuery; }
    int16_t CancelTries() const { return m_CancelTries; }
    uint16_t RetryLimit() const { return m_RetryLimit; }
    int64_t BatchPagesToDownload() const { return m_BatchPagesToDownload; }
    int64_t BatchPagesDownloaded() const { return m_BatchPagesDownloaded; }

private:
    // Block engine.
    void RequestNextBlock(uint32_t pages);
    void RepeatBlock(uint32_t pages);
    void SendCancel();
    void AbortTransfer(const std::string& reason);
    bool ArmBlockTimeout(uint32_t ms);
    bool IsRepeatOfPreviousBlock(bool always) const;
    int AfterBlockWritten();
    void StartReceiveWatchdog(bool overrun);
    void OnReceiveWatchdog();
    void ResolveOverrun();
    void OnBlockReceived();
    void OnBlockTimeout();
    void OnCancelRetry();
    void OnTransferReplyTimeout();
    uint32_t WatchdogMs();
    void KillDownloadTimers();

    // Sequence.
    void RequestPages(const PageRequest& request);
    void NextDownloadStep();
    void RunStep(const StepResult& step);
    void FinishRecordingDownload();
    void ReportResumePoint();
    void UpdateDownloadProgress(uint32_t pages);

    // Files.
    bool OpenSegmentFiles();
    bool WriteBlockPages(bool allGood, uint32_t pages, bool afterWatchdog);
    void LogAcceptedBadPages(int count, const std::vector<int>& list);
    void StopAfterWriteFailure(const std::string& reason);
    void LogBoth(const std::string& text);
    std::string StopAddressLine(bool withReason);

    DownloadHost& m_Host;
    uint16_t& m_ReceiveMode;
    bool& m_DownloadRunning;

    BlockReceiver m_Blocks;
    std::vector<uint8_t> m_CompareCopy;
    uint16_t m_BadBlockTries = 0;
    uint16_t m_IdenticalCount = 0;
    uint16_t m_TimeoutRepeats = 0;
    uint16_t m_RetryLimit = 10;
    uint16_t m_ProgressCounter = 0;
    int16_t m_CancelTries = 0;
    bool m_WatchdogArmed = false;
    uint32_t m_WatchdogCount = 0;
    bool m_WatchdogOverrun = false;
    bool m_TimeoutSeen = false;
    bool m_PreviousAccepted = false;
    bool m_AlwaysCheck = false;

    DownloadPlan m_Plan;
    DownloadSettings m_Settings;
    DownloadFiles m_Files;
    RecordingFileNames m_Names;
    ResumeIdentity m_ResumeIdentity;
    bool m_CheckResumedBlock = false;
    InterruptedMark m_Interrupted;
    bool m_UnattendedResume = false;
    bool m_BadBlockQuery = false;

    int64_t m_BatchPagesToDownload = 0;
    int64_t m_BatchPagesDownloaded = 0;
    double m_Rate = 0;
    double m_StartMs = 0;
    int64_t m_PagesSinceRate = 0;
    int m_RowBeingDownloaded = -1;
    int m_NextSelectedRow = 0;  // row + 1; 0 when none is left
    int m_RowToOpen = -1;
    std::string m_ProgressText;
    std::string m_RemainingText;
};

}  // namespace recorder
