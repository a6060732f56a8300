/*
 * Keeps the state of one recording while its pages are checked and decoded. A page is placed in
 * m_page, its trailer supplies the format, identity and carrier flag of m_header, and the checks
 * and DecodePage then judge the page against that header. The window and page counters are set
 * from trailer sequences, which count from 0. The header therefore has to be taken from a page
 * before later pages are compared with it.
 */
#include "recordings/Im2File.h"

#include <algorithm>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recordings/PageDecoder.h"

namespace recordings {

const char* RecordingResultName(RecordingResult result)
{
    // Without a default case, compilers that warn about missing enumerators can point out a new
    // result; a number outside the enum gets the text at the end.
    switch (result) {
    case RecordingResult::Ok: return "ok";
    case RecordingResult::OpenFailed: return "open failed";
    case RecordingResult::TooShort: return "file too short";
    case RecordingResult::ReadFailed: return "read failed";
    case RecordingResult::UnsupportedFormat: return "unsupported format";
    case RecordingResult::NoInnerPage: return "no inner page";
    case RecordingResult::OutOfMemory: return "out of memory";
    case RecordingResult::NotOpen: return "not open";
    case RecordingResult::EndOfData: return "end of data";
    case RecordingResult::SeekOutOfRange: return "seek out of range";
    case RecordingResult::WriteFailed: return "write failed";
    case RecordingResult::PlayerNotResponding: return "player not responding";
    }
    return "unknown";
}

DateTime ToDateTime(PackedDateTime packed)
{
    const DateTimeFields f = ToDateTimeFields(packed);
    const DateTime t(f.year, f.month, f.day, f.hour, f.minute, f.second);
    // Hour 24..31 or minute 60..63 pass the packed test but name no time.
    return t.IsValid() ? t : DateTime();
}

DateTime AddMilliseconds(const DateTime& start, int64_t ms)
{
    if (!start.IsValid())
        return start;
    // Integer division cuts toward zero: 1999 ms add one second, 999 ms add none.
    return DateTime::FromSeconds(start.ToSeconds() + ms / 1000);
}

CIm2::CIm2(bool withThread) : m_withThread(withThread)
{
    // The format in force until a page supplies one.
    m_header.format.channels = 1;
    m_header.format.bitsPerSample = 8;
    m_header.format.sampleRate = 8000;
    m_header.gain = 1.0;
}

CIm2::~CIm2()
{
    std::lock_guard<std::mutex> lock(m_quitLock);
    // The store waits for whoever holds m_quitLock; release order shows a thread that reads the
    // flag with acquire everything written before it.
    m_requests.quit.store(1, std::memory_order_release);
}

PageStatus CIm2::ValidatePage(PageBytes page, bool indexPage) const
{
    // The qualifier is needed: the bare name would find this member, not the namespace function.
    return recordings::ValidatePage(page, indexPage, m_header);
}

PageStatus CIm2::CheckCurrentPage() const { return CheckPage(m_page, m_header); }

bool CIm2::CheckModelSupported(bool showMessage) const
{
    const ModelSupport support = recordings::CheckModelSupported(m_page[kTrailerOffset + 13]);
    // A refusal that carries no message id stays silent even with showMessage.
    if (!support.supported && showMessage && support.messageId != 0)
        platform::ShowMessage(platform::LoadResString(support.messageId), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return support.supported;
}

DateTime CIm2::GetRecordingStartTime() const { return ToDateTime(m_header.startTime); }

PageStatus CIm2::DecodePage(std::span<uint8_t> out, uint16_t& outBytes) const
{
    return recordings::DecodePage(m_page, m_header, out, outBytes);
}

// The page is copied, so the caller's buffer may be reused afterwards.
void CIm2::SetCurrentPage(PageBytes page) { std::copy(page.begin(), page.end(), m_page.begin()); }

void CIm2::SetHeaderFields(const PageTrailer& t)
{
    // The format byte is applied before the decoder kind of the model, so where both set the same
    // field the model decides.
    recordings::ApplyFormatByte(m_header.format, t.format);
    m_header.recordingNumber = t.recordingNumber;
    m_header.serial = t.serial;
    m_header.startTime = t.startTime;
    m_deviceName = FormatDeviceName(t.model, t.serial);
    const DecoderKind kind = GetDecoderKind(t.model);
    ApplyDecoderKind(m_header.format, kind);
    m_carrier = kind == DecoderKind::Carrier;
}

int CIm2::SetHeaderFromPage(bool counted, uint32_t pageCount)
{
    const PageTrailer t = CurrentTrailer();
    SetHeaderFields(t);
    m_segFirstPage = 0;
    m_segLastPage = m_windowEnd = t.sequence;
    // Widened before adding, so sequence 0xFFFFFFFF does not wrap to 0 pages. Sequence 99 means
    // 100 pages.
    m_segPages = int64_t{t.sequence} + 1;
    m_windowStart = 0;
    m_counted = counted;
    // A counted page is the first of pageCount pages, so checking starts at its own sequence.
    // Otherwise it stands for the last page of a recording that starts at 0.
    if (counted) {
        m_firstPage = m_header.expectedSequence = t.sequence;
        m_pageCount = pageCount;
    } else {
        m_header.expectedSequence = 0;
        m_pageCount = int64_t{t.sequence} + 1;
    }
    return m_carrier ? 1 : static_cast<int>(m_header.format.kind);
}

void CIm2::ReadHeaderFromPage()
{
    const PageTrailer t = CurrentTrailer();
    SetHeaderFields(t);
    m_windowEnd = t.sequence;
}

void CIm2::SetPageWindow()
{
    // The window end must have been set before, by ReadHeaderFromPage on the last page or by
    // SetWindowEnd. With the current page at 40 and the end at 99, the window holds 60 pages.
    m_windowStart = CurrentTrailer().sequence;
    m_counted = false;
    // A window end before its start (damaged index pages) holds no pages.
    m_pageCount = std::max<int64_t>(0, int64_t{m_windowEnd} - m_windowStart + 1);
    m_header.expectedSequence = m_windowStart;
}

void CIm2::SetCarrierInfo(int32_t carrierId, const std::string& carrierDeviceName, const DateTime& carrierStartTime)
{
    m_carrierId = carrierId;
    m_carrierDeviceName = carrierDeviceName;
    m_carrierStartTime = carrierStartTime;
}

}  // namespace recordings
