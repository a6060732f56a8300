/*
 * Tests DecodePage, which turns one 528-byte page (512 scrambled payload bytes and a 16-byte
 * trailer) into PCM under the rules held in a RecordingHeader. Expected results come from
 * hand-worked samples, from the PCM the fixtures return or from a decode of the unaltered page. A
 * test usually builds a recipe, derives both page and header from it so that the two agree, then
 * alters one side and calls Decode. A header expects one sequence number at a time, so a test that
 * reads several pages must advance it after each page.
 */
#include "recordings/PageDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "recordings/ModelTable.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

using fixtures::Payload;
using fixtures::RecordingRecipe;
namespace ps = page_status;

struct Decoded {
    PageStatus status;
    std::vector<uint8_t> pcm;
};

// Runs DecodePage once into a buffer of its own and returns just the bytes it reported, so callers
// can compare whole vectors. The header is const here, so the caller moves expectedSequence on
// itself.
Decoded Decode(PageBytes page, const RecordingHeader& header)
{
    std::array<uint8_t, kMaxDecodedBytes + 16> out{};
    // Starts far above the largest size tested here, 2042 bytes, so a call that left n alone would
    // not pass for an empty page.
    uint16_t n = 0xFFFF;
    const PageStatus s = DecodePage(page, header, out, n);
    EXPECT_LE(n, kMaxDecodedBytes);
    return {s, std::vector<uint8_t>(out.begin(), out.begin() + n)};
}

// Joins byte pairs, low byte first, into signed samples. The cast to int16_t brings back the sign:
// 0xFF, 0xFF joins to 65535 and becomes -1. An odd last byte is dropped.
std::vector<int> Samples16(const std::vector<uint8_t>& pcm)
{
    std::vector<int> v;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        v.push_back(static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8)));
    return v;
}

// A plain payload: the given leading bytes, then fill.
Payload Plain(std::initializer_list<uint8_t> head, uint8_t fill)
{
    Payload p;
    // The fill goes in first because the copy below then overwrites the front. Swapped, the head
    // would be lost.
    p.fill(fill);
    std::copy(head.begin(), head.end(), p.begin());
    return p;
}

// One page to decode and what must come out. A case without rest checks only its leading samples,
// as the stereo cases do, since their two channels settle on different values.
struct HandCase {
    const char* name;
    uint8_t format;
    uint8_t model;
    Payload plain;
    std::size_t bytes;
    std::vector<int> leading;  // first samples (16-bit signed or 8-bit unsigned)
    std::optional<int> rest;   // every later sample
    // Overrides the kind that goes with the model. Kind3 needs it because no model code yields
    // Kind3.
    std::optional<DecoderKind> kind = std::nullopt;
};

// Worked by hand from the coding rules; the shift of kinds 4 and 5 starts at 0.
std::vector<HandCase> HandCases()
{
    // Sizes follow from the start values at the head of the payload. Kind 4, 4-bit mono: two bytes
    // hold the first sample and 510 bytes hold two codes each, so 1 + 1020 = 1021 samples, or 2042
    // bytes. In stereo four bytes start both channels: 2 + 1016 samples, 2036 bytes. Of two codes
    // in a byte the low half comes first: 0xF8 in the kind 3 case first leaves 100 unchanged, then
    // adds 2866, and 2966 doubled is 5932.
    return {
        // Kind 5, 4-bit: delta 0 on a constant signal keeps it: 64 + 32 + 32 - 128 + 128.
        {"kind5 4-bit constant", 0x00, 37, Plain({0x80}, 0x88), 1023, {128}, 128},
        {"kind5 4-bit stereo", 0x20, 37, Plain({100, 200}, 0x88), 1022, {100, 200, 100, 200}, {}},
        // Kind 6, 4-bit: w = 1000, predictor 500 + 250 + 250 - 1000 + 1000, delta 0.
        {"kind6 4-bit constant", 0x00, 6, Plain({0xE8, 0x03}, 0x88), 2042, {4000}, 4000},
        // Kind 6, 8-bit: 507 << 5 clamps to 8191; then (8191 >> 1), then 4095 + 2047.
        {"kind6 8-bit step", 0x04, 6, Plain({0, 0, 255, 128, 128}, 128), 1022, {0, 32764, 16380, 24568}, {}},
        // Kind 6, 8-bit: the largest code on a predictor near the ceiling stays at 8191.
        {"kind6 8-bit ceiling", 0x04, 6, Plain({0xFF, 0x1F}, 255), 1022, {32764}, 32764},
        // Kind 4, 4-bit: code 15 adds 190 << 0, 190 << 4, 190 << 8 ... and saturates at 16383.
        {"kind4 4-bit saturation", 0x00, 4, Plain({0, 0}, 0xFF), 2042, {0, 380, 6460, 32766}, 32766},
        // Kind 4 stereo starts channel values at 4 x clamp13(w).
        {"kind4 4-bit stereo", 0x20, 4, Plain({0x10, 0x27, 0x9C, 0xFF}, 0x88), 2036, {32764, -400, 32764, -400}, {}},
        // Kind 3, 4-bit: step 4097 is 0, step 6963 adds 2866.
        {"kind3 4-bit", 0x00, 0, Plain({100, 0, 0xF8}, 0x88), 2042, {200, 200, 5932, 5932}, 5932, DecoderKind::Kind3},
        {"kind3 4-bit stereo", 0x20, 0, Plain({100, 0, 0x38, 0xFF}, 0x8F), 2036, {200, -400, 5932, -400}, {},
         DecoderKind::Kind3},
        {"kind3 8-bit", 0x04, 4, Plain({0x00, 0x40, 255}, 128), 1022, {32766, 32766}, 32766, DecoderKind::Kind3},
        // Kinds 3 and 4, 8-bit: levels 16212 and 173 around 8193.
        {"kind4 8-bit", 0x04, 4, Plain({0, 0, 255, 255, 0}, 128), 1022, {0, 16038, 32076, 16036}, 16036},
        {"kind4 8-bit saturation", 0x04, 4, Plain({0xFF, 0x3F}, 255), 1022, {32766, 32766}, 32766},
        {"kind4 8-bit stereo", 0x24, 4, Plain({0, 0, 0, 1, 255, 0}, 128), 1020, {0, 512, 16038, -15528}, {}},
        {"16-bit", 0x08, 37, Plain({0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80}, 0), 512, {0x1234, -1, -32768}, 0},
        {"kind5 8-bit", 0x04, 37, Plain({0, 255, 128}, 7), 512, {0, 255, 128}, 7},
    };
}

TEST(PageDecoder, HandWorkedCases)
{
    for (const HandCase& c : HandCases()) {
        SCOPED_TRACE(c.name);
        const RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{c.format}, c.model, c.kind);
        const RecordingHeader header = fixtures::HeaderFor(recipe);
        const RecordingPage page = fixtures::MakePage(recipe, 0, c.plain);
        const Decoded d = Decode(page, header);
        EXPECT_EQ(d.status, 0u);
        // Fatal, because the loops below index samples on the strength of this size.
        ASSERT_EQ(d.pcm.size(), c.bytes);
        EXPECT_EQ(DecodedBytesPerPage(header.format), static_cast<int>(c.bytes));
        // Kind 5 sets an output width of 8, yet 16-bit pages come out as 16-bit samples whatever
        // the kind. The 16-bit case with model 37 has both, so the width alone would split its
        // samples into bytes.
        const bool eightBit = header.format.outputWidth == 8 && header.format.bitsPerSample != 16;
        const std::vector<int> samples = eightBit ? std::vector<int>(d.pcm.begin(), d.pcm.end()) : Samples16(d.pcm);
        for (std::size_t i = 0; i < c.leading.size(); ++i)
            EXPECT_EQ(samples[i], c.leading[i]) << "sample " << i;
        // Does nothing when rest is empty. ASSERT ends the test at the first wrong sample, where
        // EXPECT could print a thousand lines.
        for (std::size_t i = c.leading.size(); c.rest && i < samples.size(); ++i)
            ASSERT_EQ(samples[i], *c.rest) << "sample " << i;
        // The fixture's model of the rules must agree with the hand-worked values too.
        EXPECT_EQ(fixtures::ReferenceDecode(c.plain, header.format), d.pcm);
    }
}

// The format byte packs the rate in its two low bits, the sample width in the next three and
// stereo in 0x20. So 0x29 is 11025 Hz, 16-bit, stereo.
struct FormatCase {
    uint8_t format;
    uint8_t model;
    std::optional<DecoderKind> kind = std::nullopt;
};

// Every decoding family, mono and stereo, at several rates.
const FormatCase kFormats[] = {
    {0x08, 4},   {0x29, 37},  {0x0E, 6},   {0x2B, 225},  // 16-bit
    {0x04, 37},  {0x25, 101}, {0x04, 31},                // 8-bit PCM and carrier
    {0x04, 4},   {0x26, 102}, {0x04, 6},   {0x27, 103}, {0x04, 0}, {0x24, 0, DecoderKind::Kind3},  // 8-bit codes
    {0x00, 37},  {0x21, 226},                                                 // kind 5 4-bit
    {0x00, 4},   {0x22, 4},   {0x01, 6},   {0x20, 103}, {0x00, 0, DecoderKind::Kind3}, {0x20, 0, DecoderKind::Kind3}, // 4-bit codes
};

TEST(PageDecoder, FixtureRecordingsDecodeToTheirPcm)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " model " << int(c.model));
        const fixtures::RecordingFixture fx = fixtures::MakeRecordingPages(FormatByte{c.format}, c.model, 4, c.format * 31u + c.model, c.kind);
        RecordingHeader header = fx.header;
        std::vector<uint8_t> pcm;
        for (const RecordingPage& page : fx.pages) {
            const Decoded d = Decode(page, header);
            EXPECT_EQ(d.status, 0u);
            EXPECT_EQ(d.pcm.size(), static_cast<std::size_t>(DecodedBytesPerPage(header.format)));
            pcm.insert(pcm.end(), d.pcm.begin(), d.pcm.end());
            // Without this the second page would report a wrong sequence number.
            ++header.expectedSequence;
        }
        // Two empty vectors would compare equal, so an empty result is ruled out first.
        ASSERT_FALSE(pcm.empty());
        EXPECT_EQ(pcm, fx.pcm);
        // Decoded sample count matches the page arithmetic.
        const int bytesPerSample = DecodedBytesPerPage(header.format) / header.format.channels / SamplesPerPage(header.format);
        EXPECT_TRUE(bytesPerSample == 1 || bytesPerSample == 2);
        // The divisions above drop remainders, so this shows that a page holds whole samples for
        // every channel.
        EXPECT_EQ(DecodedBytesPerPage(header.format) % (SamplesPerPage(header.format) * header.format.channels), 0);
    }
}

TEST(PageDecoder, EncodedFixturesFollowTheirSignal)
{
    // The greedy coder tracks a test tone, so benchmark and file fixtures carry sound, not noise.
    const fixtures::RecordingFixture fx = fixtures::MakeRecordingPages(FormatByte{0x00}, 4, 2, 9);
    const std::vector<int> s = Samples16(fx.pcm);
    int peak = 0;
    for (int v : s)
        peak = std::max(peak, std::abs(v));
    // Silence would fail the lower bound, and a coder that runs into saturation, near 32766, the
    // upper one.
    EXPECT_GT(peak, 5000);
    EXPECT_LT(peak, 12000);
}

// A carrier recording holds another recording's pages as its payload, sliced with no regard to
// page borders, so decoding it must return those bytes unchanged.
TEST(PageDecoder, CarrierPayloadIsTheInnerStream)
{
    const fixtures::RecordingFixture inner = fixtures::MakeRecordingPages(FormatByte{0x00}, 37, 3, 4);
    const std::vector<uint8_t> stream = fixtures::Concatenate(inner.pages);
    RecordingRecipe carrier = fixtures::RecipeFor(FormatByte{0x04}, 31);
    carrier.serial = 999;
    const std::vector<RecordingPage> pages = fixtures::MakeCarrierPages(carrier, stream);
    ASSERT_EQ(pages.size(), 4u);  // 1584 bytes in pages of 512
    RecordingHeader header = fixtures::HeaderFor(carrier);
    std::vector<uint8_t> out;
    for (const RecordingPage& p : pages) {
        const Decoded d = Decode(p, header);
        EXPECT_EQ(d.status, 0u);
        out.insert(out.end(), d.pcm.begin(), d.pcm.end());
        ++header.expectedSequence;
    }
    // Three payloads hold 1536 bytes and the fourth the last 48, so the other 464 of the 2048
    // decoded bytes are padding and are cut off.
    out.resize(stream.size());
    EXPECT_EQ(out, stream);
}

TEST(PageDecoder, ZeroPage)
{
    const RecordingPage zero{};
    RecordingHeader header;
    // The format byte has to be applied before the kind, because a Carrier kind overwrites rate,
    // width and channels.
    ApplyFormatByte(header.format, FormatByte{zero[524]});
    ApplyDecoderKind(header.format, ModelTable::GetDecoderKind(zero[525]));
    EXPECT_EQ(header.format.kind, DecoderKind::Kind4);
    EXPECT_EQ(header.format.bitsPerSample, 4);
    EXPECT_EQ(header.format.sampleRate, 8000u);
    const Decoded d = Decode(zero, header);
    // Both check bytes pass; only the invalid start time is reported.
    EXPECT_EQ(d.status, ps::Bad | ps::StartTimeWrong);
    EXPECT_EQ(d.pcm.size(), 2042u);
    EXPECT_EQ(fixtures::ReferenceDecode(Payload{}, header.format), d.pcm);
}

// Page and header agree at first, and each case alters the header so that they do not. Every field
// has its own bit, and the bits add up: serial 0x1 with sequence 0x4 under the Bad bit gives
// 0x80000005.
TEST(PageDecoder, HeaderMismatchBits)
{
    const RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x00}, 4);
    const RecordingPage page = fixtures::MakeRecordingPages(recipe, 1, 3).pages[0];
    const RecordingHeader good = fixtures::HeaderFor(recipe);
    const std::vector<uint8_t> expected = Decode(page, good).pcm;
    struct Case {
        void (*change)(RecordingHeader&);
        PageStatus status;
    };
    const Case cases[] = {
        {[](RecordingHeader& h) { h.startTime.value ^= 1; }, 0x80000010},
        {[](RecordingHeader& h) { h.recordingNumber++; }, 0x80000002},
        {[](RecordingHeader& h) { h.serial++; }, 0x80000001},
        {[](RecordingHeader& h) { h.expectedSequence = 5; }, 0x80000004},
        {[](RecordingHeader& h) { h.serial++; h.expectedSequence = 1; }, 0x80000005},
    };
    for (const Case& c : cases) {
        // A fresh copy, so changes do not pile up from case to case.
        RecordingHeader h = good;
        c.change(h);
        const Decoded d = Decode(page, h);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.pcm, expected);  // decoding goes on whatever the status
    }
}

// Descrambling carries state from byte to byte: plain bytes before position 100 stay the same, and
// from there to the end every one differs.
TEST(PageDecoder, OneStoredByteChangesEveryLaterPlainByte)
{
    const RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x08}, 4);  // 16-bit: output = plain bytes
    const RecordingPage page = fixtures::MakeRecordingPages(recipe, 1, 8).pages[0];
    const RecordingHeader header = fixtures::HeaderFor(recipe);
    const Decoded good = Decode(page, header);
    RecordingPage changed = page;
    changed[100] ^= 0x01;
    const Decoded bad = Decode(changed, header);
    EXPECT_EQ(bad.status, ps::Bad | ps::SumsWrong);
    ASSERT_EQ(bad.pcm.size(), good.pcm.size());
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(bad.pcm[i], good.pcm[i]) << i;
    for (std::size_t i = 100; i < 512; ++i)
        EXPECT_NE(bad.pcm[i], good.pcm[i]) << i;
}

TEST(PageDecoder, DamagedPageFormatBytesDoNotChangeTheOutputSize)
{
    // A recording of 4-bit codes: a page whose model byte turned into a kind 5
    // code, or whose format byte turned 16-bit, still decodes as the header says.
    const RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x00}, 4);
    const RecordingPage page = fixtures::MakeRecordingPages(recipe, 1, 2).pages[0];
    const RecordingHeader header = fixtures::HeaderFor(recipe);
    const Decoded good = Decode(page, header);
    ASSERT_EQ(good.pcm.size(), 2042u);
    RecordingPage model = page;
    // Model 37 stands for kind 5, which would give 1023 bytes if the page decided. The 16-bit
    // format byte further down would give 512.
    model[525] = 37;
    const Decoded m = Decode(model, header);
    EXPECT_EQ(m.status, ps::Bad | ps::SumsWrong);
    EXPECT_EQ(m.pcm, good.pcm);  // the model byte takes no part in the descrambling
    RecordingPage format = page;
    format[524] = 0x08;
    const Decoded f = Decode(format, header);
    EXPECT_EQ(f.status, ps::Bad | ps::SumsWrong);
    EXPECT_EQ(f.pcm.size(), 2042u);
}

TEST(PageDecoder, FormatsWithoutARuleProduceNothing)
{
    const RecordingPage page = fixtures::MakeRecordingPages(FormatByte{0x10}, 4, 1, 1).pages[0];
    RecordingHeader header = fixtures::HeaderFor(fixtures::RecipeFor(FormatByte{0x10}, 4));
    EXPECT_EQ(header.format.bitsPerSample, 0);
    Decoded d = Decode(page, header);
    EXPECT_EQ(d.status, 0u);  // status and end checks are still computed
    EXPECT_TRUE(d.pcm.empty());

    // The same header is changed step by step from here on. A Carrier has no rule at 4 bits, and
    // kind 0 has none at 8 bits.
    header.format.bitsPerSample = 4;
    header.format.kind = DecoderKind::Carrier;
    EXPECT_TRUE(Decode(page, header).pcm.empty());
    header.format.bitsPerSample = 8;
    header.format.kind = static_cast<DecoderKind>(0);
    EXPECT_TRUE(Decode(page, header).pcm.empty());
    // The kind is still 0 here, but 16-bit samples do not depend on it.
    header.format.bitsPerSample = 16;
    EXPECT_EQ(Decode(page, header).pcm.size(), 512u);
}

TEST(PageDecoder, ShortOutputBufferGetsNothing)
{
    const RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x00}, 4);
    const RecordingPage page = fixtures::MakeRecordingPages(recipe, 1, 2).pages[0];
    // One byte short of the 2042 this format needs. The decoder then writes nothing and resets n
    // from 99 to 0, while the status still describes the page alone.
    std::vector<uint8_t> out(2041, 0xAA);
    uint16_t n = 99;
    EXPECT_EQ(DecodePage(page, fixtures::HeaderFor(recipe), out, n), 0u);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out[0], 0xAA);
}

TEST(PageDecoder, GainScalesAndClamps)
{
    const RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x08}, 4);
    const RecordingPage page = fixtures::MakePage(recipe, 0, Plain({0x10, 0x27, 0xF0, 0xD8, 0x01, 0x00}, 0));
    RecordingHeader header = fixtures::HeaderFor(recipe);
    header.gain = 2.0;
    const std::vector<int> s = Samples16(Decode(page, header).pcm);
    EXPECT_EQ(s[0], 20000);   // 10000 x 2
    EXPECT_EQ(s[1], -20000);  // -10000 x 2
    EXPECT_EQ(s[2], 2);
    header.gain = 4.0;
    const std::vector<int> t = Samples16(Decode(page, header).pcm);
    EXPECT_EQ(t[0], 32764);   // clamped to 8191 before scaling
    // The lower limit at gain 4 is -8192, so -10000 becomes -8192 and then -32768.
    EXPECT_EQ(t[1], -32768);

    const RecordingRecipe recipe8 = fixtures::RecipeFor(FormatByte{0x04}, 37);
    const RecordingPage page8 = fixtures::MakePage(recipe8, 0, Plain({128, 160, 10}, 128));
    RecordingHeader h8 = fixtures::HeaderFor(recipe8);
    // Eight-bit samples swing around 128: 160 is 32 above it and becomes 128 + 64 = 192, while 10
    // would become 128 - 236 = -108 and stops at 0.
    h8.gain = 2.0;
    const Decoded d8 = Decode(page8, h8);
    EXPECT_EQ(d8.pcm[0], 128);
    EXPECT_EQ(d8.pcm[1], 192);
    EXPECT_EQ(d8.pcm[2], 0);
}

// A gain beyond what an int can hold times a sample still clamps: the
// sample range that survives it is [-1, 0].
TEST(PageDecoder, AHugeGainClampsWithoutLeavingTheIntRange)
{
    const RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x08}, 4);
    const RecordingPage page = fixtures::MakePage(recipe, 0, Plain({0x10, 0x27, 0xF0, 0xD8, 0x01, 0x00}, 0));
    RecordingHeader header = fixtures::HeaderFor(recipe);
    // The first gain is 2^31, one more than the largest int. Sample 10000 is held at 0 and stays
    // 0; -10000 is held at -1, and that product is then clamped to -32768.
    for (double gain : {2147483648.0, 3e9, 1e300}) {
        header.gain = gain;
        const std::vector<int> s = Samples16(Decode(page, header).pcm);
        EXPECT_EQ(s[0], 0) << gain;
        EXPECT_EQ(s[1], -32768) << gain;
    }
}

TEST(PageDecoder, RandomPagesNeverOverrun)
{
    // A fixed seed, so every run draws the same pages.
    std::mt19937 rng(20240517);
    using enum DecoderKind;
    const DecoderKind kinds[] = {Kind3, Kind4, Kind5, Kind6, Carrier, static_cast<DecoderKind>(0)};
    for (int round = 0; round < 3000; ++round) {
        RecordingPage page;
        for (auto& b : page)
            b = static_cast<uint8_t>(rng());
        RecordingHeader header;
        // Fields are drawn on their own, past what a format byte can yield: no width code gives 12
        // bits, and the output width need not suit the kind.
        header.format.bitsPerSample = std::array{4, 8, 16, 0, 12}[rng() % 5];
        header.format.channels = 1 + static_cast<int>(rng() % 2);
        header.format.kind = kinds[rng() % std::size(kinds)];
        header.format.outputWidth = (rng() % 2) ? 8 : 16;
        if (round % 10 == 0)
            header.gain = 0.25 + (rng() % 100) / 10.0;
        // Exactly the maximum size, without the spare bytes that Decode adds.
        std::array<uint8_t, kMaxDecodedBytes> out{};
        uint16_t n = 0;
        DecodePage(page, header, out, n);
        ASSERT_EQ(n, DecodedBytesPerPage(header.format));
    }
}

}  // namespace
}  // namespace recordings
