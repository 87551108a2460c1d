// The dual-thread allocator over two dynamic heaps and a bucket allocator: which heap serves which
// thread, frees handed from workers to the main thread, ownership through the low-level wrapper,
// and a plain model of its blocks on random and concurrent work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DualThreadAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorReferenceModel.h"
#include "Runtime/Allocator/Tests/HeapTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
using DualThread = DualThreadAllocator<DynamicHeapAllocator>;

// Above the bucket allocator's largest size: served by a heap.
constexpr size_t kHeapSize = 1000;

// One dual-thread allocator with its heaps, over a bucket allocator that may be shared. The heaps
// outlive the dual-thread allocator, as they may in the memory manager.
struct DualSet
{
    DualSet(TestVirtualAllocator& lowLevel, BucketAllocator* bucket, const char* name = "TEST_DUAL")
        : main(std::make_unique<DynamicHeapAllocator>(256 * kKB, false, nullptr, nullptr, "TEST_DUAL_MAIN")),
          thread(std::make_unique<DynamicHeapAllocator>(256 * kKB, true, nullptr, nullptr, "TEST_DUAL_THREAD")),
          dual(std::make_unique<DualThread>(name, bucket, main.get(), thread.get(), &lowLevel))
    {
    }

    std::unique_ptr<DynamicHeapAllocator> main;
    std::unique_ptr<DynamicHeapAllocator> thread;
    std::unique_ptr<DualThread> dual;
};

class DualThreadAllocatorTest : public testing::Test
{
protected:
    // Runs a function on a thread other than the main thread and waits for it.
    template <typename Function>
    static void OnWorker(Function function)
    {
        std::thread(function).join();
    }

    TestVirtualAllocator lowLevel;
    BucketAllocator bucket{"TEST_DUAL_BUCKET", 16, 8, 1 * kMB, 2, &lowLevel};
    DualSet set{lowLevel, &bucket};
    DualThread& dual = *set.dual;
    DynamicHeapAllocator& main = *set.main;
    DynamicHeapAllocator& thread = *set.thread;
};

TEST_F(DualThreadAllocatorTest, SmallRequestsTakeBucketsAndOthersTheCallingThreadsHeap)
{
    void* small = dual.Allocate(64, 16);
    void* alignedSmall = dual.Allocate(64, 64);
    void* onMain = dual.Allocate(kHeapSize, 16);
    void* onWorker = nullptr;
    OnWorker([&] { onWorker = dual.Allocate(kHeapSize, 16); });

    EXPECT_TRUE(bucket.Contains(small));
    EXPECT_TRUE(main.Contains(alignedSmall)); // buckets align to 16 at most
    EXPECT_TRUE(main.Contains(onMain));
    EXPECT_TRUE(thread.Contains(onWorker));
    EXPECT_FALSE(main.Contains(onWorker));
    for (void* block : {small, alignedSmall, onMain, onWorker})
    {
        EXPECT_TRUE(dual.Contains(block));
        EXPECT_EQ(dual.GetProfilerHeader(block), static_cast<char*>(block) - 8);
        EXPECT_TRUE(dual.ValidateIntegrity(block));
    }
    EXPECT_EQ(dual.GetRequestedPtrSize(onWorker), kHeapSize);
    EXPECT_EQ(dual.GetPtrSize(onWorker), thread.GetPtrSize(onWorker));
    EXPECT_EQ(dual.GetPtrSize(small), bucket.GetPtrSize(small));
    EXPECT_EQ(dual.GetNumberOfAllocations(), 3u);
    EXPECT_EQ(dual.GetAllocatedMemorySize(), main.GetAllocatedMemorySize() + thread.GetAllocatedMemorySize());
    for (void* block : {small, alignedSmall, onMain, onWorker})
        EXPECT_TRUE(dual.TryDeallocate(block));
    EXPECT_EQ(dual.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(bucket.GetAllocatedMemorySize(), 0u);
}

TEST_F(DualThreadAllocatorTest, MainBlockFreedOnAWorkerWaitsForTheMainThreadsNextAllocation)
{
    void* first = dual.Allocate(kHeapSize, 16);
    void* second = dual.Allocate(kHeapSize, 16);
    OnWorker(
        [&]
        {
            dual.Deallocate(first);
            EXPECT_TRUE(dual.TryDeallocate(second));
        });
    EXPECT_EQ(main.GetNumberOfAllocations(), 2u);
    EXPECT_EQ(WalkRecord::Of(dual).regions[0].name, "TEST_DUAL (Delayed deletion buffer)");

    void* small = dual.Allocate(16, 16); // a bucket allocation frees nothing
    EXPECT_EQ(main.GetNumberOfAllocations(), 2u);
    void* third = dual.Allocate(kHeapSize, 16);
    EXPECT_EQ(main.GetNumberOfAllocations(), 1u);

    LogCapture log;
    dual.PrintDetailedMemoryStatistics(0);
    const std::vector<std::string> texts = log.Texts(LogType_Debug);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "[TEST_DUAL] Dual Thread Allocator\n");
    EXPECT_EQ(texts[1], "  Peak main deferred allocation count 2\n");
    EXPECT_NE(JoinTexts(texts).find("    [TEST_DUAL_BUCKET]"), std::string::npos);
    EXPECT_NE(JoinTexts(texts).find("    [TEST_DUAL_MAIN]"), std::string::npos);
    EXPECT_NE(JoinTexts(texts).find("    [TEST_DUAL_THREAD]"), std::string::npos);
    dual.Deallocate(small);
    dual.Deallocate(third);
}

TEST_F(DualThreadAllocatorTest, FrameMaintenanceAndThreadCleanupFreeTheQueue)
{
    void* first = dual.Allocate(kHeapSize, 16);
    OnWorker([&] { dual.Deallocate(first); });
    dual.FrameMaintenance(false);
    EXPECT_EQ(main.GetNumberOfAllocations(), 0u);

    void* second = dual.Allocate(kHeapSize, 16);
    OnWorker(
        [&]
        {
            dual.Deallocate(second);
            dual.ThreadCleanup(); // a worker's clean-up leaves the main thread's queue alone
        });
    EXPECT_EQ(main.GetNumberOfAllocations(), 1u);
    dual.ThreadCleanup();
    EXPECT_EQ(main.GetNumberOfAllocations(), 0u);
    // The queue's buffer is gone too.
    for (const WalkRecord::Region& region : WalkRecord::Of(dual).regions)
        EXPECT_NE(region.name, "TEST_DUAL (Delayed deletion buffer)");
}

TEST_F(DualThreadAllocatorTest, WorkerBlockFreedOnTheMainThreadIsFreedAtOnce)
{
    void* block = nullptr;
    OnWorker([&] { block = dual.Allocate(kHeapSize, 16); });
    EXPECT_EQ(thread.GetNumberOfAllocations(), 1u);
    EXPECT_TRUE(dual.TryDeallocate(block));
    EXPECT_EQ(thread.GetNumberOfAllocations(), 0u);
    int local = 0;
    EXPECT_FALSE(dual.TryDeallocate(&local));
}

TEST_F(DualThreadAllocatorTest, ReallocatingAnotherThreadsBlockMovesItIntoTheCallersHeap)
{
    char* block = static_cast<char*>(dual.Allocate(kHeapSize, 16));
    memset(block, 0x3C, kHeapSize);
    char* moved = nullptr;
    OnWorker([&] { moved = static_cast<char*>(dual.Reallocate(block, 3000, 16)); });
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(thread.Contains(moved));
    EXPECT_EQ(moved[0], 0x3C);
    EXPECT_EQ(moved[kHeapSize - 1], 0x3C);
    EXPECT_EQ(main.GetNumberOfAllocations(), 1u); // the old block waits in the queue
    dual.FrameMaintenance(false);
    EXPECT_EQ(main.GetNumberOfAllocations(), 0u);

    char* back = static_cast<char*>(dual.Reallocate(moved, 2000, 16));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(main.Contains(back));
    EXPECT_EQ(back[kHeapSize - 1], 0x3C);
    EXPECT_EQ(thread.GetNumberOfAllocations(), 0u); // freed at once on the main thread

    char* grown = static_cast<char*>(dual.Reallocate(back, 5000, 16)); // same heap: the heap decides
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(main.Contains(grown));
    EXPECT_EQ(grown[kHeapSize - 1], 0x3C);
    dual.Deallocate(grown);
}

TEST_F(DualThreadAllocatorTest, BucketBlocksReallocateInTheirBucketsOrMoveToAHeap)
{
    char* block = static_cast<char*>(dual.Allocate(20, 16));
    memset(block, 0x7E, 20);
    char* bigger = static_cast<char*>(dual.Reallocate(block, 100, 16));
    ASSERT_NE(bigger, nullptr);
    EXPECT_TRUE(bucket.Contains(bigger));
    EXPECT_EQ(bigger[19], 0x7E);
    char* heapBlock = static_cast<char*>(dual.Reallocate(bigger, 4000, 16));
    ASSERT_NE(heapBlock, nullptr);
    EXPECT_TRUE(main.Contains(heapBlock));
    EXPECT_EQ(heapBlock[19], 0x7E);
    EXPECT_EQ(bucket.GetAllocatedMemorySize(), 0u);
    dual.Deallocate(heapBlock);
}

TEST_F(DualThreadAllocatorTest, OwnershipCoversBothHeapsAndSharedBucketsButNotAnotherDualAllocator)
{
    DualSet other(lowLevel, &bucket, "TEST_DUAL_OTHER");
    void* pooled = dual.Allocate(kHeapSize, 16);
    void* large = dual.Allocate(300 * kKB, 16); // more than a pool: a reservation of its own
    void* workerPooled = nullptr;
    OnWorker([&] { workerPooled = dual.Allocate(kHeapSize, 16); });
    void* otherPooled = other.dual->Allocate(kHeapSize, 16);
    void* otherLarge = other.dual->Allocate(300 * kKB, 16);
    void* sharedBucket = other.dual->Allocate(32, 16);

    EXPECT_EQ(main.GetLargeAllocationCount(), 1u);
    for (void* block : {pooled, large, workerPooled})
    {
        EXPECT_TRUE(dual.Contains(block));
        EXPECT_TRUE(dual.Contains(static_cast<char*>(block) + dual.GetPtrSize(block) - 1));
        EXPECT_FALSE(other.dual->Contains(block));
    }
    EXPECT_EQ(dual.GetPtrSize(large), 300 * kKB);
    EXPECT_FALSE(dual.Contains(otherPooled));
    EXPECT_FALSE(dual.Contains(otherLarge));
    EXPECT_FALSE(dual.TryDeallocate(otherLarge));
    EXPECT_TRUE(dual.Contains(sharedBucket));
    int local = 0;
    EXPECT_FALSE(dual.Contains(&local));

    // The real owner information names the dual-thread allocator, the sub-owner the heap; the heap
    // sees its own identifier through the wrapper, and large allocations keep their flag.
    const LowLevelVirtualAllocator::BlockInfo real = lowLevel.GetBlockInfoFromPointer(large);
    EXPECT_EQ(LowLevelVirtualAllocator::GetOwner(real), dual.GetAllocatorIdentifier());
    EXPECT_EQ(LowLevelVirtualAllocator::GetSubOwner(real), main.GetAllocatorIdentifier());
    EXPECT_NE(real & LowLevelVirtualAllocator::kLargeAllocationFlag, 0u);
    LowLevelVirtualAllocator* wrapper = main.GetLowLevelAllocator();
    EXPECT_EQ(LowLevelVirtualAllocator::GetOwner(wrapper->GetBlockInfoFromPointer(large)),
              main.GetAllocatorIdentifier());
    EXPECT_EQ(LowLevelVirtualAllocator::GetOwner(wrapper->GetBlockInfoFromPointer(workerPooled)),
              thread.GetAllocatorIdentifier());
    EXPECT_EQ(thread.GetLowLevelAllocator(), wrapper);

    for (void* block : {pooled, large, workerPooled})
        dual.Deallocate(block);
    for (void* block : {otherPooled, otherLarge, sharedBucket})
        other.dual->Deallocate(block);
}

TEST_F(DualThreadAllocatorTest, WithoutABucketAllocatorEveryRequestGoesToAHeap)
{
    DualSet plain(lowLevel, nullptr, "TEST_DUAL_PLAIN");
    void* block = plain.dual->Allocate(8, 16);
    EXPECT_TRUE(plain.main->Contains(block));
    char* grown = static_cast<char*>(plain.dual->Reallocate(block, 64, 16));
    EXPECT_TRUE(plain.dual->Contains(grown));
    plain.dual->Deallocate(grown);
    EXPECT_EQ(plain.dual->GetNumberOfAllocations(), 0u);
}

TEST_F(DualThreadAllocatorTest, RandomSequencesOnTheMainThreadAgreeWithTheReferenceModel)
{
    ReferenceModelOptions options;
    options.seed = 1122;
    options.steps = 6000;
    options.maxSize = 200 * kKB;
    options.maxLive = 150;
    options.alignments = {1, 16, 64};
    options.counted = {&dual, &bucket};
    options.mayRefuse = false;
    ReferenceModel model(dual, options);
    model.Run();
    EXPECT_TRUE(dual.CheckIntegrity());
}

TEST_F(DualThreadAllocatorTest, RandomSequencesOnAWorkerAgreeWithTheReferenceModel)
{
    OnWorker(
        [&]
        {
            ReferenceModelOptions options;
            options.seed = 2211;
            options.steps = 4000;
            options.maxSize = 200 * kKB;
            options.maxLive = 150;
            options.counted = {&dual, &bucket};
            ReferenceModel model(dual, options);
            model.Run();
        });
    EXPECT_EQ(thread.GetNumberOfAllocations(), 0u);
}

// Workers allocate, free and free blocks the main thread made while the main thread allocates and
// runs frame maintenance: every block is freed exactly once and nothing is left.
TEST_F(DualThreadAllocatorTest, FrameMaintenanceWhileWorkersAllocateAndFree)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 3000;
    std::mutex handoffMutex;
    std::vector<uint32_t*> handoff; // main-heap blocks for the workers to free
    std::atomic<int> running{kWorkers};
    std::atomic<int> failures{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back(
            [&, w]
            {
                std::vector<uint32_t*> mine;
                for (int round = 0; round < kRounds && std::chrono::steady_clock::now() < deadline; ++round)
                {
                    const size_t words = round % 3 == 0 ? 8 : 300;
                    uint32_t* block = static_cast<uint32_t*>(dual.Allocate(words * 4, 16));
                    if (block == nullptr)
                    {
                        ++failures;
                        continue;
                    }
                    std::fill(block, block + words, static_cast<uint32_t>(w));
                    mine.push_back(block);
                    if (mine.size() > 16)
                    {
                        uint32_t* old = mine.front();
                        failures += old[0] != static_cast<uint32_t>(w);
                        dual.Deallocate(old);
                        mine.erase(mine.begin());
                    }
                    uint32_t* foreign = nullptr;
                    {
                        std::lock_guard<std::mutex> lock(handoffMutex);
                        if (!handoff.empty())
                        {
                            foreign = handoff.back();
                            handoff.pop_back();
                        }
                    }
                    if (foreign != nullptr)
                    {
                        failures += foreign[0] != 0xAAAAAAAAu;
                        dual.Deallocate(foreign);
                    }
                }
                for (uint32_t* block : mine)
                    dual.Deallocate(block);
                --running;
            });
    }
    while (running.load() > 0 && std::chrono::steady_clock::now() < deadline)
    {
        uint32_t* block = static_cast<uint32_t*>(dual.Allocate(400, 16));
        std::fill(block, block + 100, 0xAAAAAAAAu);
        {
            std::lock_guard<std::mutex> lock(handoffMutex);
            handoff.push_back(block);
        }
        dual.FrameMaintenance(false);
    }
    for (std::thread& worker : workers)
        worker.join();
    for (uint32_t* block : handoff)
        dual.Deallocate(block);
    dual.FrameMaintenance(false);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(dual.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(bucket.GetAllocatedMemorySize(), 0u);
}
} // namespace
