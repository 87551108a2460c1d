#include <unistd.h>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

namespace
{
TEST(UniqueIDGenerator, ReusedSlotsAdvanceTheirGeneration)
{
    UniqueIDGenerator generator(kMemDefault);
    const UniqueSmallID first = generator.CreateID();
    EXPECT_EQ(first.value, 0x01000001u);
    EXPECT_TRUE(generator.Exists(first));

    generator.DestroyID(first);
    EXPECT_FALSE(generator.Exists(first));
    const UniqueSmallID again = generator.CreateID();
    EXPECT_EQ(again.value, 0x02000001u);
    EXPECT_FALSE(generator.Exists(first));
    EXPECT_TRUE(generator.Exists(again));

    EXPECT_EQ(generator.CreateID().value, 0x01000002u);
    EXPECT_EQ(generator.CreatePureIndex(), 3u);
    generator.Cleanup();
}

TEST(UniqueIDGenerator, FreedSlotsComeBackLastFreedFirst)
{
    UniqueIDGenerator generator(kMemDefault);
    UniqueSmallID ids[4];
    for (UniqueSmallID& id : ids)
        id = generator.CreateID();
    generator.DestroyID(ids[1]);
    generator.DestroyPureIndex(ids[3].GetIndex());
    EXPECT_EQ(generator.CreateID().value, 0x02000004u);
    EXPECT_EQ(generator.CreateID().value, 0x02000002u);
    EXPECT_EQ(generator.CreateID().value, 0x01000005u);
    generator.Cleanup();
}

TEST(UniqueIDGenerator, GenerationWrapsAfter256Uses)
{
    UniqueIDGenerator generator(kMemDefault);
    UniqueSmallID id{};
    for (int i = 0; i < 256; ++i)
    {
        id = generator.CreateID();
        generator.DestroyID(id);
    }
    EXPECT_EQ(id.value, 0x00000001u);
    EXPECT_EQ(generator.CreateID().value, 0x01000001u);
    generator.Cleanup();
}

TEST(UniqueIDGenerator, DestroyAllAndStrangers)
{
    UniqueIDGenerator generator(kMemDefault);
    const UniqueSmallID a = generator.CreateID();
    const UniqueSmallID b = generator.CreateID();
    const UniqueSmallID c = generator.CreateID();
    generator.DestroyID(b);
    generator.DestroyAllIndices();
    EXPECT_FALSE(generator.Exists(a));
    EXPECT_FALSE(generator.Exists(c));
    // Nothing live is left, and the three slots are handed out again before a new one.
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(generator.CreateID().GetIndex(), 3u);
    EXPECT_EQ(generator.CreateID().GetIndex(), 4u);

    // Neither the reserved slot nor indices past the slots exist.
    EXPECT_FALSE(generator.Exists(UniqueSmallID{0}));
    EXPECT_FALSE(generator.Exists(UniqueSmallID{0x01000099u}));
    {
        LogCapture log;
        log.Expect(LogType_Assert, "UniqueIDGenerator: destroying an id that was never created");
        generator.DestroyID(UniqueSmallID{0x01000099u});
        generator.DestroyPureIndex(0);
    }
    EXPECT_EQ(generator.CreateID().GetIndex(), 5u);

    generator.Cleanup();
    EXPECT_FALSE(generator.Exists(a));
}

// Every index in use: one more id would alias the reserved slot, so it stops the process instead;
// the last index before that is still served and recycled correctly.
TEST(UniqueIDGeneratorDeathTest, RunningOutOfIndicesIsFatal)
{
    UniqueIDGenerator generator(kMemDefault);
    UniqueSmallID last{};
    for (uint32_t i = 1; i <= 0xFFFFFFu; ++i)
        last = generator.CreateID();
    EXPECT_EQ(last.value, 0x01FFFFFFu);
    generator.DestroyID(last);
    EXPECT_EQ(generator.CreateID().value, 0x02FFFFFFu);
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the log goes to the console
            (void)generator.CreateID();
        },
        "all 16777215 ids are in use");
    generator.Cleanup();
}
} // namespace
