#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Allocator/ForwardLinearAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
using ForwardLinearAllocatorTest = ReadyMemoryManager;

} // namespace

TEST_F(ForwardLinearAllocatorTest, AllocationsAfterOneByteAreAlignedAsAsked)
{
    ForwardLinearAllocator allocator(1024, kMemProfiler);
    for (size_t align : {2, 4, 8, 16})
    {
        char* odd = static_cast<char*>(allocator.allocate(1, 1));
        ASSERT_NE(odd, nullptr);
        char* aligned = static_cast<char*>(allocator.allocate(4, align));
        ASSERT_NE(aligned, nullptr);
        EXPECT_EQ(Address(aligned) % align, 0u) << align;
        EXPECT_GT(aligned, odd);
        EXPECT_LT(aligned - odd, static_cast<ptrdiff_t>(align) + 1);
    }
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
}

TEST_F(ForwardLinearAllocatorTest, LargeRequestGetsABlockOfItsOwnSize)
{
    ForwardLinearAllocator allocator(256, kMemProfiler);
    char* small = static_cast<char*>(allocator.allocate(128, 16));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    const size_t bytesBefore = manager->GetAllocatedMemory(kMemProfiler);
    char* large = static_cast<char*>(allocator.allocate(512, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(allocator.GetUsedBytes(), 640u);
    EXPECT_EQ(manager->GetAllocatedMemory(kMemProfiler), bytesBefore + 512);
    // The first block's free half is not revisited.
    char* next = static_cast<char*>(allocator.allocate(8, 8));
    EXPECT_EQ(allocator.GetBlockCount(), 3u);
    EXPECT_NE(next, small + 128);
}

TEST_F(ForwardLinearAllocatorTest, RequestThatDoesNotFitStartsAnAlignedBlock)
{
    ForwardLinearAllocator allocator(256, kMemProfiler);
    ASSERT_NE(allocator.allocate(250, 1), nullptr);
    void* pointer = allocator.allocate(8, 8);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    EXPECT_EQ(Address(pointer) % 8, 0u);
    void* wide = allocator.allocate(300, 256);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(Address(wide) % 256, 0u);
    EXPECT_EQ(allocator.GetBlockCount(), 3u);
}

TEST_F(ForwardLinearAllocatorTest, PurgeKeepsTheFirstBlockForReuseOrDropsAll)
{
    const size_t blockBytes = manager->GetAllocatedMemory(kMemProfiler);
    const size_t nodeCount = manager->GetAllocCount(kMemPoolAlloc);
    {
        ForwardLinearAllocator allocator(256, kMemProfiler);
        char* first = static_cast<char*>(allocator.allocate(100, 16));
        ASSERT_NE(allocator.allocate(200, 16), nullptr);
        ASSERT_NE(allocator.allocate(300, 16), nullptr);
        EXPECT_EQ(allocator.GetBlockCount(), 3u);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemProfiler), blockBytes + 256 + 256 + 300);
        EXPECT_EQ(manager->GetAllocCount(kMemPoolAlloc), nodeCount + 3);

        allocator.purge(false);
        EXPECT_EQ(allocator.GetBlockCount(), 1u);
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemProfiler), blockBytes + 256);
        EXPECT_EQ(manager->GetAllocCount(kMemPoolAlloc), nodeCount + 1);
        EXPECT_EQ(allocator.allocate(10, 16), first);

        allocator.purge(true);
        EXPECT_EQ(allocator.GetBlockCount(), 0u);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemProfiler), blockBytes);
        allocator.purge(true);
        ASSERT_NE(allocator.allocate(10, 16), nullptr);
        EXPECT_EQ(allocator.GetBlockCount(), 1u);
    }
    EXPECT_EQ(manager->GetAllocatedMemory(kMemProfiler), blockBytes);
    EXPECT_EQ(manager->GetAllocCount(kMemPoolAlloc), nodeCount);
}
