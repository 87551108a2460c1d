#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/TlsfHeap.h"
#include "Runtime/Scripting/NatrunMemoryWrapper.h"

namespace
{
constexpr size_t kPool = NatrunMemoryWrapper::kPoolSize;

void FillPattern(void* block, size_t size, unsigned seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

bool HasPattern(const void* block, size_t size, unsigned seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    }
    return true;
}

bool IsAligned(const void* block, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}

TEST(NatrunMemoryWrapper, StartsWithOnePoolAndReleasesEveryEmptyOne)
{
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    EXPECT_EQ(wrapper.GetPoolCount(), 1u);
    EXPECT_EQ(wrapper.GetReservedBytes(), tlsf_size() + kPool);

    std::vector<void*> blocks;
    for (size_t size = 8; size < 8 + 1000; ++size)
    {
        void* block = wrapper.AllocateAligned(size + (size % 24), 16);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(IsAligned(block, 16));
        blocks.push_back(block);
    }
    EXPECT_EQ(wrapper.GetLargeBytes(), 0u);
    EXPECT_GT(wrapper.GetPoolCount(), 10u);
    EXPECT_EQ(wrapper.GetReservedBytes(), tlsf_size() + wrapper.GetPoolCount() * kPool);
    for (void* block : blocks)
        wrapper.Deallocate(block);
    EXPECT_EQ(wrapper.GetPoolCount(), 0u);
    EXPECT_EQ(wrapper.GetReservedBytes(), tlsf_size());
    EXPECT_EQ(wrapper.GetAllocatedMemory(), tlsf_size());

    // With no pool left the next small block brings one back.
    void* again = wrapper.AllocateAligned(32, 16);
    EXPECT_EQ(wrapper.GetPoolCount(), 1u);
    wrapper.Deallocate(again);
}

TEST(NatrunMemoryWrapper, ZeroSizesAndSmallAlignmentsStillGiveUsableBlocks)
{
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    for (size_t alignment : {size_t(0), size_t(4), size_t(16)})
    {
        void* first = wrapper.AllocateAligned(0, alignment);
        void* second = wrapper.AllocateAligned(0, alignment);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_TRUE(IsAligned(first, 16));
        *static_cast<char*>(first) = 1;
        wrapper.Deallocate(first);
        wrapper.Deallocate(second);
    }
    void* allocated = wrapper.AlignedRealloc(nullptr, 16, 4);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(wrapper.AlignedRealloc(allocated, 0, 4), nullptr);
    EXPECT_EQ(wrapper.GetPoolCount(), 0u);
    wrapper.Deallocate(nullptr);
}

TEST(NatrunMemoryWrapper, TheLimitBetweenPoolAndLargeBlocksIs4096Bytes)
{
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    void* pooled = wrapper.AllocateAligned(4096, 16);
    EXPECT_EQ(wrapper.GetLargeBytes(), 0u);
    void* large = wrapper.AllocateAligned(4097, 64);
    EXPECT_EQ(wrapper.GetLargeBytes(), 4097u);
    EXPECT_TRUE(IsAligned(large, 64));
    // A large block costs no pool.
    EXPECT_EQ(wrapper.GetPoolCount(), 1u);
    wrapper.Deallocate(large);
    EXPECT_EQ(wrapper.GetLargeBytes(), 0u);
    wrapper.Deallocate(pooled);
    EXPECT_EQ(wrapper.GetPoolCount(), 0u);
}

TEST(NatrunMemoryWrapper, ReallocationKeepsTheContentsAcrossTheLimit)
{
    struct Step
    {
        size_t from;
        size_t to;
    };
    const Step steps[] = {{64, 4096}, {4096, 4097}, {100, 9000}, {9000, 32}, {5000, 4096}, {4097, 1}, {4000, 3000}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << step.from << " -> " << step.to);
        NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
        void* block = wrapper.AllocateAligned(step.from, 16);
        FillPattern(block, step.from, 3);
        block = wrapper.AlignedRealloc(block, step.to, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(HasPattern(block, step.from < step.to ? step.from : step.to, 3));
        EXPECT_EQ(wrapper.GetLargeBytes(), step.to > 4096 ? step.to : 0u);
        wrapper.Deallocate(block);
        EXPECT_EQ(wrapper.GetLargeBytes(), 0u);
        EXPECT_EQ(wrapper.GetReservedBytes(), tlsf_size());
    }
}

TEST(NatrunMemoryWrapper, ReallocatingALargeBlockMovesTheCountByTheDifference)
{
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    void* other = wrapper.AllocateAligned(10000, 16);
    void* block = wrapper.AllocateAligned(6000, 32);
    FillPattern(block, 6000, 9);
    ASSERT_EQ(wrapper.GetLargeBytes(), 16000u);
    block = wrapper.AlignedRealloc(block, 20000, 32);
    EXPECT_EQ(wrapper.GetLargeBytes(), 30000u);
    EXPECT_TRUE(IsAligned(block, 32));
    block = wrapper.AlignedRealloc(block, 5000, 32);
    EXPECT_EQ(wrapper.GetLargeBytes(), 15000u);
    EXPECT_TRUE(HasPattern(block, 5000, 9));
    wrapper.Deallocate(block);
    wrapper.Deallocate(other);
    EXPECT_EQ(wrapper.GetLargeBytes(), 0u);
}

// No pool can hold a block aligned to a whole pool: such a request used to leave one more empty
// pool behind per attempt and fail; it now becomes a large block.
TEST(NatrunMemoryWrapper, AnAlignmentNoPoolCanHoldLeavesNoEmptyPoolBehind)
{
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    void* held = wrapper.AllocateAligned(64, 16);
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        void* block = wrapper.AllocateAligned(64, kPool);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(IsAligned(block, kPool));
        EXPECT_EQ(wrapper.GetPoolCount(), 1u);
        EXPECT_EQ(wrapper.GetLargeBytes(), 64u);
        FillPattern(block, 64, 1);
        void* grown = wrapper.AlignedRealloc(block, 128, kPool);
        ASSERT_NE(grown, nullptr);
        EXPECT_TRUE(HasPattern(grown, 64, 1));
        EXPECT_EQ(wrapper.GetPoolCount(), 1u);
        wrapper.Deallocate(grown);
    }
    // The same for a pool block reallocated to such an alignment.
    FillPattern(held, 64, 2);
    held = wrapper.AlignedRealloc(held, 200, kPool);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(HasPattern(held, 64, 2));
    EXPECT_EQ(wrapper.GetPoolCount(), 0u);
    wrapper.Deallocate(held);
    EXPECT_EQ(wrapper.GetAllocatedMemory(), tlsf_size());
}

TEST(NatrunMemoryWrapper, PoolBucketsOfKnownAddresses)
{
    struct Case
    {
        uintptr_t address;
        uint32_t bucket;
    };
    // Worked out by hand from the page number and the integer hash.
    const Case cases[] = {{0x0, 0},
                          {0x4000, 1014},
                          {0x7fff, 1014},
                          {0x7f0000004000, 721},
                          {0x55555555c000, 109},
                          {0x7fffffffc000, 481},
                          {0x123456789abc, 141}};
    for (const Case& c : cases)
        EXPECT_EQ(NatrunMemoryWrapper::PoolBucket(c.address), c.bucket) << std::hex << c.address;
}

TEST(NatrunMemoryWrapper, ManyThreadsKeepBothCountsConsistent)
{
    constexpr int kThreads = 8;
    struct Live
    {
        void* block;
        size_t size;
    };
    NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
    std::vector<std::vector<Live>> live(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&wrapper, &mine = live[t], t]
            {
                std::mt19937 random(1234 + t);
                std::uniform_int_distribution<size_t> size(1, 6000);
                for (int i = 0; i < 3001; ++i)
                {
                    const unsigned choice = random() % 4;
                    if (choice < 2 || mine.empty())
                    {
                        const size_t bytes = size(random);
                        const size_t alignment = size_t(8) << (random() % 4);
                        mine.push_back({wrapper.AllocateAligned(bytes, alignment), bytes});
                        ASSERT_TRUE(IsAligned(mine.back().block, alignment < 16 ? 16 : alignment));
                        FillPattern(mine.back().block, bytes, t);
                        continue;
                    }
                    Live& chosen = mine[random() % mine.size()];
                    if (choice == 2)
                    {
                        const size_t bytes = size(random);
                        void* moved = wrapper.AlignedRealloc(chosen.block, bytes, 16);
                        ASSERT_TRUE(IsAligned(moved, 16));
                        ASSERT_TRUE(HasPattern(moved, chosen.size < bytes ? chosen.size : bytes, t));
                        chosen = {moved, bytes};
                        FillPattern(moved, bytes, t);
                        continue;
                    }
                    wrapper.Deallocate(chosen.block);
                    chosen = mine.back();
                    mine.pop_back();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    uint64_t expectedLarge = 0;
    for (const std::vector<Live>& mine : live)
    {
        for (const Live& entry : mine)
            expectedLarge += entry.size > 4096 ? entry.size : 0;
    }
    EXPECT_EQ(wrapper.GetLargeBytes(), expectedLarge);
    EXPECT_EQ(wrapper.GetReservedBytes(), tlsf_size() + wrapper.GetPoolCount() * kPool);
    for (int t = 0; t < kThreads; ++t)
    {
        for (const Live& entry : live[t])
        {
            EXPECT_TRUE(HasPattern(entry.block, entry.size, t));
            wrapper.Deallocate(entry.block);
        }
    }
    EXPECT_EQ(wrapper.GetLargeBytes(), 0u);
    EXPECT_EQ(wrapper.GetPoolCount(), 0u);
    EXPECT_EQ(wrapper.GetReservedBytes(), tlsf_size());
}

TEST(NatrunMemoryWrapper, ItsMemoryGoesWithIt)
{
    MemoryManager& manager = *MemoryManager::InitializeMemoryLazily();
    const size_t before = manager.GetAllocatedMemory(kMemScriptingNativeRuntime);
    {
        NatrunMemoryWrapper wrapper(kMemScriptingNativeRuntime);
        for (int i = 0; i < 100; ++i)
            (void)wrapper.AllocateAligned(1000, 16);
        EXPECT_GT(wrapper.GetPoolCount(), 4u);
    }
    EXPECT_EQ(manager.GetAllocatedMemory(kMemScriptingNativeRuntime), before);
}
} // namespace
