#pragma once

// CIm2: the decoder of one recording. It holds the recording header taken
// from a page, the current page and the page counters, checks every page
// against the header and decodes it to PCM.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>

#include "common/DateTime.h"
#include "recordings/ModelTable.h"
#include "recordings/RecordingPage.h"

namespace recordings {

// Results of opening and reading recording files.
enum class RecordingResult : int32_t {
    Ok = 0,
    OpenFailed,         // the file could not be opened
    TooShort,           // fewer bytes than its header pages and one audio page
    ReadFailed,         // the file failed while being read
    UnsupportedFormat,  // the header's format decodes to nothing
    NoInnerPage,        // a carrier whose stream holds no whole inner page
    OutOfMemory,        // the carrier ring could not be allocated
    NotOpen,
    EndOfData,          // no whole page is left (a trailing partial page is ignored)
    SeekOutOfRange,     // a page below 0 or beyond the end of the file
    WriteFailed,
    PlayerNotResponding,  // the player thread did not serve a request in time
};

const char* RecordingResultName(RecordingResult result);

// The words the user-interface thread and the player thread exchange. Each is
// set by one side and cleared by the other.
struct PlayerRequests {
    std::atomic<int32_t> openClose{0};
    std::atomic<int32_t> playState{0};  // 0 stopped, 1 playing, 2 paused
    std::atomic<int32_t> stop{0};
    std::atomic<int32_t> pause{0};
    std::atomic<int32_t> resume{0};
    std::atomic<int32_t> seek{0};
    std::atomic<int64_t> seekPage{0};
    std::atomic<int32_t> scan{0};
    std::atomic<int32_t> reset{0};
    std::atomic<int32_t> reread{0};
    std::atomic<int32_t> quit{0};
    std::function<void(int64_t page, PageStatus status)> onPage;
};

class CIm2 {
public:
    // Every decoder is built without a thread but the player's (CIx2).
    explicit CIm2(bool withThread = false);
    CIm2(const CIm2&) = delete;
    CIm2& operator=(const CIm2&) = delete;
    virtual ~CIm2();

    // Page checks, against this decoder's header.
    static PageStatus CheckPageSums(PageBytes page) { return recordings::CheckPageSums(page); }
    static bool IsPageDateValid(PageBytes page) { return recordings::IsPageDateValid(page); }
    PageStatus CheckCurrentPageSums() const { return CheckPageSums(m_page); }
    bool IsCurrentPageDateValid() const { return IsPageDateValid(m_page); }
    PageStatus ValidatePage(PageBytes page, bool indexPage) const;
    PageStatus ValidateCurrentPage(bool indexPage) const { return ValidatePage(m_page, indexPage); }
    // With the sequence check, without the Validated marker.
    PageStatus CheckCurrentPage() const;
    bool IsCurrentPageBad() const { return IsPageBad(m_page); }
    // Whether the current page's decoder kind suits its model type; a refusal
    // with showMessage shows the refusal text (user-interface thread only).
    bool CheckModelSupported(bool showMessage) const;

    static DecoderKind GetDecoderKind(uint8_t model) { return ModelTable::GetDecoderKind(model); }
    static ModelType GetModelType(uint8_t model) { return ModelTable::GetModelType(model); }
    void ApplyFormatByte(FormatByte format) { recordings::ApplyFormatByte(m_header.format, format); }

    int64_t PagesToMs(int64_t pages) const { return recordings::PagesToMs(pages, m_header.format); }
    int64_t MsToPage(int64_t ms) const { return recordings::MsToPage(ms, m_header.format); }
    int64_t GetLengthMs() const { return PagesToMs(m_pageCount); }
    int64_t GetFileLengthMs() const { return PagesToMs(m_filePages); }
    // The zero date-time when the header's start time is invalid.
    DateTime GetRecordingStartTime() const;

    // Decodes the current page; out needs kMaxDecodedBytes. Neither reads nor advances.
    PageStatus DecodePage(std::span<uint8_t> out, uint16_t& outBytes) const;

    // Takes the header from the current page and sets the window to it.
    // Returns the page's decoder kind, 1 for a carrier.
    int SetHeaderFromPage(bool counted, uint32_t pageCount);
    // Format, identity, device name and carrier settings only; the window end
    // becomes the page's sequence, the counters stay.
    void ReadHeaderFromPage();
    // The window runs from the current page to the window end.
    void SetPageWindow();
    uint32_t AdvancePage() { return ++m_header.expectedSequence; }

    RecordingPage& CurrentPage() { return m_page; }
    const RecordingPage& CurrentPage() const { return m_page; }
    void SetCurrentPage(PageBytes page);
    PageTrailer CurrentTrailer() const { return PageTrailer::Read(m_page); }

    const RecordingHeader& GetHeader() const { return m_header; }
    const RecordingFormat& GetFormat() const { return m_header.format; }
    const std::string& GetDeviceName() const { return m_deviceName; }
    uint16_t GetRecordingNumber() const { return m_header.recordingNumber; }
    uint16_t GetSerial() const { return m_header.serial; }
    uint32_t GetChannelCount() const { return static_cast<uint32_t>(m_header.format.channels) & 0xFFFF; }
    bool IsCarrierStream() const { return m_carrier; }
    void SetCarrierInfo(int32_t carrierId, const std::string& carrierDeviceName, const DateTime& carrierStartTime);
    int32_t GetCarrierId() const { return m_carrierId; }
    const std::string& GetCarrierDeviceName() const { return m_carrierDeviceName; }
    const DateTime& GetCarrierStartTime() const { return m_carrierStartTime; }

    uint32_t GetExpectedSequence() const { return m_header.expectedSequence; }
    void SetExpectedSequence(uint32_t sequence) { m_header.expectedSequence = sequence; }
    uint32_t GetFirstPage() const { return m_firstPage; }
    bool IsCounted() const { return m_counted; }
    int64_t GetPageCount() const { return m_pageCount; }
    void SetPageCount(int64_t pages) { m_pageCount = pages; }
    int64_t GetFilePages() const { return m_filePages; }
    void SetFilePages(int64_t pages) { m_filePages = pages; }
    uint32_t GetWindowStart() const { return m_windowStart; }
    uint32_t GetWindowEnd() const { return m_windowEnd; }
    void SetWindowEnd(uint32_t sequence) { m_windowEnd = sequence; }
    uint32_t GetSegmentFirstPage() const { return m_segFirstPage; }
    uint32_t GetSegmentLastPage() const { return m_segLastPage; }
    void SetSegmentLastPage(uint32_t sequence) { m_segLastPage = sequence; }
    int64_t GetSegmentPages() const { return m_segPages; }
    bool IsFileBad() const { return m_fileBad; }
    void SetFileBad(bool bad) { m_fileBad = bad; }
    bool IsFileComplete() const { return m_fileComplete; }
    void SetFileComplete(bool complete) { m_fileComplete = complete; }

    // Hooks for the player thread: the path it is asked to open, its open
    // result, the audio still queued for output and the request block.
    std::string m_path;
    std::atomic<int32_t> m_openResult{0};
    std::atomic<int32_t> m_queuedMs{0};
    PlayerRequests m_requests;
    bool HasPlayerThread() const { return m_withThread; }

protected:
    void SetHeaderFields(const PageTrailer& t);

    RecordingHeader m_header;
    std::string m_deviceName;
    bool m_fileBad = false;
    bool m_fileComplete = false;
    uint32_t m_firstPage = 0;
    int64_t m_pageCount = 0;
    int64_t m_filePages = 0;
    uint32_t m_segFirstPage = 0;
    uint32_t m_segLastPage = 0;
    int64_t m_segPages = 0;
    uint32_t m_windowStart = 0;
    uint32_t m_windowEnd = 0;
    RecordingPage m_page{};
    int32_t m_carrierId = 0;
    std::string m_carrierDeviceName;
    DateTime m_carrierStartTime;
    bool m_counted = false;
    bool m_carrier = false;
    bool m_withThread = false;
    std::mutex m_quitLock;  // guards the quit request
};

// The date-time of a packed start time, the zero date-time when it is invalid.
DateTime ToDateTime(PackedDateTime packed);
// The date-time ms milliseconds later (whole seconds kept, the rest dropped).
DateTime AddMilliseconds(const DateTime& start, int64_t ms);

}  // namespace recordings
