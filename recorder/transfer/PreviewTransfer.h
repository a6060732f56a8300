#pragma once
// The preview of a recording still in the recorder: a sample of at most 300
// of its pages, pulled block by block like a download (BlockPull.h), each
// page decoded on its own into one point of the waveform overview. Nothing is
// written to disk. Everything runs on the user-interface thread; the window
// behind it is reached through PreviewHost.
#include <cstdint>
#include <optional>
#include <string>

#include "recorder/transfer/BlockPull.h"
#include "recordings/WaveOverview.h"

namespace recorder {

// What the preview needs of a row of the recording list.
struct PreviewRow {
    uint32_t number = 0;
    int64_t pages = 0;
    int channels = 1;
};

class PreviewHost : public BlockPullHost {
public:
    // Empty once the row has left the recording list.
    virtual std::optional<PreviewRow> Row(int row) = 0;
    // The finished overview goes to the waveform control.
    virtual void ShowOverview(const recordings::WaveOverview& overview, int channels) = 0;
    // An exclamation box with the program's caption.
    virtual void Message(const std::string& text) = 0;

    // Pages per block, already clamped to the allowed values.
    virtual int32_t Acceleration() = 0;
    virtual bool Verbose() = 0;
};

// The block pull's client for previews.
class PreviewTransfer : private BlockPullClient {
public:
    static constexpr int kMaxPreviewPages = 300;

    // previewActive: the window's flag; clearing it stops the preview at its
    // next block or time-out.
    PreviewTransfer(PreviewHost& host, BlockPull& pull, bool& previewActive);
    ~PreviewTransfer();
    PreviewTransfer(const PreviewTransfer&) = delete;
    PreviewTransfer& operator=(const PreviewTransfer&) = delete;

    // False when nothing was asked for (no entry for the row, no pages, or a
    // preview still engaged).
    bool Request(int row);
    void OnAck();
    void OnEnd();
    void OnCancelled();

    // From the request until the recorder's end or cancel line, or the last
    // cancel try; the pull's timers and block bytes come here meanwhile.
    bool IsEngaged() const { return m_Engaged; }
    // min(preview pages - pages received, Acceleration).
    uint32_t GetPagesPerBlock() const;
    bool IsTransferActive() const override;

    int PageCount() const { return m_PageCount; }
    int64_t PagesReceived() const { return m_PagesReceived; }
    int Row() const { return m_Row; }
    int OverfullRetries() const { return m_OverfullRetries; }
    uint16_t TimeoutRepeats() const { return m_Pull.TimeoutRepeats(); }
    int16_t CancelTries() const { return m_Pull.CancelTries(); }
    const recordings::WaveOverview& Overview() const { return m_Overview; }

    // One page as its own recording: its extremes per channel, 8-bit output
    // widened to 16 bits first.
    static recordings::SampleExtremes PageExtremes(const uint8_t* page, int channels);

private:
    uint32_t PagesPerBlock() const override { return GetPagesPerBlock(); }
    bool RepeatsStalledBlock() const override { return IsTransferActive(); }
    bool Verbose() const override { return m_Verbose; }
    void OnBlockFilled() override;
    void OnSilence() override;
    void OnCancelUnconfirmed() override;
    void OnReplyTimeout() override;
    void OnSendFailed() override;
    void Warn(const std::string& text) override { m_Host.Message(text); }
    void Disengage();
    void Finish();

    PreviewHost& m_Host;
    BlockPull& m_Pull;
    bool& m_PreviewActive;

    bool m_Engaged = false;
    int m_PageCount = 0;
    int64_t m_PagesReceived = 0;
    int m_OverfullRetries = 0;
    int m_Row = -1;
    int m_Channels = 1;
    int32_t m_Acceleration = 8;
    bool m_Verbose = false;
    recordings::WaveOverview m_Overview;
};

}  // namespace recorder
