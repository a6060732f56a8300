#pragma once
// The waveform overview of a recording or WAV file: at most 300 points, each
// the minimum and maximum of a stretch of samples per channel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace recordings {

struct SampleExtremes {
    int16_t min1 = 32767;
    int16_t max1 = -32768;
    int16_t min2 = 32767;
    int16_t max2 = -32768;
};

// Extremes of bytes / 2 signed 16-bit little-endian samples: every sample for
// channel 1 (mono), or pairs for channels 1 and 2 (stereo). Any other channel
// count leaves the extremes at their start values.
void FindSampleExtremes(const uint8_t* samples, SampleExtremes& extremes, std::size_t bytes, int channels);
// 8-bit unsigned PCM widened to 16 bits (0 -> -32640, 255 -> 32385).
inline int16_t WidenSample8(uint8_t v) { return static_cast<int16_t>(v * 255 - 32640); }

// 1205 words: [0..299] channel-1 minima, [300..599] channel-1 maxima,
// [600..899] channel-2 minima, [900..1199] channel-2 maxima, [1200] the point count.
struct WaveOverview {
    static constexpr int kMaxPoints = 300;
    std::array<int16_t, 1205> words{};

    int PointCount() const;  // the stored count, kept within 0..300
    void SetPointCount(int n) { words[1200] = static_cast<int16_t>(n); }
    int16_t& Min1(int i) { return words[static_cast<std::size_t>(i)]; }
    int16_t& Max1(int i) { return words[static_cast<std::size_t>(300 + i)]; }
    int16_t& Min2(int i) { return words[static_cast<std::size_t>(600 + i)]; }
    int16_t& Max2(int i) { return words[static_cast<std::size_t>(900 + i)]; }
    int16_t Min1(int i) const { return words[static_cast<std::size_t>(i)]; }
    int16_t Max1(int i) const { return words[static_cast<std::size_t>(300 + i)]; }
    int16_t Min2(int i) const { return words[static_cast<std::size_t>(600 + i)]; }
    int16_t Max2(int i) const { return words[static_cast<std::size_t>(900 + i)]; }
    void SetPoint(int i, const SampleExtremes& e);
};

struct OverviewMeans {
    double mean1 = 0;
    double mean2 = 0;
};
// trunc(sum over points 1..n-1 of (min + max) / 2, divided by n); 0 below 2 points.
OverviewMeans ComputeOverviewMeans(const WaveOverview& overview, int channels);

// The overview builders read the file at path and return its channel count
// (1 or 2), or 0 when no overview could be built.
int BuildWavOverview(const std::string& path, WaveOverview& overview);
int BuildRecordingOverview(const std::string& path, WaveOverview& overview);
inline int BuildIm2Overview(const std::string& path, WaveOverview& overview) { return BuildRecordingOverview(path, overview); }
inline int BuildIx2Overview(const std::string& path, WaveOverview& overview) { return BuildRecordingOverview(path, overview); }

}  // namespace recordings
