#pragma once
// The recorder download: the batch of selected recordings, the sequence of
// page requests per recording, the checks of the blocks the block pull brings
// (BlockPull.h), and the files they go to. Everything runs on the
// user-interface thread; the window behind it is reached through DownloadHost.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recorder/transfer/BlockPull.h"
#include "recorder/transfer/DownloadFiles.h"
#include "recorder/transfer/DownloadPlan.h"
#include "recorder/transfer/InterruptedDownload.h"

namespace recorder {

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

// Failing pages of a block, by index.
std::vector<int> CheckBlockPages(const uint8_t* block, uint32_t pages);
// "c(1,5)": the 1-based numbers of the listed pages.
std::string FormatBadPageList(const std::vector<int>& list);

class DownloadHost : public BlockPullHost {
public:
    virtual void SetHighSpeedMode(bool on) = 0;
    virtual void SendBadBlockQuery() = 0;
    virtual void StartPingTimer() = 0;
    virtual void KillReplyAndPingTimers() = 0;

    // The download button into the flag.
    virtual void ReadControls() = 0;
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
    virtual bool IsHighSpeedLink() = 0;
    virtual bool HighSpeedAgreed() = 0;
    virtual DownloadSettings Settings() = 0;
    virtual bool IsDownloadAllowed() = 0;

    virtual void ClosePlayback() = 0;
    virtual void CloseAllPages() = 0;
    virtual void OpenRecordingOfRow(int row) = 0;
    // Converts the recording after the current handler has returned, then
    // runs then (the batch goes on); nothing when the window is gone.
    virtual void ConvertRecordingLater(const std::string& base, const std::string& waveBase,
                                       std::function<void()> then) = 0;
    // 0 when declined; see MakeSurePathExists.
    virtual int MakeSurePathExists(const std::string& folder) = 0;
    virtual uint64_t FreeBytes(const std::string& folder) = 0;
    virtual std::string FileSystemName(const std::string& folder) = 0;
    // The three-button resume question: 1 afresh, 2 resume, 3 skip.
    virtual int AskResume(const std::string& question) = 0;
    // A message box; returns the answer.
    virtual int Message(const std::string& text, unsigned style) = 0;
    virtual void ShowInterruptedNotice() = 0;
    // Identifies the recorder again once the current handler has returned;
    // the identification ends with the check of an interrupted download.
    virtual void ReidentifyLater() = 0;
    // A message box shown after the current handler has returned.
    virtual void MessageLater(const std::string& text, unsigned style) = 0;
    // The high-resolution counter in milliseconds.
    virtual double NowMs() = 0;
};

// The block pull's client for downloads.
class DownloadEngine : private BlockPullClient {
public:
    DownloadEngine(DownloadHost& host, BlockPull& pull, bool& downloadRunning);
    ~DownloadEngine();
    DownloadEngine(const DownloadEngine&) = delete;
    DownloadEngine& operator=(const DownloadEngine&) = delete;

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

    // Recovery.
    void CheckInterruptedDownload();
    void ClearInterruptedDownload() { m_Interrupted.Clear(); }
    // The session with the recorder was reset.
    void ResetSession();
    // The link failed under a running download: its timers stop, its files
    // keep whole pages only and the download button is released.
    void OnLinkLost();
    void CloseSegmentFiles();

    // Bluetooth bridge: every block is checked for a repeat.
    void SetAlwaysCheck(bool on) { m_AlwaysCheck = on; }
    bool AlwaysCheck() const { return m_AlwaysCheck; }

    bool IsTransferActive() const override;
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
    int16_t CancelTries() const { return m_Pull.CancelTries(); }
    uint16_t RetryLimit() const { return m_RetryLimit; }
    int64_t BatchPagesToDownload() const { return m_BatchPagesToDownload; }
    int64_t BatchPagesDownloaded() const { return m_BatchPagesDownloaded; }

private:
    // Block checks (the pull's client).
    uint32_t PagesPerBlock() const override { return m_Plan.pagesInBlock; }
    bool RepeatsStalledBlock() const override { return m_DownloadRunning; }
    bool Verbose() const override { return m_Settings.verbose; }
    void OnBlockFilled() override;
    bool SettleOverrun() override;
    void ResolveOverrun();
    void OnSilence() override;
    void OnCancelUnconfirmed() override;
    void OnReplyTimeout() override;
    void Warn(const std::string& text) override;
    void OnRecorderTimeoutLine() override { OnDownloadTimeout(); }
    bool IsRepeatOfPreviousBlock(bool always) const;
    int AfterBlockWritten();
    void AbortTransfer() { m_Pull.Abort(""); }
    uint16_t Mode() const { return m_Pull.Mode(); }

    // Sequence.
    void RequestPages(const PageRequest& request);
    void NextDownloadStep();
    void RunStep(const StepResult& step);
    void FinishRecordingDownload();
    // After a recording: the next selected row, or the end of the batch.
    void ContinueBatch(int row, bool complete);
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
    BlockPull& m_Pull;
    bool& m_DownloadRunning;

    std::vector<uint8_t> m_CompareCopy;
    uint16_t m_BadBlockTries = 0;
    uint16_t m_IdenticalCount = 0;
    uint16_t m_RetryLimit = 10;
    uint16_t m_ProgressCounter = 0;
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
    // The recorder went silent: once its cancel is over it is identified
    // again, for the link never dropped.
    bool m_ReidentifyAfterCancel = false;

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
