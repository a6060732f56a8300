/*
 * Tests the page trailer with its two check bytes, the status rules, packed start times, format
 * bytes, the arithmetic between pages and time, and the table of models. Pages mostly come from
 * the fixtures already sealed, and a test then alters a byte, a header field or the recipe to see
 * which rule fails. A RecordingFormat is filled from the format byte first and the decoder kind
 * second, and sample counts and times follow from it.
 */
#include "recordings/RecordingPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "language/ids.h"
#include "recordings/ModelTable.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

using fixtures::HeaderFor;
using fixtures::MakeRecordingPages;
using fixtures::RecordingRecipe;
namespace ps = page_status;

// A sealed 16-bit page with the header that matches it. Members are initialised in the order
// declared, and both header and page are built from recipe, so recipe has to stay first.
struct GoodPage {
    RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x08}, 4);
    RecordingHeader header = HeaderFor(recipe);
    RecordingPage page = MakeRecordingPages(recipe, 1, 5).pages[0];
};

TEST(RecordingPage, TrailerFieldsAreLittleEndianAtTheirOffsets)
{
    PageTrailer t;
    t.recordingNumber = 0x1234;
    t.serial = 0xBEEF;
    t.startTime = PackedDateTime{0x89ABCDEF};
    t.sequence = 0x01020304;
    t.format = FormatByte{0x29};
    t.model = 226;
    RecordingPage page{};
    t.WriteFields(page);
    // Sealing comes after the fields are written, because both check bytes are worked out from
    // them.
    SealPage(page);
    const uint8_t expected[14] = {0x34, 0x12, 0xEF, 0xBE, 0xEF, 0xCD, 0xAB, 0x89, 0x04, 0x03, 0x02, 0x01, 0x29, 226};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(page[512 + i], expected[i]) << i;

    unsigned sum = 0;
    uint8_t x = 0;
    for (int i = 0; i < 14; ++i)
        sum += expected[i];
    // The XOR leaves out the model byte, the last of the fourteen, while the sum takes it in.
    for (int i = 0; i < 13; ++i)
        x ^= expected[i];
    EXPECT_EQ(page[526], static_cast<uint8_t>(sum));
    // Payload is zero, so the page check is the XOR plus the trailer bytes and byte 526.
    EXPECT_EQ(page[527], static_cast<uint8_t>(x + sum + page[526]));

    const PageTrailer back = PageTrailer::Read(page);
    EXPECT_EQ(back.recordingNumber, 0x1234);
    EXPECT_EQ(back.serial, 0xBEEF);
    EXPECT_EQ(back.startTime.value, 0x89ABCDEFu);
    EXPECT_EQ(back.sequence, 0x01020304u);
    EXPECT_EQ(back.format.value, 0x29);
    EXPECT_EQ(back.model, 226);
    EXPECT_EQ(back.trailerSum, page[526]);
    EXPECT_EQ(back.pageCheck, page[527]);
}

TEST(RecordingPage, CheckPageSumsCatchesAnyChangedByte)
{
    GoodPage g;
    EXPECT_EQ(CheckPageSums(g.page), 0u);
    // One flipped bit in the payload, in the trailer fields or in either check byte must be
    // noticed. The positions include both ends of the payload, 0 and 511, and of the trailer, 512
    // and 527.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{511}, std::size_t{512},
                          std::size_t{519}, std::size_t{524}, std::size_t{525}, std::size_t{526}, std::size_t{527}}) {
        RecordingPage bad = g.page;
        bad[i] ^= 0x01;
        EXPECT_EQ(CheckPageSums(bad), ps::Bad | ps::SumsWrong) << i;
    }
    RecordingPage zero{};
    // All sums of a zero page are 0 and match its zero check bytes, so it takes the invalid start
    // time to give such a page away.
    EXPECT_EQ(CheckPageSums(zero), 0u);
}

TEST(RecordingPage, ValidateAndCheckPageStatus)
{
    GoodPage g;
    // ValidatePage sets the Validated bit on success and failure alike, so its results include
    // 0x04000000. CheckPage returns 0 for a good page.
    EXPECT_EQ(ValidatePage(g.page, false, g.header), ps::Validated);
    EXPECT_EQ(ValidatePage(g.page, true, g.header), ps::Validated);
    EXPECT_EQ(CheckPage(g.page, g.header), 0u);

    struct Case {
        const char* name;
        void (*change)(RecordingHeader&);
        PageStatus validate;
        PageStatus validateIndex;
        PageStatus check;
    };
    // The columns differ in what they compare with the header. ValidatePage leaves the sequence
    // out, and with true as second argument it compares none of these fields; CheckPage compares
    // all four. Bits add up: in the last row 0x1 + 0x2 + 0x10 gives 0x13, and CheckPage adds 0x4
    // for the sequence to reach 0x17.
    const Case cases[] = {
        {"recording", [](RecordingHeader& h) { h.recordingNumber++; }, 0x84000002, 0x04000000, 0x80000002},
        {"serial", [](RecordingHeader& h) { h.serial++; }, 0x84000001, 0x04000000, 0x80000001},
        {"start", [](RecordingHeader& h) { h.startTime.value++; }, 0x84000010, 0x04000000, 0x80000010},
        {"sequence", [](RecordingHeader& h) { h.expectedSequence++; }, 0x04000000, 0x04000000, 0x80000004},
        {"all", [](RecordingHeader& h) { h.recordingNumber++; h.serial++; h.startTime.value++; h.expectedSequence++; },
         0x84000013, 0x04000000, 0x80000017},
    };
    for (const Case& c : cases) {
        RecordingHeader h = g.header;
        c.change(h);
        EXPECT_EQ(ValidatePage(g.page, false, h), c.validate) << c.name;
        EXPECT_EQ(ValidatePage(g.page, true, h), c.validateIndex) << c.name;
        EXPECT_EQ(CheckPage(g.page, h), c.check) << c.name;
    }

    RecordingPage damaged = g.page;
    damaged[100] ^= 0x40;
    EXPECT_EQ(ValidatePage(damaged, false, g.header), 0x84000008u);
    EXPECT_EQ(ValidatePage(damaged, true, g.header), 0x84000008u);
    EXPECT_EQ(CheckPage(damaged, g.header), 0x80000008u);

    // An invalid start time is wrong even when the header holds the same value.
    RecordingRecipe undated = g.recipe;
    // Month 0 makes the time invalid. The header is built from the same recipe, so no mismatch can
    // explain the bit.
    undated.startTime = PackedDateTime::Make(2024, 0, 5, 1, 2, 3);
    const RecordingPage page = MakeRecordingPages(undated, 1, 1).pages[0];
    const RecordingHeader h = HeaderFor(undated);
    EXPECT_EQ(ValidatePage(page, true, h), 0x84000010u);
    EXPECT_EQ(ValidatePage(page, false, h), 0x84000010u);
    EXPECT_EQ(CheckPage(page, h), 0x80000010u);
    EXPECT_FALSE(IsPageDateValid(page));
    EXPECT_TRUE(IsPageDateValid(g.page));
}

TEST(RecordingPage, PackedDateTimeFieldsAndValidity)
{
    // The largest year that fits: years count from 2000 in six bits, followed by 4 bits of month,
    // 5 of day, 5 of hour and 6 each of minute and second, 32 in all.
    const PackedDateTime t = PackedDateTime::Make(2063, 12, 31, 23, 59, 58);
    EXPECT_EQ(t.value, (63u << 26) | (12u << 22) | (31u << 17) | (23u << 12) | (59u << 6) | 58u);
    EXPECT_EQ(t.Year(), 2063);
    EXPECT_EQ(t.Month(), 12);
    EXPECT_EQ(t.Day(), 31);
    EXPECT_EQ(t.Hour(), 23);
    EXPECT_EQ(t.Minute(), 59);
    EXPECT_EQ(t.Second(), 58);
    EXPECT_TRUE(t.IsValid());
    EXPECT_EQ(ToDateTimeFields(t), (DateTimeFields{2063, 12, 31, 23, 59, 58}));

    struct Case {
        int month, day;
        bool valid;
    };
    // Validity is a range check on month and day that does not know month lengths, so 31 February
    // passes. Month 15 is the most its four bits can hold.
    for (const Case c : {Case{0, 1, false}, Case{13, 1, false}, Case{15, 1, false}, Case{1, 0, false},
                         Case{1, 1, true}, Case{12, 31, true}, Case{2, 31, true}}) {
        const PackedDateTime p = PackedDateTime::Make(2024, c.month, c.day, 0, 0, 0);
        EXPECT_EQ(p.IsValid(), c.valid) << c.month << "/" << c.day;
        if (!c.valid) {
            // Invalid times turn into one fixed date, which is also what a default DateTimeFields
            // holds.
            EXPECT_EQ(ToDateTimeFields(p), (DateTimeFields{1899, 12, 30, 0, 0, 0}));
        }
    }
    EXPECT_EQ(PackedDateTime{0}.IsValid(), false);
    EXPECT_EQ(ToDateTimeFields(PackedDateTime{0}), DateTimeFields{});
}

TEST(RecordingPage, FormatByteFields)
{
    struct Case {
        uint8_t value;
        uint32_t rate;
        int bits;
        int channels;
    };
    // 0xC5 is 11000101 in binary: the top two bits are ignored, which leaves width code 1 for 8
    // bits and rate code 1 for 11025 Hz. Codes 2 and 3 both mean 16 bits, and codes 4 to 7 give 0.
    const Case cases[] = {
        {0x00, 8000, 4, 1},  {0x04, 8000, 8, 1},  {0x08, 8000, 16, 1}, {0x0C, 8000, 16, 1},
        {0x20, 8000, 4, 2},  {0x01, 11025, 4, 1}, {0x02, 16000, 4, 1}, {0x2B, 22050, 16, 2},
        {0xC5, 11025, 8, 1}, {0x10, 8000, 0, 1},  {0x1C, 8000, 0, 1},  {0x3F, 22050, 0, 2},
    };
    for (const Case& c : cases) {
        const FormatByte f{c.value};
        EXPECT_EQ(f.SampleRate(), c.rate) << int(c.value);
        EXPECT_EQ(f.BitsPerSample(), c.bits) << int(c.value);
        EXPECT_EQ(f.Channels(), c.channels) << int(c.value);
        EXPECT_EQ(f.IsSupported(), c.bits != 0) << int(c.value);
    }
    EXPECT_EQ(FormatByte::Make(22050, 16, 2).value, 0x2B);
    EXPECT_EQ(FormatByte::Make(8000, 4, 1).value, 0x00);
    EXPECT_EQ(FormatByte::Make(11025, 8, 1).value, 0x05);

    RecordingFormat rf;
    ApplyFormatByte(rf, FormatByte{0x26});
    EXPECT_EQ(rf.sampleRate, 16000u);
    EXPECT_EQ(rf.bitsPerSample, 8);
    EXPECT_EQ(rf.channels, 2);
    ApplyDecoderKind(rf, DecoderKind::Kind5);
    EXPECT_EQ(rf.outputWidth, 8);
    ApplyDecoderKind(rf, DecoderKind::Kind6);
    EXPECT_EQ(rf.outputWidth, 16);
    // A carrier has a fixed format, so this replaces the 16000 Hz stereo set from the format byte.
    ApplyDecoderKind(rf, DecoderKind::Carrier);
    EXPECT_EQ(rf.outputWidth, 8);
    EXPECT_EQ(rf.bitsPerSample, 8);
    EXPECT_EQ(rf.sampleRate, 8000u);
    EXPECT_EQ(rf.channels, 1);
}

// Applies the kind last. In the other order the format byte would overwrite the rate, width and
// channels a Carrier fixes.
RecordingFormat FormatOf(uint8_t formatByte, DecoderKind kind)
{
    RecordingFormat f;
    ApplyFormatByte(f, FormatByte{formatByte});
    ApplyDecoderKind(f, kind);
    return f;
}

TEST(RecordingPage, PageArithmeticForEveryFormat)
{
    using enum DecoderKind;
    struct Case {
        uint8_t format;
        DecoderKind kind;
        int samples;
        int64_t msOfOnePageAt8k;
    };
    // Samples are counted per channel. For 0x20 with Kind3, four bytes start the two channels and
    // 508 bytes hold 1016 codes, so 1018 / 2 = 509. At 8000 Hz that is 63.6 ms, cut to 63.
    const Case cases[] = {
        {0x08, Kind4, 256, 32},     {0x28, Kind6, 128, 16},    {0x00, Kind4, 1021, 127}, {0x20, Kind3, 509, 63},
        {0x04, Kind6, 511, 63},     {0x24, Kind4, 255, 31},    {0x00, Kind5, 1023, 127}, {0x20, Kind5, 511, 63},
        {0x04, Kind5, 512, 64},     {0x24, Kind5, 256, 32},    {0x00, Carrier, 512, 64}, {0x0C, Kind3, 256, 32},
    };
    for (const Case& c : cases) {
        for (uint8_t rateCode = 0; rateCode < 4; ++rateCode) {
            const RecordingFormat f = FormatOf(static_cast<uint8_t>(c.format | rateCode), c.kind);
            SCOPED_TRACE(testing::Message() << "format " << int(c.format | rateCode) << " kind " << int(c.kind));
            EXPECT_EQ(SamplesPerPage(f), c.samples);
            // A Carrier stays at 8000 Hz for all four rate codes, so the condition asks for the
            // rate and not for rateCode 0.
            if (f.sampleRate == 8000) {
                EXPECT_EQ(PagesToMs(1, f), c.msOfOnePageAt8k);
            }
            EXPECT_EQ(PagesToMs(3600, f), 3600 * int64_t{c.samples} * 1000 / f.sampleRate);
            // Going to milliseconds drops less than 1 ms, and coming back rounds to the nearest
            // page, so the page survives as long as half a page is longer than that. The shortest
            // page here, 128 samples at 22050 Hz, lasts 5.8 ms.
            for (int64_t n : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{7}, int64_t{1000}, int64_t{123457},
                              int64_t{4000000}, int64_t{std::numeric_limits<uint32_t>::max()}})
                EXPECT_EQ(MsToPage(PagesToMs(n, f), f), n) << n;
        }
    }
}

TEST(RecordingPage, PageArithmeticIsSixtyFourBit)
{
    const RecordingFormat f = FormatOf(0x00, DecoderKind::Kind4);
    // 2^31 ms is under 25 days; a long recording passes it without wrapping.
    const int64_t pages = 20'000'000;
    // 20,000,000 x 1021 / 8 is 2,552,500,000 ms, past the signed 32-bit limit of 2,147,483,647.
    EXPECT_EQ(PagesToMs(pages, f), pages * 1021 * 1000 / 8000);
    EXPECT_GT(PagesToMs(pages, f), int64_t{std::numeric_limits<int32_t>::max()});
    EXPECT_EQ(MsToPage(PagesToMs(pages, f), f), pages);
}

TEST(RecordingPage, MsToPageRoundsToTheNearestPage)
{
    const RecordingFormat f = FormatOf(0x08, DecoderKind::Kind4);  // 256 samples, 32 ms per page
    EXPECT_EQ(MsToPage(0, f), 0);
    // 15 ms is 120 samples, under half a page of 256; 16 ms is 128, exactly half, and rounds up.
    EXPECT_EQ(MsToPage(15, f), 0);
    EXPECT_EQ(MsToPage(16, f), 1);
    EXPECT_EQ(MsToPage(47, f), 1);
    EXPECT_EQ(MsToPage(48, f), 2);
    // One hour of 4-bit codes at 8-bit output lands on the page the time says.
    const RecordingFormat k5 = FormatOf(0x00, DecoderKind::Kind5);
    EXPECT_EQ(MsToPage(3'600'000, k5), (3'600'000 * 8 + 1023 / 2) / 1023);
}

TEST(RecordingPage, UnsupportedBitsCodesHaveNoLength)
{
    for (uint8_t code = 4; code < 8; ++code) {
        const RecordingFormat f = FormatOf(static_cast<uint8_t>(code << 2), DecoderKind::Kind4);
        EXPECT_FALSE(f.IsSupported());
        // With no samples per page both conversions give 0 instead of dividing by zero.
        EXPECT_EQ(SamplesPerPage(f), 0);
        EXPECT_EQ(PagesToMs(1000, f), 0);
        EXPECT_EQ(MsToPage(1000, f), 0);
    }
    RecordingFormat noRate = FormatOf(0x08, DecoderKind::Kind4);
    noRate.sampleRate = 0;
    EXPECT_EQ(PagesToMs(10, noRate), 0);
    EXPECT_EQ(MsToPage(10, noRate), 0);
    RecordingFormat noChannels = FormatOf(0x08, DecoderKind::Kind4);
    noChannels.channels = 0;
    EXPECT_EQ(SamplesPerPage(noChannels), 0);
}

TEST(ModelTable, RowsAndUnknownCodes)
{
    using enum DecoderKind;
    using T = ModelType;
    const ModelTable::Row expected[] = {
        {4, T::V2, Kind4},    {6, T::V2, Kind6},     {31, T::V2, Carrier},  {37, T::V3, Kind5},
        {63, T::V3, Carrier}, {69, T::T2, Kind5},    {101, T::V2U, Kind5},  {102, T::V4, Kind4},
        {103, T::V4, Kind6},  {104, T::V4, Carrier}, {133, T::V3C, Kind5},  {165, T::W2P, Kind5},
        {197, T::Q1, Kind5},  {224, T::V5, Kind5},   {225, T::V5, Carrier}, {226, T::Q2, Kind5},
    };
    ASSERT_EQ(ModelTable::Rows().size(), std::size(expected));
    int listed = 0;
    for (int code = 0; code < 256; ++code) {
        const auto m = static_cast<uint8_t>(code);
        const auto* row = std::find_if(std::begin(expected), std::end(expected), [m](const auto& r) { return r.model == m; });
        if (row == std::end(expected)) {
            // Unlisted codes still get a kind, Kind4, but they count as unsupported and bring no
            // message.
            EXPECT_EQ(ModelTable::GetModelType(m), T::Unknown) << code;
            EXPECT_EQ(ModelTable::GetDecoderKind(m), Kind4) << code;
            EXPECT_FALSE(CheckModelSupported(m).supported) << code;
            EXPECT_EQ(CheckModelSupported(m).messageId, 0u) << code;
        } else {
            ++listed;
            EXPECT_EQ(ModelTable::GetModelType(m), row->type) << code;
            EXPECT_EQ(ModelTable::GetDecoderKind(m), row->kind) << code;
            EXPECT_TRUE(CheckModelSupported(m).supported) << code;
        }
    }
    EXPECT_EQ(listed, 16);
}

TEST(ModelTable, DeviceNames)
{
    // The serial is padded to five digits, the width of the largest 16-bit value. Without a known
    // type, prefix and dash both go.
    EXPECT_EQ(FormatDeviceName(4, 123), "V2-00123");
    EXPECT_EQ(FormatDeviceName(101, 65535), "V2U-65535");
    EXPECT_EQ(FormatDeviceName(226, 7), "Q2-00007");
    EXPECT_EQ(FormatDeviceName(133, 0), "V3C-00000");
    EXPECT_EQ(FormatDeviceName(0, 42), "00042");
    EXPECT_EQ(FormatDeviceName(255, 65535), "65535");
    EXPECT_STREQ(ModelTypePrefix(static_cast<ModelType>(11)), "");
}

TEST(ModelTable, KindMustSuitTheType)
{
    using enum DecoderKind;
    using T = ModelType;
    const auto kind = [](int k) { return static_cast<DecoderKind>(k); };
    struct Case {
        ModelType type;
        DecoderKind kind;
        bool supported;
        uint32_t message;
    };
    // The outcome depends on type and kind together: Kind5 is fine for T2 but unknown for V4, and
    // a Carrier is fine for V3 but unknown for T2. An unknown type is refused without a message.
    const Case cases[] = {
        {T::V2, Kind3, true, 0},    {T::V4, Carrier, true, 0},  {T::V2, kind(2), false, ids::IDS_CODING_UNSUPPORTED},
        {T::V2, kind(0), false, ids::IDS_CODING_UNSUPPORTED}, {T::V4, Kind5, false, ids::IDS_CODING_UNKNOWN}, {T::V2, kind(7), false, ids::IDS_CODING_UNKNOWN},
        {T::T2, Kind5, true, 0},    {T::T2, Kind4, false, ids::IDS_CODING_UNSUPPORTED}, {T::T2, Carrier, false, ids::IDS_CODING_UNKNOWN},
        {T::V3, Carrier, true, 0},  {T::Q2, Kind5, true, 0},    {T::V3, Kind4, false, ids::IDS_CODING_UNSUPPORTED},
        {T::V5, Kind6, false, ids::IDS_CODING_UNKNOWN}, {T::Unknown, Kind5, false, 0}, {static_cast<T>(11), Kind5, false, 0},
    };
    for (const Case& c : cases) {
        const ModelSupport s = CheckModelSupported(c.type, c.kind);
        EXPECT_EQ(s.supported, c.supported) << int(c.type) << "/" << int(c.kind);
        EXPECT_EQ(s.messageId, c.message) << int(c.type) << "/" << int(c.kind);
    }
}

TEST(ModelTable, IsPageBad)
{
    GoodPage g;
    EXPECT_FALSE(IsPageBad(g.page));

    RecordingPage damaged = g.page;
    damaged[10] ^= 1;
    EXPECT_TRUE(IsPageBad(damaged));

    // Builds a page after change has altered the recipe or the sequence. MakePage works on the
    // altered values, so the check bytes match and only the altered field can make the page bad.
    const auto pageWith = [](auto change) {
        RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{0x08}, 4);
        uint32_t sequence = 0;
        change(recipe, sequence);
        const fixtures::Payload plain{};
        return fixtures::MakePage(recipe, sequence, plain);
    };
    EXPECT_TRUE(IsPageBad(pageWith([](RecordingRecipe& s, uint32_t&) { s.model = 5; })));
    EXPECT_TRUE(IsPageBad(pageWith([](RecordingRecipe& s, uint32_t&) { s.startTime = PackedDateTime{}; })));
    // 0x08000000 is the first sequence number refused; the next line shows that 0x07FFFFFF still
    // passes.
    EXPECT_TRUE(IsPageBad(pageWith([](RecordingRecipe&, uint32_t& q) { q = 0x08000000; })));
    EXPECT_FALSE(IsPageBad(pageWith([](RecordingRecipe&, uint32_t& q) { q = 0x07FFFFFF; })));
}

}  // namespace
}  // namespace recordings
