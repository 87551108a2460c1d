#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
using BatchAllocatorTest = ReadyMemoryManager;

struct Part
{
    int count;
    int* indices;
};
} // namespace

TEST_F(BatchAllocatorTest, ArraysAreLaidOutByAlignmentAndPadded)
{
    struct Case
    {
        bool padToCacheLine;
        size_t size;
        size_t alignment;
    };
    for (const Case& c : {Case{false, 32, 8}, Case{true, 64, 64}})
    {
        SCOPED_TRACE(c.padToCacheLine);
        const size_t bytesBefore = manager->GetAllocatedMemory(kMemGeometry);
        const size_t countBefore = manager->GetAllocCount(kMemGeometry);

        float* floats = nullptr;
        double* doubles = nullptr;
        BatchAllocator batch;
        batch.Allocate(floats, 3);
        batch.Allocate(doubles, 2);
        if (c.padToCacheLine)
            batch.PadToCacheLine();
        EXPECT_EQ(batch.GetTotalSize(), c.size);
        EXPECT_EQ(batch.GetAlignment(), c.alignment);

        void* block = batch.Commit(kMemGeometry, BatchAllocator::kCommitClear);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(Address(block) % c.alignment, 0u);
        EXPECT_EQ(static_cast<void*>(floats), block);
        EXPECT_EQ(Address(doubles) - Address(block), 16u);
        EXPECT_EQ(floats[2], 0.0f);
        EXPECT_EQ(doubles[1], 0.0);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemGeometry), bytesBefore + c.size);
        EXPECT_EQ(manager->GetAllocCount(kMemGeometry), countBefore + 1);

        free_alloc_internal(block, kMemGeometry, __FILE__, __LINE__);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemGeometry), bytesBefore);
        EXPECT_EQ(manager->GetAllocCount(kMemGeometry), countBefore);
    }
}

TEST_F(BatchAllocatorTest, NestedArraysAreSetInsideTheirParentsRegion)
{
    Part* parts = nullptr;
    BatchAllocator batch;
    const int partsEntry = batch.Allocate(parts, 2);
    batch.AllocateNested<int>(partsEntry, offsetof(Part, indices), 5);
    batch.AllocateNested<int>(partsEntry, sizeof(Part) + offsetof(Part, indices), 3);
    void* block = batch.Commit(kMemGeometry, BatchAllocator::kCommitClear);
    ASSERT_NE(block, nullptr);

    const uintptr_t start = Address(block);
    const uintptr_t end = start + batch.GetTotalSize();
    ASSERT_EQ(Address(parts), start);
    EXPECT_EQ(Address(parts[0].indices), start + 2 * sizeof(Part));
    EXPECT_EQ(Address(parts[1].indices), Address(parts[0].indices + 5));
    EXPECT_LE(Address(parts[1].indices + 3), end);
    EXPECT_EQ(parts[0].count, 0);
    for (int i = 0; i < 5; ++i)
        parts[0].indices[i] = i;
    parts[1].indices[2] = 9;
    EXPECT_EQ(parts[0].indices[4], 4);
    free_alloc_internal(block, kMemGeometry, __FILE__, __LINE__);
}

TEST_F(BatchAllocatorTest, ReallocatedArrayKeepsItsLeadingElements)
{
    struct Case
    {
        size_t newCount;
        size_t copied;
    };
    for (const Case& c : {Case{6, 4}, Case{2, 2}})
    {
        SCOPED_TRACE(c.newCount);
        int old[4] = {1, 2, 3, 4};
        int* values = old;
        char* bytes = nullptr;
        BatchAllocator batch;
        batch.Allocate(bytes, 3);
        batch.Reallocate(values, c.newCount, 4);
        void* block = batch.Commit(kMemGeometry, BatchAllocator::kCommitClear);
        ASSERT_NE(block, nullptr);

        EXPECT_EQ(Address(values), Address(block) + 4);
        for (size_t i = 0; i < c.copied; ++i)
            EXPECT_EQ(values[i], old[i]);
        for (size_t i = c.copied; i < c.newCount; ++i)
            EXPECT_EQ(values[i], 0);
        free_alloc_internal(block, kMemGeometry, __FILE__, __LINE__);
    }
}

TEST_F(BatchAllocatorTest, MoreThanSixtyFourArraysStopTheProcess)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            int* arrays[65];
            BatchAllocator batch;
            for (int*& array : arrays)
                batch.Allocate(array, 1);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "BatchAllocator: more than 64 arrays in one batch.");
}

TEST_F(BatchAllocatorTest, NestedArrayWithoutItsParentStopsTheProcess)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            BatchAllocator batch;
            batch.AllocateNested<int>(0, 0, 4);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP),
        "BatchAllocator: a nested array names a parent that was not added before it.");
}
