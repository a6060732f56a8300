#include "recordings/PageLaneDecoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "recordings/PageCodecTables.h"
#include "recordings/PageDecoder.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define CORVANE_LANES_AVX2 1
#endif

namespace recordings {

namespace {

std::atomic<bool> g_allowed{true};

// Formats with a lane kernel below. The 8-bit codes of kinds 3 and 4 are
// left to DecodePage: a step is one lookup and an add, which lanes can only
// do with gathers, and those cost more than the page-by-page loop.
bool HasLaneKernel(const RecordingFormat& f)
{
    if (f.channels != 1 && f.channels != 2)
        return false;
    const DecoderKind k = f.kind;
    if (f.bitsPerSample == 4)
        return k == DecoderKind::Kind3 || k == DecoderKind::Kind4 || k == DecoderKind::Kind5 || k == DecoderKind::Kind6;
    return f.bitsPerSample == 8 && k == DecoderKind::Kind6;
}

// Kind 5 gives 8-bit samples, the others 16-bit ones.
bool GivesPcm8(const RecordingFormat& f) { return f.kind == DecoderKind::Kind5; }

#if defined(CORVANE_LANES_AVX2)

bool CpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Only the code in here may use the vector unit; each compiler has its own
// way of saying so.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

using namespace codec_tables;
using V = __m256i;

inline V Set(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
inline V Add(V a, V b) { return _mm256_add_epi16(a, b); }
inline V AddSat(V a, V b) { return _mm256_adds_epi16(a, b); }
inline V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
inline V Clamp(V v, int lo, int hi) { return _mm256_min_epi16(_mm256_max_epi16(v, Set(lo)), Set(hi)); }
inline V Clamp13(V v) { return Clamp(v, -8192, 8191); }
inline V Clamp15(V v) { return Clamp(v, -16384, 16383); }

// A 16-entry byte table in both halves of a register, for _mm256_shuffle_epi8.
V ByteTable(const int (&t)[16])
{
    alignas(32) int8_t b[32];
    for (int i = 0; i < 16; ++i)
        b[i] = b[i + 16] = static_cast<int8_t>(t[i]);
    return _mm256_load_si256(reinterpret_cast<const V*>(b));
}

// A nibble c of a byte in a 16-bit lane as the index form (c << 8) | 0x80:
// the table byte lands in the high byte over a zero low byte, so an
// arithmetic shift by 8 gives it sign-extended.
inline V LowNibbleIndex(V byte) { return _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(byte, 8), Set(0x0F00)), Set(0x80)); }
inline V HighNibbleIndex(V byte) { return _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(byte, 4), Set(0x0F00)), Set(0x80)); }
inline V LookupSigned(V table, V index) { return _mm256_srai_epi16(_mm256_shuffle_epi8(table, index), 8); }

// A 16-entry table of 16-bit values, looked up with a nibble index.
struct WordTable {
    V low, high;
    template <class T>
    WordTable(const T (&t)[16], int bias)
    {
        alignas(32) uint8_t lo[32], hi[32];
        for (int i = 0; i < 16; ++i) {
            const auto v = static_cast<uint16_t>(static_cast<int>(t[i]) + bias);
            lo[i] = lo[i + 16] = static_cast<uint8_t>(v);
            hi[i] = hi[i + 16] = static_cast<uint8_t>(v >> 8);
        }
        low = _mm256_load_si256(reinterpret_cast<const V*>(lo));
        high = _mm256_load_si256(reinterpret_cast<const V*>(hi));
    }
    V operator()(V index) const
    {
        return _mm256_or_si256(_mm256_shuffle_epi8(high, index), _mm256_srli_epi16(_mm256_shuffle_epi8(low, index), 8));
    }
};

// 2^shift for shifts 0..14, low byte and high byte.
struct Powers {
    V low, high;
    Powers()
    {
        alignas(32) uint8_t lo[32] = {}, hi[32] = {};
        for (int s = 0; s < 15; ++s) {
            lo[s] = lo[s + 16] = static_cast<uint8_t>((1 << s) & 0xFF);
            hi[s] = hi[s + 16] = static_cast<uint8_t>((1 << s) >> 8);
        }
        low = _mm256_load_si256(reinterpret_cast<const V*>(lo));
        high = _mm256_load_si256(reinterpret_cast<const V*>(hi));
    }
    // Shifts up to 7.
    V Small(V shift) const { return _mm256_shuffle_epi8(low, _mm256_or_si256(shift, Set(0x8000))); }
    V Any(V shift) const
    {
        const V index = _mm256_or_si256(shift, Set(0x8000));
        return _mm256_or_si256(_mm256_shuffle_epi8(low, index),
                               _mm256_slli_epi16(_mm256_shuffle_epi8(high, index), 8));
    }
};

// delta × factor saturated to 16 bits.
inline V MulSat(V delta, V factor)
{
    const V lo = _mm256_mullo_epi16(delta, factor);
    const V hi = _mm256_mulhi_epi16(delta, factor);
    return _mm256_packs_epi32(_mm256_unpacklo_epi16(lo, hi), _mm256_unpackhi_epi16(lo, hi));
}

// Plain bytes of 16 pages, byte i of every page in row i.
struct Rows {
    alignas(32) uint8_t row[kPayloadSize][kLanePages];

    V Bytes(std::size_t i) const
    {
        return _mm256_cvtepu8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(row[i])));
    }
    // The little-endian signed word at bytes i, i + 1.
    V Word(std::size_t i) const { return _mm256_or_si256(Bytes(i), _mm256_slli_epi16(Bytes(i + 1), 8)); }
    // A 256-entry table looked up with byte i of every page.
    V Lookup(const int* table, std::size_t i) const
    {
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(row[i]));
        const V a = _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(b), 4);
        const V c = _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(_mm_srli_si128(b, 8)), 4);
        return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, c), 0xD8);
    }
};

// Rows of bytes from 16 payloads; four rounds of interleaving rows k and
// k + 8 transpose a 16 × 16 block.
void Transpose(const uint8_t (*plain)[kPayloadSize], Rows& rows)
{
    for (std::size_t col = 0; col < kPayloadSize; col += 16) {
        __m128i r[16];
        for (std::size_t k = 0; k < 16; ++k)
            r[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(plain[k] + col));
        for (int round = 0; round < 4; ++round) {
            __m128i t[16];
            for (std::size_t k = 0; k < 8; ++k) {
                t[2 * k] = _mm_unpacklo_epi8(r[k], r[k + 8]);
                t[2 * k + 1] = _mm_unpackhi_epi8(r[k], r[k + 8]);
            }
            std::memcpy(r, t, sizeof r);
        }
        for (std::size_t k = 0; k < 16; ++k)
            _mm_store_si128(reinterpret_cast<__m128i*>(rows.row[col + k]), r[k]);
    }
}

// Takes the samples of 16 pages, one register per sample, and writes them to
// the pages' outputs sixteen samples at a time, as 16-bit words or (Bytes 1)
// as bytes. The first samples of a page (one per channel) are written apart,
// so the blocks start after them.
template <std::size_t Bytes>
class LaneOutput {
public:
    alignas(32) int16_t stage[16][kLanePages];

    LaneOutput(uint8_t* out, std::size_t perPage, std::size_t lanes, int channels) : m_lanes(lanes)
    {
        for (std::size_t i = 0; i < kLanePages; ++i)
            m_dst[i] = i < lanes ? out + i * perPage : m_scratch;
        m_written = Bytes * static_cast<std::size_t>(channels);
    }

    void PutStarts(const V* starts, int channels)
    {
        for (int c = 0; c < channels; ++c)
            _mm256_store_si256(reinterpret_cast<V*>(stage[c]), starts[c]);
        for (std::size_t i = 0; i < m_lanes; ++i)
            for (int c = 0; c < channels; ++c)
                std::memcpy(m_dst[i] + Bytes * static_cast<std::size_t>(c), &stage[c][i], Bytes);
    }

    // Writes stage[0..n) out: row s holds sample s of every page.
    void Flush(std::size_t n)
    {
        // Three rounds of interleaving registers k and k + 8 within each
        // 128-bit half, then a swap of halves, transpose 16 × 16 words when
        // the rows go in at these places.
        V r[16];
        for (std::size_t s = 0; s < 16; ++s)
            r[((s & 7) << 1) | (s >> 3)] = _mm256_load_si256(reinterpret_cast<const V*>(stage[s]));
        for (int round = 0; round < 3; ++round) {
            V t[16];
            for (std::size_t k = 0; k < 8; ++k) {
                t[2 * k] = _mm256_unpacklo_epi16(r[k], r[k + 8]);
                t[2 * k + 1] = _mm256_unpackhi_epi16(r[k], r[k + 8]);
            }
            for (std::size_t k = 0; k < 16; ++k)
                r[k] = t[k];
        }
        V lane[16];
        for (std::size_t k = 0; k < 8; ++k) {
            lane[k] = _mm256_permute2x128_si256(r[k], r[k + 8], 0x20);
            lane[k + 8] = _mm256_permute2x128_si256(r[k], r[k + 8], 0x31);
        }
        if constexpr (Bytes == 1) {
            // Byte samples are 0..255: packing keeps them as they are.
            __m128i narrow[16];
            for (std::size_t i = 0; i < kLanePages; ++i)
                narrow[i] = _mm_packus_epi16(_mm256_castsi256_si128(lane[i]), _mm256_extracti128_si256(lane[i], 1));
            if (n == 16) {
                for (std::size_t i = 0; i < kLanePages; ++i)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(m_dst[i] + m_written), narrow[i]);
            } else {
                for (std::size_t i = 0; i < m_lanes; ++i)
                    std::memcpy(m_dst[i] + m_written, &narrow[i], n);
            }
        } else if (n == 16) {
            for (std::size_t i = 0; i < kLanePages; ++i)
                _mm256_storeu_si256(reinterpret_cast<V*>(m_dst[i] + m_written), lane[i]);
        } else {
            for (std::size_t i = 0; i < m_lanes; ++i)
                std::memcpy(m_dst[i] + m_written, &lane[i], 2 * n);
        }
        m_written += Bytes * n;
    }

private:
    uint8_t* m_dst[kLanePages];
    std::size_t m_lanes;
    std::size_t m_written;
    uint8_t m_scratch[kMaxDecodedBytes + 32];  // for the lanes without a page
};

// The lane kernels: the scalar decoder's channel rules on 16 pages at once.
// 16-bit lanes hold every intermediate value exactly; where a sum can leave
// 16 bits, a saturating add followed by the rule's own clamp gives the same.

// Each kernel says how many plain bytes start a channel (a word, or for
// kind 5 one byte) and how many bytes a sample takes.
struct Kind3NibbleLanes {
    static constexpr std::size_t kStartBytes = 2, kSampleBytes = 2;
    WordTable step{kKind3Steps, -4097};
    V s1;
    template <int Ch>
    V Start(V w)
    {
        s1 = w;
        return _mm256_slli_epi16(w, 1);
    }
    template <int Ch>
    V Step(V index)
    {
        s1 = Clamp15(Add(s1, step(index)));
        return _mm256_slli_epi16(s1, 1);
    }
};

struct Kind4NibbleLanes {
    static constexpr std::size_t kStartBytes = 2, kSampleBytes = 2;
    WordTable delta{kKind4Deltas, -257};
    V adjust;
    Powers powers;
    V s1, shift;
    Kind4NibbleLanes() : adjust(ByteTable(kKind4ShiftAdjust)) {}
    template <int Ch>
    V Start(V w)
    {
        s1 = w;
        shift = Set(0);
        return Ch == 1 ? _mm256_slli_epi16(w, 1) : _mm256_slli_epi16(Clamp13(w), 2);
    }
    template <int Ch>
    V Step(V index)
    {
        const V d = MulSat(delta(index), powers.Any(shift));
        shift = Clamp(Add(shift, LookupSigned(adjust, index)), 0, Ch == 1 ? 14 : 10);
        if constexpr (Ch == 1) {
            s1 = Clamp15(AddSat(s1, d));
            return _mm256_slli_epi16(s1, 1);
        } else {
            s1 = Clamp13(AddSat(s1, d));
            return _mm256_slli_epi16(s1, 2);
        }
    }
};

// Kinds 5 and 6 share the deltas, times 2 to the channel's shift, and move
// the shift on by their own adjustments up to their own bound.
struct ShiftedDeltas {
    V delta, adjust, shift;
    Powers powers;
    const int most;
    ShiftedDeltas(const int (&adjustments)[16], int maxShift)
        : delta(ByteTable(kKind56Deltas)), adjust(ByteTable(adjustments)), shift(Set(0)), most(maxShift)
    {
    }
    // The delta of a code at the shift, and the shift moved on.
    V Next(V index)
    {
        const V d = _mm256_mullo_epi16(LookupSigned(delta, index), powers.Small(shift));
        shift = Clamp(Add(shift, LookupSigned(adjust, index)), 0, most);
        return d;
    }
};

struct Kind5NibbleLanes {
    static constexpr std::size_t kStartBytes = 1, kSampleBytes = 1;
    // Samples are 0..255 and 27 << 5 is the largest delta: every term of the
    // predictor stays far inside 16 bits.
    static_assert(27 * (1 << 5) + 3 * 256 <= 32767);
    ShiftedDeltas deltas{kKind5ShiftAdjust, 5};
    V s1, s2, s3;
    template <int Ch>
    V Start(V p)
    {
        s1 = s2 = s3 = p;
        return p;
    }
    template <int Ch>
    V Step(V index)
    {
        const V d = deltas.Next(index);
        const V older = Add(Add(d, _mm256_srai_epi16(Add(s3, Set(1)), 1)), Sub(_mm256_srai_epi16(Add(s2, Set(2)), 2), s2));
        const V x = Clamp(Add(Add(older, s1), _mm256_srai_epi16(Add(s1, Set(2)), 2)), 0, 255);
        s3 = s2;
        s2 = s1;
        s1 = x;
        return x;
    }
};

struct Kind6NibbleLanes {
    static constexpr std::size_t kStartBytes = 2, kSampleBytes = 2;
    // 27 << 7 stays inside 13 bits, so the delta needs no clamp of its own.
    static_assert(27 * (1 << 7) <= 8191);
    ShiftedDeltas deltas{kKind6ShiftAdjust, 7};
    V s1, s2, s3;
    template <int Ch>
    V Start(V w)
    {
        w = Clamp13(w);
        s1 = s2 = s3 = w;
        deltas.shift = Set(5);
        return _mm256_slli_epi16(w, 2);
    }
    template <int Ch>
    V Step(V index)
    {
        const V d = deltas.Next(index);
        const V older = Add(_mm256_srai_epi16(s3, 1), Sub(_mm256_srai_epi16(s2, 2), s2));
        const V pred = Clamp13(Add(Add(older, s1), _mm256_srai_epi16(s1, 2)));
        const V x = Clamp13(Add(pred, d));
        s3 = s2;
        s2 = s1;
        s1 = x;
        return _mm256_slli_epi16(x, 2);
    }
};

// 4-bit codes: mono takes both nibbles of a byte for channel 1, stereo the
// low nibble for channel 1 and the high one for channel 2. Eight bytes make a
// block of 16 samples.
template <class Lanes, int Ch>
void DecodeNibbles(const Rows& rows, LaneOutput<Lanes::kSampleBytes>& out)
{
    Lanes st[Ch];
    V starts[Ch];
    for (int c = 0; c < Ch; ++c) {
        const std::size_t at = Lanes::kStartBytes * static_cast<std::size_t>(c);
        starts[c] = st[c].template Start<Ch>(Lanes::kStartBytes == 1 ? rows.Bytes(at) : Clamp15(rows.Word(at)));
    }
    out.PutStarts(starts, Ch);
    std::size_t i = Lanes::kStartBytes * Ch;
    const auto byte = [&](std::size_t k) __attribute__((always_inline)) {
        const V b = rows.Bytes(i + k);
        _mm256_store_si256(reinterpret_cast<V*>(out.stage[2 * k]), st[0].template Step<Ch>(LowNibbleIndex(b)));
        _mm256_store_si256(reinterpret_cast<V*>(out.stage[2 * k + 1]), st[Ch - 1].template Step<Ch>(HighNibbleIndex(b)));
    };
    for (; i + 8 <= kPayloadSize; i += 8) {
#pragma GCC unroll 8
        for (std::size_t k = 0; k < 8; ++k)
            byte(k);
        out.Flush(16);
    }
    const std::size_t rest = kPayloadSize - i;
    for (std::size_t k = 0; k < rest; ++k)
        byte(k);
    out.Flush(2 * rest);
}

// 8-bit codes of kind 6; stereo pages alternate the channels byte by byte.
template <int Ch>
void DecodeKind6Codes8(const Rows& rows, LaneOutput<2>& out)
{
    Powers powers;
    V s1[Ch], s2[Ch], shift[Ch], starts[Ch];
    for (int c = 0; c < Ch; ++c) {
        s1[c] = s2[c] = Clamp13(Clamp15(rows.Word(2 * c)));
        shift[c] = Set(5);
        starts[c] = _mm256_slli_epi16(s1[c], 2);
    }
    out.PutStarts(starts, Ch);
    const auto step = [&](std::size_t i, int c) __attribute__((always_inline)) {
        // 507 << 6 still fits 16 bits.
        static_assert(507 * (1 << 6) <= 32767);
        const V p = rows.Bytes(i);
        const V d = _mm256_mullo_epi16(rows.Lookup(kKind6Code8Deltas, i), powers.Small(shift[c]));
        const V up = _mm256_or_si256(_mm256_cmpeq_epi16(p, Set(0)), _mm256_cmpeq_epi16(p, Set(255)));
        const V down = _mm256_cmpeq_epi16(p, Set(128));
        shift[c] = Clamp(Add(Add(shift[c], _mm256_and_si256(up, Set(3))), down), 0, 6);
        const V pred = Clamp13(Add(_mm256_srai_epi16(s2[c], 1), _mm256_srai_epi16(s1[c], 1)));
        const V x = Clamp13(AddSat(pred, d));
        s2[c] = s1[c];
        s1[c] = x;
        return _mm256_slli_epi16(x, 2);
    };
    std::size_t i = 2 * Ch;
    const auto byte = [&](std::size_t k) __attribute__((always_inline)) {
        _mm256_store_si256(reinterpret_cast<V*>(out.stage[k]), step(i + k, static_cast<int>(k % Ch)));
    };
    for (; i + 16 <= kPayloadSize; i += 16) {
#pragma GCC unroll 16
        for (std::size_t k = 0; k < 16; ++k)
            byte(k);
        out.Flush(16);
    }
    const std::size_t rest = kPayloadSize - i;
    for (std::size_t k = 0; k < rest; ++k)
        byte(k);
    out.Flush(rest);
}

template <int Ch>
void DecodeRows(const RecordingFormat& f, const Rows& rows, uint8_t* out, std::size_t perPage, std::size_t count)
{
    const DecoderKind k = f.kind;
    if (k == DecoderKind::Kind5) {
        LaneOutput<1> bytes(out, perPage, count, Ch);
        DecodeNibbles<Kind5NibbleLanes, Ch>(rows, bytes);
        return;
    }
    LaneOutput<2> words(out, perPage, count, Ch);
    if (f.bitsPerSample == 8)
        DecodeKind6Codes8<Ch>(rows, words);
    else if (k == DecoderKind::Kind6)
        DecodeNibbles<Kind6NibbleLanes, Ch>(rows, words);
    else if (k == DecoderKind::Kind4)
        DecodeNibbles<Kind4NibbleLanes, Ch>(rows, words);
    else
        DecodeNibbles<Kind3NibbleLanes, Ch>(rows, words);
}

void DecodeGroupAvx2(const uint8_t* pages, std::size_t count, const RecordingHeader& header, uint8_t* out,
                     PageStatus* statuses)
{
    const std::size_t perPage = static_cast<std::size_t>(DecodedBytesPerPage(header.format));
    alignas(32) uint8_t plain[kLanePages][kPayloadSize];
    uint8_t running[kLanePages];
    RecordingHeader h = header;
    for (std::size_t i = 0; i < count; ++i) {
        const PageBytes page(pages + i * kPageSize, kPageSize);
        h.expectedSequence = header.expectedSequence + static_cast<uint32_t>(i);
        statuses[i] = page_steps::HeaderStatus(page, h);
        running[i] = page_steps::Descramble(page, plain[i]);
    }
    for (std::size_t i = count; i < kLanePages; ++i)
        std::memset(plain[i], 0, kPayloadSize);
    Rows rows;
    Transpose(plain, rows);
    if (header.format.channels == 2)
        DecodeRows<2>(header.format, rows, out, perPage, count);
    else
        DecodeRows<1>(header.format, rows, out, perPage, count);
    const bool pcm16 = !GivesPcm8(header.format);
    for (std::size_t i = 0; i < count; ++i) {
        page_steps::ApplyGain(std::span(out + i * perPage, perPage), pcm16, header.gain);
        statuses[i] |= page_steps::SumStatus(PageBytes(pages + i * kPageSize, kPageSize), running[i]);
    }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

}  // namespace

bool CanDecodeInLanes(const RecordingFormat& format)
{
#if defined(CORVANE_LANES_AVX2)
    return g_allowed.load(std::memory_order_relaxed) && CpuHasAvx2() && HasLaneKernel(format);
#else
    (void)format;
    return false;
#endif
}

void DecodePagesInLanes(const uint8_t* pages, std::size_t count, const RecordingHeader& header, uint8_t* out,
                        PageStatus* statuses)
{
#if defined(CORVANE_LANES_AVX2)
    if (count > 0 && count <= kLanePages && CanDecodeInLanes(header.format))
        DecodeGroupAvx2(pages, count, header, out, statuses);
#else
    (void)pages, (void)count, (void)header, (void)out, (void)statuses;
#endif
}

void AllowLaneDecoding(bool allowed) { g_allowed.store(allowed, std::memory_order_relaxed); }

}  // namespace recordings
