#include "recordings/PageDecoder.h"

#include <algorithm>
#include <cmath>

namespace recordings {

namespace {

constexpr int kKind3Steps[16] = {1138, 2784, 3519, 3844, 3988, 4051, 4079, 4091,
                                 4097, 4105, 4122, 4165, 4273, 4547, 5238, 6963};
constexpr int kKind4Deltas[16] = {62, 156, 205, 230, 244, 251, 254, 256, 257, 259, 261, 266, 277, 300, 348, 447};
constexpr int kKind56Deltas[16] = {-27, -18, -12, -8, -5, -3, -2, -1, 0, 1, 2, 4, 7, 11, 17, 27};
constexpr int kKind4ShiftAdjust[16] = {4, 2, 1, 1, 0, 0, -1, -1, -2, -1, -1, 0, 1, 1, 2, 4};
constexpr int kKind5ShiftAdjust[16] = {3, 2, 1, 0, 0, 0, 0, -1, -2, -1, 0, 0, 0, 1, 2, 3};
constexpr int kKind6ShiftAdjust[16] = {2, 1, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 1, 2};

constexpr int kCode8Zero = 8193;
constexpr int kCode8Levels[256] = {
    173,   511,   837,   1149,  1448,  1735,  2009,  2271,  2523,  2764,  2995,  3216,  3427,  3630,  3824,  4010,
    4188,  4358,  4522,  4678,  4828,  4971,  5109,  5240,  5367,  5488,  5603,  5714,  5820,  5921,  6019,  6112,
    6201,  6287,  6369,  6447,  6522,  6594,  6663,  6729,  6792,  6853,  6911,  6966,  7020,  7071,  7119,  7166,
    7211,  7254,  7295,  7334,  7371,  7407,  7442,  7475,  7507,  7537,  7566,  7594,  7621,  7646,  7671,  7694,
    7717,  7738,  7759,  7778,  7797,  7815,  7832,  7849,  7865,  7880,  7895,  7909,  7922,  7935,  7948,  7959,
    7970,  7981,  7992,  8001,  8011,  8020,  8029,  8037,  8045,  8052,  8060,  8067,  8073,  8080,  8086,  8092,
    8098,  8103,  8108,  8113,  8118,  8122,  8127,  8131,  8135,  8139,  8142,  8146,  8149,  8152,  8155,  8158,
    8161,  8164,  8167,  8169,  8172,  8174,  8176,  8178,  8180,  8182,  8184,  8186,  8187,  8189,  8190,  8192,
    8193,  8195,  8196,  8198,  8199,  8201,  8203,  8205,  8207,  8209,  8211,  8213,  8215,  8218,  8220,  8223,
    8225,  8228,  8231,  8234,  8238,  8241,  8245,  8249,  8253,  8257,  8261,  8265,  8270,  8274,  8279,  8285,
    8290,  8296,  8302,  8308,  8315,  8322,  8329,  8336,  8344,  8352,  8361,  8369,  8379,  8389,  8399,  8409,
    8420,  8432,  8444,  8456,  8470,  8484,  8498,  8512,  8528,  8544,  8562,  8580,  8598,  8618,  8638,  8659,
    8681,  8704,  8728,  8754,  8780,  8807,  8836,  8866,  8898,  8930,  8964,  9000,  9037,  9076,  9117,  9159,
    9204,  9250,  9298,  9349,  9402,  9457,  9514,  9575,  9638,  9703,  9772,  9843,  9918,  9997,  10078, 10163,
    10252, 10345, 10442, 10544, 10650, 10760, 10876, 10996, 11122, 11254, 11392, 11535, 11685, 11842, 12005, 12176,
    12355, 12541, 12736, 12939, 13151, 13373, 13605, 13847, 14100, 14364, 14640, 14928, 15229, 15543, 15871, 16212,
};
constexpr int kKind6Code8Deltas[256] = {
    -507, -496, -485, -475, -465, -455, -446, -437, -427, -418, -409, -401, -392, -383, -375, -367,
    -359, -351, -344, -336, -329, -322, -315, -308, -301, -294, -288, -281, -275, -269, -263, -257,
    -251, -245, -240, -234, -229, -224, -219, -214, -209, -204, -199, -194, -190, -185, -180, -176,
    -172, -168, -163, -159, -155, -152, -148, -144, -140, -137, -133, -130, -127, -123, -120, -117,
    -114, -111, -108, -105, -102, -99,  -96,  -93,  -91,  -88,  -85,  -83,  -80,  -78,  -76,  -73,
    -71,  -69,  -66,  -64,  -62,  -60,  -58,  -56,  -54,  -52,  -50,  -48,  -46,  -45,  -43,  -41,
    -40,  -38,  -36,  -35,  -33,  -32,  -30,  -29,  -27,  -26,  -24,  -23,  -22,  -21,  -19,  -18,
    -17,  -16,  -14,  -13,  -12,  -11,  -10,  -9,   -8,   -7,   -6,   -5,   -4,   -3,   -2,   -1,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   14,   15,   16,
    17,   18,   20,   21,   22,   24,   25,   27,   28,   29,   31,   33,   34,   36,   37,   39,
    41,   42,   44,   46,   48,   50,   52,   53,   55,   57,   59,   62,   64,   66,   68,   70,
    72,   75,   77,   80,   82,   84,   87,   90,   92,   95,   98,   101,  103,  106,  109,  112,
    116,  119,  122,  125,  129,  132,  136,  140,  143,  147,  151,  155,  159,  163,  167,  171,
    175,  179,  184,  188,  193,  198,  202,  207,  212,  217,  223,  228,  233,  239,  245,  250,
    256,  262,  268,  274,  281,  287,  294,  300,  307,  314,  321,  328,  336,  343,  351,  359,
    367,  375,  383,  392,  400,  409,  418,  427,  436,  446,  456,  466,  476,  486,  496,  507,
};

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
