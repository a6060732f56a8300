/*
 * Reads, scans and writes the numbered .ix2 segment files of a recording, each a header and index
 * pages followed by audio pages. CIx2 turns a loaded index block into the windows of the recording
 * and of the segment, and play times are reckoned from them. ScanSegments follows the files from
 * the first one as long as each is full. Ix2SegmentWriter works on one open file and turns its
 * file exceptions into results, so its callers must look at what each call returns.
 */
#include "recordings/Ix2File.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/FileHandle.h"

namespace recordings {

namespace {

uint32_t SequenceOf(PageBytes page) { return PageTrailer::Read(page).sequence; }

}  // namespace

uint64_t WholePageLength(uint64_t length)
{
    // A length below the header gives 0, so CutToWholePages empties such a file. A header with 3
    // pages and 10 stray bytes gives the header and 3 pages.
    if (length < kIx2HeaderSize)
        return 0;
    return kIx2HeaderSize + (length - kIx2HeaderSize) / kPageSize * kPageSize;
}

std::string SegmentFileName(const std::string& base, uint32_t segment)
{
    char suffix[24];
    // Three digits are a minimum: segment 1 ends in .001.ix2 and segment 1000 in .1000.ix2. The
    // longest number has 10 digits, 16 characters with the rest and the terminator, so the buffer
    // suffices.
    std::snprintf(suffix, sizeof suffix, ".%03u.ix2", segment);
    return base + suffix;
}

int64_t SegmentAudioPages(uint64_t fileSize)
{
    if (fileSize < kIx2HeaderSize)
        return 0;
    // The division drops a partial last page. A file with no page beyond its index pages counts as
    // 0, which ScanSegments takes as its sign to stop.
    const auto units = static_cast<int64_t>((fileSize - kIx2HeaderSize) / kPageSize);
    return units < static_cast<int64_t>(kIx2IndexPages) + 1 ? 0 : units - static_cast<int64_t>(kIx2IndexPages);
}

Ix2IndexRecord Ix2IndexRecord::Read(std::span<const uint8_t, kSize> b)
{
    Ix2IndexRecord r;
    // Fields are put together byte by byte, low byte first, so neither the machine's byte order
    // nor alignment matters: 0x34 0x12 gives 0x1234.
    r.recordingNumber = static_cast<uint16_t>(b[0] | (b[1] << 8));
    r.serial = static_cast<uint16_t>(b[2] | (b[3] << 8));
    r.startTime.value = static_cast<uint32_t>(b[4]) | (static_cast<uint32_t>(b[5]) << 8) |
                        (static_cast<uint32_t>(b[6]) << 16) | (static_cast<uint32_t>(b[7]) << 24);
    r.sequence = static_cast<uint32_t>(b[8]) | (static_cast<uint32_t>(b[9]) << 8) |
                 (static_cast<uint32_t>(b[10]) << 16) | (static_cast<uint32_t>(b[11]) << 24);
    r.format.value = b[12];
    r.model = b[13];
    r.sum = b[14];
    return r;
}

bool Ix2IndexRecord::IsSumRight(std::span<const uint8_t, kSize> bytes) const
{
    // The sum covers bytes 0 to 13 and leaves out the sum byte at 14. Only the low 8 bits count: a
    // total of 300 is stored as 44.
    unsigned s = 0;
    for (std::size_t i = 0; i < 14; ++i)
        s += bytes[i];
    return static_cast<uint8_t>(s) == sum;
}

// Returns the byte offset of the first matching record, not its number; kPayloadSize means none
// was found. The key is compared with the record's serial, and records with a wrong sum are passed
// over. kPayloadSize must be a multiple of the record size, or the last step would reach beyond
// the span.
int FindIndexRecord(std::span<const uint8_t, kPayloadSize> decodedIndex, uint16_t key, uint16_t recordingNumber)
{
    for (std::size_t at = 0; at < kPayloadSize; at += Ix2IndexRecord::kSize) {
        const auto bytes = decodedIndex.subspan(at).first<Ix2IndexRecord::kSize>();
        const Ix2IndexRecord r = Ix2IndexRecord::Read(bytes);
        if (r.IsSumRight(bytes) && r.recordingNumber == recordingNumber && r.serial == key)
            return static_cast<int>(at);
    }
    return static_cast<int>(kPayloadSize);
}

CIx2::CIx2(bool withThread) : CIm2(withThread) {}

CIx2::~CIx2() = default;

void CIx2::ClearIndex() { std::memset(m_index, 0, sizeof m_index); }

PageBytes CIx2::IndexPage(std::size_t i) const
{
    // A view into m_index, not a copy: it changes with the next load or ClearIndex. Page 0 is the
    // segment's last page, 1 the recording's first and 2 the recording's last, the order
    // WriteIndexPages writes.
    return PageBytes(m_index + kIx2IndexOffsets[i], kPageSize);
}

PageBytes CIx2::FirstAudioPage() const { return PageBytes(m_index + kIx2AudioOffset, kPageSize); }

// Expects m_index to be filled. The header comes from the recording's last page; SetHeaderFromPage
// also sets counters as if the recording began at 0, so the real windows must be set after it. A
// refused page does not stop the load: m_indexLoaded becomes true all the same, and the caller has
// to look at the results.
PageStatus CIx2::LoadIndex()
{
    SetCurrentPage(IndexPage(2));
    m_indexLoaded = false;
    SetHeaderFromPage(false, 0);

    const uint32_t first = SequenceOf(IndexPage(1));
    const uint32_t last = SequenceOf(IndexPage(2));
    m_windowEnd = last;
    // First 100 and last 349 give 250 pages; a last page before the first, as in a damaged index,
    // gives 0 rather than a negative count.
    m_pageCount = std::max<int64_t>(0, int64_t{last} - first + 1);
    m_windowStart = first;

    const uint32_t segLast = SequenceOf(IndexPage(0));
    const uint32_t segFirst = SequenceOf(FirstAudioPage());
    m_segLastPage = segLast;
    // Checking starts at the first audio page of this segment, which in a later segment is not the
    // recording's first.
    m_segFirstPage = m_header.expectedSequence = segFirst;
    m_segPages = std::max<int64_t>(0, int64_t{segLast} - segFirst + 1);
    m_counted = false;

    // The checks compare with m_header, so they come after it is filled in. Only the verdict on
    // the recording's last page is returned; the others stay in m_indexResults.
    m_indexResults[0] = ValidatePage(IndexPage(0), true);
    m_indexResults[1] = ValidatePage(IndexPage(1), false);
    m_indexResults[2] = ValidatePage(IndexPage(2), false);
    m_indexLoaded = true;
    return m_indexResults[2];
}

// Returns false only when the first segment does not exist. A segment that cannot be opened or
// read ends the scan with true and zero pages for that segment, while audioPages keeps the total
// of those before it.
bool CIx2::ScanSegments(const std::string& base, SegmentScan& scan)
{
    scan = SegmentScan{};
    std::string name = SegmentFileName(base, 1);
    if (!platform::FileExists(name))
        return false;
    scan.segments = 1;
    for (;;) {
        // Cleared on each turn, so a segment that fails does not show the figures of the one
        // before.
        scan.lastSegmentPages = 0;
        scan.expectedPages = 0;
        CFile64 file;
        if (!file.Open(name, CFile64::genericRead, CFile64::shareRead | CFile64::shareWrite, CFile64::openExisting))
            break;
        bool next = false;
        try {
            const uint64_t size = file.GetLength();
            const int64_t pages = SegmentAudioPages(size);
            if (pages == 0)
                break;
            RecordingPage index0{};
            RecordingPage firstAudio{};
            file.Seek(kIx2IndexOffsets[0], CFile64::begin);
            if (file.Read(index0.data(), kPageSize) != kPageSize)
                break;
            file.Seek(kIx2AudioOffset, CFile64::begin);
            if (file.Read(firstAudio.data(), kPageSize) != kPageSize)
                break;
            // The segment's last sequence less that of its first audio page: 999 and 500 promise
            // 500 pages.
            scan.expectedPages = int64_t{SequenceOf(index0)} - SequenceOf(firstAudio) + 1;
            scan.lastSegmentPages = pages;
            scan.audioPages += pages;
            // Only a segment holding as many pages as its index promises can have a successor.
            // With 480 of 500 pages the scan stops here, and the two figures show the caller that
            // the segment is unfinished.
            if (pages == scan.expectedPages) {
                const std::string following = SegmentFileName(base, scan.segments + 1);
                if (platform::FileExists(following)) {
                    ++scan.segments;
                    name = following;
                    next = true;
                }
            }
        } catch (const CFileException&) {
            scan.lastSegmentPages = 0;
            scan.expectedPages = 0;
            break;
        }
        file.Abort();
        if (!next)
            break;
    }
    return true;
}

DateTime CIx2::GetStartTime() const
{
    // The header carries the start of the whole recording, so the time of the pages before the
    // window is added.
    return AddMilliseconds(GetRecordingStartTime(), PagesToMs(m_counted ? m_firstPage : m_windowStart));
}

int64_t CIx2::GetPlayPositionMs() const
{
    const int64_t base = m_counted ? m_firstPage : m_windowStart;
    // The current page counts in full, hence + 1, and audio still queued is not yet heard: from
    // base 100, page 109 is 10 pages less the queued time. Relaxed order will do, as no other data
    // is read on the strength of this number.
    return PagesToMs(int64_t{CurrentTrailer().sequence} - base + 1) - m_queuedMs.load(std::memory_order_relaxed);
}

DateTime CIx2::GetPlayPositionTime() const
{
    const DateTime pageStart = ToDateTime(CurrentTrailer().startTime);
    const int64_t base = m_counted ? m_firstPage : m_windowStart;
    // The position is relative to the window, the page's start time to the recording, so the
    // window's offset has to be added back.
    return AddMilliseconds(pageStart, PagesToMs(base) + GetPlayPositionMs());
}

namespace {

RecordingResult Failed(const CFileException& e, CFileException* error)
{
    // The error place is optional. Every exception ends as WriteFailed, also one from seeking or
    // setting the length; the copied exception tells them apart.
    if (error)
        *error = e;
    return RecordingResult::WriteFailed;
}

}  // namespace

RecordingResult Ix2SegmentWriter::WriteHeader(CFileException* error)
{
    const uint8_t header[kIx2HeaderSize] = {};
    try {
        // The zero bytes hold the header's place, so that the first page starts at kIx2HeaderSize.
        m_file.Write(header, sizeof header);
    } catch (const CFileException& e) {
        return Failed(e, error);
    }
    return RecordingResult::Ok;
}

RecordingResult Ix2SegmentWriter::Create(const std::string& path, CFileException* error)
{
    if (m_file.IsOpen())
        m_file.Abort();
    if (!m_file.Open(path, CFile64::genericWrite, CFile64::shareRead | CFile64::shareWrite, CFile64::createAlways,
                     error, CFile64::attributeNormal, CFile64::kOwnerOnly))
        return RecordingResult::OpenFailed;
    const RecordingResult r = WriteHeader(error);
    // A file without its header is not kept open, so later writes return NotOpen instead of
    // putting pages in the wrong place.
    if (r != RecordingResult::Ok)
        m_file.Abort();
    return r;
}

// Opens for appending. A missing file is created empty and gets no header here; StartAnew writes
// one.
RecordingResult Ix2SegmentWriter::Open(const std::string& path, CFileException* error)
{
    if (m_file.IsOpen())
        m_file.Abort();
    if (!m_file.Open(path, CFile64::genericRead | CFile64::genericWrite, CFile64::shareRead | CFile64::shareWrite,
                     CFile64::openAlways, error, CFile64::attributeNormal, CFile64::kOwnerOnly))
        return RecordingResult::OpenFailed;
    try {
        m_file.SeekToEnd();
    } catch (const CFileException& e) {
        m_file.Abort();
        return Failed(e, error);
    }
    return RecordingResult::Ok;
}

RecordingResult Ix2SegmentWriter::StartAnew(CFileException* error)
{
    if (!m_file.IsOpen())
        return RecordingResult::NotOpen;
    try {
        // Emptied through the open handle, so the file keeps its name, sharing and permissions. If
        // this fails, no header is written.
        m_file.SetLength(0);
    } catch (const CFileException& e) {
        return Failed(e, error);
    }
    return WriteHeader(error);
}

RecordingResult Ix2SegmentWriter::WritePage(PageBytes page) { return WritePages(page); }

// The span must hold whole pages. A write that fails partway may leave part of a page behind,
// which CutToWholePages takes off.
RecordingResult Ix2SegmentWriter::WritePages(std::span<const uint8_t> pages, CFileException* error)
{
    if (!m_file.IsOpen())
        return RecordingResult::NotOpen;
    try {
        m_file.Write(pages.data(), pages.size());
    } catch (const CFileException& e) {
        return Failed(e, error);
    }
    return RecordingResult::Ok;
}

RecordingResult Ix2SegmentWriter::CutToWholePages()
{
    if (!m_file.IsOpen())
        return RecordingResult::NotOpen;
    try {
        const uint64_t length = m_file.GetLength();
        const uint64_t whole = WholePageLength(length);
        if (whole != length)
            m_file.SetLength(whole);
        // Needed even when nothing was cut, so that the next page is appended.
        m_file.SeekToEnd();
    } catch (const CFileException&) {
        return RecordingResult::WriteFailed;
    }
    return RecordingResult::Ok;
}

RecordingResult Ix2SegmentWriter::Reopen(const std::string& path, uint64_t keepBytes, CFileException* error)
{
    if (m_file.IsOpen())
        m_file.Abort();
    // Unlike Create and Open, this shares the file for reading only and never creates it, since
    // its contents up to keepBytes are to be continued.
    if (!m_file.Open(path, CFile64::genericRead | CFile64::genericWrite, CFile64::shareRead, CFile64::openExisting,
                     error))
        return RecordingResult::OpenFailed;
    try {
        // SetLength on a shorter file would lengthen it with bytes that were never recorded, so
        // such a file is refused before anything is changed.
        if (m_file.GetLength() < keepBytes) {
            m_file.Abort();
            return RecordingResult::TooShort;
        }
        m_file.SetLength(keepBytes);
        m_file.SeekToEnd();
    } catch (const CFileException& e) {
        m_file.Abort();
        return Failed(e, error);
    }
    return RecordingResult::Ok;
}

uint64_t Ix2SegmentWriter::Length()
{
    try {
        // A closed file, an empty one and a failed query all give 0.
        return m_file.IsOpen() ? m_file.GetLength() : 0;
    } catch (const CFileException&) {
        return 0;
    }
}

RecordingResult Ix2SegmentWriter::WriteIndexPages(PageBytes segmentLast, PageBytes recordingFirst,
                                                  PageBytes recordingLast)
{
    // The order is fixed, as LoadIndex tells the three pages apart by place alone. They go to the
    // current position, and the first failure leaves the rest unwritten.
    for (PageBytes page : {segmentLast, recordingFirst, recordingLast})
        if (const RecordingResult r = WritePage(page); r != RecordingResult::Ok)
            return r;
    return RecordingResult::Ok;
}

RecordingResult Ix2SegmentWriter::Close()
{
    if (!m_file.IsOpen())
        return RecordingResult::NotOpen;
    try {
        // Closing may bring out a write error, so the result matters even when every page was
        // accepted.
        m_file.Close();
    } catch (const CFileException&) {
        return RecordingResult::WriteFailed;
    }
    return RecordingResult::Ok;
}

}  // namespace recordings
