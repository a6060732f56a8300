/*
 * Drives a block transfer from two inputs: received bytes in TakeBlockBytes and timer ticks in
 * OnTimer. Bytes gather in the current buffer until the client hears that the block is full. A
 * block timer that finds no bytes leads to a repeat, while one that finds some starts the
 * watchdog, which samples the byte count until it stands still. Abort switches back to line mode
 * and starts the cancel tries. Begin must come before any request, because the requests use the
 * host unchecked.
 */
#include "recorder/transfer/BlockPull.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/app/MainWindowTimers.h"

namespace recorder {

using platform::LoadResString;
using platform::StrPrintf;

namespace {
constexpr uint32_t kPage = kDownloadPageSize;
// Time-outs and stalls are counted separately against this limit: ten repeats go out, and the
// eleventh miss is reported as silence.
constexpr uint16_t kTimeoutRepeatLimit = 10;
// What a recorder that waited too long for a pull byte sends instead of a block.
constexpr std::string_view kTimeoutLine = "$V2,MSG,DNL,TIMEOUT,";
}  // namespace

void BlockReceiver::Append(const uint8_t* data, size_t count) {
    // A reference, so the addition at the end updates the stored count. The subtraction below
    // relies on that count never being above kCapacity.
    uint32_t& have = m_count[m_current];
    const size_t room = kCapacity - have;
    const size_t take = std::min(room, count);
    if (take > 0) std::memcpy(m_buffer[m_current].data() + have, data, take);
    have += static_cast<uint32_t>(take);
}

void BlockPull::Begin(BlockPullClient& client, BlockPullHost& host) {
    m_Client = &client;
    m_Host = &host;
}

void BlockPull::Release(const BlockPullClient& client) {
    // A late release by an earlier client must not detach the one that has taken over since.
    if (m_Client == &client) m_Client = nullptr;
}

bool BlockPull::TakeBlockBytes(const uint8_t* data, size_t count) {
    if (IsLineMode() || !(m_Mode & (ReceiveMode::DownloadStates | ReceiveMode::Preview)) || !m_Client) return false;
    m_Blocks.Append(data, count);
    // Scrambled page bytes never start like the line (one chance in 2^160).
    if (m_Blocks.Count() >= kTimeoutLine.size() &&
        std::memcmp(m_Blocks.Current(), kTimeoutLine.data(), kTimeoutLine.size()) == 0) {
        // Emptied before the callback, so the line's bytes cannot be taken for the start of a
        // block.
        m_Blocks.ClearCurrent();
        m_Client->OnRecorderTimeoutLine();
        return true;
    }
    // Zero means that no block is being pulled; without the test any count would pass as a full
    // block. Bytes arriving after the block is full call the client again, which is how it can see
    // an overrun.
    const uint32_t n = m_Client->PagesPerBlock();
    if (n > 0 && m_Blocks.Count() >= n * kPage) m_Client->OnBlockFilled();
    return true;
}

bool BlockPull::OnTimer(int id) {
    const bool ours = id == TimerBlock || id == TimerCancelRetry || id == TimerTransferReply || id == TimerWatchdog;
    // A tick that nobody waits for is still consumed, and its timer killed so that it does not
    // keep firing.
    if (ours && !m_Client) {
        if (m_Host) m_Host->KillTimer(id);
        return true;
    }
    switch (id) {
        case TimerBlock:
            OnBlockTimeout();
            return true;
        case TimerCancelRetry:
            OnCancelRetry();
            return true;
        case TimerTransferReply:
            KillReplyTimer();
            m_Client->OnReplyTimeout();
            return true;
        case TimerWatchdog:
            OnWatchdog();
            return true;
        default:
            return false;
    }
}

uint32_t BlockPull::WatchdogMs() const { return m_Host->IsVirtualPort() ? 4000 : 1000; }

void BlockPull::Log(const std::string& text) { m_Host->AppendToCommsLog(text); }

bool BlockPull::Send(uint8_t byte) {
    if (m_Host->SendByte(byte)) return true;
    if (m_Client) m_Client->OnSendFailed();
    return false;
}

void BlockPull::ArmBlockTimeout(uint32_t pages) {
    if (!m_Host->SetTimer(TimerBlock, BlockTimeoutMs(pages, m_Host->Baud())))
        m_Client->Warn(LoadResString(ids::IDS_BLOCK_TIMER_REFUSED));
}

void BlockPull::RequestNextBlock(uint32_t pages) {
    // The flip comes first: the block just received becomes the other buffer, and the older one is
    // emptied. In the reverse order the new block would be lost.
    m_Blocks.Flip();
    m_Blocks.ClearCurrent();
    m_TimeoutSeen = false;
    m_StallRepeats = 0;
    m_WatchdogArmed = false;
    m_Host->KillTimer(TimerWatchdog);
    ArmBlockTimeout(pages);
    Send(PullByte::Next);
}

void BlockPull::RepeatBlock(uint32_t pages) {
    Log(". ");
    m_WatchdogArmed = false;
    m_Host->KillTimer(TimerWatchdog);
    // No flip here, so the previous block stays available for comparison. The repeat counters are
    // left alone as well, so that successive repeats add up to the limit.
    m_Blocks.ClearCurrent();
    m_Host->PrepareLinkForCommand();
    ArmBlockTimeout(pages);
    Send(PullByte::Repeat);
}

void BlockPull::SendCancel() {
    // The timer is set before the byte goes out, so a failed write is tried again. Only a written
    // byte uses up a try: Abort sets 3, three bytes bring it to 0, and the next tick reports the
    // cancel as unconfirmed.
    m_Host->SetTimer(TimerCancelRetry, m_Host->CancelRetryMs());
    m_WatchdogArmed = false;
    m_Host->KillTimer(TimerWatchdog);
    if (Send(PullByte::Cancel)) {
        --m_CancelTries;
        Log("-");
    }
}

void BlockPull::Abort(const std::string& reason) {
    m_Host->KillTimer(TimerBlock);
    m_Host->KillTimer(TimerWatchdog);
    m_Blocks.ClearCurrent();
    m_Host->PrepareLinkForCommand();
    // Only the block and line bits change; the other mode bits stay. From here TakeBlockBytes
    // refuses what the recorder still sends.
    m_Mode = (m_Mode & ~ReceiveMode::BlockMode) | ReceiveMode::LineMode;
    m_CancelTries = 3;
    m_Host->UpdateControls();
    Log(StrPrintf(" %s %s\r\n", LoadResString(ids::IDS_TRANSFER_STOPPED).c_str(), reason.c_str()));
    SendCancel();
}

void BlockPull::StopBlockTimers() {
    m_WatchdogArmed = false;
    if (!m_Host) return;
    m_Host->KillTimer(TimerBlock);
    m_Host->KillTimer(TimerWatchdog);
}

void BlockPull::Stop() {
    m_WatchdogArmed = false;
    m_CancelTries = 0;
    if (!m_Host) return;
    for (int id : {TimerBlock, TimerCancelRetry, TimerTransferReply, TimerWatchdog}) m_Host->KillTimer(id);
}

void BlockPull::CancelConfirmed() {
    m_CancelTries = 0;
    if (m_Host) m_Host->KillTimer(TimerCancelRetry);
}

void BlockPull::ArmReplyTimer() { m_Host->SetTimer(TimerTransferReply, m_Host->TransferReplyMs()); }

void BlockPull::KillReplyTimer() {
    if (m_Host) m_Host->KillTimer(TimerTransferReply);
}

void BlockPull::KeepAsPrevious(uint32_t pages) {
    // Cutting the count drops the surplus bytes before the flip. The buffer that becomes current
    // still holds its old count until RepeatBlock or RequestNextBlock clears it.
    m_Blocks.SetCurrentCount(pages * kPage);
    m_Blocks.Flip();
    m_TimeoutSeen = true;
}

void BlockPull::ResetRepeats() {
    m_TimeoutRepeats = 0;
    m_StallRepeats = 0;
    m_TimeoutSeen = false;
}

void BlockPull::WaitOutOverrun() {
    m_Host->KillTimer(TimerBlock);
    // An overrun watch already running is left alone, since restarting it with every chunk would
    // postpone its tick. A stall watch is turned into an overrun watch.
    if (!(m_WatchdogArmed && m_WatchdogOverrun)) StartWatchdog(true);
}

bool BlockPull::TakeStalledWatchdog() {
    m_Host->KillTimer(TimerBlock);
    // An overrun watch stays armed, because the end of the surplus bytes is still awaited.
    if (!m_WatchdogArmed || m_WatchdogOverrun) return false;
    m_Host->KillTimer(TimerWatchdog);
    m_WatchdogArmed = false;
    return true;
}

void BlockPull::StartWatchdog(bool overrun) {
    m_Host->SetTimer(TimerWatchdog, WatchdogMs());
    if (m_Client->Verbose()) Log(StrPrintf("%c(%u)", overrun ? 'X' : 'x', m_Blocks.Count()));
    m_WatchdogCount = m_Blocks.Count();
    m_WatchdogOverrun = overrun;
    m_WatchdogArmed = true;
}

void BlockPull::OnWatchdog() {
    m_Host->KillTimer(TimerWatchdog);
    const uint32_t count = m_Blocks.Count();
    const bool verbose = m_Client->Verbose();
    // Bytes are still arriving, so the new count is noted and another interval granted. A stalled
    // block that grows past its full size is treated as an overrun from then on.
    if (count != m_WatchdogCount) {
        m_WatchdogCount = count;
        if (!m_WatchdogOverrun && count > m_Client->PagesPerBlock() * kPage) m_WatchdogOverrun = true;
        if (verbose) Log(StrPrintf("%c(%u)", m_WatchdogOverrun ? 'X' : 'x', count));
        m_Host->SetTimer(TimerWatchdog, WatchdogMs());
        return;
    }
    const char mark = m_WatchdogOverrun ? 'v' : ':';
    Log(verbose ? StrPrintf("%c(%u)", mark, count) : std::string(1, mark));
    const bool repeat = !m_WatchdogOverrun || m_Client->SettleOverrun();
    // SettleOverrun may have ended the transfer and released the client.
    if (!m_Client) return;
    m_Host->RefreshControls();
    // Bytes did arrive, so the run of completely silent time-outs is broken.
    m_TimeoutRepeats = 0;
    m_WatchdogArmed = false;
    if (!repeat) return;
    if (!m_Client->RepeatsStalledBlock()) {
        Abort("");
        return;
    }
    // A recorder that never sends the whole block would be asked for it for ever.
    if (++m_StallRepeats > kTimeoutRepeatLimit) {
        m_StallRepeats = 0;
        m_Client->OnSilence();
        return;
    }
    RepeatBlock(m_Client->PagesPerBlock());
}

void BlockPull::OnBlockTimeout() {
    m_Host->KillTimer(TimerBlock);
    if (!m_Client->IsTransferActive()) {
        Abort("");
        return;
    }
    // The block has begun. A repeat requested now would mix its remaining bytes with the new copy,
    // so the watchdog first waits for the line to go quiet.
    if (m_Blocks.Count() > 0) {
        StartWatchdog(false);
        return;
    }
    ++m_TimeoutRepeats;
    Log("|");
    m_TimeoutSeen = true;
    if (m_TimeoutRepeats <= kTimeoutRepeatLimit) {
        RepeatBlock(m_Client->PagesPerBlock());
        return;
    }
    m_Client->OnSilence();
}

void BlockPull::OnCancelRetry() {
    if (m_CancelTries > 0) {
        SendCancel();
        return;
    }
    m_Host->KillTimer(TimerCancelRetry);
    m_CancelTries = 0;
    m_Client->OnCancelUnconfirmed();
}

}  // namespace recorder
