// The preview's side of the block pull: request, per-page overview points,
// overfull blocks, and what the end of a pull does to the preview.
#include "recorder/transfer/PreviewTransfer.h"

#include <algorithm>
#include <span>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/transfer/DownloadPlan.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/Im2File.h"
#include "recordings/RecordingPage.h"

namespace recorder {

using platform::LoadFormatString;
using platform::LoadResString;
using platform::StrPrintf;

namespace {
constexpr uint32_t kPage = kDownloadPageSize;
// Compared before the count is raised: four repeats are requested, and the fifth wrong block in a
// row ends the preview.
constexpr int kOverfullRetryLimit = 3;

// Both texts are formatted with two ints, pages received and then pages requested, so the
// placeholders must keep that number, type and order.
constexpr const char* kPreviewSilentText =
    "The recorder stopped sending the preview after %d of %d pages. The preview was cancelled.";
constexpr const char* kPreviewEndedEarlyText =
    "The recorder ended the preview after %d of %d pages. No waveform is shown.";
}  // namespace

PreviewTransfer::PreviewTransfer(PreviewHost& host, BlockPull& pull, bool& previewActive)
    : m_Host(host), m_Pull(pull), m_PreviewActive(previewActive) {}

// Begin hands this object to the pull, which must not keep it beyond its lifetime.
PreviewTransfer::~PreviewTransfer() { m_Pull.Release(*this); }

// Reduces one page to the lowest and highest sample of each channel. The page is decoded by
// itself, so no state carries over from one page to the next.
recordings::SampleExtremes PreviewTransfer::PageExtremes(const uint8_t* page, int channels) {
    recordings::CIm2 decoder;
    decoder.SetCurrentPage(recordings::PageBytes(page, recordings::kPageSize));
    // The page is its own recording header, so no header comparison can fail.
    decoder.SetHeaderFromPage(false, 0);
    // Twice the decoder's limit, because 8-bit output is widened to 16 bits in the same buffer.
    // The decoder is given only the first half.
    uint8_t pcm[recordings::kMaxDecodedBytes * 2];
    uint16_t bytes = 0;
    decoder.DecodePage(std::span<uint8_t>(pcm, recordings::kMaxDecodedBytes), bytes);
    size_t length = bytes;
    if (decoder.GetFormat().outputWidth == 8) {
        // Widened in place from the back, so that no byte is read after it was overwritten.
        for (size_t i = length; i-- > 0;) {
            const auto v = static_cast<uint16_t>(recordings::WidenSample8(pcm[i]));
            pcm[2 * i] = static_cast<uint8_t>(v & 0xFF);
            pcm[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        length *= 2;
    }
    recordings::SampleExtremes e;
    recordings::FindSampleExtremes(pcm, e, length, channels);
    return e;
}

// Both the size of the block now due and the size of the next request. With 10 pages and an
// acceleration of 8 it gives 8, then 2, then 0, as m_PagesReceived grows.
uint32_t PreviewTransfer::GetPagesPerBlock() const {
    const int64_t left = std::max<int64_t>(0, m_PageCount - m_PagesReceived);
    return static_cast<uint32_t>(std::min<int64_t>(left, m_Acceleration));
}

bool PreviewTransfer::IsTransferActive() const {
    return (m_Pull.Mode() & ReceiveMode::Preview) != 0 && m_PreviewActive;
}

// Undoes a preview that could not be sent or whose link has gone. The mode is reset only if it
// carries the Preview bit, so that the state of another transfer is left alone.
void PreviewTransfer::Disengage() {
    m_Engaged = false;
    m_PreviewActive = false;
    if (m_Pull.Mode() & ReceiveMode::Preview) m_Pull.SetMode(ReceiveMode::LineMode);
    m_Pull.Release(*this);
    m_Host.UpdateControls();
}

void PreviewTransfer::OnSendFailed() {
    // The failed write has reset the session and closed the link: nothing
    // will answer this preview any more.
    m_Pull.Stop();
    Disengage();
}

// The refusals at the top come before any change, so a false from them leaves the pull and the
// preview as they were. A preview is refused while one is engaged, for a missing or empty row, and
// during a download.
bool PreviewTransfer::Request(int row) {
    if (m_Engaged) return false;
    const std::optional<PreviewRow> entry = m_Host.Row(row);
    if (!entry || entry->pages <= 0) return false;
    if (ReceiveMode::HasDownloadState(m_Pull.Mode())) return false;
    // At least 1, so that a block is never empty while pages are left, and at most what one
    // receive buffer holds. It is read once, because the recorder is told this block size and
    // GetPagesPerBlock must go on using it.
    m_Acceleration = std::clamp<int32_t>(m_Host.Acceleration(), 1, int32_t{kMaxBlockPages});
    m_Verbose = m_Host.Verbose();
    m_Host.AppendToCommsLog(StrPrintf(" %s: %lu\r\n", LoadResString(ids::IDS_PREVIEW_OF_RECORDING).c_str(),
                                      static_cast<unsigned long>(entry->number)));
    m_PreviewActive = true;
    m_Engaged = true;
    m_Pull.Begin(*this, m_Host);
    m_Host.UpdateControls();
    m_PagesReceived = 0;
    m_Overview.SetPointCount(0);
    m_PageCount = static_cast<int>(std::min<int64_t>(entry->pages, kMaxPreviewPages));
    m_Row = row;
    m_Channels = entry->channels;
    m_OverfullRetries = 0;
    m_Pull.ResetTimeoutRepeats();
    // Set before the request is sent, since OnAck accepts an acknowledgement only in exactly this
    // mode.
    m_Pull.SetMode(ReceiveMode::Preview | ReceiveMode::LineMode);
    const std::string line = StrPrintf("$V2,SMP,%lu,%ld,%u\r\n", static_cast<unsigned long>(entry->number),
                                       static_cast<long>(m_PageCount), static_cast<unsigned>(m_Acceleration));
    if (!m_Host.SendLine(line)) {
        Disengage();
        return false;
    }
    m_Pull.ArmReplyTimer();
    return true;
}

void PreviewTransfer::OnAck() {
    // A repeated acknowledgement is ignored, because the first one has already taken LineMode out
    // of the mode.
    if (!m_Engaged || m_Pull.Mode() != (ReceiveMode::Preview | ReceiveMode::LineMode)) return;
    m_Pull.KillReplyTimer();
    m_OverfullRetries = 0;
    m_Pull.ResetTimeoutRepeats();
    m_Pull.SetMode(ReceiveMode::Preview);
    // A line end the recorder sent after the acknowledgement must not count as block data.
    m_Host.PrepareLinkForCommand();
    m_Pull.RequestNextBlock(GetPagesPerBlock());
}

void PreviewTransfer::OnBlockFilled() {
    // Taken before any page is counted; afterwards GetPagesPerBlock would give the size of the
    // following block.
    const uint32_t n = GetPagesPerBlock();
    const BlockReceiver& blocks = m_Pull.Blocks();
    m_Pull.StopBlockTimers();
    // The preview may have been given up while still engaged, as OnSilence does; the block is then
    // discarded.
    if (!m_PreviewActive) {
        m_Pull.Abort(LoadResString(ids::IDS_PREVIEW_STOPPED));
        return;
    }
    // Only an exact length is accepted: 8 pages must be 4224 bytes. Anything else is dropped whole
    // and requested again, without a page being counted.
    if (blocks.Count() == n * kPage) {
        uint32_t i = 0;
        for (; i < n && m_Host.Row(m_Row); ++i) {
            const recordings::SampleExtremes e = PageExtremes(blocks.Current() + size_t{i} * kPage, m_Channels);
            const int point = m_Overview.PointCount();
            m_Overview.Min1(point) = e.min1;
            m_Overview.Max1(point) = e.max1;
            if (m_Channels == 2) {
                m_Overview.Min2(point) = e.min2;
                m_Overview.Max2(point) = e.max2;
            }
            m_Overview.SetPointCount(point + 1);
            ++m_PagesReceived;
        }
        // Pages of a row that has left the list give no point, but they are
        // counted, so that the blocks keep step with what the recorder sends.
        m_PagesReceived += n - i;
        // A good block clears both counters, so the limits apply to failures in a row and not to
        // the whole preview.
        m_OverfullRetries = 0;
        m_Pull.ResetTimeoutRepeats();
        // After the last page the request below asks for 0 pages. m_PreviewActive stays set, as
        // OnEnd needs it to show the waveform.
        if (m_PagesReceived >= m_PageCount) m_Pull.SetMode(ReceiveMode::LineMode);
        m_Pull.RequestNextBlock(GetPagesPerBlock());
        return;
    }
    m_Host.AppendToCommsLog("v");
    m_Host.RefreshControls();
    if (m_OverfullRetries > kOverfullRetryLimit) {
        m_Pull.Abort(LoadResString(ids::IDS_PREVIEW_STOPPED));
        m_Host.Message(LoadResString(ids::IDS_PREVIEW_TOO_MUCH_DATA));
        // OnEnd then adds no second message and shows no waveform. m_Engaged is not lowered here;
        // Finish does that.
        m_PreviewActive = false;
        m_Host.UpdateControls();
        return;
    }
    ++m_OverfullRetries;
    m_Pull.RepeatBlock(GetPagesPerBlock());
}

void PreviewTransfer::OnSilence() {
    // A preview writes nothing, so there is no download to mark as interrupted.
    m_PreviewActive = false;
    m_Host.RefreshControls();
    // m_PreviewActive is already false at this point, so an end that follows the abort is not
    // reported as an early end as well.
    m_Pull.Abort("");
    const std::string text = StrPrintf(LoadFormatString(ids::IDS_PREVIEW_SILENT, "%d%d", kPreviewSilentText).c_str(),
                                       static_cast<int>(m_PagesReceived), m_PageCount);
    m_Host.AppendToCommsLog(" " + text + "\r\n");
    m_Host.Message(text);
}

// Without a confirmation no further reply is waited for, so the preview is closed through OnEnd.
void PreviewTransfer::OnCancelUnconfirmed() {
    m_Host.AppendToCommsLog(StrPrintf(" %s %s\r\n", LoadResString(ids::IDS_TRANSFER_STOPPED).c_str(),
                                      LoadResString(ids::IDS_NO_CONFIRMATION).c_str()));
    OnEnd();
}

void PreviewTransfer::OnReplyTimeout() {
    m_Host.AppendToCommsLog(StrPrintf(" %s %s.\r\n", LoadResString(ids::IDS_NO_ANSWER_TO_REQUEST).c_str(),
                                      LoadResString(ids::IDS_PREVIEW_WORD).c_str()));
    m_Pull.Abort("");
}

// The m_Engaged check makes a second end harmless, as Finish has lowered the flag by then.
void PreviewTransfer::OnEnd() {
    if (!m_Engaged) return;
    m_Pull.Stop();
    if (m_PreviewActive) {
        if (m_PagesReceived >= m_PageCount) {
            m_Host.AppendToCommsLog(" " + LoadResString(ids::IDS_PREVIEW_COMPLETE) + "\r\n");
            // Pages are counted even after their row has left the list, so a full count does not
            // prove that the row still exists.
            if (m_Host.Row(m_Row)) m_Host.ShowOverview(m_Overview, m_Channels);
        } else {
            const std::string text = StrPrintf(LoadFormatString(ids::IDS_PREVIEW_ENDED_EARLY, "%d%d", kPreviewEndedEarlyText).c_str(),
                                               static_cast<int>(m_PagesReceived), m_PageCount);
            m_Host.AppendToCommsLog(" " + text + "\r\n");
            m_Host.Message(text);
        }
    }
    Finish();
}

// A confirmed cancel closes the preview without a message, and the points collected so far are not
// shown.
void PreviewTransfer::OnCancelled() {
    if (!m_Engaged) return;
    m_Pull.Stop();
    Finish();
}

// Releases the pull and lowers m_Engaged, without which Request would refuse the next preview.
// Unlike Disengage, it resets the mode unconditionally.
void PreviewTransfer::Finish() {
    m_Host.RefreshControls();
    m_Pull.SetMode(ReceiveMode::LineMode);
    m_PreviewActive = false;
    m_Engaged = false;
    m_Pull.Release(*this);
    m_Host.UpdateControls();
}

}  // namespace recorder
