/*
 * Serves fixed-size pages of a recording file, one after another, to a decoder owned by the
 * caller. Open picks the file layout from the name, loads the header into m_carrierDecoder first,
 * and then either gives m_decoder the same header or, for a carrier, unpacks the first inner page
 * to get one. Plain pages go from the file to the caller, while carrier pages are decoded into the
 * ring, from which inner pages are cut. Single reads, bulk reads, TakePages and SeekToPage share
 * the position m_nextOffset, so they must not run concurrently.
 */
#include "recordings/RecordingReader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace recordings {

namespace {

// Pages fetched per read of the file.
constexpr std::size_t kBufferPages = 256;

}  // namespace

RecordingFileKind RecordingFileKindOf(const std::string& path)
{
    // A name shorter than three characters is compared whole, since size() - 3 would wrap around.
    std::string ext = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast to unsigned char.
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == "IM2" ? RecordingFileKind::Im2 : RecordingFileKind::Ix2Segment;
}

RecordingReader::RecordingReader(CIx2& decoder) : m_decoder(decoder) {}

void RecordingReader::Close()
{
    m_file.Abort();
    m_isCarrier = false;
    m_fileSize = m_audioOffset = m_nextOffset = 0;
    m_skip = 0;
    m_ring.Clear();
    // Zero buffered bytes make the next ReadPageAt go to the file, so pages of the previous file
    // cannot be served. The buffer and the ring keep their memory for the next Open.
    m_bufferBytes = 0;
}

// Closes the half-opened file, so that IsOpen() is false after a failed Open.
RecordingResult RecordingReader::Fail(RecordingResult result)
{
    Close();
    return result;
}

RecordingResult RecordingReader::Open(const std::string& path)
{
    Close();
    m_kind = RecordingFileKindOf(path);
    // Sharing for writing lets the file be opened while something else still writes it. That is
    // why SeekToPage and TakePages ask for the length again.
    if (!m_file.Open(path, CFile64::genericRead, CFile64::shareRead | CFile64::shareWrite, CFile64::openExisting))
        return RecordingResult::OpenFailed;
    if (m_buffer.empty())
        m_buffer.resize(kBufferPages * kPageSize);
    try {
        m_fileSize = m_file.GetLength();
        const RecordingResult r = m_kind == RecordingFileKind::Im2 ? OpenIm2() : OpenSegment();
        if (r != RecordingResult::Ok)
            return Fail(r);
        // Checked after both layouts because m_decoder holds its final format only now; for a
        // carrier that is the format of the inner recording.
        if (!m_decoder.GetFormat().IsSupported())
            return Fail(RecordingResult::UnsupportedFormat);
    } catch (const CFileException&) {
        return Fail(RecordingResult::ReadFailed);
    }
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::OpenSegment()
{
    const int64_t pages = SegmentAudioPages(m_fileSize);
    if (pages == 0)
        return RecordingResult::TooShort;
    m_file.SeekToBegin();
    if (m_file.Read(m_carrierDecoder.IndexArea().data(), kIx2IndexAreaSize) != kIx2IndexAreaSize)
        return RecordingResult::TooShort;
    m_audioOffset = kIx2AudioOffset;
    m_carrierDecoder.LoadIndex();
    // A bad index page does not stop the opening; it only marks the recording as bad.
    bool bad = false;
    for (std::size_t i = 0; i < kIx2IndexPages; ++i)
        bad = bad || IsPageBad(m_carrierDecoder.IndexPage(i));
    m_carrierDecoder.SetFileBad(bad);
    m_carrierDecoder.SetCurrentPage(m_carrierDecoder.FirstAudioPage());
    m_carrierDecoder.SetPageWindow();
    m_carrierDecoder.SetFilePages(pages);
    if (m_carrierDecoder.IsCarrierStream())
        return OpenCarrier(pages);

    // m_decoder gets its own copy of the index and loads it itself, so its later page and sequence
    // changes leave m_carrierDecoder's view of the file alone.
    std::copy(m_carrierDecoder.IndexArea().begin(), m_carrierDecoder.IndexArea().end(),
              m_decoder.IndexArea().begin());
    m_decoder.LoadIndex();
    m_decoder.SetCurrentPage(m_decoder.FirstAudioPage());
    // The window runs from this segment's first page to the recording's last.
    m_decoder.SetPageWindow();
    m_decoder.SetFileBad(bad);
    m_decoder.SetFilePages(pages);
    m_decoder.SetFileComplete(pages == m_decoder.GetPageCount());
    m_nextOffset = m_audioOffset;
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::OpenIm2()
{
    // Whole pages including the header page: a file of ten pages has nine audio pages. A header
    // alone still passes here, with no audio pages.
    const auto units = static_cast<int64_t>(m_fileSize / kPageSize);
    if (units < 1)
        return RecordingResult::TooShort;
    RecordingPage header{};
    m_file.SeekToBegin();
    if (m_file.Read(header.data(), kPageSize) != kPageSize)
        return RecordingResult::TooShort;
    m_audioOffset = kPageSize;
    const int64_t pages = units - 1;
    m_carrierDecoder.SetCurrentPage(header);
    m_carrierDecoder.SetHeaderFromPage(false, 0);
    m_carrierDecoder.SetFileBad(m_carrierDecoder.IsCurrentPageBad());
    m_carrierDecoder.SetFilePages(pages);
    if (m_carrierDecoder.IsCarrierStream())
        return OpenCarrier(pages);

    m_decoder.SetCurrentPage(header);
    m_decoder.SetHeaderFromPage(false, 0);
    m_decoder.SetFileBad(m_decoder.IsCurrentPageBad());
    m_decoder.SetFilePages(pages);
    // units counts the header page too, hence the + 1.
    m_decoder.SetFileComplete(units == m_decoder.GetPageCount() + 1);
    m_nextOffset = m_audioOffset;
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::OpenCarrier(int64_t carrierAudioPages)
{
    // The ring is allocated for the first carrier and reused for later ones.
    if (m_ring.GetSize() != kRingSize && !m_ring.Init(kRingSize))
        return RecordingResult::OutOfMemory;
    m_isCarrier = true;
    m_ring.Clear();
    m_skip = 0;
    m_nextOffset = m_audioOffset;
    if (FillRing() != RecordingResult::Ok)
        return RecordingResult::NoInnerPage;
    // The first inner page is taken out only to read the header from it; the seek at the end makes
    // it available again.
    m_ring.Read(m_decoder.CurrentPage().data(), kPageSize);
    // Rounded down, so a last inner page that the payload fills only partly is not counted.
    const int64_t innerPages = carrierAudioPages * static_cast<int64_t>(kPayloadSize) / static_cast<int64_t>(kPageSize);
    m_decoder.SetHeaderFromPage(true, static_cast<uint32_t>(std::min<int64_t>(innerPages, UINT32_MAX)));
    m_decoder.SetFileComplete(true);
    m_decoder.SetFilePages(innerPages);
    m_decoder.SetCarrierInfo(m_carrierDecoder.GetRecordingNumber(), m_carrierDecoder.GetDeviceName(),
                             m_carrierDecoder.GetStartTime());
    m_decoder.SetFileBad(m_decoder.IsCurrentPageBad());
    // Empties the ring and resets both expected sequences, undoing what FillRing consumed, so the
    // first read returns inner page 0.
    return SeekToPage(0);
}

bool RecordingReader::ReadPageAt(uint64_t offset, std::span<uint8_t, kPageSize> page)
{
    // The buffer is used only when it holds the whole page; otherwise it is refilled starting at
    // offset. After a short read at the end of the file the same request misses again and rereads,
    // so a page completed meanwhile is found.
    if (offset < m_bufferOffset || offset + kPageSize > m_bufferOffset + m_bufferBytes) {
        m_file.Seek(offset, CFile64::begin);
        m_bufferOffset = offset;
        m_bufferBytes = m_file.Read(m_buffer.data(), m_buffer.size());
        if (m_bufferBytes < kPageSize)
            return false;
    }
    std::memcpy(page.data(), m_buffer.data() + (offset - m_bufferOffset), kPageSize);
    return true;
}

// Decodes carrier pages until the ring holds a whole inner page. Before each write it holds at
// most kPageSize - 1 bytes, so kRingSize must exceed that plus the most one carrier page can
// decode to, or Write refuses.
RecordingResult RecordingReader::FillRing()
{
    uint8_t pcm[kMaxDecodedBytes];
    while (m_ring.GetCount() < kPageSize) {
        if (!ReadPageAt(m_nextOffset, m_carrierDecoder.CurrentPage()))
            return RecordingResult::EndOfData;
        m_nextOffset += kPageSize;
        uint16_t bytes = 0;
        m_carrierDecoder.DecodePage(pcm, bytes);
        m_carrierDecoder.AdvancePage();
        // After a seek, the output before the sought page is dropped. With 300 bytes to skip and
        // 1000 decoded, 700 are written from pcm + 300; a skip larger than the output drops it all
        // and carries the rest over.
        const std::size_t drop = std::min<std::size_t>(m_skip, bytes);
        m_skip -= drop;
        if (!m_ring.Write(pcm + drop, bytes - drop))
            return RecordingResult::ReadFailed;
    }
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::ReadNextPage()
{
    if (!m_file.IsOpen())
        return RecordingResult::NotOpen;
    try {
        if (m_isCarrier) {
            if (const RecordingResult r = FillRing(); r != RecordingResult::Ok)
                return r;
            m_ring.Read(m_decoder.CurrentPage().data(), kPageSize);
            return RecordingResult::Ok;
        }
        if (!ReadPageAt(m_nextOffset, m_decoder.CurrentPage()))
            return RecordingResult::EndOfData;
        m_nextOffset += kPageSize;
    } catch (const CFileException&) {
        return RecordingResult::ReadFailed;
    }
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::DecodeNextPage(std::span<uint8_t> out, uint16_t& outBytes, PageStatus& status)
{
    outBytes = 0;
    status = 0;
    if (const RecordingResult r = ReadNextPage(); r != RecordingResult::Ok)
        return r;
    status = m_decoder.DecodePage(out, outBytes);
    // Advanced only after decoding, so the page is decoded with the sequence expected for it.
    m_decoder.AdvancePage();
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::ReadPages(std::span<uint8_t> pages, std::size_t& count, RecordingHeader& header)
{
    count = 0;
    if (!m_file.IsOpen())
        return RecordingResult::NotOpen;
    // Copied before anything moves, because a batch decode needs the sequence expected for the
    // first page, not the last.
    header = m_decoder.GetHeader();
    const std::size_t most = pages.size() / kPageSize;
    if (m_isCarrier) {
        // Inner pages come out of the ring one by one.
        for (; count < most; ++count) {
            if (const RecordingResult r = ReadNextPage(); r != RecordingResult::Ok) {
                // Pages already taken are returned as Ok; a lasting failure shows on the next
                // call, when count is still 0.
                if (count == 0)
                    return r;
                break;
            }
            std::memcpy(pages.data() + count * kPageSize, m_decoder.CurrentPage().data(), kPageSize);
        }
    } else if (most > 0) {
        try {
            // Reads past m_buffer straight into the caller's memory. The file pointer may move
            // freely, as ReadPageAt seeks before each refill.
            m_file.Seek(m_nextOffset, CFile64::begin);
            count = m_file.Read(pages.data(), most * kPageSize) / kPageSize;
        } catch (const CFileException&) {
            return RecordingResult::ReadFailed;
        }
        if (count == 0)
            return RecordingResult::EndOfData;
        // Moves on by whole pages only, so a partial page at the end stays unread.
        m_nextOffset += count * kPageSize;
        m_decoder.SetCurrentPage(PageBytes(pages.data() + (count - 1) * kPageSize, kPageSize));
    }
    // ReadNextPage does not advance the sequence, so both branches rely on this step.
    m_decoder.SetExpectedSequence(header.expectedSequence + static_cast<uint32_t>(count));
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::TakePages(std::size_t most, uint64_t& offset, std::size_t& count,
                                           RecordingHeader& header)
{
    count = 0;
    offset = m_nextOffset;
    if (!CanReadPagesAt())
        return RecordingResult::NotOpen;
    uint64_t size = 0;
    try {
        size = m_file.GetLength();
    } catch (const CFileException&) {
        return RecordingResult::ReadFailed;
    }
    // The comparison keeps the unsigned subtraction from wrapping when the file is now shorter
    // than the position. With two and a half pages left and most at 8, count becomes 2.
    const uint64_t whole = size > m_nextOffset ? (size - m_nextOffset) / kPageSize : 0;
    count = static_cast<std::size_t>(std::min<uint64_t>(most, whole));
    if (count == 0)
        return RecordingResult::EndOfData;
    header = m_decoder.GetHeader();
    m_nextOffset += count * kPageSize;
    m_decoder.SetExpectedSequence(header.expectedSequence + static_cast<uint32_t>(count));
    return RecordingResult::Ok;
}

// Takes its offset as an argument and changes no member, so it does not disturb the shared
// position.
RecordingResult RecordingReader::ReadPagesAt(uint64_t offset, std::span<uint8_t> pages, std::size_t& count) const
{
    count = 0;
    try {
        count = m_file.ReadAt(offset, pages.data(), pages.size() / kPageSize * kPageSize) / kPageSize;
    } catch (const CFileException&) {
        return RecordingResult::ReadFailed;
    }
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::DecodePages(PageBatchDecoder& batch, std::span<uint8_t> pages,
                                             std::span<uint8_t> out, std::span<PageStatus> statuses,
                                             std::size_t& count, std::size_t& outBytes)
{
    outBytes = 0;
    RecordingHeader header;
    // Limited by statuses as well, so that each page read has a slot for its status.
    const std::size_t most = std::min(pages.size() / kPageSize, statuses.size());
    if (const RecordingResult r = ReadPages(pages.first(most * kPageSize), count, header); r != RecordingResult::Ok)
        return r;
    outBytes = batch.Decode(pages.first(count * kPageSize), header, out, statuses.first(count));
    return RecordingResult::Ok;
}

RecordingResult RecordingReader::SeekToPage(int64_t n)
{
    if (!m_file.IsOpen())
        return RecordingResult::NotOpen;
    uint64_t size = 0;
    try {
        size = m_fileSize = m_file.GetLength();
    } catch (const CFileException&) {
        return RecordingResult::ReadFailed;
    }
    // Besides refusing early, this bounds n * kPageSize by the file size, so the products below
    // cannot overflow.
    if (n < 0 || static_cast<uint64_t>(n) > size / kPageSize)
        return RecordingResult::SeekOutOfRange;
    // The carrier page holding the start of inner page n, and where in it that starts.
    const uint64_t unit = m_isCarrier ? static_cast<uint64_t>(n) * kPageSize / kPayloadSize : static_cast<uint64_t>(n);
    const uint64_t offset = m_audioOffset + unit * kPageSize;
    // The target page must be there whole, so the exact end of the file is refused too.
    if (offset + kPageSize > size)
        return RecordingResult::SeekOutOfRange;
    m_nextOffset = offset;
    if (m_isCarrier) {
        // If pages had 100 bytes and payloads 80, inner page 3 would start at byte 300: carrier
        // page 3, with 60 bytes to skip.
        m_skip = static_cast<std::size_t>(static_cast<uint64_t>(n) * kPageSize % kPayloadSize);
        m_ring.Clear();
        m_carrierDecoder.SetExpectedSequence(m_carrierDecoder.GetWindowStart() + static_cast<uint32_t>(unit));
        m_decoder.SetExpectedSequence(m_decoder.GetFirstPage() + static_cast<uint32_t>(n));
    } else {
        m_decoder.SetExpectedSequence(m_decoder.GetWindowStart() + static_cast<uint32_t>(n));
    }
    return RecordingResult::Ok;
}

}  // namespace recordings
