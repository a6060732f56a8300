#include "recordings/Im2File.h"

#include <algorithm>

#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recordings/PageDecoder.h"

namespace recordings {

namespace {

constexpr uint32_t kStrAppName = 146;

// Days since 1 January 1970 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

const char* RecordingResultName(RecordingResult result)
{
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
    const int64_t seconds = DaysFromCivil(start.Year(), start.Month(), start.Day()) * 86400 + start.Hour() * 3600 +
                            start.Minute() * 60 + start.Second() + ms / 1000;
    const int64_t days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const int64_t inDay = seconds - days * 86400;
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    return DateTime(year, month, day, static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
                    static_cast<int>(inDay % 60));
}

CIm2::CIm2(bool withThread) : m_withThread(withThread)
{
    m_header.format.channels = 1;
    m_header.format.bitsPerSample = 8;
    m_header.format.sampleRate = 8000;
    m_header.gain = 1.0;
}

CIm2::~CIm2()
{
    std::lock_guard<std::mutex> lock(m_quitLock);
    m_requests.quit.store(1, std::memory_order_release);
}

PageStatus CIm2::ValidatePage(PageBytes page, bool indexPage) const
{
    return recordings::ValidatePage(page, indexPage, m_header);
}

PageStatus CIm2::CheckCurrentPage() const { return CheckPage(m_page, m_header); }

bool CIm2::CheckModelSupported(bool showMessage) const
{
    const ModelSupport support = recordings::CheckModelSupported(m_page[kTrailerOffset + 13]);
    if (!support.supported && showMessage && support.messageId != 0)
        platform::ShowMessage(platform::LoadResString(support.messageId), platform::LoadResString(kStrAppName),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return support.supported;
}

DateTime CIm2::GetRecordingStartTime() const { return ToDateTime(m_header.startTime); }

PageStatus CIm2::DecodePage(std::span<uint8_t> out, uint16_t& outBytes) const
{
    return recordings::DecodePage(m_page, m_header, out, outBytes);
}

void CIm2::SetCurrentPage(PageBytes page) { std::copy(page.begin(), page.end(), m_page.begin()); }

void CIm2::SetHeaderFields(const PageTrailer& t)
{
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
    m_segPages = int64_t{t.sequence} + 1;
    m_windowStart = 0;
    m_counted = counted;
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
