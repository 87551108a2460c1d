#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DynamicBlockArray.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

class DynamicBlockArray : public ContainerTest
{
};

TEST_F(DynamicBlockArray, ElementsKeepTheirAddressesWhileTheArrayGrows)
{
    dynamic_block_array<int, 4> array(customLabel);
    std::vector<int*> addresses;
    for (int i = 0; i < 100; ++i)
        addresses.push_back(&array.push_back(i));
    ASSERT_EQ(array.size(), 100u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(&array[i], addresses[i]);
        EXPECT_EQ(array[i], i);
    }
}

TEST_F(DynamicBlockArray, AllocatesOneBlockPerBlockSizeElementsUnderItsLabel)
{
    struct Case
    {
        size_t size;
        size_t blocks;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {7, 1}, {8, 1}, {9, 2}, {24, 3}};
    for (const Case& c : cases)
    {
        {
            dynamic_block_array<double, 8> array(customLabel);
            for (size_t i = 0; i < c.size; ++i)
                array.emplace_back(static_cast<double>(i));
            const size_t table = c.blocks != 0 ? 1 : 0; // the block table is one more block
            EXPECT_EQ(manager->GetAllocCount(customLabel), c.blocks + table) << "size " << c.size;
            EXPECT_GE(manager->GetAllocatedMemory(customLabel), c.blocks * 8 * sizeof(double));
        }
        EXPECT_EQ(manager->GetAllocCount(customLabel), 0u) << "size " << c.size;
        EXPECT_EQ(manager->GetAllocatedMemory(customLabel), 0u);
    }
}

TEST_F(DynamicBlockArray, ResizeValueInitialisesAndDestroys)
{
    dynamic_block_array<Tracked, 3> array(customLabel);
    array.emplace_back(5);
    array.resize(7);
    ASSERT_EQ(array.size(), 7u);
    EXPECT_EQ(Tracked::s_Live, 7);
    EXPECT_EQ(array[0].value, 5);
    EXPECT_EQ(array[6].value, 0);

    Tracked* kept = &array[1];
    array.resize(2);
    EXPECT_EQ(Tracked::s_Live, 2);
    const Tracked* appended = &array.push_back(Tracked(9));
    EXPECT_EQ(appended, &array[2]);
    EXPECT_EQ(&array[1], kept);

    array.clear();
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(Tracked::s_Live, 0);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u);

    dynamic_block_array<void*, 64> pointers;
    pointers.resize(70);
    EXPECT_EQ(pointers[69], nullptr);
}

TEST_F(DynamicBlockArray, ElementsThatTakeALabelGetTheArrays)
{
    dynamic_block_array<core::string, 2> strings(customLabel);
    strings.emplace_back("a text much longer than the characters kept in place");
    strings.push_back(core::string("short"));
    strings.resize(3);
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(strings[i].get_memory_label().identifier, customLabel.identifier) << i;

    dynamic_block_array<TrackedWithLabel, 2> tracked(kMemUtility);
    tracked.emplace_back(3);
    tracked.resize(2);
    EXPECT_EQ(tracked[0].label.identifier, kMemUtilityId);
    EXPECT_EQ(tracked[1].label.identifier, kMemUtilityId);
}

#if !defined(NDEBUG)
TEST_F(DynamicBlockArray, OutOfRangeIndexAssertsInCheckBuilds)
{
    dynamic_block_array<int, 4> array;
    array.push_back(1);
    LogCapture log;
    log.Expect(LogType_Assert, "dynamic_block_array index out of range");
    (void)&array[1]; // inside the first block
    EXPECT_EQ(log.Count(LogType_Assert), 1u);
}
#endif
