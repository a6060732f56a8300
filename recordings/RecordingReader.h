#pragma once

// Reads a recording file page by page into a decoder: an IX2 segment (by its
// index pages) or an IM2 file, chosen by the name's extension. A carrier
// recording is unpacked through a second decoder and a ring, so that the
// decoder sees the inner recording's pages. The player thread and the
// conversions drive it; it never decodes a partial page.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/File64.h"
#include "recordings/Ix2File.h"
#include "recordings/PageBatchDecoder.h"
#include "recordings/RingBuffer.h"

namespace recordings {

enum class RecordingFileKind { Ix2Segment, Im2 };

// ".im2" in any case is an IM2 file; every other name a segment.
RecordingFileKind RecordingFileKindOf(const std::string& path);

class RecordingReader {
public:
    static constexpr std::size_t kRingSize = 18000;

    // decoder receives the pages read; for a carrier the inner pages.
    explicit RecordingReader(CIx2& decoder);
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    // Closes any open file first. On success the decoder holds the header and
    // the window, and the next page read is the first audio page.
    RecordingResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    RecordingFileKind GetKind() const { return m_kind; }
    bool IsCarrier() const { return m_isCarrier; }
    // The decoder that reads the file itself: the carrier of an inner
    // recording, otherwise a copy of the decoder's view of the file.
    const CIx2& GetCarrierDecoder() const { return m_carrierDecoder; }
    uint64_t GetFileSize() const { return m_fileSize; }

    // The next whole page into the decoder's current page, not decoded.
    RecordingResult ReadNextPage();
    // ReadNextPage, then decode it and advance the decoder's expected sequence.
    RecordingResult DecodeNextPage(std::span<uint8_t> out, uint16_t& outBytes, PageStatus& status);
    // Many pages at once, as ReadNextPage would read them one by one: up to
    // pages.size() / kPageSize whole pages back to back into pages. count is
    // how many; the decoder's current page becomes the last of them and its
    // expected sequence moves on by count. header gets the decoder's header
    // as it stood for the first of them, to decode them with. EndOfData when
    // no whole page is left.
    RecordingResult ReadPages(std::span<uint8_t> pages, std::size_t& count, RecordingHeader& header);
    // Readers on other threads: TakePages tells where the next pages lie, up
    // to most whole pages as ReadPages would read them, and moves on past
    // them as ReadPages does, but reads nothing and leaves the decoder's
    // current page alone. ReadPagesAt then reads whole pages at an offset
    // (count: how many came whole), from any thread. Not for a carrier.
    bool CanReadPagesAt() const { return m_file.IsOpen() && !m_isCarrier; }
    RecordingResult TakePages(std::size_t most, uint64_t& offset, std::size_t& count, RecordingHeader& header);
    RecordingResult ReadPagesAt(uint64_t offset, std::span<uint8_t> pages, std::size_t& count) const;
    // ReadPages (at most statuses.size() pages), then decodes them on batch:
    // page i's PCM at i × DecodedBytesPerPage and its status in statuses[i];
    // outBytes is the PCM written (0 when out cannot hold it all).
    RecordingResult DecodePages(PageBatchDecoder& batch, std::span<uint8_t> pages, std::span<uint8_t> out,
                                std::span<PageStatus> statuses, std::size_t& count, std::size_t& outBytes);
    // Page n of the window (0 = the first audio page); the next read returns it.
    // Refused without a change below 0 or beyond the end of the file.
    RecordingResult SeekToPage(int64_t n);
    RecordingResult Rewind() { return SeekToPage(0); }

private:
    RecordingResult OpenSegment();
    RecordingResult OpenIm2();
    RecordingResult OpenCarrier(int64_t carrierAudioPages);
    RecordingResult Fail(RecordingResult result);
    // A whole page at offset, through the read buffer; false at the end of the file.
    bool ReadPageAt(uint64_t offset, std::span<uint8_t, kPageSize> page);
    RecordingResult FillRing();

    CIx2& m_decoder;
    CIx2 m_carrierDecoder;
    CFile64 m_file;
    RecordingFileKind m_kind = RecordingFileKind::Ix2Segment;
    bool m_isCarrier = false;
    uint64_t m_fileSize = 0;
    uint64_t m_audioOffset = 0;  // offset of the first audio page
    uint64_t m_nextOffset = 0;   // next page of the file (the carrier's page for a carrier)
    std::size_t m_skip = 0;      // carrier bytes still to drop before the sought inner page
    CRingBuffer m_ring;
    std::vector<uint8_t> m_buffer;
    uint64_t m_bufferOffset = 0;
    std::size_t m_bufferBytes = 0;
};

}  // namespace recordings
