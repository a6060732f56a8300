#pragma once

// The IX2 segment file: 128 zero bytes, three index pages, then the audio
// pages. CIx2 reads a segment's index; the scan walks a chain of segments;
// the writer starts segments the way the downloads fill them.

#include <cstdint>
#include <span>
#include <string>

#include "common/File64.h"
#include "recordings/Im2File.h"

namespace recordings {

inline constexpr std::size_t kIx2HeaderSize = 128;
inline constexpr std::size_t kIx2IndexPages = 3;
inline constexpr uint64_t kIx2IndexOffsets[kIx2IndexPages] = {128, 656, 1184};
inline constexpr uint64_t kIx2AudioOffset = 1712;
// Header, index pages and the first audio page.
inline constexpr std::size_t kIx2IndexAreaSize = 2240;

// Whole pages of a segment of this length: the header and a multiple of
// 528 bytes; 0 for less than a header.
uint64_t WholePageLength(uint64_t length);

// "<base>.001.ix2" for segment 1.
std::string SegmentFileName(const std::string& base, uint32_t segment);
// Whole audio pages of a segment of this size; 0 for a segment too short to
// hold its index pages and one audio page. A trailing partial page is not counted.
int64_t SegmentAudioPages(uint64_t fileSize);

// One entry of a carrier's decoded index payload: an inner recording it carries.
struct Ix2IndexRecord {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kCount = 32;

    uint16_t recordingNumber = 0;
    uint16_t serial = 0;
    PackedDateTime startTime;
    uint32_t sequence = 0;
    FormatByte format;
    uint8_t model = 0;
    uint8_t sum = 0;  // 8-bit sum of bytes 0..13

    static Ix2IndexRecord Read(std::span<const uint8_t, kSize> bytes);
    bool IsSumRight(std::span<const uint8_t, kSize> bytes) const;
};

// Offset (0, 16, ..., 496) of the first record with a right sum, this serial
// (key) and recording number; 512 when none matches.
int FindIndexRecord(std::span<const uint8_t, kPayloadSize> decodedIndex, uint16_t key, uint16_t recordingNumber);

// What ScanSegments found of a chain on disk.
struct SegmentScan {
    uint32_t segments = 0;          // segments walked: all complete but possibly the last
    int64_t audioPages = 0;         // audio pages in all of them
    int64_t expectedPages = 0;      // planned audio pages of the last one (from its index page 0)
    int64_t lastSegmentPages = 0;   // audio pages the last one holds
};

class CIx2 : public CIm2 {
public:
    explicit CIx2(bool withThread = false);
    ~CIx2() override;

    // Zeroes the index area; its first 128 bytes are the header of a new segment.
    void ClearIndex();
    // The caller fills it with the first kIx2IndexAreaSize bytes of a segment.
    std::span<uint8_t, kIx2IndexAreaSize> IndexArea() { return m_index; }
    std::span<const uint8_t, kIx2IndexAreaSize> IndexArea() const { return m_index; }
    PageBytes IndexPage(std::size_t i) const;
    PageBytes FirstAudioPage() const;

    // Takes the header from index page 2 and the windows from the index
    // pages; returns index page 2's check result.
    PageStatus LoadIndex();
    PageStatus GetIndexResult(std::size_t i) const { return m_indexResults[i]; }
    bool IsIndexLoaded() const { return m_indexLoaded; }

    // Walks "<base>.001.ix2", "<base>.002.ix2", ... while each segment is
    // complete; false only when the first segment does not exist.
    static bool ScanSegments(const std::string& base, SegmentScan& scan);

    // The header's start time plus the time of the pages before the window.
    DateTime GetStartTime() const;
    // Time heard so far: the pages up to the current one minus the queued audio.
    int64_t GetPlayPositionMs() const;
    DateTime GetPlayPositionTime() const;

private:
    uint8_t m_index[kIx2IndexAreaSize] = {};
    PageStatus m_indexResults[kIx2IndexPages] = {};
    bool m_indexLoaded = false;
};

// Writes a segment in the order the downloads receive its parts: the zeroed
// header, the three index pages, then the audio pages. A failure hands its
// cause to error when one is given.
class Ix2SegmentWriter {
public:
    // Creates the file anew and writes its 128 zero bytes.
    RecordingResult Create(const std::string& path, CFileException* error = nullptr);
    // Opens an existing segment to go on with it: its first keepBytes stay,
    // anything after them is dropped, and writing continues there. Fails
    // (TooShort) when the file holds fewer bytes.
    RecordingResult Reopen(const std::string& path, uint64_t keepBytes, CFileException* error = nullptr);
    // Opens a segment to go on with (an empty file when there is none), at its end.
    RecordingResult Open(const std::string& path, CFileException* error = nullptr);
    // Empties the open segment and writes its 128 zero bytes; the file stays
    // open when that fails, so that it can still be cut.
    RecordingResult StartAnew(CFileException* error = nullptr);
    RecordingResult WritePage(PageBytes page);
    // Whole pages one after the other.
    RecordingResult WritePages(std::span<const uint8_t> pages, CFileException* error = nullptr);
    // Index pages: the segment's last audio page, the recording's first and last pages.
    RecordingResult WriteIndexPages(PageBytes segmentLast, PageBytes recordingFirst, PageBytes recordingLast);
    // Cuts a trailing partial page off, so that the next page goes where it belongs.
    RecordingResult CutToWholePages();
    // 0 when not open or unknown.
    uint64_t Length();
    RecordingResult Close();
    bool IsOpen() const { return m_file.IsOpen(); }

private:
    RecordingResult WriteHeader(CFileException* error);

    CFile64 m_file;
};

}  // namespace recordings
