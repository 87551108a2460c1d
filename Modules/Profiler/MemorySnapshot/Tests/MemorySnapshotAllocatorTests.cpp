// The snapshot allocator: its overflow path and table, walks, reallocation through the memory
// manager, and the operation's custom allocator with its label and memory-lock exemption.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotAllocator.h"
#include "Modules/Profiler/MemorySnapshot/MemorySnapshotCustomAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/Tests/CommandLineTestSupport.h"

namespace
{
using profiling::memory::MemorySnapshotCustomAllocator;

// Two blocks of 4 KB: the linear part serves requests up to eight block sizes, so 40 KB overflows.
constexpr size_t kBlockSize = 4096;
constexpr size_t kOverflowSize = 40 * 1024;

class MemorySnapshotAllocatorTest : public testing::Test
{
protected:
    void SetUp() override { MemoryManager::StaticInitialize(); }
};

struct WalkRecord
{
    void* block;
    uint64_t size;
    int32_t overhead;
    uint32_t padding;
    void* header;
};

std::vector<WalkRecord>& Walked()
{
    static std::vector<WalkRecord> records;
    return records;
}

void RecordAllocation(void*, size_t, void* const*, size_t, const BaseAllocator::AllocationReportingData& data)
{
    Walked().push_back({data.blockStart, data.blockSize, data.overhead, data.padding, data.profilerHeader});
}
void IgnoreRegionBegin(const BaseAllocator::MemoryRegionReportingData&) {}
void IgnoreRegionEnd() {}
} // namespace

TEST_F(MemorySnapshotAllocatorTest, ARequestTheBlocksCannotServeOverflowsAndIsKnownByEveryAddressInIt)
{
    MemorySnapshotAllocator allocator(kBlockSize, 2, "TEST_SNAPSHOT");
    void* small = allocator.Allocate(100, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(allocator.GetOverflowCount(), 0u);

    char* large = static_cast<char*>(allocator.Allocate(kOverflowSize, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(allocator.GetOverflowCount(), 1u);
    EXPECT_EQ(allocator.GetPtrSize(small), 100u);
    EXPECT_EQ(allocator.GetPtrSize(large), kOverflowSize);
    EXPECT_EQ(allocator.GetPtrSize(large + 1000), kOverflowSize);
    EXPECT_EQ(allocator.GetPtrSize(large + kOverflowSize - 1), kOverflowSize);
    EXPECT_TRUE(allocator.Contains(large + kOverflowSize - 1));
    EXPECT_FALSE(allocator.Contains(large + kOverflowSize));
    int unrelated = 0;
    EXPECT_FALSE(allocator.Contains(&unrelated));
    EXPECT_EQ(allocator.GetPtrSize(&unrelated), 0u);

    allocator.Deallocate(large);
    allocator.Deallocate(small);
    EXPECT_EQ(allocator.GetOverflowCount(), 0u);
}

TEST_F(MemorySnapshotAllocatorTest, TheOverflowTableGrowsTwoFourEightAndGoesWithItsLastBlock)
{
    MemorySnapshotAllocator allocator(kBlockSize, 2, "TEST_SNAPSHOT");
    const uint32_t expectedCapacity[] = {2, 2, 4, 4, 8};
    std::vector<void*> blocks;
    for (uint32_t capacity : expectedCapacity)
    {
        blocks.push_back(allocator.Allocate(kOverflowSize, 16));
        ASSERT_NE(blocks.back(), nullptr);
        EXPECT_EQ(allocator.GetOverflowCapacity(), capacity);
    }
    EXPECT_EQ(allocator.GetOverflowCount(), 5u);
    // An unknown pointer changes nothing while blocks remain.
    int unrelated = 0;
    allocator.Deallocate(&unrelated);
    EXPECT_EQ(allocator.GetOverflowCount(), 5u);
    // Freed out of order: the last record moves into the freed one's place.
    allocator.Deallocate(blocks[1]);
    EXPECT_TRUE(allocator.Contains(blocks[4]));
    EXPECT_EQ(allocator.GetPtrSize(blocks[4]), kOverflowSize);
    for (void* block : {blocks[0], blocks[2], blocks[3]})
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetOverflowCapacity(), 8u);
    allocator.Deallocate(blocks[4]);
    EXPECT_EQ(allocator.GetOverflowCount(), 0u);
    EXPECT_EQ(allocator.GetOverflowCapacity(), 0u);
}

TEST_F(MemorySnapshotAllocatorTest, AWalkReportsTheOverflowTableAndEachOverflowBlock)
{
    MemorySnapshotAllocator allocator(kBlockSize, 2, "TEST_SNAPSHOT");
    void* small = allocator.Allocate(64, 16);
    Walked().clear();
    allocator.WalkAllocations(&RecordAllocation, &IgnoreRegionBegin, &IgnoreRegionEnd);
    const size_t linearOnly = Walked().size();

    void* large = allocator.Allocate(kOverflowSize, 16);
    ASSERT_NE(large, nullptr);
    Walked().clear();
    allocator.WalkAllocations(&RecordAllocation, &IgnoreRegionBegin, &IgnoreRegionEnd);
    ASSERT_EQ(Walked().size(), linearOnly + 2);
    const WalkRecord& table = Walked()[linearOnly];
    EXPECT_EQ(table.size, 2u * 16u);
    const WalkRecord& block = Walked()[linearOnly + 1];
    EXPECT_EQ(block.block, large);
    EXPECT_EQ(block.size, kOverflowSize);
    for (const WalkRecord& record : {table, block})
    {
        EXPECT_EQ(record.overhead, 0);
        EXPECT_EQ(record.padding, 0u);
        EXPECT_EQ(record.header, nullptr);
    }
    allocator.Deallocate(large);
    allocator.Deallocate(small);
}

TEST_F(MemorySnapshotAllocatorTest, DestroyingWithOverflowBlocksLeftReportsTheirNumber)
{
    LogCapture log;
    {
        MemorySnapshotAllocator allocator(kBlockSize, 2, "TEST_SNAPSHOT");
        ASSERT_NE(allocator.Allocate(kOverflowSize, 16), nullptr);
        ASSERT_NE(allocator.Allocate(kOverflowSize, 16), nullptr);
    }
    EXPECT_TRUE(log.Contains(LogType_Debug, "Memory Snapshot Allocator overflowed 2 times.\n"));
}

TEST_F(MemorySnapshotAllocatorTest, TheOperationsLabelRoutesToItsAllocatorUntilRemoved)
{
    MemorySnapshotCustomAllocator custom;
    profiling::memory::CreateCustomAllocator(custom, kMemMemoryProfiler);
    ASSERT_NE(custom.allocator, nullptr);
    EXPECT_TRUE(custom.label.IsCustomLabel());
    EXPECT_STREQ(custom.allocator->GetName(), "Memory Profiler Snapshot TSLA");
    EXPECT_TRUE(custom.allocator->IsExemptFromMemoryLock());
    MemoryManager* manager = GetMemoryManagerPtr();
    EXPECT_EQ(manager->GetAllocator(custom.label), custom.allocator);

    // A second creation keeps the first allocator.
    BaseAllocator* first = custom.allocator;
    profiling::memory::CreateCustomAllocator(custom, kMemMemoryProfiler);
    EXPECT_EQ(custom.allocator, first);

    // Reallocation: the allocator refuses, the memory manager moves the block.
    char* block = static_cast<char*>(OXLEN_MALLOC(custom.label, 100));
    ASSERT_NE(block, nullptr);
    memset(block, 0x5A, 100);
    char* grown = static_cast<char*>(OXLEN_REALLOC(custom.label, block, 200));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, block);
    EXPECT_TRUE(custom.allocator->Contains(grown));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(grown[i], 0x5A) << i;
    OXLEN_FREE(custom.label, grown);

    const MemLabelId label = custom.label;
    profiling::memory::DestroyCustomAllocator(custom, kMemMemoryProfiler);
    EXPECT_EQ(custom.allocator, nullptr);
    EXPECT_EQ(custom.label.identifier, kMemDefaultId);
    EXPECT_EQ(manager->GetAllocator(label), nullptr);
}

TEST_F(MemorySnapshotAllocatorTest, TheCommandLineSwitchSelectsTheDebugAllocator)
{
    ScopedCommandLine commandLine;
    commandLine.Setup({"oxlen-player", "-memorysnapshotdebugallocator"});
    MemorySnapshotCustomAllocator custom;
    profiling::memory::CreateCustomAllocator(custom, kMemMemoryProfiler);
    ASSERT_NE(custom.allocator, nullptr);
    EXPECT_STREQ(custom.allocator->GetName(), "Memory Profiler Snapshot Debug Allocator");
    EXPECT_TRUE(custom.allocator->IsExemptFromMemoryLock());
    void* block = OXLEN_MALLOC(custom.label, 64);
    EXPECT_TRUE(custom.allocator->Contains(block));
    OXLEN_FREE(custom.label, block);
    profiling::memory::DestroyCustomAllocator(custom, kMemMemoryProfiler);
}

// The heap walk locks every other allocator; the snapshot's own label must keep working from any thread.
TEST_F(MemorySnapshotAllocatorTest, ItsLabelAllocatesWhileAllMemoryOperationsAreLocked)
{
    MemorySnapshotCustomAllocator custom;
    profiling::memory::CreateCustomAllocator(custom, kMemMemoryProfiler);
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        // Started before the lock: starting a thread allocates under regular labels.
                        std::atomic<bool> locked{false};
                        std::atomic<bool> done{false};
                        std::thread worker(
                            [&]
                            {
                                while (!locked)
                                    std::this_thread::yield();
                                void* block = OXLEN_MALLOC(custom.label, 1000);
                                OXLEN_FREE(custom.label, block);
                                done = true;
                            });
                        MemoryManager::LockAllOperations(nullptr);
                        locked = true;
                        while (!done)
                            std::this_thread::yield();
                        MemoryManager::UnlockAllOperations();
                        worker.join();
                    });
    profiling::memory::DestroyCustomAllocator(custom, kMemMemoryProfiler);
}
