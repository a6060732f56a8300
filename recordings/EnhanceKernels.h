#pragma once

// The inner loops of the enhancement over blocks of frames: on the vector
// unit where the CPU has one (asked at run time) and as plain loops
// elsewhere. Both give the same bits as one sample at a time: every output is
// the same sequence of roundings (a product, then a sum, tap by tap), only
// many outputs are worked on at once. Frames have one or two channels.

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace recordings::enhance_kernels {

// True when the vector loops run: the CPU has the vector unit and they are
// allowed.
bool UseVector();
// Allows or forbids the vector loops for the whole process (on by default),
// so that the plain loops can be checked and measured on any machine.
void AllowVector(bool allowed);

// y[j] = Σ_{i=0}^{n−1} taps[i] × x[j − i], summed from 0.0 in tap order and
// clamped to −32768..32767, for j in [0, count); x[−(n − 1)] must be readable.
void Fir(const double* taps, std::size_t n, const double* x, double* y, std::size_t count);

// The state of the level control: a DC mean per channel and one level for
// all channels.
struct LevelChain {
    double mean[2] = {0.0, 0.0};
    double level = 32767.0;
    double decay = 1.0;   // per sample while the signal stays below the level
    double attack = 1.0;  // per sample while it is above
};
// Below this the gain is capped anyway; the floor lets the level rise again
// after long digital silence.
inline constexpr double kLevelFloor = 1250.0;

// The gain for a level.
inline double LevelGain(double level) { return std::min(10000.0 / level, 8.0); }

// One sample y of channel ch: mean = 0.0001 × y + 0.9999 × mean; the level
// × attack when |y − mean| exceeds it, else × decay but not below
// kLevelFloor. Returns y − mean.
double TrackSample(LevelChain& chain, int ch, double y);

// TrackSample frame by frame, channel by channel: diff[c][f] gets the
// difference of y[c][f] (diff may be y), levels[f] the level after frame f.
void Track(LevelChain& chain, const double* const* y, int channels, std::size_t frames, double* const* diff,
           double* levels);

// Fir of every channel x[c] into y[c], and with a chain, Track of the
// filtered frames in place: the chain runs from frame to frame while the
// vector unit filters the frames after them.
void FirTrack(const double* taps, std::size_t n, const double* const* x, double* const* y, int channels,
              std::size_t frames, LevelChain* chain, double* levels);

// Interleaved 16-bit little-endian samples to doubles, one array per channel.
void FromPcm16(const uint8_t* in, int channels, std::size_t frames, double* const* x);

// Interleaved 16-bit little-endian samples: channel c of frame f is
// trunc(clamp(v)) with v = LevelGain(levels[f]) × y[c][f] when levels is
// given, and v = y[c][f] without it.
void ToPcm16(const double* const* y, const double* levels, int channels, std::size_t frames, uint8_t* out);

}  // namespace recordings::enhance_kernels
