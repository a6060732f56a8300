/*
 * Checks the ring's capacity and byte order through its return values and count: a call that
 * cannot be met in full fails and leaves the count alone.
 */
#include "recordings/RingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace recordings {
namespace {

TEST(RingBufferTest, HoldsOneByteLessThanItsSize)
{
    CRingBuffer ring;
    ASSERT_TRUE(ring.Init(18000));
    std::vector<uint8_t> block(17999, 1);
    // block holds only 17999 bytes, so the refusal has to come before anything is copied.
    EXPECT_FALSE(ring.Write(block.data(), 18000 - 0));  // exactly the free space
    EXPECT_EQ(0u, ring.GetCount());
    EXPECT_TRUE(ring.Write(block.data(), 17999));
    EXPECT_EQ(17999u, ring.GetCount());
    EXPECT_FALSE(ring.Write(block.data(), 1));
    ring.Clear();
    EXPECT_EQ(0u, ring.GetCount());
}

TEST(RingBufferTest, WrapsAroundAndRefusesShortReads)
{
    CRingBuffer ring;
    ASSERT_TRUE(ring.Init(10));
    uint8_t in[9];
    std::iota(in, in + 9, 1);
    uint8_t out[9] = {};
    ASSERT_TRUE(ring.Write(in, 7));
    ASSERT_TRUE(ring.Skip(5));
    // Two bytes remain from the first write, and 2 + 7 fills the 9 usable places: three bytes go
    // to indexes 7 to 9, four to the front.
    ASSERT_TRUE(ring.Write(in, 7));  // runs over the end of the array
    EXPECT_EQ(9u, ring.GetCount());
    EXPECT_FALSE(ring.Read(out, 10));
    EXPECT_FALSE(ring.Skip(10));
    EXPECT_EQ(9u, ring.GetCount());
    ASSERT_TRUE(ring.Read(out, 9));
    const uint8_t expected[9] = {6, 7, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(0, std::memcmp(expected, out, 9));
    EXPECT_EQ(0u, ring.GetCount());

    // Without Init nothing can be written or read, yet reading zero bytes succeeds.
    CRingBuffer none;
    EXPECT_FALSE(none.Write(in, 1));
    EXPECT_FALSE(none.Read(out, 1));
    EXPECT_TRUE(none.Read(out, 0));
}

}  // namespace
}  // namespace recordings
