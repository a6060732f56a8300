/*
 * Takes the recorder's listing from its raw lines to the rows shown to the user. The
 * acknowledgement supplies the recorder id and a count, entry lines supply one recording each, and
 * the end line closes the listing. MakeRecordingEntry combines a parsed entry with the start,
 * duration and size calculations, which are also tested one by one. Parsers refuse a bad line as a
 * whole, whereas the estimates answer an unusable format with zero.
 */
#include "recorder/dialect/RecordingListing.h"

#include <gtest/gtest.h>

namespace {

using namespace recorder;

// After the three-field prefix come number, rate, bits and channels, one field these tests do not
// check, then date, time and pages. The longer form appends a name and a value.
constexpr const char* kEleven = "$V2,MSG,LST,3,8000,16,1,0,20100301,120000,1000";
constexpr const char* kThirteen = "$V2,MSG,LST,4,16000,8,2,0,20100302,235959,77,WEEKEND,4096";

TEST(RecordingListingTest, ElevenAndThirteenFieldLinesAreRead) {
    ListingEntry e;
    ASSERT_TRUE(ParseListingEntry(kEleven, e));
    EXPECT_EQ(e.number, 3);
    EXPECT_EQ(e.rate, 8000);
    EXPECT_EQ(e.bits, 16);
    EXPECT_EQ(e.channels, 1);
    EXPECT_EQ(e.date, "20100301");
    EXPECT_EQ(e.time, "120000");
    EXPECT_EQ(e.pages, 1000u);
    EXPECT_EQ(e.name, "");
    // The short form has neither name nor value, so both must read as empty and zero.
    EXPECT_EQ(e.listingValue, 0u);

    // The same entry is used again, and a trailing CR must not spoil the last number.
    ASSERT_TRUE(ParseListingEntry(std::string(kThirteen) + "\r", e));
    EXPECT_EQ(e.number, 4);
    EXPECT_EQ(e.channels, 2);
    EXPECT_EQ(e.pages, 77u);
    EXPECT_EQ(e.name, "WEEKEND");
    EXPECT_EQ(e.listingValue, 4096u);

    ASSERT_TRUE(ParseListingEntry("$V2,MSG,LST,5,8000,16,1,0,20100301,120000,4294967295,"
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,1",
                                  e));
    EXPECT_EQ(e.pages, 4294967295u);
    // A name is cut to 31 characters, here 26 letters and 5 digits, instead of failing the line.
    EXPECT_EQ(e.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
}

TEST(RecordingListingTest, MalformedLinesAreRejected) {
    // Besides the field count, the ranges matter: 70000 does not fit the 16-bit rate, nor
    // 4294967296 the 32-bit page count. Date and time are measured separately, so a 7-character
    // date with a 7-character time fails although the sum is right.
    const char* bad[] = {
        "$V2,MSG,LST,3,8000,16,1,0,20100301,120000,1000,NAME",          // 12 fields
        "$V2,MSG,LST,3,8000,16,1,0,20100301,120000",                    // 10
        "$V2,MSG,LST,3,8000,16,1,0,20100301,120000,1000,N,5,extra",     // 14
        "$V2,MSG,LST,x,8000,16,1,0,20100301,120000,1000",
        "$V2,MSG,LST,-1,8000,16,1,0,20100301,120000,1000",
        "$V2,MSG,LST,3,70000,16,1,0,20100301,120000,1000",
        "$V2,MSG,LST,3,8000,1.5,1,0,20100301,120000,1000",
        "$V2,MSG,LST,3,8000,16,,0,20100301,120000,1000",
        "$V2,MSG,LST,3,8000,16,1,0,20100301,120000,4294967296",
        "$V2,MSG,LST,3,8000,16,1,0,20100301,120000,1000,NAME,abc",
        "$V2,MSG,LST,3,8000,16,1,0,2010031,120000,1000",                // 7-character date
        "$V2,MSG,LST,3,8000,16,1,0,2010031,1200000,1000",
        "$V2,MSG,LST,3,8000,16,1,0,20100301,12000,1000",
        "",
        ",,,,,,,,,,",
    };
    for (const char* line : bad) {
        ListingEntry e;
        EXPECT_FALSE(ParseListingEntry(line, e)) << line;
    }
}

TEST(RecordingListingTest, OnlyTheEndLineEndsTheListing) {
    EXPECT_TRUE(IsListingEnd("$V2,MSG,LST,END"));
    EXPECT_TRUE(IsListingEnd("$V2,MSG,LST,END\r"));
    EXPECT_FALSE(IsListingEnd(kThirteen));
    // Here END is the name of a recording. Searching the line for the word would cut the listing
    // short.
    EXPECT_FALSE(IsListingEnd("$V2,MSG,LST,3,8000,16,1,0,20100301,120000,1000,END,5"));
    EXPECT_FALSE(IsListingEnd("$V2,MSG,LST,ENDING"));
    EXPECT_FALSE(IsListingEnd("$V2,ACK,LST,END"));
    EXPECT_FALSE(IsListingEnd("END"));
}

TEST(RecordingListingTest, AcknowledgementGivesASafeIdAndTheCount) {
    // An id without a family prefix gets "V2-" in front. Dots and slashes become underscores, one
    // for one, so "../../x" turns into six of them and an x. A count that is not a 16-bit number
    // reads as 0 but keeps the id, while a missing count field loses the id too.
    const struct { const char* line; const char* id; uint16_t count; } cases[] = {
        {"$V2,ACK,LST,V3-0123,5", "V3-0123", 5},
        {"$V2,ACK,LST,A123,2\r", "V2-A123", 2},
        {"$V2,ACK,LST,V3-1,lots", "V3-1", 0},
        {"$V2,ACK,LST,V3-1,70000", "V3-1", 0},
        {"$V2,ACK,LST,V3-1", "", 0},
        {"$V2,ACK,LST", "", 0},
        {"$V2,ACK,LST,../../x,2", "V2-______x", 2},
        {"$V2,ACK,LST,V3-1/../2,1", "V3-1____2", 1},
        {"$V2,ACK,LST,..,1", "V2-__", 1},
    };
    for (const auto& c : cases) {
        const ListAck ack = ParseListAck(c.line);
        EXPECT_EQ(ack.recorderId, c.id) << c.line;
        EXPECT_EQ(ack.count, c.count) << c.line;
    }
}

TEST(RecordingListingTest, WavBitsFollowTheRecorderId) {
    // V3 and T2 recorders get 8-bit WAV files, V2 and V5 recorders 16-bit ones.
    EXPECT_EQ(WavBitsForRecorder("V3-1"), 8);
    EXPECT_EQ(WavBitsForRecorder("T2-1"), 8);
    EXPECT_EQ(WavBitsForRecorder("V2-1"), 16);
    EXPECT_EQ(WavBitsForRecorder("V5-1"), 16);
}

TEST(RecordingListingTest, StartIsReadWithZeroMonthAndDayAsOneAndNothingBefore1899) {
    DateTime t;
    ASSERT_TRUE(ParseListingStart("20100301", "120005", t));
    EXPECT_EQ(t, DateTime(2010, 3, 1, 12, 0, 5));
    // The trailing space belongs to the format.
    EXPECT_EQ(FormatListingStart(t), "Mon, 01 Mar 2010, 12:00:05 ");
    ASSERT_TRUE(ParseListingStart("20100000", "000000", t));
    EXPECT_EQ(t, DateTime(2010, 1, 1));
    // 30 December 1899 is the earliest day accepted. The second before it is the first case
    // refused below.
    ASSERT_TRUE(ParseListingStart("18991230", "000000", t));
    EXPECT_EQ(FormatListingStart(t), "Sat, 30 Dec 1899, 00:00:00 ");
    for (auto [date, time] : {std::pair{"18991229", "235959"}, {"18000101", "000000"}, {"20101301", "000000"},
                              {"20100230", "000000"}, {"20100301", "246000"}, {"2010a301", "000000"},
                              {"20100301", "12 000"}, {"00500101", "000000"}, {"2010031", "000000"}})
        EXPECT_FALSE(ParseListingStart(date, time, t)) << date << " " << time;
}

TEST(RecordingListingTest, RecordingTimeFromPagesRateBitsAndFamily) {
    // Seconds are pages * samples per page / rate, cut to whole seconds, while the text rounds to
    // the nearest. 1000 pages of 511 samples at 8000 Hz last 63.875 s: the number is 63 and the
    // text says 64. A zero rate or channel count, or bits of zero or less, must give zero and not
    // a division error.
    const struct {
        unsigned pages, rate;
        short bits, channels;
        int family;
        int64_t seconds;
        const char* text;
    } cases[] = {
        {1000, 8000, 16, 1, FamilyV2, 32, "0:00:32"},        // 256 samples a page
        {1000, 8000, 8, 1, FamilyV2, 63, "0:01:04"},         // 511 samples: 63.875 s
        {1000, 8000, 8, 1, FamilyV3, 64, "0:01:04"},         // 512 samples
        {1000, 8000, 16, 2, FamilyV2, 16, "0:00:16"},        // 128 a channel
        {1000, 8000, 8, 2, FamilyV2, 31, "0:00:32"},         // 255 a channel: 31.875 s
        {1000, 8000, 4, 1, FamilyV3, 127, "0:02:08"},        // 1023 samples: 127.875 s
        {1000000, 8000, 16, 1, FamilyV4, 32000, "8:53:20"},
        {1000, 0, 16, 1, FamilyV2, 0, "0:00:00"},
        {1000, 8000, 0, 1, FamilyV2, 0, "0:00:00"},
        {1000, 8000, 16, 0, FamilyV2, 0, "0:00:00"},
        {1000, 8000, -1, 1, FamilyV2, 0, "0:00:00"},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that a result of 0 proves the function wrote it.
        int64_t seconds = -1;
        EXPECT_EQ(EstimateRecordingTime(&seconds, c.pages, c.rate, c.bits, c.channels, c.family), c.text)
            << c.pages << " " << c.bits << " " << c.channels;
        EXPECT_EQ(seconds, c.seconds) << c.pages << " " << c.bits << " " << c.channels;
    }
    // The seconds may be left out by passing null. 10 * 256 / 8000 is 0.32 s, which rounds down to
    // zero.
    EXPECT_EQ(EstimateRecordingTime(nullptr, 10, 8000, 16, 1, FamilyV2), "0:00:00");
}

TEST(RecordingListingTest, WavAndIx2SizeEstimates) {
    // Samples per page, bytes per sample, pages, and 32 bytes on top.
    EXPECT_EQ(EstimateWavSize(1000, 8000, 16, 16, 1), 256 * 2 * 1000 + 32);
    EXPECT_EQ(EstimateWavSize(1000, 8000, 8, 8, 1), 511 * 1000 + 32);
    // The recorded 8 bits set the 511 samples per page, and the 16 bits of the WAV file set the
    // two bytes for each of them.
    EXPECT_EQ(EstimateWavSize(1000, 8000, 8, 16, 1), 511 * 2 * 1000 + 32);
    EXPECT_EQ(EstimateWavSize(1000, 8000, 16, 16, 2), 128 * 2 * 2 * 1000 + 32);
    EXPECT_EQ(EstimateWavSize(1000, 8000, 8, 8, 2), 255 * 2 * 1000 + 32);
    EXPECT_EQ(EstimateWavSize(1000, 0, 16, 16, 1), 0);
    EXPECT_EQ(EstimateWavSize(1000, 8000, 0, 16, 1), 0);
    EXPECT_EQ(EstimateWavSize(1000, 8000, 16, 16, 0), 0);
    // An absurd channel count must not drive the size below zero.
    EXPECT_GE(EstimateWavSize(1000, 8000, 8, 16, 65535), 0);
    EXPECT_EQ(Ix2SizeOfPages(0), 1712);
    EXPECT_EQ(Ix2SizeOfPages(1000), 529712);
    // The highest 32-bit page count needs 64-bit arithmetic: 528 bytes a page plus 1712 once.
    EXPECT_EQ(Ix2SizeOfPages(4294967295LL), 4294967295LL * 528 + 1712);
    EXPECT_EQ(FormatMegabytes(529712), "0.5");
    EXPECT_EQ(FormatMegabytes(0), "0.0");
    EXPECT_EQ(DownloadedPercent(500, 1000), 50);
    EXPECT_EQ(DownloadedPercent(1000, 1000), 100);
    // A total of zero pages gives 0 percent instead of dividing by it.
    EXPECT_EQ(DownloadedPercent(5, 0), 0);
}

TEST(RecordingListingTest, FilePrefixLosesEveryForbiddenCharacter) {
    std::string p = "Site?7";
    EXPECT_TRUE(FilterFilePrefix(p));
    EXPECT_EQ(p, "Site7");
    // Eleven forbidden characters, the caret and the tab among them, stand between the letters a
    // to l. The return value tells whether the text was changed.
    p = "a??b/c\\d*e:f|g\"h>i<j^k\tl";
    EXPECT_TRUE(FilterFilePrefix(p));
    EXPECT_EQ(p, "abcdefghijkl");
    p = "Default";
    EXPECT_FALSE(FilterFilePrefix(p));
    EXPECT_EQ(p, "Default");
}

}  // namespace

namespace recorder {
namespace {

// Builds an entry as the parser would leave it for the short form, with a fixed time of noon and
// no name.
ListingEntry Listed(uint16_t number, uint16_t rate, uint16_t bits, uint16_t channels, std::string date, uint32_t pages) {
    ListingEntry e;
    e.number = number;
    e.rate = rate;
    e.bits = bits;
    e.channels = channels;
    e.date = std::move(date);
    e.time = "120000";
    e.pages = pages;
    return e;
}

TEST(RecordingListingTest, ListedRecordingBecomesARowEntry) {
    RecordingEntry row;
    // The 16 is the WAV sample size and is separate from the recorded bits in the entry. They
    // agree here, so the size is 256 * 2 * 1000 + 32 = 512032.
    ASSERT_TRUE(MakeRecordingEntry(Listed(3, 8000, 16, 1, "20100301", 1000), 16, FamilyV2, row));
    EXPECT_EQ(row.number, 3u);
    EXPECT_EQ(row.startText, "Mon, 01 Mar 2010, 12:00:00 ");
    EXPECT_EQ(row.durationText, "0:00:32");
    EXPECT_EQ(row.durationSeconds, 32);
    EXPECT_EQ(row.pages, 1000);
    EXPECT_EQ(row.ix2Size, 1000 * 528 + 1712);
    EXPECT_EQ(row.wavSize, 512032);
    EXPECT_FALSE(row.formatMissing);

    // Rate, bits and channels of zero do not cost the recording its row. It is flagged as lacking
    // a format and shows a duration of zero.
    ListingEntry named = Listed(4, 0, 0, 0, "20100302", 10);
    named.name = "WEEKEND";
    named.listingValue = 777;
    ASSERT_TRUE(MakeRecordingEntry(named, 16, FamilyV2, row));
    EXPECT_TRUE(row.formatMissing);
    EXPECT_STREQ(row.name, "WEEKEND");
    EXPECT_EQ(row.listingValue, 777);
    EXPECT_EQ(row.durationText, "0:00:00");
}

TEST(RecordingListingTest, StartBefore1899OrNoDateGivesNoRow) {
    RecordingEntry row;
    // A real date that is too early and a date that cannot be read are refused alike.
    EXPECT_FALSE(MakeRecordingEntry(Listed(2, 8000, 16, 1, "18000101", 10), 16, FamilyV2, row));
    EXPECT_FALSE(MakeRecordingEntry(Listed(3, 8000, 16, 1, "2010a301", 10), 16, FamilyV2, row));
}

}  // namespace
}  // namespace recorder
