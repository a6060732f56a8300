#pragma once
// The block pull: a transfer's pages come block by block, each asked for
// with a single byte ('N' the next block, 'R' the last one again, 'C'
// cancel). The runner keeps the two receive buffers, times every block out,
// watches a block that stops halfway, repeats an unconfirmed cancel, and owns
// the receive mode that tells the receive path whether bytes are lines or
// block data. A download or a preview is its client: the client says what a
// complete block means and what the end of a pull does. Everything runs on
// the user-interface thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "recorder/transfer/DownloadPlan.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

namespace PullByte {
constexpr uint8_t Next = 'N';
constexpr uint8_t Repeat = 'R';
constexpr uint8_t Cancel = 'C';
}  // namespace PullByte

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

// The window's link, timers and controls as a transfer uses them.
class BlockPullHost {
public:
    virtual ~BlockPullHost() = default;

    virtual bool SendByte(uint8_t byte) = 0;
    // A command line without the reply timer.
    virtual bool SendLine(const std::string& line) = 0;
    virtual void PrepareLinkForCommand() = 0;
    // Window timers by id; false when the system refuses one.
    virtual bool SetTimer(int id, uint32_t ms) = 0;
    virtual void KillTimer(int id) = 0;
    virtual void AppendToCommsLog(const std::string& text) = 0;
    // The window's controls from the flags.
    virtual void UpdateControls() = 0;
    // The transfer's flag into its button.
    virtual void RefreshControls() = 0;
    virtual int32_t Baud() = 0;
    virtual bool IsVirtualPort() = 0;
    virtual uint32_t CancelRetryMs() = 0;
    virtual uint32_t TransferReplyMs() = 0;
};

// What differs between the transfers that pull blocks.
class BlockPullClient {
public:
    // Pages of the block being pulled; 0 when none is.
    virtual uint32_t PagesPerBlock() const = 0;
    // A time-out repeats the block instead of cancelling the transfer.
    virtual bool IsTransferActive() const = 0;
    // A block that stopped arriving halfway is asked for again (else cancelled).
    virtual bool RepeatsStalledBlock() const = 0;
    virtual bool Verbose() const = 0;
    // At least PagesPerBlock() pages are in the current buffer.
    virtual void OnBlockFilled() = 0;
    // A block that ran past its size and then went quiet; true when the
    // pull goes on with a repeat.
    virtual bool SettleOverrun() { return true; }
    // The repeats after time-outs are used up.
    virtual void OnSilence() = 0;
    // The last cancel try went unconfirmed.
    virtual void OnCancelUnconfirmed() = 0;
    // Timer 13: the transfer's request went unanswered.
    virtual void OnReplyTimeout() = 0;
    // A pull byte could not be written.
    virtual void OnSendFailed() {}
    // The recorder gave up waiting for a pull byte: its time-out line came
    // where a block was to begin.
    virtual void OnRecorderTimeoutLine() {}
    // An exclamation box.
    virtual void Warn(const std::string& text) = 0;

protected:
    ~BlockPullClient() = default;
};

class BlockPull {
public:
    // The client and its host take over the pull, its timers and its bytes.
    void Begin(BlockPullClient& client, BlockPullHost& host);
    // The client gives the pull up: bytes and timers reach no client then,
    // and the timers still go through the last host, which must outlive the pull.
    void Release(const BlockPullClient& client);

    // The receive mode (ReceiveMode.h).
    uint16_t Mode() const { return m_Mode; }
    void SetMode(uint16_t mode) { m_Mode = mode; }
    bool IsLineMode() const { return (m_Mode & ReceiveMode::LineMode) != 0; }
    // Received bytes outside the line mode; false when no transfer takes them.
    bool TakeBlockBytes(const uint8_t* data, size_t count);
    // Timers 10, 12, 13 and 17 (false for other ids): the client's, or
    // killed when no client waits for them.
    bool OnTimer(int id);

    // Flips the buffers and asks for the next block with 'N'.
    void RequestNextBlock(uint32_t pages);
    // Empties the current buffer and asks for the block again with 'R'.
    void RepeatBlock(uint32_t pages);
    // Back to the line mode and 'C' until the recorder confirms (three tries).
    void Abort(const std::string& reason);
    // The block timer and the watchdog.
    void StopBlockTimers();
    // Every transfer timer; no cancel try is left.
    void Stop();
    // The recorder confirmed the cancel.
    void CancelConfirmed();
    // Timer 13: the answer to the transfer's request.
    void ArmReplyTimer();
    void KillReplyTimer();
    // The first copy of an overrun block becomes the previous block, so that
    // the repeat bringing it again is recognised.
    void KeepAsPrevious(uint32_t pages);
    void ResetTimeoutRepeats() { m_TimeoutRepeats = 0; }
    // No time-out counted or seen (a new recording).
    void ResetRepeats();

    const BlockReceiver& Blocks() const { return m_Blocks; }
    // A time-out came since the last 'N'.
    bool TimeoutSeen() const { return m_TimeoutSeen; }
    uint16_t TimeoutRepeats() const { return m_TimeoutRepeats; }
    int16_t CancelTries() const { return m_CancelTries; }

    // A block of more than PagesPerBlock() pages: the block timer stops and
    // the watchdog waits for its end.
    void WaitOutOverrun();
    // The block is complete: the block timer stops, and so does a watchdog
    // that waited for the block after a stall (true then).
    bool TakeStalledWatchdog();

private:
    bool Send(uint8_t byte);
    void ArmBlockTimeout(uint32_t pages);
    void SendCancel();
    void StartWatchdog(bool overrun);
    void OnBlockTimeout();
    void OnWatchdog();
    void OnCancelRetry();
    uint32_t WatchdogMs() const;
    void Log(const std::string& text);

    BlockPullClient* m_Client = nullptr;
    BlockPullHost* m_Host = nullptr;
    uint16_t m_Mode = ReceiveMode::LineMode;
    BlockReceiver m_Blocks;
    uint16_t m_TimeoutRepeats = 0;
    // Repeats of one block that stalled part-way or overran; past the
    // time-out limit the recorder counts as silent, as after time-outs.
    uint16_t m_StallRepeats = 0;
    int16_t m_CancelTries = 0;
    bool m_TimeoutSeen = false;
    bool m_WatchdogArmed = false;
    bool m_WatchdogOverrun = false;
    uint32_t m_WatchdogCount = 0;
};

}  // namespace recorder
