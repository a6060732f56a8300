#pragma once
// The preview of a recording still in the recorder: a sample of at most 300
// of its pages, pulled block by block with 'N' and 'R' like a download, each
// page decoded on its own into one point of the waveform overview. Nothing is
// written to disk. Everything runs on the user-interface thread; the window
// behind it is reached through PreviewHost.
#include <cstdint>
#include <optional>
#include <string>

#include "recorder/transfer/DownloadEngine.h"
#include "recordings/WaveOverview.h"

namespace recorder {

// What the preview needs of a row of the recording list.
struct PreviewRow {
    uint32_t number = 0;
    int64_t pages = 0;
    int channels = 1;
};

class PreviewHost {
public:
    virtual ~PreviewHost() = default;

    virtual bool SendByte(uint8_t byte) = 0;
    // A command line without the reply timer.
    virtual bool SendLine(const std::string& line) = 0;
    virtual void PrepareLinkForCommand() = 0;
    // Window timers by id; false when the system refuses one.
    virtual bool SetTimer(int id, uint32_t ms) = 0;
    virtual void KillTimer(int id) = 0;
    virtual void AppendToCommsLog(const std::string& text) = 0;
    // The window's controls and its playback buttons from the flags.
    virtual void UpdateControls() = 0;
    virtual void RefreshControls() = 0;
    // Empty once the row has left the recording list.
    virtual std::optional<PreviewRow> Row(int row) = 0;
    // The finished overview goes to the waveform control.
    virtual void ShowOverview(const recordings::WaveOverview& overview, int channels) = 0;
    // An exclamation box with the program's caption.
    virtual void Message(const std::string& text) = 0;

    virtual int32_t Baud() = 0;
    virtual bool IsVirtualPort() = 0;
    virtual uint32_t CancelRetryMs() = 0;
    virtual uint32_t TransferReplyMs() = 0;
    // Pages per block, already clamped to the allowed values.
    virtual int32_t Acceleration() = 0;
    virtual bool Verbose() = 0;
};

class PreviewTransfer {
public:
    static constexpr int kMaxPreviewPages = 300;

    // previewActive: the window's flag; clearing it stops the preview at its
    // next block or time-out.
    PreviewTransfer(PreviewHost& host, uint16_t& receiveMode, bool& previewActive);

    // False when nothing was asked for (no entry for the row, no pages, or a
    // preview still engaged).
    bool Request(int row);
    void OnAck();
    // Received bytes while ReceiveMode has Preview without LineMode.
    void OnBlockData(const uint8_t* data, size_t count);
    void OnEnd();
    void OnCancelled();
    // Timers 10, 12, 13 and 17 while the preview is engaged; false otherwise.
    bool OnTimer(int id);

    // From the request until the recorder's end or cancel line, or the last
    // cancel try.
    bool IsEngaged() const { return m_Engaged; }
    // min(preview pages - pages received, Acceleration).
    uint32_t GetPagesPerBlock() const;
    bool IsTransferActive() const;

    int PageCount() const { return m_PageCount; }
    int64_t PagesReceived() const { return m_PagesReceived; }
    int Row() const { return m_Row; }
    int OverfullRetries() const { return m_OverfullRetries; }
    uint16_t TimeoutRepeats() const { return m_TimeoutRepeats; }
    int16_t CancelTries() const { return m_CancelTries; }
    const recordings::WaveOverview& Overview() const { return m_Overview; }

    // One page as its own recording: its extremes per channel, 8-bit output
    // widened to 16 bits first.
    static recordings::SampleExtremes PageExtremes(const uint8_t* page, int channels);

private:
    void OnBlock();
    void RequestNextBlock(uint32_t pages);
    void RepeatBlock(uint32_t pages);
    void SendCancel();
    void AbortTransfer(const std::string& reason);
    void ArmBlockTimeout(uint32_t pages);
    void StartReceiveWatchdog();
    void OnReceiveWatchdog();
    void OnBlockTimeout();
    void OnCancelRetry();
    void OnTransferReplyTimeout();
    void KillTimers();
    void Finish();
    bool Send(uint8_t byte);
    uint32_t WatchdogMs();

    PreviewHost& m_Host;
    uint16_t& m_ReceiveMode;
    bool& m_PreviewActive;

    BlockReceiver m_Blocks;
    bool m_Engaged = false;
    int m_PageCount = 0;
    int64_t m_PagesReceived = 0;
    int m_OverfullRetries = 0;
    int m_Row = -1;
    int m_Channels = 1;
    int32_t m_Acceleration = 8;
    bool m_Verbose = false;
    uint16_t m_TimeoutRepeats = 0;
    int16_t m_CancelTries = 0;
    bool m_WatchdogArmed = false;
    uint32_t m_WatchdogCount = 0;
    recordings::WaveOverview m_Overview;
};

}  // namespace recorder
