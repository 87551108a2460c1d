#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>
#include <xxhash.h>

#include "Runtime/Serialize/RefIdTimeSource.h"

namespace
{
RefIdClockReading s_RefIdTestClock;
int s_RefIdTestClockReads = 0;

RefIdClockReading ReadRefIdTestClock()
{
    ++s_RefIdTestClockReads;
    return s_RefIdTestClock;
}

class RefIdTimeSourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_RefIdTestClock = {2016, 3, 7, 17, 5, 28};
        s_RefIdTestClockReads = 0;
    }

    // The fixed-part hash of the date text with the seed given relative to the first one.
    static uint64_t Hash(const char* date, int seedStep)
    {
        return XXH32(date, std::strlen(date), static_cast<uint32_t>(RefIdTimeSource::kFirstSeed + seedStep)) & 0x7FFFFF;
    }
    static int64_t IdAt(uint64_t hash, const RefIdClockReading& at)
    {
        const uint64_t second = at.day * 86400 + at.hour * 3600 + at.minute * 60 + at.second;
        return static_cast<int64_t>((hash << 40) | (second << 18));
    }
    // Takes ids up to the next reading of the clock.
    static void TakeIdsUntilTheNextReading(RefIdTimeSource& source, int64_t& last)
    {
        for (int i = 1; i < RefIdTimeSource::kIdsPerClockReading; ++i)
        {
            const int64_t id = source.NewRefId();
            ASSERT_EQ(id, last + 1);
            last = id;
        }
    }

    RefIdTimeSource source{&ReadRefIdTestClock};
};

TEST_F(RefIdTimeSourceTest, FixedPartsHashTheDateTextWithASeedThatCountsOnePerHash)
{
    // XXH32("2016-3-7") & 0x7FFFFF with the first seed and the two after it.
    EXPECT_EQ(source.GenerateFixedPart(2016, 3, 7), int64_t(585229) << 40);
    EXPECT_EQ(source.GenerateFixedPart(2016, 3, 7), int64_t(2986848) << 40);
    EXPECT_EQ(source.GenerateFixedPart(2016, 4, 2), int64_t(Hash("2016-4-2", 2)) << 40);
}

TEST_F(RefIdTimeSourceTest, AHashBelowNineIsTakenAgainWithTheNextSeed)
{
    // With this seed "2016-3-7" hashes to 6, with the next one to 6318399.
    constexpr int32_t kSeedOfASmallHash = 0x1ED720AB;
    ASSERT_EQ(XXH32("2016-3-7", 8, kSeedOfASmallHash) & 0x7FFFFF, 6u);
    RefIdTimeSource small(&ReadRefIdTestClock, kSeedOfASmallHash);
    EXPECT_EQ(small.GenerateFixedPart(2016, 3, 7), int64_t(6318399) << 40);
    EXPECT_EQ(small.GenerateFixedPart(2016, 3, 7), int64_t(XXH32("2016-3-7", 8, kSeedOfASmallHash + 2) & 0x7FFFFF)
                                                       << 40);
}

TEST_F(RefIdTimeSourceTest, TheFirstIdIsTheFixedPartWithTheSecondOfTheMonthThenIdsCount)
{
    const int64_t first = source.NewRefId();
    EXPECT_EQ(first, IdAt(585229, s_RefIdTestClock));
    EXPECT_EQ(source.NewRefId(), first + 1);
    EXPECT_EQ(source.NewRefId(), first + 2);
    EXPECT_EQ(s_RefIdTestClockReads, 1);
}

TEST_F(RefIdTimeSourceTest, TheClockIsReadOnceEvery1024IdsAndTheMonthsFixedPartIsKept)
{
    int64_t last = source.NewRefId();
    TakeIdsUntilTheNextReading(source, last);
    EXPECT_EQ(s_RefIdTestClockReads, 1);
    s_RefIdTestClock.second += 1;
    EXPECT_EQ(source.NewRefId(), IdAt(585229, s_RefIdTestClock));
    EXPECT_EQ(s_RefIdTestClockReads, 2);
    // The month's fixed part took one hash: the next one is made with the second seed.
    EXPECT_EQ(source.GenerateFixedPart(2016, 3, 7), int64_t(Hash("2016-3-7", 1)) << 40);
}

TEST_F(RefIdTimeSourceTest, AReadingBehindTheNextIdLeavesTheIdsCounting)
{
    int64_t last = source.NewRefId();
    TakeIdsUntilTheNextReading(source, last);
    // A reading earlier in the month, then the first reading's time again: both are behind the ids.
    s_RefIdTestClock.day = 2;
    EXPECT_EQ(source.NewRefId(), last + 1);
    ++last;
    TakeIdsUntilTheNextReading(source, last);
    s_RefIdTestClock = {2016, 3, 7, 17, 5, 28};
    EXPECT_EQ(source.NewRefId(), last + 1);
    EXPECT_EQ(s_RefIdTestClockReads, 3);
}

TEST_F(RefIdTimeSourceTest, ANewMonthsFixedPartIsAdoptedWhenItMovesTheIdsForward)
{
    int64_t last = source.NewRefId();
    TakeIdsUntilTheNextReading(source, last);
    s_RefIdTestClock = {2016, 4, 1, 0, 0, 0};
    ASSERT_GT(Hash("2016-4-1", 1), 585229u);
    const int64_t april = source.NewRefId();
    EXPECT_EQ(april, IdAt(Hash("2016-4-1", 1), s_RefIdTestClock));
    last = april;
    TakeIdsUntilTheNextReading(source, last);
    // April's part is kept: the next hash takes the third seed.
    EXPECT_EQ(source.NewRefId(), last + 1);
    EXPECT_EQ(source.GenerateFixedPart(2016, 4, 1), int64_t(Hash("2016-4-1", 2)) << 40);
}

TEST_F(RefIdTimeSourceTest, ANewMonthsSmallerFixedPartIsHashedAgainAtEveryReadingUntilOneIsAhead)
{
    s_RefIdTestClock = {2016, 2, 29, 12, 0, 0};
    ASSERT_EQ(Hash("2016-2-29", 0), 8016525u);
    int64_t last = source.NewRefId();
    EXPECT_EQ(last, IdAt(8016525, s_RefIdTestClock));
    TakeIdsUntilTheNextReading(source, last);
    // March's parts with the second and third seeds are both below February's.
    ASSERT_LT(Hash("2016-3-7", 1), 8016525u);
    ASSERT_LT(Hash("2016-3-7", 2), 8016525u);
    s_RefIdTestClock = {2016, 3, 7, 17, 5, 28};
    EXPECT_EQ(source.NewRefId(), last + 1);
    ++last;
    TakeIdsUntilTheNextReading(source, last);
    EXPECT_EQ(source.NewRefId(), last + 1);
    EXPECT_EQ(source.GenerateFixedPart(2016, 3, 7), int64_t(Hash("2016-3-7", 3)) << 40);
}
} // namespace
