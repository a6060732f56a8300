/*
 * Decodes a recording page on its own: each predictor starts from the page's first plain bytes, so
 * no decoder state passes from one page to the next. DecodePage compares the trailer with the
 * header, takes the descrambling seed from the page and hands the payload to DecodeBody, which
 * descrambles it and picks a decoder by bits, kind and channel count. The running value left by
 * descrambling is needed for the check bytes, so it is worked out even when nothing is decoded.
 * Gain comes last, on finished samples, and never feeds back into a predictor.
 */
#include "recordings/PageDecoder.h"

#include "recordings/PageCodecTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CORVANE_DESCRAMBLE_SSE2 1
#endif

namespace recordings {

namespace {

using namespace codec_tables;

template <std::size_t N>
constexpr int TableSum(const int (&t)[N])
{
    int sum = 0;
    for (int v : t)
        sum += v;
    return sum;
}
// Guards against a slip in the tables above.
static_assert(TableSum(kKind3Steps) == 65004 && TableSum(kKind4Deltas) == 4073 && TableSum(kKind56Deltas) == -7);
static_assert(TableSum(kKind4ShiftAdjust) == 10 && TableSum(kKind5ShiftAdjust) == 8 &&
              TableSum(kKind6ShiftAdjust) == 3);
static_assert(TableSum(kCode8Levels) == 2096028 && TableSum(kKind6Code8Deltas) == -96);

// Saturation is rare on real sound: a predicted branch keeps the clamp off
// the chain from one sample to the next.
inline int ClampTo(int v, int lo, int hi)
{
    // One unsigned comparison tests both bounds, because a v below lo wraps to a huge number. For
    // -16384..16383, v = -16385 gives 4294967295 and v = 16384 gives 32768, both above 32767. v -
    // lo itself must fit an int.
    if (static_cast<unsigned>(v - lo) > static_cast<unsigned>(hi - lo)) [[unlikely]]
        v = v < lo ? lo : hi;
    return v;
}
// The bounds leave room for the later scaling: twice a 15-bit sample spans -32768..32766, and four
// times a 13-bit one spans -32768..32764.
inline int Clamp15(int v) { return ClampTo(v, -16384, 16383); }
inline int Clamp13(int v) { return ClampTo(v, -8192, 8191); }

inline void Store16(uint8_t* out, int v)
{
    const auto s = static_cast<int16_t>(v);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &s, 2);
    } else {
        out[0] = static_cast<uint8_t>(s);
        out[1] = static_cast<uint8_t>(s >> 8);
    }
}

int16_t Word(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// plain[i] = stored[i] XOR r, then r += stored[i]: r before byte i is the
// seed plus the sum of the stored bytes before it, a prefix sum. Returns r
// after the last byte.
uint8_t Descramble(const uint8_t* stored, uint8_t* plain, uint8_t r)
{
#if defined(CORVANE_DESCRAMBLE_SSE2)
    __m128i running = _mm_set1_epi8(static_cast<char>(r));
    // Whole blocks of 16 are read and written, so kPayloadSize must stay a multiple of 16.
    for (std::size_t i = 0; i < kPayloadSize; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + i));
        // Four doubling steps turn the block into prefix sums modulo 256. Bytes 1, 2, 3, 4 become
        // 1, 3, 5, 7 after the shift by 1 and 1, 3, 6, 10 after the shift by 2.
        __m128i sum = _mm_add_epi8(v, _mm_slli_si128(v, 1));
        sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 2));
        sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 4));
        sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 8));
        // Moving the sums up one byte leaves out each byte's own value, so byte 0 of the block is
        // combined with the running value alone.
        const __m128i before = _mm_add_epi8(running, _mm_slli_si128(sum, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plain + i), _mm_xor_si128(v, before));
        // Byte 15 holds the sum of the whole block; these shuffles copy it to all sixteen bytes so
        // that it can carry into the next block.
        __m128i total = _mm_unpackhi_epi8(sum, sum);
        total = _mm_shufflehi_epi16(total, 0xFF);
        running = _mm_add_epi8(running, _mm_unpackhi_epi64(total, total));
    }
    return static_cast<uint8_t>(_mm_cvtsi128_si32(running));
#else
    for (std::size_t i = 0; i < kPayloadSize; ++i) {
        // With r = 10, stored bytes 3 and 5 give 9 and 8, and r ends at 18. The stored byte is
        // read again after the write, so the two buffers must not overlap.
        plain[i] = stored[i] ^ r;
        r = static_cast<uint8_t>(r + stored[i]);
    }
    return r;
#endif
}

// The decoders below write unscaled samples; ApplyGain scales them after.

// 8-bit codes of kinds 3, 4 and 6 to 16-bit PCM.
template <bool Kind6, int Ch>
uint8_t* DecodeCodes8(const uint8_t* plain, uint8_t* out)
{
    int s1[Ch], s2[Ch];
    unsigned row[Ch];
    for (int c = 0; c < Ch; ++c) {
        int w = Clamp15(Word(plain + 2 * c));
        if constexpr (Kind6) {
            w = Clamp13(w);
            // row is the offset of a row's first entry, not its number: with 256 entries to a row,
            // row 5 starts at 1280. The code is added to it directly, so next must hold an offset
            // too.
            row[c] = 5 * 256;
            s1[c] = s2[c] = w;
            Store16(out, 4 * w);
        } else {
            s1[c] = w;
            Store16(out, 2 * w);
        }
        out += 2;
    }
    for (std::size_t i = 2 * Ch; i < kPayloadSize; i += Ch) {
        for (int c = 0; c < Ch; ++c) {
            const uint8_t p = plain[i + c];
            if constexpr (Kind6) {
                const NibbleStep& e = kKind6Code8Steps[row[c] + p];
                row[c] = e.next;
                // Each half is rounded down before the addition: 3 and 5 predict 1 + 2 = 3, not 4.
                // The lane decoder does the same, and the two must agree to the bit.
                const int x = Clamp13(Clamp13((s2[c] >> 1) + (s1[c] >> 1)) + e.delta);
                s2[c] = s1[c];
                s1[c] = x;
                Store16(out, 4 * x);
            } else {
                // The clamped value is what the next code builds on, so an overshoot is dropped
                // here and not carried along.
                s1[c] = Clamp15(s1[c] + kCode8Steps[p]);
                Store16(out, 2 * s1[c]);
            }
            out += 2;
        }
    }
    return out;
}

// One channel of the 4-bit coding kinds; Step takes the code's delta at the
// channel's shift and writes the sample.
struct Kind3Channel {
    int s1;
    // out is a reference to the caller's pointer, so calling the channels in turn is what
    // interleaves their samples.
    void Start(int w, int, uint8_t*& out)
    {
        s1 = w;
        Store16(out, 2 * w);
        out += 2;
    }
    void Step(int d, uint8_t*& out)
    {
        s1 = Clamp15(s1 + d);
        Store16(out, 2 * s1);
        out += 2;
    }
};

template <int Ch>
struct Kind4Channel {
    int s1;
    void Start(int w, int, uint8_t*& out)
    {
        // In stereo only the written sample is cut to 13 bits; s1 keeps the 15-bit start. A start
        // of 9000 writes 4 * 8191, and a delta of -1000 then gives 8000, not 7191.
        s1 = w;
        Store16(out, Ch == 1 ? 2 * w : 4 * Clamp13(w));
        out += 2;
    }
    void Step(int d, uint8_t*& out)
    {
        if constexpr (Ch == 1) {
            s1 = Clamp15(s1 + d);
            Store16(out, 2 * s1);
        } else {
            s1 = Clamp13(s1 + d);
            Store16(out, 4 * s1);
        }
        out += 2;
    }
};

struct Kind5Channel {
    int s1, s2, s3;
    void Start(int, int p, uint8_t*& out)
    {
        s1 = s2 = s3 = p;
        *out++ = static_cast<uint8_t>(p);
    }
    void Step(int d, uint8_t*& out)
    {
        // older gathers the terms that do not need s1, the value the previous step has only just
        // produced. The weights add up to one: with all three samples at 128 and a delta of 0,
        // older is -32 and x is 128 again.
        const int older = d + ((s3 + 1) >> 1) + ((s2 + 2) >> 2) - s2;
        const int x = ClampTo((older + s1) + ((s1 + 2) >> 2), 0, 255);
        s3 = s2;
        s2 = s1;
        s1 = x;
        *out++ = static_cast<uint8_t>(x);
    }
};

struct Kind6Channel {
    int s1, s2, s3;
    void Start(int w, int, uint8_t*& out)
    {
        w = Clamp13(w);
        s1 = s2 = s3 = w;
        Store16(out, 4 * w);
        out += 2;
    }
    void Step(int d, uint8_t*& out)
    {
        // Right shifts round negative samples down (-1 >> 2 is -1), so a division, which rounds
        // towards zero, would give other samples.
        const int older = (s3 >> 1) + (s2 >> 2) - s2;
        // The prediction is clamped before the delta is added, which changes results: a prediction
        // of 10000 with a delta of -500 gives 8191 - 500 = 7691, where a single clamp at the end
        // would give 8191.
        const int x = Clamp13(Clamp13((older + s1) + (s1 >> 2)) + d);
        s3 = s2;
        s2 = s1;
        s1 = x;
        Store16(out, 4 * x);
        out += 2;
    }
};

// 4-bit codes: mono takes both nibbles of a byte for channel 1 in one
// lookup, stereo the low nibble for channel 1 and the high one for channel 2.
// Kind 5 starts a channel from one plain byte, the others from a word.
template <class Channel, int Ch, bool ByteStart, auto& MonoTable, auto& StereoTable>
uint8_t* DecodeNibbles(const uint8_t* plain, uint8_t* out, unsigned firstRow)
{
    constexpr std::size_t startBytes = ByteStart ? 1 : 2;
    Channel st[Ch];
    for (int c = 0; c < Ch; ++c) {
        const uint8_t* p = plain + startBytes * c;
        st[c].Start(ByteStart ? 0 : Clamp15(Word(p)), p[0], out);
    }
    if constexpr (Ch == 1) {
        unsigned row = firstRow * 256;
        for (std::size_t i = startBytes; i < kPayloadSize; ++i) {
            // One entry covers two steps, so its high delta must be the one for the shift the low
            // nibble leaves behind, and next the row after both.
            const ByteStep& e = MonoTable[row + plain[i]];
            row = e.next;
            st[0].Step(e.low, out);
            st[0].Step(e.high, out);
        }
    } else {
        // Each channel moves its own shift, so stereo needs two rows and cannot use the byte
        // table. Rows have 16 entries here: a first row of 5 starts at 80, against 1280 in mono.
        unsigned row0 = firstRow * 16, row1 = firstRow * 16;
        for (std::size_t i = 2 * startBytes; i < kPayloadSize; ++i) {
            const NibbleStep& lo = StereoTable[row0 + (plain[i] & 0x0F)];
            const NibbleStep& hi = StereoTable[row1 + (plain[i] >> 4)];
            row0 = lo.next;
            row1 = hi.next;
            st[0].Step(lo.delta, out);
            st[1].Step(hi.delta, out);
        }
    }
    return out;
}

// Kind 3 has no shift, so no chain of lookups either.
template <int Ch>
uint8_t* DecodeKind3Nibbles(const uint8_t* plain, uint8_t* out)
{
    Kind3Channel st[Ch];
    for (int c = 0; c < Ch; ++c)
        st[c].Start(Clamp15(Word(plain + 2 * c)), 0, out);
    for (std::size_t i = 2 * Ch; i < kPayloadSize; ++i) {
        const ByteStep& e = kKind3Bytes[plain[i]];
        st[0].Step(e.low, out);
        // Ch - 1 is the same channel again in mono and the second one in stereo, so one loop
        // serves both.
        st[Ch - 1].Step(e.high, out);
    }
    return out;
}

enum class Output { None, Pcm8, Pcm16 };

struct Body {
    Output output = Output::None;
    uint8_t* end = nullptr;
};

// Writes to out without checking its length; DecodePage has compared it with DecodedBytesPerPage
// before the call. rAfter is set on every path.
template <int Ch>
Body DecodeBody(const RecordingFormat& f, const uint8_t* stored, uint8_t r, uint8_t* out, uint8_t& rAfter)
{
    const DecoderKind k = f.kind;
    // Tested first because 16-bit samples need no decoder whatever the kind, and descrambling can
    // then go straight into out.
    if (DecodesByDescramblingAlone(f)) {
        // The plain bytes are the samples.
        rAfter = Descramble(stored, out, r);
        return {f.bitsPerSample == 8 ? Output::Pcm8 : Output::Pcm16, out + kPayloadSize};
    }
    alignas(16) uint8_t plain[kPayloadSize];
    rAfter = Descramble(stored, plain, r);
    if (f.bitsPerSample == 8) {
        if (k == DecoderKind::Kind3 || k == DecoderKind::Kind4)
            return {Output::Pcm16, DecodeCodes8<false, Ch>(plain, out)};
        if (k == DecoderKind::Kind6)
            return {Output::Pcm16, DecodeCodes8<true, Ch>(plain, out)};
    } else if (f.bitsPerSample == 4) {
        switch (k) {
        case DecoderKind::Kind3:
            return {Output::Pcm16, DecodeKind3Nibbles<Ch>(plain, out)};
        case DecoderKind::Kind4:
            return {Output::Pcm16,
                    DecodeNibbles<Kind4Channel<Ch>, Ch, false, kKind4MonoBytes, kKind4StereoNibbles>(plain, out, 0)};
        case DecoderKind::Kind5:
            return {Output::Pcm8,
                    DecodeNibbles<Kind5Channel, Ch, true, kKind5MonoBytes, kKind5StereoNibbles>(plain, out, 0)};
        case DecoderKind::Kind6:
            return {Output::Pcm16,
                    DecodeNibbles<Kind6Channel, Ch, false, kKind6MonoBytes, kKind6StereoNibbles>(plain, out, 5)};
        default:
            break;
        }
    }
    return {Output::None, out};
}

// Scales samples in place: 16-bit values are clamped to the range that
// survives scaling first, 8-bit ones are scaled around 128.
void ApplyGain(uint8_t* begin, uint8_t* end, Output output, double gain)
{
    if (output == Output::Pcm16) {
        // trunc(32768 / gain): the range that survives scaling.
        const int limit = std::max(1, static_cast<int>(std::min(32768.0 / gain, 1073741824.0)));
        // A gain of 2 gives a limit of 16384, so samples are held to -16384..16383 before
        // doubling. The upper cap on the quotient keeps a tiny gain from overflowing int, and the
        // floor of 1 keeps the clamp range valid for a huge one.
        for (uint8_t* p = begin; p + 1 < end; p += 2) {
            const int v = std::clamp<int>(Word(p), -limit, limit - 1);
            // Clamped before the conversion: v × gain can leave int for a huge gain.
            Store16(p, static_cast<int>(std::clamp(std::trunc(v * gain), -32768.0, 32767.0)));
        }
    } else if (output == Output::Pcm8) {
        // At a gain of 1.5, sample 100 becomes -42 + 128 = 86, and 250 reaches 311 and is cut to
        // 255.
        for (uint8_t* p = begin; p < end; ++p)
            *p = static_cast<uint8_t>(std::clamp(std::trunc((*p - 128) * gain) + 128.0, 0.0, 255.0));
    }
}

}  // namespace

bool DecodesByDescramblingAlone(const RecordingFormat& f)
{
    const bool raw8 = f.bitsPerSample == 8 && (f.kind == DecoderKind::Kind5 || f.kind == DecoderKind::Carrier);
    return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 16 || raw8);
}

int DecodedBytesPerPage(const RecordingFormat& f)
{
    // These sizes must equal what the decoders write, since callers reserve space by them. 4-bit
    // mono of kind 4, for example, has one start sample and two from each of the other 510 bytes:
    // 1021 samples, 2042 bytes.
    if (f.channels != 1 && f.channels != 2)
        return 0;
    const bool stereo = f.channels == 2;
    const DecoderKind k = f.kind;
    const bool adaptive = k == DecoderKind::Kind3 || k == DecoderKind::Kind4 || k == DecoderKind::Kind6;
    switch (f.bitsPerSample) {
    case 16:
        return static_cast<int>(kPayloadSize);
    case 8:
        if (k == DecoderKind::Kind5 || k == DecoderKind::Carrier)
            return static_cast<int>(kPayloadSize);
        return adaptive ? (stereo ? 2 * 2 * 255 : 2 * 511) : 0;
    case 4:
        if (k == DecoderKind::Kind5)
            return stereo ? 2 * 511 : 1023;
        return adaptive ? (stereo ? 2 * 2 * 509 : 2 * 1021) : 0;
    default:
        return 0;
    }
}

PageStatus DecodePage(PageBytes page, const RecordingHeader& header, std::span<uint8_t> out, uint16_t& outBytes)
{
    const PageStatus status = page_steps::HeaderStatus(page, header);
    const uint8_t seed = ComputeTrailerXor(page);
    uint8_t r = seed;
    const std::size_t needed = static_cast<std::size_t>(DecodedBytesPerPage(header.format));
    std::size_t written = 0;
    if (needed > 0 && out.size() >= needed) {
        uint8_t* begin = out.data();
        const Body body = header.format.channels == 2 ? DecodeBody<2>(header.format, page.data(), seed, begin, r)
                                                      : DecodeBody<1>(header.format, page.data(), seed, begin, r);
        written = static_cast<std::size_t>(body.end - begin);
        if (body.output != Output::None)
            page_steps::ApplyGain(std::span(begin, written), body.output == Output::Pcm16, header.gain);
    } else {
        // Descrambling adds each stored byte to the seed, so the plain sum gives the same running
        // value, and the check bytes can be tested without decoding.
        unsigned sum = 0;
        for (std::size_t i = 0; i < kPayloadSize; ++i)
            sum += page[i];
        r = static_cast<uint8_t>(seed + sum);
    }
    outBytes = static_cast<uint16_t>(written);
    return status | page_steps::SumStatus(page, r);
}

namespace page_steps {

PageStatus HeaderStatus(PageBytes page, const RecordingHeader& header)
{
    const PageTrailer t = PageTrailer::Read(page);
    PageStatus status = 0;
    // A start time that matches the header is still reported when it is not a valid time.
    if (t.startTime != header.startTime || !t.startTime.IsValid())
        status |= page_status::Bad | page_status::StartTimeWrong;
    if (t.recordingNumber != header.recordingNumber)
        status |= page_status::Bad | page_status::RecordingDiffers;
    if (t.serial != header.serial)
        status |= page_status::Bad | page_status::SerialDiffers;
    // The caller has to move expectedSequence on for each page, as the lane decoder does in its
    // own copy of the header.
    if (t.sequence != header.expectedSequence)
        status |= page_status::Bad | page_status::SequenceGap;
    return status;
}

uint8_t Descramble(PageBytes page, uint8_t* plain)
{
    // The qualifier is needed: inside page_steps the bare name would find this function, not the
    // one that takes a seed.
    return recordings::Descramble(page.data(), plain, ComputeTrailerXor(page));
}

PageStatus SumStatus(PageBytes page, uint8_t runningAfterPayload)
{
    // The sum runs on through bytes 512 to 526, and its low byte must equal byte 527: 200 after
    // the payload and a tail of 100 make 300, stored as 44. Byte 526 is part of that sum and is
    // also checked by itself.
    unsigned tail = 0;
    for (std::size_t i = 512; i <= 526; ++i)
        tail += page[i];
    if (static_cast<uint8_t>(runningAfterPayload + tail) != page[527] || ComputeTrailerSum(page) != page[526])
        return page_status::Bad | page_status::SumsWrong;
    return 0;
}

void ApplyGain(std::span<uint8_t> pcm, bool pcm16, double gain)
{
    // A gain that cannot scale (0, negative, NaN) is taken as 1.0.
    if (gain != 1.0 && gain > 0.0 && std::isfinite(gain))
        recordings::ApplyGain(pcm.data(), pcm.data() + pcm.size(), pcm16 ? Output::Pcm16 : Output::Pcm8, gain);
}

}  // namespace page_steps

}  // namespace recordings
