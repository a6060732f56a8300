/*
 * Pins how sample rates, bit depths and channel counts become zero-based list indexes, and that a
 * rate or depth without an index comes back unchanged: 44100 gives 44100, 12 gives 12.
 */
#include "recorder/dialogs/ProfileIndex.h"

#include <gtest/gtest.h>

TEST(ProfileIndex, MapsKnownFormatsAndPassesOthersThrough) {
    EXPECT_EQ(recorder::SampleRateToIndex(8000), 0);
    EXPECT_EQ(recorder::SampleRateToIndex(11025), 1);
    EXPECT_EQ(recorder::SampleRateToIndex(16000), 2);
    EXPECT_EQ(recorder::SampleRateToIndex(22050), 3);
    EXPECT_EQ(recorder::SampleRateToIndex(44100), 44100);
    EXPECT_EQ(recorder::BitsToIndex(4), 0);
    EXPECT_EQ(recorder::BitsToIndex(8), 1);
    EXPECT_EQ(recorder::BitsToIndex(16), 2);
    EXPECT_EQ(recorder::BitsToIndex(12), 12);
    EXPECT_EQ(recorder::ChannelsToIndex(1), 0);
    EXPECT_EQ(recorder::ChannelsToIndex(2), 1);
}
