#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
const size_t kPageSize = static_cast<size_t>(getpagesize());

// The first byte of the guard page behind a block.
volatile char* GuardPageOf(void* block, size_t size)
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(block) + size;
    return reinterpret_cast<volatile char*>((end + kPageSize - 1) / kPageSize * kPageSize);
}

class DebugAllocatorTest : public testing::TestWithParam<DebugAllocator::ProtectionMode>
{
protected:
    void SetUp() override { allocator.SetProtectionMode(GetParam()); }

    DebugAllocator allocator{"ALLOC_DEBUG"};
};
} // namespace

TEST_P(DebugAllocatorTest, BlockEndsRightBeforeItsGuardPage)
{
    void* block = allocator.Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    const uintptr_t guard = reinterpret_cast<uintptr_t>(GuardPageOf(block, 100));
    EXPECT_LT(guard - (reinterpret_cast<uintptr_t>(block) + 100), 16u);
    EXPECT_EQ(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 2 * kPageSize);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_EQ(allocator.GetProfilerHeader(block), static_cast<char*>(block) - 8);
    memset(block, 0xAB, 100);
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST_P(DebugAllocatorTest, ReallocateKeepsTheContents)
{
    char* block = static_cast<char*>(allocator.Allocate(40, 16));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 40; ++i)
        block[i] = static_cast<char>(i);
    char* grown = static_cast<char*>(allocator.Reallocate(block, 5000, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 64, 0u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(grown[i], static_cast<char>(i));
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 5000u);
    allocator.Deallocate(grown);
}

INSTANTIATE_TEST_SUITE_P(AllModes, DebugAllocatorTest,
                         testing::Values(DebugAllocator::NoProtection, DebugAllocator::WriteProtection,
                                         DebugAllocator::ReadWriteProtection));

TEST(DebugAllocator, ForeignBlocksAndNullAreNotContained)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    CountingAllocator other;
    void* foreign = other.Allocate(64, 16);
    memset(foreign, 0, 64);
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(foreign) + 32));
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_EQ(allocator.GetPtrSize(nullptr), 0u);
    EXPECT_EQ(allocator.GetProfilerHeader(nullptr), nullptr);
    allocator.Deallocate(nullptr);
    other.Deallocate(foreign);
}

TEST(DebugAllocator, RefusesAlignmentsTheHeaderCannotDescribe)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    EXPECT_EQ(allocator.Allocate(16, 65536), nullptr);
    EXPECT_EQ(allocator.Allocate(SIZE_MAX - 8, 16), nullptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST(DebugAllocator, NoProtectionToleratesOverrunsIntoTheGuardPage)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    allocator.SetProtectionMode(DebugAllocator::NoProtection);
    void* block = allocator.Allocate(100, 16);
    volatile char* guard = GuardPageOf(block, 100);
    guard[0] = 1;
    guard[kPageSize - 1] = 2;
    EXPECT_EQ(guard[0], 1);
    allocator.Deallocate(block);
}

TEST(DebugAllocator, ProtectionModesHaveTheirNames)
{
    EXPECT_STREQ(DebugAllocator::ProtectionModeToString(0), "NoProtection");
    EXPECT_STREQ(DebugAllocator::ProtectionModeToString(1), "WriteProtection");
    EXPECT_STREQ(DebugAllocator::ProtectionModeToString(2), "ReadWriteProtection");
    EXPECT_STREQ(DebugAllocator::ProtectionModeToString(3), "<UNKNOWN>");
    EXPECT_EQ(gDiagDebugAllocatorProtectionMode.GetDefaultValue(), DebugAllocator::ReadWriteProtection);
}

TEST(DebugAllocatorDeathTest, OverrunPastTheBlockFaults)
{
    for (DebugAllocator::ProtectionMode mode : {DebugAllocator::WriteProtection, DebugAllocator::ReadWriteProtection})
    {
        DebugAllocator allocator("ALLOC_DEBUG");
        allocator.SetProtectionMode(mode);
        char* block = static_cast<char*>(allocator.Allocate(100, 16));
        volatile char* guard = GuardPageOf(block, 100);
        EXPECT_DEATH(guard[0] = 1, "") << DebugAllocator::ProtectionModeToString(mode);
        allocator.Deallocate(block);
    }
}

TEST(DebugAllocatorDeathTest, ReadPastTheBlockFaultsWithReadWriteProtection)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    volatile char* guard = GuardPageOf(block, 100);
    EXPECT_DEATH((void)guard[0], "");
    allocator.Deallocate(block);
}

TEST(DebugAllocatorDeathTest, UseAfterFreeFaults)
{
    DebugAllocator allocator("ALLOC_DEBUG");
    allocator.SetProtectionMode(DebugAllocator::NoProtection);
    volatile char* block = static_cast<char*>(allocator.Allocate(100, 16));
    block[0] = 1;
    allocator.Deallocate(const_cast<char*>(block));
    EXPECT_DEATH(block[0] = 2, "");
}
