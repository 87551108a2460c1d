#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Allocator/LocalLowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using BlockInfo = LowLevelVirtualAllocator::BlockInfo;

class VirtualAllocatorTest : public testing::Test
{
protected:
    std::unique_ptr<MemoryManager::VirtualAllocator> allocator = std::make_unique<MemoryManager::VirtualAllocator>();
};
} // namespace

TEST_F(VirtualAllocatorTest, ReservationIsPageRoundedAlignedAndMarked)
{
    const uint64_t reservedBefore = allocator->GetReservedBytes();
    const BlockInfo info = 0x123 | (0x45 << 11);
    char* start = static_cast<char*>(allocator->ReserveMemoryBlock(300 * kKB, info));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % (256 * kKB), 0u);
    EXPECT_EQ(allocator->GetReservedBytes(), reservedBefore + 307200);
    EXPECT_EQ(allocator->GetBlockInfoFromPointer(start), info);
    EXPECT_EQ(allocator->GetBlockInfoFromPointer(start + 260 * kKB), info | (1u << 24));
    EXPECT_EQ(allocator->GetMemoryBlockFromPointer(start + 299 * kKB), start);

    allocator->ReleaseMemoryBlock(start, 300 * kKB);
    EXPECT_EQ(allocator->GetBlockInfoFromPointer(start), 0u);
    EXPECT_EQ(allocator->GetBlockInfoFromPointer(start + 260 * kKB), 0u);
    EXPECT_EQ(allocator->GetMemoryBlockFromPointer(start), nullptr);
    EXPECT_EQ(allocator->GetReservedBytes(), reservedBefore);
}

TEST_F(VirtualAllocatorTest, PointerDeepInsideLargeReservationFindsItsStart)
{
    char* start = static_cast<char*>(allocator->ReserveMemoryBlock(100 * kMB, 7));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(LowLevelVirtualAllocator::GetRegionIndex(allocator->GetBlockInfoFromPointer(start + 70 * kMB)), 255u);
    EXPECT_EQ(allocator->GetMemoryBlockFromPointer(start + 70 * kMB), start);
    EXPECT_EQ(allocator->GetMemoryBlockFromPointer(start + 100 * kMB - 1), start);
    int onTheStack = 0;
    EXPECT_EQ(allocator->GetMemoryBlockFromPointer(&onTheStack), nullptr);
    allocator->ReleaseMemoryBlock(start, 100 * kMB);
}

TEST_F(VirtualAllocatorTest, CommittedMemoryIsUsable)
{
    char* start = static_cast<char*>(allocator->ReserveMemoryBlock(512 * kKB, 3));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(allocator->CommitMemory(start, 5000), 8192u);
    start[0] = 1;
    start[8191] = 2;
    EXPECT_EQ(allocator->GetCommittedBytes(), 8192u);
    EXPECT_EQ(allocator->DecommitMemory(start, 8192), 8192u);
    EXPECT_EQ(allocator->GetCommittedBytes(), 0u);
    allocator->ReleaseMemoryBlock(start, 512 * kKB);
}

TEST_F(VirtualAllocatorTest, RegistryRecyclesIdentifiersAndRefusesOverflow)
{
    RefusingAllocator* const marker = reinterpret_cast<RefusingAllocator*>(uintptr_t(0x100000));
    const uint16_t first = allocator->RegisterAllocator(marker);
    const uint16_t second = allocator->RegisterAllocator(marker);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(allocator->GetAllocatorFromIdentifier(first), marker);
    allocator->UnregisterAllocator(first);
    EXPECT_EQ(allocator->GetAllocatorFromIdentifier(first), nullptr);
    EXPECT_EQ(allocator->RegisterAllocator(marker), first);

    for (int i = 3; i < MemoryManager::VirtualAllocator::kMaxAllocators; ++i)
        ASSERT_EQ(allocator->RegisterAllocator(marker), i);
    LogCapture log;
    log.Expect(LogType_Error, "More than 2048 Allocators are registered. Reduce allocator count");
    EXPECT_EQ(allocator->RegisterAllocator(marker), 0u);
    EXPECT_EQ(allocator->GetAllocatorFromIdentifier(2047), marker);
}

TEST_F(VirtualAllocatorTest, LocalAllocatorCarvesSmallRangesFromOneReservation)
{
    const uint64_t reservedBefore = allocator->GetReservedBytes();
    {
        LocalLowLevelAllocator local(*allocator, 0x5A5);
        char* first = static_cast<char*>(local.ReserveMemoryBlock(100 * kKB));
        char* second = static_cast<char*>(local.ReserveMemoryBlock(100 * kKB));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(second, first + 100 * kKB);
        EXPECT_EQ(allocator->GetReservedBytes(), reservedBefore + 256 * kKB);
        EXPECT_EQ(LowLevelVirtualAllocator::GetOwner(allocator->GetBlockInfoFromPointer(first)), 0x5A5);

        char* third = static_cast<char*>(local.ReserveMemoryBlock(100 * kKB));
        ASSERT_NE(third, nullptr);
        EXPECT_NE(allocator->GetMemoryBlockFromPointer(third), allocator->GetMemoryBlockFromPointer(first));
        EXPECT_EQ(allocator->GetReservedBytes(), reservedBefore + 512 * kKB);
        EXPECT_EQ(local.GetAlignedSize(1), allocator->GetPageSize());
    }
    EXPECT_EQ(allocator->GetReservedBytes(), reservedBefore);
}
