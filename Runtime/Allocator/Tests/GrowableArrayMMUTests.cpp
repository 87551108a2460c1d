// The reserve-once array: growth commits pages in place, shrinking decommits them.
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Allocator/GrowableArrayMMU.h"

namespace
{
struct Record
{
    uint64_t words[4];
};

TEST(GrowableArrayMMU, GrowsInPlaceWithZeroedElementsAndKeepsItsContents)
{
    GrowableArrayMMU<Record> array(100, 100000);
    ASSERT_EQ(array.size(), 100u);
    Record* const data = array.data();
    ASSERT_NE(data, nullptr);
    for (size_t i = 0; i < 100; ++i)
        array[i].words[0] = i + 1;

    ASSERT_TRUE(array.resize(50000));
    EXPECT_EQ(array.data(), data);
    EXPECT_EQ(array.size(), 50000u);
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(array[i].words[0], i + 1);
    for (size_t i = 100; i < 50000; ++i)
        ASSERT_EQ(array[i].words[3], 0u) << i;
    array[49999].words[3] = 7;
    EXPECT_EQ(array[49999].words[3], 7u);
}

TEST(GrowableArrayMMU, ResizeBeyondTheMaximumIsRefused)
{
    GrowableArrayMMU<uint64_t> array(16, 1024);
    EXPECT_FALSE(array.resize(1025));
    EXPECT_EQ(array.size(), 16u);
    EXPECT_TRUE(array.resize(1024));
    EXPECT_EQ(array.size(), 1024u);
}

TEST(GrowableArrayMMUDeathTest, ShrinkingDecommitsThePagesPastTheNewLength)
{
    GrowableArrayMMU<uint64_t> array(65536, 65536);
    array[65535] = 1;
    ASSERT_TRUE(array.resize(16));
    array[0] = 2;
    EXPECT_DEATH({ *static_cast<volatile uint64_t*>(&array[65535]) = 3; }, "");
}
} // namespace
