/*
 * Filters blocks of samples, follows their level and converts between 16-bit PCM and doubles, with
 * the gain applied on the way out. The exported functions choose between AVX2 loops and plain ones
 * at the start of a call; where a vector loop handles whole groups of frames, scalar code finishes
 * the rest. Filtered outputs are independent of each other and can be computed side by side, but
 * the level chain depends on the frame before and runs strictly in order. Its state lives in the
 * caller's LevelChain, so successive blocks must be passed in stream order.
 */
#include "recordings/EnhanceKernels.h"

#include <atomic>
#include <cmath>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// Depends on the compiler and target alone; whether the CPU can run these loops is asked at run
// time.
#define CORVANE_ENHANCE_AVX2 1
#endif

namespace recordings::enhance_kernels {

namespace {

// Relaxed access is enough, since no other data is published through this flag and both kinds of
// loop give the same samples.
std::atomic<bool> g_allowed{true};

constexpr double kLow = -32768.0;
constexpr double kHigh = 32767.0;

// Taps outside, samples inside: every output still sums its products in tap
// order, and the inner loop runs over independent outputs.
void FirPlain(const double* taps, std::size_t n, const double* x, double* out, std::size_t count)
{
    // A chunk of 1024 doubles is 8 KiB, small enough to stay in the nearest cache while all taps
    // pass over it.
    constexpr std::size_t kChunk = 1024;
    for (std::size_t from = 0; from < count; from += kChunk) {
        const std::size_t to = std::min(count, from + kChunk);
        double* y = out + from;
        const std::size_t m = to - from;
        // The sums build up in the output itself, so x and out must not overlap: clearing y would
        // wipe input still to be read.
        for (std::size_t j = 0; j < m; ++j)
            y[j] = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = taps[i];
            // Output j takes x[from + j - i]; for the first output, tap 2 reads x[-2], which is
            // why the caller keeps n - 1 samples of history in front of x.
            const double* xs = x + from - i;
            for (std::size_t j = 0; j < m; ++j)
                y[j] += t * xs[j];
        }
        // Clamped after the last tap only, as a partial sum may leave the range and come back.
        for (std::size_t j = 0; j < m; ++j)
            y[j] = std::clamp(y[j], kLow, kHigh);
    }
}

// a > b ? x : y, without a branch: which way the level goes is as good as
// random, and a wrong guess costs more than working out both ways.
inline double Select(double a, double b, double x, double y)
{
#if defined(__SSE2__)
    // The comparison yields all ones or all zeros, so the two ANDs keep one value and clear the
    // other.
    const __m128d mask = _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(b));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(x)), _mm_andnot_pd(mask, _mm_set_sd(y))));
#else
    return a > b ? x : y;
#endif
}

inline double Step(double v, double& mean, double& level, double decay, double attack)
{
    // The mean moves first and the difference is taken from the new mean: from mean 0, a sample of
    // 1000 gives mean 0.1 and difference 999.9. Reordering this arithmetic would change the
    // rounding.
    mean = 0.0001 * v + 0.9999 * mean;
    const double diff = v - mean;
    level = Select(std::fabs(diff), std::fabs(level), level * attack, std::max(level * decay, kLevelFloor));
    return diff;
}

// Track with the chain's state in registers from frame to frame.
struct Tracker {
    // Local copies, because writes through diff and levels could alias a LevelChain and force its
    // fields to be reloaded at each step. Nothing reaches the caller's chain until Store.
    double mean0, mean1, level;
    const double decay, attack;
    const double* const* y;
    double* const* diff;
    double* levels;

    Tracker(const LevelChain& c, const double* const* in, double* const* out, double* lv)
        : mean0(c.mean[0]), mean1(c.mean[1]), level(c.level), decay(c.decay), attack(c.attack), y(in), diff(out),
          levels(lv)
    {
    }
    template <int Channels>
    void Frame(std::size_t f)
    {
        // The sample is read before its place is written, so diff may be y. Channel 0 goes first,
        // and channel 1 then starts from the level it left; levels[f] is the level after both.
        diff[0][f] = Step(y[0][f], mean0, level, decay, attack);
        if constexpr (Channels == 2)
            diff[1][f] = Step(y[1][f], mean1, level, decay, attack);
        levels[f] = level;
    }
    template <int Channels>
    void Frames(std::size_t from, std::size_t to)
    {
        for (std::size_t f = from; f < to; ++f)
            Frame<Channels>(f);
    }
    void Store(LevelChain& c) const
    {
        c.mean[0] = mean0;
        c.mean[1] = mean1;
        c.level = level;
    }
};

template <int Channels>
void TrackFrames(LevelChain& chain, const double* const* y, std::size_t frames, double* const* diff, double* levels)
{
    Tracker track(chain, y, diff, levels);
    track.Frames<Channels>(0, frames);
    track.Store(chain);
}

void FromPcm16Plain(const uint8_t* in, int channels, std::size_t frames, double* const* x)
{
    // Assembled from bytes, so alignment and the machine's byte order do not matter. The cast
    // restores the sign: FF FF is 65535, then -1.
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c, in += 2)
            x[c][f] = static_cast<int16_t>(in[0] | (in[1] << 8));
}

void ToPcm16Plain(const double* const* y, const double* levels, int channels, std::size_t frames, uint8_t* out)
{
    for (std::size_t f = 0; f < frames; ++f) {
        const double gain = levels ? LevelGain(levels[f]) : 1.0;
        for (int c = 0; c < channels; ++c) {
            // Clamping must come before the cast, since converting an out-of-range double to an
            // integer is undefined. At level 2500 the gain is 4, so 9000 becomes 36000 and is
            // written as 32767.
            const double v = std::clamp(levels ? gain * y[c][f] : y[c][f], kLow, kHigh);
            const auto s = static_cast<uint16_t>(static_cast<int16_t>(v));
            *out++ = static_cast<uint8_t>(s & 0xFF);
            *out++ = static_cast<uint8_t>(s >> 8);
        }
    }
}

#if defined(CORVANE_ENHANCE_AVX2)

bool CpuHasAvx2()
{
    // The CPU is asked once; later calls read the stored answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Enables AVX2 for single functions, so the rest of the program still runs on CPUs without it. It
// does not turn on fused multiply-add, which would round product and sum once instead of twice and
// break equality with the plain loops.
#define CORVANE_AVX2 __attribute__((target("avx2")))

CORVANE_AVX2 inline __m256d Clamp(__m256d v)
{
    return _mm256_min_pd(_mm256_max_pd(v, _mm256_set1_pd(kLow)), _mm256_set1_pd(kHigh));
}

// Outputs [j, j + 4 × Regs): Regs registers of four sums each, held across
// all the taps, so that no sum is stored before it is done. Between taps,
// step() runs: the level chain of earlier frames, which the vector unit does
// not wait for.
template <int Regs, typename Between>
CORVANE_AVX2 inline void FirBlock(const double* taps, std::size_t n, const double* x, double* out, Between step)
{
    __m256d acc[Regs];
#pragma GCC unroll 8
    for (int r = 0; r < Regs; ++r)
        acc[r] = _mm256_setzero_pd();
    // One tap is applied to all the outputs before the next, which keeps the order of additions of
    // the plain loop for each output.
    for (std::size_t i = 0; i < n; ++i) {
        const __m256d t = _mm256_broadcast_sd(taps + i);
        const double* p = x - i;
#pragma GCC unroll 8
        for (int r = 0; r < Regs; ++r)
            acc[r] = _mm256_add_pd(acc[r], _mm256_mul_pd(t, _mm256_loadu_pd(p + 4 * r)));
        step();
    }
#pragma GCC unroll 8
    for (int r = 0; r < Regs; ++r)
        _mm256_storeu_pd(out + 4 * r, Clamp(acc[r]));
}

// Eight registers of sums leave the other half of the sixteen for the tap and the products.
constexpr std::size_t kBlockFrames = 32;  // 8 registers of 4

CORVANE_AVX2 void FirAvx2(const double* taps, std::size_t n, const double* x, double* out, std::size_t count)
{
    const auto none = [] {};
    std::size_t j = 0;
    // A count of 39 is done as one block of 32, one group of 4 and 3 single outputs.
    for (; j + kBlockFrames <= count; j += kBlockFrames)
        FirBlock<8>(taps, n, x + j, out + j, none);
    for (; j + 4 <= count; j += 4)
        FirBlock<1>(taps, n, x + j, out + j, none);
    for (; j < count; ++j) {
        const double* p = x + j;
        double y = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            y += taps[i] * *(p - i);
        out[j] = std::clamp(y, kLow, kHigh);
    }
}

template <int Channels>
CORVANE_AVX2 void FirTrackAvx2(const double* taps, std::size_t n, const double* const* x, double* const* y,
                               std::size_t frames, LevelChain* chain, double* levels)
{
    // Without a chain the tracker is a dummy that is neither stepped nor stored. With one it works
    // in place on y, which the filter does not read back.
    Tracker track(chain ? *chain : LevelChain{}, y, y, levels);
    // Frames whose chain step is done: a step per tap, behind the frames
    // filtered whole, so the chain trails the filter by at most a block.
    std::size_t tracked = 0;
    std::size_t j = 0;
    for (; j + kBlockFrames <= frames; j += kBlockFrames)
        for (int c = 0; c < Channels; ++c) {
            if (chain)
                FirBlock<8>(taps, n, x[c] + j, y[c] + j, [&] {
                    // Frames below j are filtered in all channels. Frame j and those after it may
                    // still lack a channel or be unwritten, so the chain must not reach them yet.
                    if (tracked < j)
                        track.Frame<Channels>(tracked++);
                });
            else
                FirBlock<8>(taps, n, x[c] + j, y[c] + j, [] {});
        }
    for (int c = 0; c < Channels; ++c)
        FirAvx2(taps, n, x[c] + j, y[c] + j, frames - j);
    if (chain) {
        // Catches up on the frames the steps between taps did not reach, among them the last block
        // and the tail, which had to be filtered first.
        track.Frames<Channels>(tracked, frames);
        track.Store(*chain);
    }
}

// The whole groups of four frames; returns how many frames it did.
CORVANE_AVX2 std::size_t FromPcm16Avx2(const uint8_t* in, int channels, std::size_t frames, double* const* x)
{
    std::size_t f = 0;
    if (channels == 1) {
        for (; f + 4 <= frames; f += 4) {
            // Loads exactly the 8 bytes of four mono samples, so nothing past the input is read.
            const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 2 * f));
            _mm256_storeu_pd(x[0] + f, _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(w)));
        }
        return f;
    }
    // Left samples to the low half, right ones to the high half.
    const __m128i split = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    for (; f + 4 <= frames; f += 4) {
        const __m128i w = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * f)), split);
        _mm256_storeu_pd(x[0] + f, _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(w)));
        // The shuffle left the right samples in the upper 8 bytes; the shift brings them down for
        // the same widening.
        _mm256_storeu_pd(x[1] + f, _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_srli_si128(w, 8))));
    }
    return f;
}

// Four values to four 16-bit samples, clamped and truncated toward zero.
CORVANE_AVX2 inline __m128i ToInt16(__m256d v)
{
    // The conversion truncates toward zero like the plain cast, so -1.7 becomes -1.
    const __m128i w = _mm256_cvttpd_epi32(Clamp(v));
    // The clamp has already put the values in range, so packing does not alter them. The four
    // samples fill the low half, which is the half the callers use.
    return _mm_packs_epi32(w, w);
}

// The whole groups of four frames; returns how many frames it did.
CORVANE_AVX2 std::size_t ToPcm16Avx2(const double* const* y, const double* levels, int channels, std::size_t frames,
                                     uint8_t* out)
{
    const __m256d most = _mm256_set1_pd(8.0);
    const __m256d scale = _mm256_set1_pd(10000.0);
    std::size_t f = 0;
    for (; f + 4 <= frames; f += 4) {
        // LevelGain of four frames at once, off the chain from frame to frame.
        const __m256d gain = levels ? _mm256_min_pd(_mm256_div_pd(scale, _mm256_loadu_pd(levels + f)), most) : most;
        __m256d v[2];
        for (int c = 0; c < channels; ++c) {
            v[c] = _mm256_loadu_pd(y[c] + f);
            if (levels)
                v[c] = _mm256_mul_pd(gain, v[c]);
        }
        // Mono stores 8 bytes. Stereo interleaves the low halves to left, right, left, right and
        // stores 16.
        if (channels == 1)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * f), ToInt16(v[0]));
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * f), _mm_unpacklo_epi16(ToInt16(v[0]), ToInt16(v[1])));
    }
    return f;
}

#endif

// The vector loops have room for two channels at most, so other counts are kept away from them.
bool Vector(int channels) { return (channels == 1 || channels == 2) && UseVector(); }

}  // namespace

bool UseVector()
{
#if defined(CORVANE_ENHANCE_AVX2)
    return g_allowed.load(std::memory_order_relaxed) && CpuHasAvx2();
#else
    return false;
#endif
}

// Takes effect from the next call of a kernel; one already running keeps the loops it chose.
void AllowVector(bool allowed) { g_allowed.store(allowed, std::memory_order_relaxed); }

void Fir(const double* taps, std::size_t n, const double* x, double* y, std::size_t count)
{
#if defined(CORVANE_ENHANCE_AVX2)
    if (UseVector()) {
        FirAvx2(taps, n, x, y, count);
        return;
    }
#endif
    FirPlain(taps, n, x, y, count);
}

double TrackSample(LevelChain& chain, int ch, double y)
{
    // The level is shared, so to match Track a stereo caller passes channel 0 and then channel 1
    // of a frame before going on to the next.
    return Step(y, chain.mean[ch], chain.level, chain.decay, chain.attack);
}

void Track(LevelChain& chain, const double* const* y, int channels, std::size_t frames, double* const* diff,
           double* levels)
{
    if (channels == 2)
        TrackFrames<2>(chain, y, frames, diff, levels);
    else
        TrackFrames<1>(chain, y, frames, diff, levels);
}

void FirTrack(const double* taps, std::size_t n, const double* const* x, double* const* y, int channels,
              std::size_t frames, LevelChain* chain, double* levels)
{
#if defined(CORVANE_ENHANCE_AVX2)
    if (Vector(channels)) {
        if (channels == 2)
            FirTrackAvx2<2>(taps, n, x, y, frames, chain, levels);
        else
            FirTrackAvx2<1>(taps, n, x, y, frames, chain, levels);
        return;
    }
#endif
    // Filtering everything first and tracking afterwards gives the same result as the interleaved
    // version, because the chain reads finished outputs in frame order.
    for (int c = 0; c < channels; ++c)
        FirPlain(taps, n, x[c], y[c], frames);
    if (chain)
        Track(*chain, y, channels, frames, y, levels);
}

void FromPcm16(const uint8_t* in, int channels, std::size_t frames, double* const* x)
{
    std::size_t f = 0;
#if defined(CORVANE_ENHANCE_AVX2)
    if (Vector(channels))
        f = FromPcm16Avx2(in, channels, frames, x);
#endif
    // For 10 stereo frames the vector loop does 8, and the plain loop goes on at frame 8, byte 32
    // of the input.
    double* const tail[2] = {x[0] + f, channels > 1 ? x[1] + f : nullptr};
    FromPcm16Plain(in + 2 * f * static_cast<std::size_t>(channels), channels, frames - f, tail);
}

void ToPcm16(const double* const* y, const double* levels, int channels, std::size_t frames, uint8_t* out)
{
    std::size_t f = 0;
#if defined(CORVANE_ENHANCE_AVX2)
    if (Vector(channels))
        f = ToPcm16Avx2(y, levels, channels, frames, out);
#endif
    const double* const tail[2] = {y[0] + f, channels > 1 ? y[1] + f : nullptr};
    // Null levels stay null for the tail, so that it too is written without gain.
    ToPcm16Plain(tail, levels ? levels + f : nullptr, channels, frames - f,
                 out + 2 * f * static_cast<std::size_t>(channels));
}

}  // namespace recordings::enhance_kernels
