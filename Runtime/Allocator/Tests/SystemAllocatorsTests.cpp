#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "External/platkit/SystemHeap.h"
#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/OxlenDefaultAllocator.h"

using namespace OxlenClassic;

TEST(SystemHeap, SizeQueryKnowsOnlyItsOwnLiveBlocks)
{
    void* block = SystemHeap_Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(SystemHeap_GetSize(block), 100u);
    int onTheStack = 0;
    EXPECT_EQ(SystemHeap_GetSize(&onTheStack), 0u);
    EXPECT_EQ(SystemHeap_GetSize(static_cast<char*>(block) + 16), 0u);
    void* grown = SystemHeap_Reallocate(block, 100000);
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(SystemHeap_GetSize(grown), 100000u);
    SystemHeap_Free(grown);
    EXPECT_EQ(SystemHeap_GetSize(grown), 0u);
    SystemHeap_Free(&onTheStack); // not a block of this heap: ignored
}

TEST(SystemHeap, RegistryMatchesReferenceOnRandomSequences)
{
    std::mt19937 random(1234);
    std::vector<void*> live;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 3 != 0)
        {
            live.push_back(SystemHeap_Allocate(1 + random() % 300, random() % 2 ? 16 : 8));
        }
        else
        {
            const size_t index = random() % live.size();
            SystemHeap_Free(live[index]);
            live[index] = live.back();
            live.pop_back();
        }
        if (step % 1000 == 0)
        {
            for (void* block : live)
                ASSERT_NE(SystemHeap_GetSize(block), 0u);
        }
    }
    for (void* block : live)
        SystemHeap_Free(block);
    for (void* block : live)
        EXPECT_EQ(SystemHeap_GetSize(block), 0u);
}

TEST(IphoneNewLabelAllocator, ContainsOnlyItsBlocks)
{
    IphoneNewLabelAllocator allocator;
    void* block = allocator.Allocate(64, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_TRUE(allocator.Contains(block));
    int onTheStack = 0;
    EXPECT_FALSE(allocator.Contains(&onTheStack));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_FALSE(allocator.TryDeallocate(&onTheStack));
    EXPECT_EQ(allocator.GetProfilerHeader(block), nullptr);
    memset(block, 7, 64);
    void* grown = allocator.Reallocate(block, 1000, 32);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[63], 7);
    EXPECT_TRUE(allocator.TryDeallocate(grown));
    EXPECT_FALSE(allocator.Contains(grown));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

namespace
{
using DefaultAllocator = OxlenDefaultAllocator<LowLevelAllocator>;
} // namespace

TEST(OxlenDefaultAllocator, AlignedBlockHasValidHeaderAndExactOwnership)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    void* block = allocator.Allocate(100, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_TRUE(allocator.ValidateIntegrity(block));
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(block) + 16));
    EXPECT_EQ(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(allocator.GetProfilerHeader(block), static_cast<char*>(block) - 8);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100u);
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 100u);
}

TEST(OxlenDefaultAllocator, ReallocateKeepsContentsAcrossAlignments)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    const int alignments[] = {16, 64, 256, 16, 4096, 32, 16};
    void* block = allocator.Allocate(300, 256);
    for (int i = 0; i < 300; ++i)
        static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(i);
    size_t size = 300;
    for (int alignment : alignments)
    {
        SCOPED_TRACE(alignment);
        const size_t newSize = size == 300 ? 200 : 300;
        block = allocator.Reallocate(block, newSize, alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
        EXPECT_TRUE(allocator.ValidateIntegrity(block));
        for (size_t i = 0; i < 200; ++i)
            ASSERT_EQ(static_cast<unsigned char*>(block)[i], static_cast<unsigned char>(i)) << i;
        for (size_t i = 200; i < newSize; ++i)
            static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(i);
        size = newSize;
    }
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}

TEST(OxlenDefaultAllocator, MatchesReferenceModelOnRandomSequences)
{
    DefaultAllocator allocator("TEST_DEFAULT");
    std::mt19937 random(99);
    std::map<void*, size_t> reference;
    std::vector<void*> order;
    for (int step = 0; step < 5000; ++step)
    {
        if (order.empty() || random() % 5 < 3)
        {
            const size_t size = 1 + random() % 2000;
            void* block = allocator.Allocate(size, 16 << (random() % 4));
            ASSERT_NE(block, nullptr);
            ASSERT_TRUE(reference.emplace(block, size).second);
            order.push_back(block);
        }
        else
        {
            const size_t index = random() % order.size();
            void* block = order[index];
            ASSERT_TRUE(allocator.Contains(block));
            ASSERT_EQ(allocator.GetPtrSize(block), reference[block]);
            allocator.Deallocate(block);
            reference.erase(block);
            order[index] = order.back();
            order.pop_back();
        }
    }
    size_t total = 0;
    for (auto& [block, size] : reference)
        total += size;
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), total);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), reference.size());

    size_t walkedBlocks = 0;
    static size_t s_Blocks;
    s_Blocks = 0;
    allocator.WalkAllocations(
        [](void*, size_t, void* const*, size_t, const BaseAllocator::AllocationReportingData& data)
        {
            if (data.profilerHeader != nullptr)
                ++s_Blocks;
        },
        nullptr, nullptr);
    walkedBlocks = s_Blocks;
    EXPECT_EQ(walkedBlocks, reference.size());

    for (void* block : order)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
}
