/*
 * Counts damaged pages for one WAV piece and turns the totals, with the recording's identity and
 * format, into the closing lines of that piece's text report. The caller feeds CountPageErrors
 * while pages are converted, and WriteConversionReport then sends the finished block to the report
 * and, in part, to the log. The block is built as a list first, so one set of texts serves both
 * places.
 */
#include "recorder/conversion/ConversionReport.h"

#include <cinttypes>
#include <cmath>

#include "common/StdioFile.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recordings/Im2File.h"

namespace recorder {

namespace {

std::string S(uint32_t id) { return platform::LoadResString(id); }

// Playing time of a piece counted from the recording's start; beyond the
// calendar the sum is invalid.
DateTime AddSeconds(const DateTime& start, int64_t seconds)
{
    // Checked on whole days before the multiplication, so seconds * 1000 stays near 3.1e14 at
    // most, well inside int64_t.
    constexpr int64_t kLimitDays = 3615897;
    if (seconds / 86400 > kLimitDays || seconds / 86400 < -kLimitDays)
        return DateTime::Invalid();
    return recordings::AddMilliseconds(start, seconds * 1000);
}

}  // namespace

// AnyError goes up on every call, whatever the status, so callers pass only statuses they have
// already found bad. A page with SerialDiffers and SequenceGap adds one to both of those rows but
// only one to AnyError, which therefore counts pages, while the other rows may add up to more.
void CountPageErrors(PageErrorCounters& counters, recordings::PageStatus status)
{
    namespace ps = recordings::page_status;
    static constexpr struct {
        recordings::PageStatus bit;
        PageErrorCounters::Row row;
    } kRows[] = {
        {ps::RecordingDiffers, PageErrorCounters::RecordingDiffers},
        {ps::SerialDiffers, PageErrorCounters::SerialDiffers},
        {ps::StartTimeWrong, PageErrorCounters::StartTimeWrong},
        {ps::SequenceGap, PageErrorCounters::SequenceGap},
        {ps::SumsWrong, PageErrorCounters::SumsWrong},
    };
    for (const auto& r : kRows)
        if (status & r.bit)
            ++counters.counts[r.row];
    ++counters.counts[PageErrorCounters::AnyError];
}

std::string FormatReportDateTime(const DateTime& value)
{
    if (!value.IsValid())
        return "invalid";
    return platform::StrPrintf("%04d/%02d/%02d %02d:%02d:%02d", value.Year(), value.Month(), value.Day(),
                               value.Hour(), value.Minute(), value.Second());
}

std::string FormatReportDuration(double seconds)
{
    // Rounding comes before the split so that it can carry: 3599.6 becomes 3600 and prints as
    // 1:00:00, not 0:59:60. Halves go away from zero, and a negative value shows its sign on the
    // hours only, so -90 prints as -0:01:30.
    const double rounded = seconds >= 0 ? seconds + 0.5 : seconds - 0.5;
    const double whole = std::trunc(rounded);
    const double hours = std::trunc(whole / 3600.0);
    const auto rest = static_cast<int64_t>(std::fabs(whole - hours * 3600.0));
    return platform::StrPrintf("%.0f:%02" PRId64 ":%02" PRId64, hours, rest / 60 % 60, rest % 60);
}

// There is a single comma, and a rate under 1000 gets a zero in front of it: 800 gives 0,800.
std::string FormatReportRate(uint32_t rate) { return platform::StrPrintf("%u,%03u", rate / 1000, rate % 1000); }

std::vector<ReportItem> ConversionReportClosingBlock(const recordings::CIm2& decoder,
                                                      const PageErrorCounters& counters,
                                                      int32_t startOffsetSeconds, double durationSeconds)
{
    using platform::StrPrintf;
    const recordings::RecordingFormat& format = decoder.GetFormat();
    const DateTime start = decoder.GetRecordingStartTime();
    const auto line = [](const std::string& text) { return text + "\r\n"; };
    const auto count = [&](uint32_t id, PageErrorCounters::Row row) {
        return ReportItem{line(StrPrintf("%s: %" PRIu32, S(id).c_str(), counters.counts[row]))};
    };
    // The fraction is dropped: 2.5 s at 8000 Hz gives 20000. The channels are not multiplied in.
    const auto samples = static_cast<uint64_t>(durationSeconds * format.sampleRate);
    // A page in AnyError counts with its full playing time, once, however many kinds of damage it
    // shows.
    const float errorSeconds =
        static_cast<float>(decoder.PagesToMs(counters.counts[PageErrorCounters::AnyError])) / 1000.0f;

    // The order of this list is the order in the report. Items marked false stay out of the log.
    return {
        {line(S(ids::IDS_REPORT_RULE)) + "\r\n"},
        {line(S(ids::IDS_REPORT_RECORDING)), false},
        {line(StrPrintf("%s: %s", S(ids::IDS_REPORT_RECORDER).c_str(), decoder.GetDeviceName().c_str()))},
        {line(StrPrintf("%s: %u", S(ids::IDS_REPORT_RECORDING_NUMBER).c_str(), unsigned{decoder.GetRecordingNumber()}))},
        {line(S(ids::IDS_REPORT_RECORDING_START) + ": " + FormatReportDateTime(start))},
        {line(StrPrintf("%s: %s", S(ids::IDS_REPORT_RECORDING_LENGTH).c_str(),
                        FormatReportDuration(static_cast<double>(decoder.GetLengthMs()) / 1000.0).c_str()))},
        {line(S(ids::IDS_REPORT_WAV_START) + ": " + FormatReportDateTime(AddSeconds(start, startOffsetSeconds)))},
        {line(StrPrintf("%s: %s", S(ids::IDS_REPORT_WAV_LENGTH).c_str(), FormatReportDuration(durationSeconds).c_str()))},
        {line(StrPrintf("%s: %s Hz", S(ids::IDS_REPORT_SAMPLE_RATE).c_str(), FormatReportRate(format.sampleRate).c_str()))},
        {line(StrPrintf("%s: %d", S(ids::IDS_REPORT_BITS).c_str(), format.bitsPerSample))},
        {line(StrPrintf("%s: %d", S(ids::IDS_REPORT_CHANNELS).c_str(), format.channels))},
        {line(StrPrintf("%s: %" PRIu64, S(ids::IDS_REPORT_SAMPLES).c_str(), samples))},
        count(ids::IDS_REPORT_OTHER_RECORDER, PageErrorCounters::SerialDiffers),
        count(ids::IDS_REPORT_OTHER_RECORDING, PageErrorCounters::RecordingDiffers),
        count(ids::IDS_REPORT_OUT_OF_SEQUENCE, PageErrorCounters::SequenceGap),
        count(ids::IDS_REPORT_WRONG_START_TIME, PageErrorCounters::StartTimeWrong),
        count(ids::IDS_REPORT_WRONG_CHECK_BYTES, PageErrorCounters::SumsWrong),
        count(ids::IDS_REPORT_PAGES_WITH_ERRORS, PageErrorCounters::AnyError),
        {line(StrPrintf("(%s: %0.2f s)", S(ids::IDS_REPORT_ERROR_TIME).c_str(), static_cast<double>(errorSeconds)))},
        {"\r\n" + line(S(ids::IDS_REPORT_RULE)) + "\r\n"},
        {line(S(ids::IDS_REPORT_END)), false},
    };
}

void WriteConversionReport(const recordings::CIm2& decoder, CStdioFile& report, const PageErrorCounters& counters,
                           int32_t startOffsetSeconds, double durationSeconds, const ConversionLog& log)
{
    // An empty log function is allowed; the report still gets the whole block. The report stays
    // open for the caller to close.
    for (const ReportItem& item : ConversionReportClosingBlock(decoder, counters, startOffsetSeconds, durationSeconds)) {
        report.WriteString(item.text);
        if (item.toLog && log)
            log(item.text);
    }
}

}  // namespace recorder
