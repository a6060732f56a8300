#pragma once

// The fixed code tables of the adaptive page decoder kinds, indexed by a
// 4-bit or an 8-bit code, and the step tables derived from them, indexed by
// the shift before a code and the code, that the page decoder runs on.

#include <algorithm>
#include <array>
#include <cstdint>

namespace recordings::codec_tables {

inline constexpr int kKind3Steps[16] = {1138, 2784, 3519, 3844, 3988, 4051, 4079, 4091,
                                 4097, 4105, 4122, 4165, 4273, 4547, 5238, 6963};
inline constexpr int kKind4Deltas[16] = {62, 156, 205, 230, 244, 251, 254, 256, 257, 259, 261, 266, 277, 300, 348, 447};
inline constexpr int kKind56Deltas[16] = {-27, -18, -12, -8, -5, -3, -2, -1, 0, 1, 2, 4, 7, 11, 17, 27};
inline constexpr int kKind4ShiftAdjust[16] = {4, 2, 1, 1, 0, 0, -1, -1, -2, -1, -1, 0, 1, 1, 2, 4};
inline constexpr int kKind5ShiftAdjust[16] = {3, 2, 1, 0, 0, 0, 0, -1, -2, -1, 0, 0, 0, 1, 2, 3};
inline constexpr int kKind6ShiftAdjust[16] = {2, 1, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, 1, 2};

inline constexpr int kCode8Zero = 8193;
inline constexpr int kCode8Levels[256] = {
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
inline constexpr int kKind6Code8Deltas[256] = {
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

// One code at a given shift: the delta it adds and the row (shift after it
// times the row length) of the next code's entry, so that the shift needs
// no arithmetic between two lookups.
struct NibbleStep {
    int16_t delta;
    uint16_t next;
};
// A whole byte of one channel's codes, low nibble then high nibble.
struct ByteStep {
    int16_t low;
    int16_t high;
    uint16_t next;
    uint16_t unused;  // a power-of-two size keeps the lookup one address step
};

// Deltas of the shifted kinds, given a code and the shift before it.
struct Kind4Rule {
    int maxShift;
    // s1 is clamped after every step to at most 16 bits, so a larger delta
    // saturates it just as the int16 bound does.
    static constexpr int Delta(int shift, int code)
    {
        return std::clamp((kKind4Deltas[code] - 257) * (1 << shift), -32768, 32767);
    }
    static constexpr int Adjust(int code) { return kKind4ShiftAdjust[code]; }
};
struct Kind5Rule {
    int maxShift = 5;
    static constexpr int Delta(int shift, int code) { return kKind56Deltas[code] * (1 << shift); }
    static constexpr int Adjust(int code) { return kKind5ShiftAdjust[code]; }
};
struct Kind6Rule {
    int maxShift = 7;
    static constexpr int Delta(int shift, int code)
    {
        return std::clamp(kKind56Deltas[code] * (1 << shift), -8192, 8191);
    }
    static constexpr int Adjust(int code) { return kKind6ShiftAdjust[code]; }
};

template <int Shifts>
using NibbleTable = std::array<NibbleStep, Shifts * 16>;
template <int Shifts>
using ByteTable = std::array<ByteStep, Shifts * 256>;

template <int Shifts, class Rule>
constexpr NibbleTable<Shifts> MakeNibbleTable(Rule rule)
{
    NibbleTable<Shifts> t{};
    for (int shift = 0; shift < Shifts; ++shift)
        for (int code = 0; code < 16; ++code) {
            const int next = std::clamp(shift + Rule::Adjust(code), 0, rule.maxShift);
            t[shift * 16 + code] = {static_cast<int16_t>(Rule::Delta(shift, code)), static_cast<uint16_t>(next * 16)};
        }
    return t;
}

template <int Shifts, class Rule>
constexpr ByteTable<Shifts> MakeByteTable(Rule rule)
{
    ByteTable<Shifts> t{};
    for (int shift = 0; shift < Shifts; ++shift)
        for (int byte = 0; byte < 256; ++byte) {
            const int lo = byte & 0x0F;
            const int hi = byte >> 4;
            const int mid = std::clamp(shift + Rule::Adjust(lo), 0, rule.maxShift);
            const int next = std::clamp(mid + Rule::Adjust(hi), 0, rule.maxShift);
            t[shift * 256 + byte] = {static_cast<int16_t>(Rule::Delta(shift, lo)),
                                     static_cast<int16_t>(Rule::Delta(mid, hi)), static_cast<uint16_t>(next * 256), 0};
        }
    return t;
}

// 4-bit codes, mono: one entry per byte.
inline constexpr ByteTable<15> kKind4MonoBytes = MakeByteTable<15>(Kind4Rule{14});
inline constexpr ByteTable<6> kKind5MonoBytes = MakeByteTable<6>(Kind5Rule{});
inline constexpr ByteTable<8> kKind6MonoBytes = MakeByteTable<8>(Kind6Rule{});
// 4-bit codes, stereo: one entry per nibble, each channel keeps its own row.
inline constexpr NibbleTable<11> kKind4StereoNibbles = MakeNibbleTable<11>(Kind4Rule{10});
inline constexpr NibbleTable<6> kKind5StereoNibbles = MakeNibbleTable<6>(Kind5Rule{});
inline constexpr NibbleTable<8> kKind6StereoNibbles = MakeNibbleTable<8>(Kind6Rule{});

// Kind 3, 4-bit codes: both steps of a byte (no shift).
inline constexpr std::array<ByteStep, 256> kKind3Bytes = [] {
    std::array<ByteStep, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = {static_cast<int16_t>(kKind3Steps[b & 0x0F] - 4097), static_cast<int16_t>(kKind3Steps[b >> 4] - 4097),
                0, 0};
    return t;
}();

// 8-bit codes of kinds 3 and 4: the level less the zero level.
inline constexpr std::array<int16_t, 256> kCode8Steps = [] {
    std::array<int16_t, 256> t{};
    for (int p = 0; p < 256; ++p)
        t[p] = static_cast<int16_t>(kCode8Levels[p] - kCode8Zero);
    return t;
}();

// 8-bit codes of kind 6 at shifts 0..6: 0 and 255 raise the shift by 3,
// 128 lowers it by 1.
inline constexpr std::array<NibbleStep, 7 * 256> kKind6Code8Steps = [] {
    std::array<NibbleStep, 7 * 256> t{};
    for (int shift = 0; shift < 7; ++shift)
        for (int p = 0; p < 256; ++p) {
            const int next = std::clamp(shift + (p == 0 || p == 255 ? 3 : p == 128 ? -1 : 0), 0, 6);
            t[shift * 256 + p] = {static_cast<int16_t>(kKind6Code8Deltas[p] * (1 << shift)),
                                  static_cast<uint16_t>(next * 256)};
        }
    return t;
}();

}  // namespace recordings::codec_tables
