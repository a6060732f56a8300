#include "recorder/dialect/FormatProgress.h"

#include <gtest/gtest.h>

#include "common/TextHelpers.h"

namespace {

using recorder::FormatProgress;
using recorder::FormatProgressView;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    SplitString(f, line, ',');
    return f;
}

TEST(FormatProgress, ShortFormTakesThePowerOfTwoAboveTheFirstCount) {
    FormatProgress p;
    p.Start(1000);
    FormatProgressView v;
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,3000"), 1000, v));
    EXPECT_TRUE(v.passChanged);
    EXPECT_EQ(v.pass, 1);
    EXPECT_EQ(v.passes, 1);
    EXPECT_TRUE(v.rangeChanged);
    EXPECT_EQ(v.range, 4096u);
    EXPECT_EQ(v.position, 1096u);
    // 1096 blocks in 0 ms: an estimate of 0.
    EXPECT_TRUE(v.estimateKnown);
    EXPECT_EQ(v.estimate, 0.0);

    // 2096 done after 36,000 ms, 2000 left: 36000 / 2096 * 2000 / 36000.
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,2000"), 37000, v));
    EXPECT_FALSE(v.rangeChanged);
    EXPECT_FALSE(v.passChanged);
    EXPECT_EQ(v.position, 2096u);
    EXPECT_NEAR(v.estimate, 2000.0 / 2096.0, 1e-9);
    EXPECT_EQ(recorder::FormatEstimateText(v.estimate), "1");
}

TEST(FormatProgress, NoDivisionByZeroAndNoShortTotal) {
    struct Case { const char* first; uint32_t total, position; bool known; } cases[] = {
        // A power of two: nothing done yet, no estimate.
        {"$V2,MSG,CHK,POS,4096", 4096, 0, false},
        {"$V2,MSG,CHK,POS,0", 1, 1, true},
        {"$V2,MSG,CHK,POS,1", 1, 0, false},
        // Beyond 16 bits: the total keeps its size.
        {"$V2,MSG,CHK,POS,40000", 65536, 25536, true},
        {"$V2,MSG,CHK,POS,3000000000", 4294967295u, 1294967295u, true},
    };
    for (const auto& c : cases) {
        FormatProgress p;
        p.Start(0);
        FormatProgressView v;
        ASSERT_TRUE(p.OnPosition(Fields(c.first), 500, v)) << c.first;
        EXPECT_EQ(v.range, c.total) << c.first;
        EXPECT_EQ(v.position, c.position) << c.first;
        EXPECT_EQ(v.estimateKnown, c.known) << c.first;
    }
    // More left than the total: the bar stays at its start.
    FormatProgress p;
    p.Start(0);
    FormatProgressView v;
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,100"), 0, v));
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,500"), 10, v));
    EXPECT_EQ(v.position, 0u);
    EXPECT_FALSE(v.estimateKnown);
    for (const char* bad : {"$V2,MSG,CHK,POS", "$V2,MSG,CHK,POS,x", "$V2,MSG,CHK,POS,-5", "$V2,MSG,CHK,POS,1,2,x,8"})
        EXPECT_FALSE(p.OnPosition(Fields(bad), 20, v)) << bad;
}

TEST(FormatProgress, LongFormResetsTheEstimateOnEachPass) {
    FormatProgress p;
    p.Start(0);
    FormatProgressView v;
    // A first pass numbered 0 is a new pass too.
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,0,2,0,8192"), 100, v));
    EXPECT_TRUE(v.passChanged);
    EXPECT_EQ(v.pass, 0);
    EXPECT_EQ(v.passes, 2);
    EXPECT_EQ(v.range, 8192u);
    EXPECT_TRUE(v.timeChanged);
    EXPECT_FALSE(v.estimateKnown);
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,0,2,0,8192"), 200, v));
    EXPECT_FALSE(v.estimateKnown);  // nothing done: no division by zero
    // 4096 of 8192 after 3,600,000 ms: as long again, 100 hundredths of an hour.
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,0,2,4096,8192"), 3600100, v));
    EXPECT_FALSE(v.passChanged);
    EXPECT_EQ(v.position, 4096u);
    EXPECT_NEAR(v.estimate, 100.0, 1e-9);
    // The next pass: its own start, its own total.
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,1,2,10,100000"), 3700000, v));
    EXPECT_TRUE(v.passChanged);
    EXPECT_EQ(v.pass, 1);
    EXPECT_EQ(v.range, 100000u);
    EXPECT_EQ(v.position, 10u);
    EXPECT_FALSE(v.estimateKnown);
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,1,2,50000,100000"), 3700000 + 36000, v));
    EXPECT_NEAR(v.estimate, 1.0, 1e-9);
    // Seven fields: the position only.
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,5,9,60000"), 3800000, v));
    EXPECT_FALSE(v.passChanged);
    EXPECT_FALSE(v.rangeChanged);
    EXPECT_FALSE(v.timeChanged);
    EXPECT_EQ(v.position, 60000u);
    EXPECT_EQ(p.Pass(), 1);
}

TEST(FormatProgress, ElapsedTimeSurvivesTheTickCountWrapping) {
    FormatProgress p;
    p.Start(0xFFFFFF00u);
    FormatProgressView v;
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,1,1,0,100"), 0xFFFFFF00u, v));
    // Half done 36,000 ms later, the tick count having wrapped meanwhile.
    const uint32_t later = 0xFFFFFF00u + 36000u;
    ASSERT_LT(later, 0xFFFFFF00u);
    ASSERT_TRUE(p.OnPosition(Fields("$V2,MSG,CHK,POS,1,1,50,100"), later, v));
    EXPECT_NEAR(v.estimate, 1.0, 1e-9);
}

}  // namespace
