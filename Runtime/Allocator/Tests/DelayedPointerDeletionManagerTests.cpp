// The queue of frees handed to the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/DelayedPointerDeletionManager.h"
#include "Runtime/Allocator/MallocTrackingManager.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
// The queue's buffer as its walk reports it: {name, bytes}, or an empty name without a buffer.
std::pair<std::string, uint64_t> Buffer(DelayedPointerDeletionManager& queue)
{
    static std::pair<std::string, uint64_t> s_Region;
    s_Region = {};
    queue.WalkAllocations(
        "ALLOC_TEST", nullptr,
        [](const BaseAllocator::MemoryRegionReportingData& region) {
            s_Region = {region.name, region.size};
        },
        [] {});
    return s_Region;
}

TEST(DelayedPointerDeletionManager, QueueGrowsByDoublingFrom128)
{
    CountingAllocator allocator;
    DelayedPointerDeletionManager queue(&allocator);
    EXPECT_EQ(Buffer(queue).first, "");
    const uint64_t expected[] = {128, 256, 512};
    int grown = 0;
    for (int i = 1; i <= 300; ++i)
    {
        queue.AddPointerToMainThreadDealloc(allocator.Allocate(8, 16));
        if (i == 1 || i == 129 || i == 257)
        {
            EXPECT_EQ(Buffer(queue).second, expected[grown++] * sizeof(void*)) << i;
        }
    }
    EXPECT_EQ(Buffer(queue).first, "ALLOC_TEST (Delayed deletion buffer)");
    queue.CleanupPendingMainThreadPointers();
}

TEST(DelayedPointerDeletionManager, CleanupFreesEveryBlockThroughTheAllocatorAndKeepsThePeak)
{
    CountingAllocator allocator;
    DelayedPointerDeletionManager queue(&allocator);
    EXPECT_FALSE(queue.HasPendingDeletions());
    for (int i = 0; i < 200; ++i)
        queue.AddPointerToMainThreadDealloc(allocator.Allocate(32, 16));
    EXPECT_TRUE(queue.HasPendingDeletions());
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 200u);
    queue.CleanupPendingMainThreadPointers();
    EXPECT_FALSE(queue.HasPendingDeletions());
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(queue.GetPeakCount(), 200u);

    for (int i = 0; i < 5; ++i)
        queue.AddPointerToMainThreadDealloc(allocator.Allocate(32, 16));
    queue.CleanupPendingMainThreadPointers();
    EXPECT_EQ(queue.GetPeakCount(), 200u);
}

TEST(DelayedPointerDeletionManager, DeallocatingLocalMemoryFreesPendingBlocksAndTheBuffer)
{
    CountingAllocator allocator;
    const int64_t lowLevelBefore = MallocTrackingManager::s_MallocLLAllocBytes.load();
    {
        DelayedPointerDeletionManager queue(&allocator);
        queue.AddPointerToMainThreadDealloc(allocator.Allocate(64, 16));
        EXPECT_EQ(MallocTrackingManager::s_MallocLLAllocBytes.load(), lowLevelBefore + 128 * 8);
        queue.DeallocateLocalMemory();
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
        EXPECT_EQ(Buffer(queue).first, "");
        EXPECT_EQ(MallocTrackingManager::s_MallocLLAllocBytes.load(), lowLevelBefore);

        // Destruction does the same.
        queue.AddPointerToMainThreadDealloc(allocator.Allocate(64, 16));
    }
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(MallocTrackingManager::s_MallocLLAllocBytes.load(), lowLevelBefore);
}

// Workers queue while the main thread keeps cleaning up: nothing is lost or freed twice.
TEST(DelayedPointerDeletionManager, ConcurrentAddsDuringCleanupsLoseNothing)
{
    CountingAllocator allocator;
    DelayedPointerDeletionManager queue(&allocator);
    constexpr int kThreads = 6;
    constexpr int kBlocksPerThread = 2000;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kBlocksPerThread; ++i)
                    queue.AddPointerToMainThreadDealloc(allocator.Allocate(16, 16));
                --running;
            });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (running.load() > 0 && std::chrono::steady_clock::now() < deadline)
    {
        if (queue.HasPendingDeletions())
            queue.CleanupPendingMainThreadPointers();
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    queue.CleanupPendingMainThreadPointers();
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}
} // namespace
