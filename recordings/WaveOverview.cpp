/*
 * Reduces a WAV file or a recording to at most 300 points, each holding the lowest and highest
 * sample per channel. Both builders take the same path: open the source, visit spots spread over
 * its length, widen 8-bit audio to 16 bits, find the extremes there and store them as the next
 * point. A spot that cannot be read is skipped without leaving a gap, so the stored count can be
 * lower than the number of spots tried. The count is zeroed at the start and set at the end, so an
 * early return leaves an overview with no points.
 */
#include "recordings/WaveOverview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/File64.h"
#include "common/FileException.h"
#include "recordings/RecordingReader.h"
#include "recordings/WaveHeader.h"

namespace recordings {

namespace {

int16_t Sample16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// PCM of either width as 16-bit samples.
std::vector<uint8_t> Widened(const uint8_t* pcm, std::size_t bytes, int bits)
{
    // A width other than 8 is taken as 16-bit and copied unchanged.
    if (bits != 8)
        return std::vector<uint8_t>(pcm, pcm + bytes);
    std::vector<uint8_t> out(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The unsigned type makes the shift below yield the plain high byte: sample 0 becomes
        // -32640, which is 0x8080, stored as 80 80. The low byte goes first, the order Sample16
        // reads.
        const auto v = static_cast<uint16_t>(WidenSample8(pcm[i]));
        out[2 * i] = static_cast<uint8_t>(v & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    return out;
}

}  // namespace

void FindSampleExtremes(const uint8_t* samples, SampleExtremes& e, std::size_t bytes, int channels)
{
    // The minimum starts above the maximum, so the first sample replaces both. Without samples
    // this inverted pair remains.
    e = SampleExtremes{};
    const std::size_t count = bytes / 2;
    if (channels == 1) {
        for (std::size_t i = 0; i < count; ++i) {
            const int16_t v = Sample16(samples + 2 * i);
            e.min1 = std::min(e.min1, v);
            e.max1 = std::max(e.max1, v);
        }
    } else if (channels == 2) {
        // The bound drops a last sample that has no partner: 10 bytes hold 5 samples, of which two
        // pairs are read.
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            const int16_t a = Sample16(samples + 2 * i);
            const int16_t b = Sample16(samples + 2 * i + 2);
            e.min1 = std::min(e.min1, a);
            e.max1 = std::max(e.max1, a);
            e.min2 = std::min(e.min2, b);
            e.max2 = std::max(e.max2, b);
        }
    }
}

int WaveOverview::PointCount() const { return std::clamp<int>(words[1200], 0, kMaxPoints); }

void WaveOverview::SetPoint(int i, const SampleExtremes& e)
{
    Min1(i) = e.min1;
    Max1(i) = e.max1;
    Min2(i) = e.min2;
    Max2(i) = e.max2;
}

OverviewMeans ComputeOverviewMeans(const WaveOverview& o, int channels)
{
    OverviewMeans m;
    const int n = o.PointCount();
    if (n < 2)
        return m;
    double s1 = 0, s2 = 0;
    // The sum starts at point 1 while the divisor stays n. Three points with midpoints 90, 30 and
    // 40 give 70 / 3, truncated to 23.
    for (int i = 1; i < n; ++i) {
        s1 += (o.Min1(i) + o.Max1(i)) / 2.0;
        s2 += (o.Min2(i) + o.Max2(i)) / 2.0;
    }
    m.mean1 = std::trunc(s1 / n);
    // For mono the channel-2 words hold the start values 32767 and -32768, which average -0.5 and
    // mean nothing, so mean2 stays 0.
    if (channels == 2)
        m.mean2 = std::trunc(s2 / n);
    return m;
}

int BuildWavOverview(const std::string& path, WaveOverview& overview)
{
    overview.SetPointCount(0);
    CFile64 file;
    if (!file.Open(path, CFile64::genericRead, CFile64::shareRead | CFile64::shareWrite, CFile64::openExisting))
        return 0;
    try {
        WaveLayout layout;
        const WaveResult r = ParseWaveFile(
            [&](uint64_t offset, uint8_t* dst, std::size_t count) {
                file.Seek(offset, CFile64::begin);
                return file.Read(dst, count);
            },
            file.GetLength(), layout);
        if (r != WaveResult::Ok)
            return 0;
        const int channels = layout.format.channels;
        const uint64_t align = layout.format.BlockAlign();
        const uint64_t frames = layout.dataSize / align;
        if (frames == 0)
            return 0;
        const uint64_t points = std::min<uint64_t>(frames, WaveOverview::kMaxPoints);
        // A long file is sampled, not read in full. 30000 frames give step 100 and 100 frames a
        // point, so the stretches join; 3000000 frames give step 10000, of which the first 200 are
        // read. The stretch is never longer than the step, so the last one ends within the data.
        const uint64_t perPoint = frames <= WaveOverview::kMaxPoints ? 1 : std::min<uint64_t>(frames / 300, 200);
        const uint64_t step = frames / points;
        std::vector<uint8_t> buffer(static_cast<std::size_t>(perPoint * align));
        int stored = 0;
        for (uint64_t k = 0; k < points; ++k) {
            file.Seek(layout.dataOffset + k * step * align, CFile64::begin);
            // A short read stores nothing, and the next good stretch takes this point's index.
            if (file.Read(buffer.data(), buffer.size()) != buffer.size())
                continue;
            const std::vector<uint8_t> pcm = Widened(buffer.data(), buffer.size(), layout.format.bitsPerSample);
            SampleExtremes e;
            FindSampleExtremes(pcm.data(), e, pcm.size(), channels);
            overview.SetPoint(stored++, e);
        }
        overview.SetPointCount(stored);
        return stored > 0 ? channels : 0;
    } catch (const CFileException&) {
        // Points may already have been written when a read fails, but the count is still 0.
        return 0;
    }
}

int BuildRecordingOverview(const std::string& path, WaveOverview& overview)
{
    overview.SetPointCount(0);
    CIx2 decoder;
    RecordingReader reader(decoder);
    if (reader.Open(path) != RecordingResult::Ok)
        return 0;
    // The reader opens the file, but the page count and format are asked of the decoder it was
    // given.
    const int64_t pages = decoder.GetFilePages();
    if (pages <= 0)
        return 0;
    const int channels = decoder.GetFormat().channels;
    const int width = decoder.GetFormat().outputWidth;
    const int64_t points = std::min<int64_t>(pages, WaveOverview::kMaxPoints);
    uint8_t pcm[kMaxDecodedBytes];
    int stored = 0;
    for (int64_t k = 0; k < points; ++k) {
        // Multiplying before dividing spreads the remainder over the whole recording: with 450
        // pages, points 1, 2 and 299 use pages 1, 3 and 448.
        if (reader.SeekToPage(k * pages / points) != RecordingResult::Ok)
            continue;
        uint16_t bytes = 0;
        PageStatus status = 0;
        if (reader.DecodeNextPage(pcm, bytes, status) != RecordingResult::Ok || bytes == 0)
            continue;
        const std::vector<uint8_t> wide = Widened(pcm, bytes, width);
        SampleExtremes e;
        FindSampleExtremes(wide.data(), e, wide.size(), channels);
        overview.SetPoint(stored++, e);
    }
    overview.SetPointCount(stored);
    return stored > 0 ? channels : 0;
}

}  // namespace recordings
