#include "recordings/PageDecoder.h"

#include "recordings/PageCodecTables.h"

#include <algorithm>
#include <cmath>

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

constexpr int Clamp15(int v) { return std::clamp(v, -16384, 16383); }
constexpr int Clamp13(int v) { return std::clamp(v, -8192, 8191); }
// A left shift of a possibly negative delta, written as the multiplication it means.
constexpr int Shifted(int delta, int shift) { return delta * (1 << shift); }

// Each plain byte depends on every stored byte before it: the running value
// starts from the trailer and adds the stored, not the plain, bytes.
struct Descrambler {
    uint8_t r;
    uint8_t Next(uint8_t stored)
    {
        const uint8_t plain = stored ^ r;
        r = static_cast<uint8_t>(r + stored);
        return plain;
    }
};

struct UnityGain {
    static void Emit16(uint8_t*& out, int v)
    {
        v = std::clamp(v, -32768, 32767);
        out[0] = static_cast<uint8_t>(v);
        out[1] = static_cast<uint8_t>(v >> 8);
        out += 2;
    }
    static void Emit8(uint8_t*& out, int v) { *out++ = static_cast<uint8_t>(std::clamp(v, 0, 255)); }
};

struct ScaledGain {
    double gain;
    int limit;  // trunc(32768 / gain): the range that survives scaling

    explicit ScaledGain(double g)
        : gain(g), limit(std::max(1, static_cast<int>(std::min(32768.0 / g, 1073741824.0))))
    {
    }
    void Emit16(uint8_t*& out, int v) const
    {
        v = std::clamp(v, -limit, limit - 1);
        UnityGain::Emit16(out, static_cast<int>(std::trunc(v * gain)));
    }
    void Emit8(uint8_t*& out, int v) const
    {
        const double scaled = std::clamp(std::trunc((v - 128) * gain) + 128.0, 0.0, 255.0);
        *out++ = static_cast<uint8_t>(scaled);
    }
};

int16_t Word(uint8_t lo, uint8_t hi) { return static_cast<int16_t>(lo | (hi << 8)); }

template <class Gain>
uint8_t* Decode16(const uint8_t* stored, Descrambler& d, uint8_t* out, const Gain& g)
{
    for (std::size_t i = 0; i < kPayloadSize; i += 2) {
        const uint8_t lo = d.Next(stored[i]);
        const uint8_t hi = d.Next(stored[i + 1]);
        g.Emit16(out, Word(lo, hi));
    }
    return out;
}

template <class Gain>
uint8_t* DecodeRaw8(const uint8_t* stored, Descrambler& d, uint8_t* out, const Gain& g)
{
    for (std::size_t i = 0; i < kPayloadSize; ++i)
        g.Emit8(out, d.Next(stored[i]));
    return out;
}

struct Channel {
    int shift = 0;
    int s1 = 0;
    int s2 = 0;
    int s3 = 0;
};

// 8-bit codes of kinds 3, 4 and 6 to 16-bit PCM.
template <bool Kind6, int Ch, class Gain>
uint8_t* DecodeCodes8(const uint8_t* stored, Descrambler& d, uint8_t* out, const Gain& g)
{
    Channel st[Ch];
    for (int c = 0; c < Ch; ++c) {
        const uint8_t lo = d.Next(stored[2 * c]);
        int w = Clamp15(Word(lo, d.Next(stored[2 * c + 1])));
        if constexpr (Kind6) {
            w = Clamp13(w);
            st[c].shift = 5;
            st[c].s1 = st[c].s2 = w;
            g.Emit16(out, 4 * w);
        } else {
            st[c].s1 = w;
            g.Emit16(out, 2 * w);
        }
    }
    for (std::size_t i = 2 * Ch; i < kPayloadSize; i += Ch) {
        for (int c = 0; c < Ch; ++c) {
            const uint8_t p = d.Next(stored[i + c]);
            Channel& s = st[c];
            if constexpr (Kind6) {
                const int pred = Clamp13((s.s2 >> 1) + (s.s1 >> 1));
                const int x = Clamp13(pred + Shifted(kKind6Code8Deltas[p], s.shift));
                if (p == 0 || p == 255)
                    s.shift += 3;
                else if (p == 128)
                    s.shift -= 1;
                s.shift = std::clamp(s.shift, 0, 6);
                s.s2 = s.s1;
                s.s1 = x;
                g.Emit16(out, 4 * x);
            } else {
                const int x = Clamp15(s.s1 + kCode8Levels[p] - kCode8Zero);
                s.s1 = x;
                g.Emit16(out, 2 * x);
            }
        }
    }
    return out;
}

// 4-bit codes of kind 5 to 8-bit PCM. The shift starts at 0 on every page
// and channel, like all predictor state.
template <int Ch, class Gain>
uint8_t* DecodeKind5Nibbles(const uint8_t* stored, Descrambler& d, uint8_t* out, const Gain& g)
{
    Channel st[Ch];
    for (int c = 0; c < Ch; ++c) {
        const uint8_t p = d.Next(stored[c]);
        st[c].s1 = st[c].s2 = st[c].s3 = p;
        g.Emit8(out, p);
    }
    const auto step = [&](Channel& s, int code) {
        int x = Shifted(kKind56Deltas[code], s.shift) + ((s.s3 + 1) >> 1) + ((s.s2 + 2) >> 2) + ((s.s1 + 2) >> 2) -
                s.s2 + s.s1;
        s.shift = std::clamp(s.shift + kKind5ShiftAdjust[code], 0, 5);
        x = std::clamp(x, 0, 255);
        s.s3 = s.s2;
        s.s2 = s.s1;
        s.s1 = x;
        g.Emit8(out, x);
    };
    for (std::size_t i = Ch; i < kPayloadSize; ++i) {
        const uint8_t p = d.Next(stored[i]);
        step(st[0], p & 0x0F);
        step(st[Ch - 1], p >> 4);
    }
    return out;
}

// 4-bit codes of kinds 3, 4 and 6 to 16-bit PCM. The shift of kind 4 starts
// at 0 on every page and channel, like all predictor state.
template <int Kind, int Ch, class Gain>
uint8_t* DecodeNibbles16(const uint8_t* stored, Descrambler& d, uint8_t* out, const Gain& g)
{
    Channel st[Ch];
    for (int c = 0; c < Ch; ++c) {
        const uint8_t lo = d.Next(stored[2 * c]);
        int w = Clamp15(Word(lo, d.Next(stored[2 * c + 1])));
        Channel& s = st[c];
        if constexpr (Kind == 3) {
            s.s1 = w;
            g.Emit16(out, 2 * w);
        } else if constexpr (Kind == 4) {
            s.s1 = w;
            g.Emit16(out, Ch == 1 ? 2 * w : 4 * Clamp13(w));
        } else {
            w = Clamp13(w);
            s.shift = 5;
            s.s1 = s.s2 = s.s3 = w;
            g.Emit16(out, 4 * w);
        }
    }
    const auto step = [&](Channel& s, int code) {
        if constexpr (Kind == 3) {
            s.s1 = Clamp15(s.s1 + kKind3Steps[code] - 4097);
            g.Emit16(out, 2 * s.s1);
        } else if constexpr (Kind == 4) {
            s.s1 += Shifted(kKind4Deltas[code] - 257, s.shift);
            s.shift = std::clamp(s.shift + kKind4ShiftAdjust[code], 0, Ch == 1 ? 14 : 10);
            if constexpr (Ch == 1) {
                s.s1 = Clamp15(s.s1);
                g.Emit16(out, 2 * s.s1);
            } else {
                s.s1 = Clamp13(s.s1);
                g.Emit16(out, 4 * s.s1);
            }
        } else {
            const int pred = Clamp13((s.s3 >> 1) + (s.s2 >> 2) + (s.s1 >> 2) - s.s2 + s.s1);
            const int delta = Clamp13(Shifted(kKind56Deltas[code], s.shift));
            const int x = Clamp13(pred + delta);
            s.shift = std::clamp(s.shift + kKind6ShiftAdjust[code], 0, 7);
            s.s3 = s.s2;
            s.s2 = s.s1;
            s.s1 = x;
            g.Emit16(out, 4 * x);
        }
    };
    for (std::size_t i = 2 * Ch; i < kPayloadSize; ++i) {
        const uint8_t p = d.Next(stored[i]);
        step(st[0], p & 0x0F);
        step(st[Ch - 1], p >> 4);
    }
    return out;
}

template <int Ch, class Gain>
uint8_t* DecodeBody(const RecordingFormat& f, const uint8_t* stored, Descrambler& d, uint8_t* out, const Gain& g)
{
    const DecoderKind k = f.kind;
    switch (f.bitsPerSample) {
    case 16:
        return Decode16(stored, d, out, g);
    case 8:
        if (k == DecoderKind::Kind5 || k == DecoderKind::Carrier)
            return DecodeRaw8(stored, d, out, g);
        if (k == DecoderKind::Kind3 || k == DecoderKind::Kind4)
            return DecodeCodes8<false, Ch>(stored, d, out, g);
        if (k == DecoderKind::Kind6)
            return DecodeCodes8<true, Ch>(stored, d, out, g);
        break;
    case 4:
        if (k == DecoderKind::Kind5)
            return DecodeKind5Nibbles<Ch>(stored, d, out, g);
        if (k == DecoderKind::Kind3)
            return DecodeNibbles16<3, Ch>(stored, d, out, g);
        if (k == DecoderKind::Kind4)
            return DecodeNibbles16<4, Ch>(stored, d, out, g);
        if (k == DecoderKind::Kind6)
            return DecodeNibbles16<6, Ch>(stored, d, out, g);
        break;
    default:
        break;
    }
    return out;
}

template <class Gain>
uint8_t* DecodeAny(const RecordingFormat& f, const uint8_t* stored, Descrambler& d, uint8_t* out, const Gain& g)
{
    return f.channels == 2 ? DecodeBody<2>(f, stored, d, out, g) : DecodeBody<1>(f, stored, d, out, g);
}

}  // namespace

int DecodedBytesPerPage(const RecordingFormat& f)
{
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
    const PageTrailer t = PageTrailer::Read(page);
    PageStatus status = 0;
    if (t.startTime != header.startTime || !t.startTime.IsValid())
        status |= page_status::Bad | page_status::StartTimeWrong;
    if (t.recordingNumber != header.recordingNumber)
        status |= page_status::Bad | page_status::RecordingDiffers;
    if (t.serial != header.serial)
        status |= page_status::Bad | page_status::SerialDiffers;
    if (t.sequence != header.expectedSequence)
        status |= page_status::Bad | page_status::SequenceGap;

    Descrambler d{ComputeTrailerXor(page)};
    const std::size_t needed = static_cast<std::size_t>(DecodedBytesPerPage(header.format));
    std::size_t written = 0;
    if (needed > 0 && out.size() >= needed) {
        uint8_t* begin = out.data();
        // A gain that cannot scale (0, negative, NaN) is taken as 1.0.
        const bool unity = header.gain == 1.0 || !(header.gain > 0.0 && std::isfinite(header.gain));
        uint8_t* end = unity ? DecodeAny(header.format, page.data(), d, begin, UnityGain{})
                                          : DecodeAny(header.format, page.data(), d, begin, ScaledGain(header.gain));
        written = static_cast<std::size_t>(end - begin);
    } else {
        for (std::size_t i = 0; i < kPayloadSize; ++i)
            d.Next(page[i]);
    }

    unsigned tail = 0;
    for (std::size_t i = 512; i <= 526; ++i)
        tail += page[i];
    if (static_cast<uint8_t>(d.r + tail) != page[527] || ComputeTrailerSum(page) != page[526])
        status |= page_status::Bad | page_status::SumsWrong;

    outBytes = static_cast<uint16_t>(written);
    return status;
}

}  // namespace recordings
