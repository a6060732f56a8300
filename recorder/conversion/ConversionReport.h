#pragma once

// The text report beside each WAV piece of a conversion: the error counters
// of the piece and the closing block with the recording's identity, times,
// format and error totals. Words come from the string table; the program
// supplies the formats and the numbers (classic locale).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "recordings/RecordingPage.h"

class CStdioFile;

namespace recordings {
class CIm2;
}

namespace recorder {

// Pages counted by the kind of damage their status shows; zeroed per piece.
struct PageErrorCounters {
    static constexpr std::size_t kRows = 9;
    enum Row : std::size_t {
        RecordingDiffers = 0,
        SerialDiffers = 1,
        StartTimeWrong = 2,
        SequenceGap = 3,
        SumsWrong = 7,
        AnyError = 8,
    };
    uint32_t counts[kRows] = {};

    void Clear() { *this = PageErrorCounters{}; }
    friend bool operator==(const PageErrorCounters&, const PageErrorCounters&) = default;
};

// One to each row whose bit is set in status, and one to AnyError.
void CountPageErrors(PageErrorCounters& counters, recordings::PageStatus status);

// ": %Y/%m/%d %H:%M:%S" without the colon; "invalid" for an invalid value.
std::string FormatReportDateTime(const DateTime& value);
// Hours (not wrapped at 24), minutes and seconds, rounded to the nearest second.
std::string FormatReportDuration(double seconds);
// 8000 as "8,000", 22050 as "22,050".
std::string FormatReportRate(uint32_t rate);

// A piece of the closing block: its text with line ends, and whether the
// communications log gets it too.
struct ReportItem {
    std::string text;
    bool toLog = true;
};

// The closing block for a piece that starts startOffsetSeconds into the
// recording and lasts durationSeconds.
std::vector<ReportItem> ConversionReportClosingBlock(const recordings::CIm2& decoder,
                                                      const PageErrorCounters& counters,
                                                      int32_t startOffsetSeconds, double durationSeconds);

using ConversionLog = std::function<void(const std::string& text)>;

// Writes the closing block to the open report; log (when given) gets the
// lines meant for the communications log. File errors throw CFileException.
void WriteConversionReport(const recordings::CIm2& decoder, CStdioFile& report, const PageErrorCounters& counters,
                           int32_t startOffsetSeconds, double durationSeconds, const ConversionLog& log);

}  // namespace recorder
