#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if OXLEN_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorReferenceModel.h"
#include "Runtime/Allocator/Tests/HeapTestSupport.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/NumberText.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
// Three of these fill a 4 MB pool; a fourth needs another pool.
constexpr size_t kThirdOfAPool = 1258291;

class DynamicHeapAllocatorTest : public testing::Test
{
protected:
    std::unique_ptr<DynamicHeapAllocator> Make(uint32_t poolSize, bool useLocking = true,
                                               BucketAllocator* bucket = nullptr)
    {
        return std::make_unique<DynamicHeapAllocator>(poolSize, useLocking, bucket, &lowLevel, "TEST_HEAP");
    }

    std::unique_ptr<BucketAllocator> MakeBucket()
    {
        return std::make_unique<BucketAllocator>("TEST_HEAP_BUCKET", 16, 8, 1 * kMB, 4, &lowLevel);
    }

    TestVirtualAllocator lowLevel;
};

} // namespace

TEST_F(DynamicHeapAllocatorTest, PoolSizeIsAPowerOfTwoBetween128KBAnd256MB)
{
    struct Case
    {
        uint32_t requested;
        size_t poolSize;
    };
    const Case cases[] = {
        {0, 128 * kKB},     {1000, 128 * kKB},    {128 * kKB, 128 * kKB},  {128 * kKB + 1, 256 * kKB},
        {3 * kMB, 4 * kMB}, {16 * kMB, 16 * kMB}, {1024 * kMB, 256 * kMB}, {0xFFFFFFFFu, 256 * kMB},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.requested)->GetPoolSize(), c.poolSize) << c.requested;
}

TEST_F(DynamicHeapAllocatorTest, FirstAllocationCreatesTheFirstPool)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1000);
    EXPECT_EQ(heap->GetPoolCount(), 0u);
    EXPECT_EQ(lowLevel.reservationCount, 0);

    void* block = heap->Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap->GetPoolCount(), 1u);
    EXPECT_EQ(lowLevel.reservedBytes, static_cast<int64_t>(256 * kKB)); // reservations come in 256 KB
    EXPECT_EQ(lowLevel.committedBytes, static_cast<int64_t>(128 * kKB));
    EXPECT_EQ(heap->GetReservedMemorySize(), 128 * kKB);
    EXPECT_TRUE(heap->Contains(block));
    EXPECT_EQ(LowLevelVirtualAllocator::GetOwner(lowLevel.GetBlockInfoFromPointer(block)),
              heap->GetAllocatorIdentifier());
    heap->Deallocate(block);
}

TEST_F(DynamicHeapAllocatorTest, PoolsAreAddedAsNeededAndOneEmptyPoolIsKept)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(4 * kMB);
    std::vector<void*> blocks;
    for (int i = 0; i < 3; ++i)
        blocks.push_back(heap->Allocate(kThirdOfAPool, 16));
    EXPECT_EQ(heap->GetReservedMemorySize(), 4 * kMB);
    blocks.push_back(heap->Allocate(kThirdOfAPool, 16));
    EXPECT_EQ(heap->GetReservedMemorySize(), 8 * kMB);
    for (void* block : blocks)
        ASSERT_NE(block, nullptr);

    heap->Deallocate(blocks[3]); // its pool is now empty and kept
    EXPECT_EQ(heap->GetReservedMemorySize(), 8 * kMB);
    for (int i = 0; i < 3; ++i)
        heap->Deallocate(blocks[i]); // the first pool empties: the one kept before goes
    EXPECT_EQ(heap->GetReservedMemorySize(), 4 * kMB);
    EXPECT_EQ(heap->GetPoolCount(), 1u);
    EXPECT_EQ(lowLevel.committedBytes, static_cast<int64_t>(4 * kMB));
}

TEST_F(DynamicHeapAllocatorTest, EmptiedPoolsAreReleasedExceptTheLastOne)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(4 * kMB);
    std::vector<void*> blocks;
    for (int i = 0; i < 7; ++i)
        blocks.push_back(heap->Allocate(kThirdOfAPool, 16));
    EXPECT_EQ(heap->GetReservedMemorySize(), 12 * kMB);

    for (int i = 3; i < 6; ++i)
        heap->Deallocate(blocks[i]);
    EXPECT_EQ(heap->GetReservedMemorySize(), 12 * kMB);
    heap->Deallocate(blocks[6]);
    EXPECT_EQ(heap->GetReservedMemorySize(), 8 * kMB);
    for (int i = 0; i < 3; ++i)
        heap->Deallocate(blocks[i]);
    EXPECT_EQ(heap->GetReservedMemorySize(), 4 * kMB);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, HalfAPoolOrMoreBecomesALargeAllocation)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(4 * kMB);
    void* small = heap->Allocate(100, 16);
    const size_t reservedBefore = heap->GetReservedMemorySize();
    const int64_t committedBefore = lowLevel.committedBytes;
    const int64_t reservationsBefore = lowLevel.reservationCount;

    char* large = static_cast<char*>(heap->Allocate(4 * kMB, 16));
    ASSERT_NE(large, nullptr);
    const size_t committed = lowLevel.RoundUpToPage(4 * kMB + 16 + 39);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 1u);
    EXPECT_EQ(heap->GetLargeAllocationBytes(), committed);
    EXPECT_EQ(heap->GetReservedMemorySize(), reservedBefore + committed);
    EXPECT_EQ(lowLevel.committedBytes, committedBefore + static_cast<int64_t>(committed));
    EXPECT_EQ(lowLevel.reservationCount, reservationsBefore + 1);
    EXPECT_NE(lowLevel.GetBlockInfoFromPointer(large) & LowLevelVirtualAllocator::kLargeAllocationFlag, 0u);
    EXPECT_TRUE(heap->Contains(large));
    EXPECT_TRUE(heap->Contains(large + 4 * kMB - 1));
    EXPECT_EQ(heap->GetPtrSize(large), 4 * kMB);
    EXPECT_EQ(heap->GetRequestedPtrSize(large), 4 * kMB);
    large[0] = 1;
    large[4 * kMB - 1] = 2;

    heap->Deallocate(large);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 0u);
    EXPECT_EQ(heap->GetReservedMemorySize(), reservedBefore);
    EXPECT_EQ(lowLevel.committedBytes, committedBefore);
    EXPECT_EQ(lowLevel.reservationCount, reservationsBefore);
    heap->Deallocate(small);
}

TEST_F(DynamicHeapAllocatorTest, StatisticsCountUsableBytesForPoolsAndRequestedBytesForLargeBlocks)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    void* pool = heap->Allocate(100, 16);
    const size_t usable = heap->GetPtrSize(pool);
    EXPECT_GE(usable, 100u);
    EXPECT_EQ(usable, tlsf_block_size(AllocationHeader::GetRawStart(pool)) - 16);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), usable);
    EXPECT_EQ(heap->GetBookKeepingMemorySize(), DynamicHeapAllocator::kPoolOverhead);

    void* large = heap->Allocate(2 * kMB, 16); // more than a pool holds
    const size_t committed = lowLevel.RoundUpToPage(2 * kMB + 16 + 39);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 1u);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), usable + 2 * kMB);
    EXPECT_EQ(heap->GetBookKeepingMemorySize(), DynamicHeapAllocator::kPoolOverhead + committed - 2 * kMB);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 2u);
    EXPECT_EQ(heap->GetPeakAllocatedMemorySize(), usable + 2 * kMB);

    heap->Deallocate(large);
    heap->Deallocate(pool);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap->GetBookKeepingMemorySize(), 0u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, ReallocationKeepsTheCountAndTheContents)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    char* block = static_cast<char*>(heap->Allocate(4096, 16));
    memset(block, 'r', 4096);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 1u);
    // The block is the last one before the free rest of the pool: it grows in place.
    char* grown = static_cast<char*>(heap->Reallocate(block, 8192, 16));
    EXPECT_EQ(grown, block);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 1u);
    EXPECT_EQ(heap->GetRequestedPtrSize(grown), 8192u);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), heap->GetPtrSize(grown));
    EXPECT_EQ(std::string(grown, 4096), std::string(4096, 'r'));
    heap->Deallocate(grown);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, ReallocationMovesWhenTheNeighbourIsTakenAndBetweenPoolAndLarge)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    char* block = static_cast<char*>(heap->Allocate(1000, 16));
    void* fence = heap->Allocate(1000, 16);
    memset(block, 'm', 1000);

    char* moved = static_cast<char*>(heap->Reallocate(block, 3000, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_EQ(std::string(moved, 1000), std::string(1000, 'm'));
    EXPECT_EQ(heap->GetNumberOfAllocations(), 2u);

    // Half a pool or more still grows in place while the pool has room behind the block...
    char* inPlace = static_cast<char*>(heap->Reallocate(moved, 600 * kKB, 16));
    EXPECT_EQ(inPlace, moved);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 0u);
    // ...and beyond what a pool holds it moves into a large allocation.
    char* large = static_cast<char*>(heap->Reallocate(inPlace, 2 * kMB, 16));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 1u);
    EXPECT_EQ(std::string(large, 1000), std::string(1000, 'm'));

    // A large allocation always moves, here back into the pool.
    char* back = static_cast<char*>(heap->Reallocate(large, 2000, 16));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(heap->GetLargeAllocationCount(), 0u);
    EXPECT_EQ(std::string(back, 1000), std::string(1000, 'm'));
    EXPECT_EQ(heap->GetNumberOfAllocations(), 2u);

    EXPECT_EQ(heap->Reallocate(back, 0, 16), nullptr);
    heap->Deallocate(fence);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, AlignmentsAreHonouredWithValidHeaders)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    std::vector<void*> blocks;
    for (int alignment : {1, 8, 16, 32, 64, 256, 4096})
    {
        for (size_t size : {size_t(1), size_t(777), size_t(600 * kKB)})
        {
            void* block = heap->Allocate(size, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(Address(block) % alignment, 0u) << alignment;
            EXPECT_EQ(heap->GetRequestedPtrSize(block), size);
            EXPECT_EQ(heap->GetProfilerHeader(block), static_cast<char*>(block) - 8);
            EXPECT_TRUE(heap->ValidateIntegrity(block));
            blocks.push_back(block);
        }
    }
    EXPECT_TRUE(heap->CheckIntegrity());
    for (void* block : blocks)
        EXPECT_TRUE(heap->TryDeallocate(block));
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, ForeignPointersAreNotOwned)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    std::unique_ptr<DynamicHeapAllocator> other = Make(1 * kMB);
    void* mine = heap->Allocate(64, 16);
    void* theirs = other->Allocate(64, 16);
    int onTheStack = 0;
    EXPECT_FALSE(heap->Contains(theirs));
    EXPECT_FALSE(heap->Contains(&onTheStack));
    EXPECT_FALSE(heap->TryDeallocate(theirs));
    EXPECT_FALSE(heap->TryDeallocate(&onTheStack));
    EXPECT_EQ(heap->GetNumberOfAllocations(), 1u);
    heap->Deallocate(nullptr);
    heap->Deallocate(mine);
    other->Deallocate(theirs);
}

TEST_F(DynamicHeapAllocatorTest, BucketAllocatorInFrontServesSmallRequests)
{
    std::unique_ptr<BucketAllocator> bucket = MakeBucket();
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB, true, bucket.get());

    char* small = static_cast<char*>(heap->Allocate(100, 16));
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(bucket->Contains(small));
    EXPECT_TRUE(heap->Contains(small));
    EXPECT_EQ(heap->GetPtrSize(small), 112u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(bucket->GetNumberOfAllocations(), 1u);
    EXPECT_TRUE(heap->ValidateIntegrity(small));
    EXPECT_EQ(heap->GetProfilerHeader(small), small - 8);

    // Too large or too strictly aligned for the buckets: the heap serves it.
    void* aligned = heap->Allocate(100, 32);
    void* larger = heap->Allocate(129, 16);
    EXPECT_FALSE(bucket->Contains(aligned));
    EXPECT_FALSE(bucket->Contains(larger));
    EXPECT_EQ(heap->GetNumberOfAllocations(), 2u);

    memset(small, 's', 100);
    EXPECT_EQ(heap->Reallocate(small, 110, 16), small); // same bucket
    char* grown = static_cast<char*>(heap->Reallocate(small, 5000, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(bucket->Contains(grown));
    EXPECT_EQ(std::string(grown, 100), std::string(100, 's'));
    EXPECT_EQ(bucket->GetNumberOfAllocations(), 0u);

    heap->Deallocate(grown);
    heap->Deallocate(aligned);
    heap->Deallocate(larger);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, FullBucketAllocatorFallsBackToThePools)
{
    BucketAllocator bucket("TEST_TINY_BUCKET", 16, 1, 16 * kKB, 1, &lowLevel);
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB, false, &bucket);
    std::vector<void*> blocks;
    for (int i = 0; i < 400; ++i)
        blocks.push_back(heap->Allocate(8, 16));
    EXPECT_EQ(bucket.GetNumberOfAllocations(), 341u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 400u - 341u);
    for (void* block : blocks)
        heap->Deallocate(block);
    EXPECT_EQ(bucket.GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
}

TEST_F(DynamicHeapAllocatorTest, WalkReportsPoolsAndLargeAllocations)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    EXPECT_TRUE(WalkRecord::Of(*heap).regions.empty());

    void* plain = heap->Allocate(300, 16);
    void* padded = heap->Allocate(300, 256);
    void* large = heap->Allocate(2 * kMB, 64);
    WalkRecord walk = WalkRecord::Of(*heap);
    ASSERT_EQ(walk.regions.size(), 2u);
    EXPECT_EQ(walk.regions[0].name, "TEST_HEAP: TLSF Memory Block 0");
    EXPECT_EQ(walk.regions[0].size, 1 * kMB);
    EXPECT_EQ(walk.regions[1].name, "Single Large Allocation Memory Block");
    EXPECT_EQ(walk.regions[1].size, lowLevel.RoundUpToPage(2 * kMB + 64 + 39));
    EXPECT_EQ(walk.maxDepth, 1);
    ASSERT_EQ(walk.allocations.size(), 3u);

    for (const WalkRecord::Allocation& allocation : walk.allocations)
    {
        const uint32_t padding = static_cast<uint32_t>(AllocationHeader::GetPadding(allocation.block));
        EXPECT_EQ(allocation.data.padding, padding);
        EXPECT_EQ(allocation.data.blockStart, AllocationHeader::GetRawStart(allocation.block));
        EXPECT_EQ(allocation.data.profilerHeader, static_cast<char*>(allocation.block) - 8);
        EXPECT_EQ(allocation.data.overhead,
                  static_cast<int32_t>(allocation.data.blockSize - allocation.requestedSize - padding));
        EXPECT_EQ(allocation.requestedSize, heap->GetRequestedPtrSize(allocation.block));
    }
    EXPECT_EQ(walk.allocations[0].block, plain);
    EXPECT_EQ(walk.allocations[1].block, padded);
    EXPECT_GT(walk.allocations[1].data.padding, 0u);
    EXPECT_EQ(walk.allocations[2].block, large);
    EXPECT_EQ(walk.allocations[2].data.blockSize, walk.regions[1].size - 24);

    heap->Deallocate(plain);
    heap->Deallocate(padded);
    heap->Deallocate(large);
    walk = WalkRecord::Of(*heap);
    EXPECT_TRUE(walk.allocations.empty());
    EXPECT_EQ(walk.regions.size(), 1u); // the empty pool is kept
}

TEST_F(DynamicHeapAllocatorTest, FragmentationCountsFreeBlocksBySizeClass)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(128 * kKB);
    // 265 bytes take 296-byte TLSF blocks, after which the next payload is 16-aligned again.
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(heap->Allocate(265, 16));
    ASSERT_EQ(tlsf_block_size(AllocationHeader::GetRawStart(blocks[0])), 296u);
    heap->Deallocate(blocks[1]);
    heap->Deallocate(blocks[3]);

    // The 32-byte block in front of the pool's first 16-aligned payload, the two holes and the
    // free rest of the pool (beyond the last bin).
    int histogram[12] = {};
    EXPECT_EQ(heap->GetFragmentationInfo(histogram, 12), 4u);
    EXPECT_EQ(histogram[5], 1);
    EXPECT_EQ(histogram[8], 2);
    EXPECT_EQ(histogram[11], 1);
    EXPECT_EQ(histogram[0] + histogram[1] + histogram[6] + histogram[7] + histogram[9] + histogram[10], 0);
    EXPECT_EQ(heap->GetFragmentationInfo(nullptr, 0), 4u);

    for (int i : {0, 2, 4, 5})
        heap->Deallocate(blocks[i]);
    EXPECT_EQ(heap->GetFragmentationInfo(nullptr, 0), 1u);
}

TEST_F(DynamicHeapAllocatorTest, IntegrityCheckReportsACorruptedHeader)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    std::vector<void*> blocks;
    void* padded = nullptr;
    while (padded == nullptr)
    {
        void* block = heap->Allocate(50, 64);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
        if (AllocationHeader::GetPadding(block) > 0)
            padded = block;
    }
    EXPECT_TRUE(heap->CheckIntegrity());

    // The first fill word becomes an odd word that disagrees with the padding length.
    uint32_t* firstWord = static_cast<uint32_t*>(AllocationHeader::GetRawStart(padded));
    const uint32_t fill = *firstWord;
    *firstWord = 0x11;
    {
        LogCapture log;
        log.Expect(LogType_Error, "Header have invalid padding count. Header is corrupted!");
        EXPECT_FALSE(heap->ValidateIntegrity(padded));
        EXPECT_TRUE(heap->CheckIntegrity());
        EXPECT_EQ(log.Count(LogType_Error), 2u);
    }
    *firstWord = fill;
    for (void* block : blocks)
        heap->Deallocate(block);
}

TEST_F(DynamicHeapAllocatorTest, StatisticsPrintThePoolsAndTheBucketAllocator)
{
    std::unique_ptr<BucketAllocator> bucket = MakeBucket();
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB, true, bucket.get());
    void* block = heap->Allocate(5000, 16);
    void* large = heap->Allocate(2 * kMB, 16);
    heap->Deallocate(large);
    LogCapture log;
    heap->PrintDetailedMemoryStatistics(0);
    const std::string usable = FormatBytes(static_cast<long long>(heap->GetPtrSize(block) + 2 * kMB)).c_str();
    const std::string largeBytes = FormatBytes(static_cast<long long>(lowLevel.RoundUpToPage(2 * kMB + 55))).c_str();
    EXPECT_EQ(JoinTexts(log.Texts(LogType_Debug)), "[TEST_HEAP]\n"
                                                   "  Requested Block Size 1.0 MB\n"
                                                   "  Peak Block count 1\n"
                                                   "  Peak Allocated memory " +
                                                       usable +
                                                       "\n"
                                                       "  Peak Large allocation bytes " +
                                                       largeBytes +
                                                       "\n"
                                                       "    [TEST_HEAP_BUCKET]\n"
                                                       "      Large Block size 1.0 MB\n"
                                                       "      Used Block count 1\n"
                                                       "      Peak Allocated bytes 0 B\n");
    heap->Deallocate(block);
}

TEST_F(DynamicHeapAllocatorTest, ReservationAndCommitFailuresGiveNullAndKeepNothing)
{
    std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
    for (bool refuseReservations : {true, false})
    {
        lowLevel.refuseReservations = refuseReservations;
        lowLevel.refuseCommits = !refuseReservations;
        EXPECT_EQ(heap->Allocate(100, 16), nullptr);
        EXPECT_EQ(heap->Allocate(2 * kMB, 16), nullptr);
        EXPECT_EQ(lowLevel.reservationCount, 0);
        EXPECT_EQ(heap->GetReservedMemorySize(), 0u);
        EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    }
    lowLevel.refuseCommits = false;
    void* block = heap->Allocate(100, 16);
    EXPECT_NE(block, nullptr);
    heap->Deallocate(block);
}

TEST_F(DynamicHeapAllocatorTest, LowLevelAllocatorCanBeSuppliedLater)
{
    DynamicHeapAllocator heap(1 * kMB, false, nullptr, nullptr, "TEST_HEAP_MAIN");
    int onTheStack = 0;
    EXPECT_EQ(heap.Allocate(100, 16), nullptr);
    EXPECT_EQ(heap.Allocate(2 * kMB, 16), nullptr);
    EXPECT_FALSE(heap.Contains(&onTheStack));

    heap.SetLowLevelAllocator(&lowLevel);
    EXPECT_EQ(heap.GetLowLevelAllocator(), &lowLevel);
    void* block = heap.Allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(heap.Contains(block));
    heap.Deallocate(block);
}

TEST_F(DynamicHeapAllocatorTest, DestructionReleasesEmptyPoolsAndKeepsLiveOnes)
{
    {
        std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
        heap->Deallocate(heap->Allocate(100, 16));
    }
    EXPECT_EQ(lowLevel.reservationCount, 0);
    EXPECT_EQ(lowLevel.committedBytes, 0);

    void* kept = nullptr;
    {
#if OXLEN_ASAN
        // The control structure stays with the pool it serves.
        __lsan::ScopedDisabler keptOnPurpose;
#endif
        std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
        kept = heap->Allocate(100, 16);
        memset(kept, 'k', 100);
    }
    EXPECT_EQ(lowLevel.reservationCount, 1);
    EXPECT_EQ(std::string(static_cast<char*>(kept), 100), std::string(100, 'k'));
}

TEST_F(DynamicHeapAllocatorTest, OverflowingRequestIsFatal)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
            (void)heap->Allocate(SIZE_MAX - 40, 16);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "Size overflow in allocator.");
}

TEST_F(DynamicHeapAllocatorTest, ReallocatingWithAnotherAlignmentIsFatal)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            std::unique_ptr<DynamicHeapAllocator> heap = Make(1 * kMB);
            // A 16-aligned block whose pointer is not 64-aligned.
            void* block = heap->Allocate(100, 16);
            while (Address(block) % 64 == 0)
                block = heap->Allocate(100, 16);
            (void)heap->Reallocate(block, 90, 64);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP), "alignment has changed, thus shifted the reallocated pointer");
}

TEST_F(DynamicHeapAllocatorTest, RandomSequencesAgreeWithTheReferenceModel)
{
    struct Case
    {
        const char* name;
        bool useLocking;
        bool withBucket;
    };
    const Case cases[] = {{"locking", true, false}, {"main-thread", false, false}, {"with buckets", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BucketAllocator> bucket = c.withBucket ? MakeBucket() : nullptr;
        std::unique_ptr<DynamicHeapAllocator> heap = Make(256 * kKB, c.useLocking, bucket.get());
        ReferenceModelOptions options;
        options.seed = 77;
        options.steps = 6000;
        options.maxSize = 300 * kKB; // past half a pool: large allocations too
        options.maxLive = 120;
        options.alignments = {1, 16, 32, 64, 256};
        options.counted = {heap.get()};
        if (bucket)
            options.counted.push_back(bucket.get());
        ReferenceModel model(*heap, options);
        model.Run();
        EXPECT_TRUE(heap->CheckIntegrity());
        EXPECT_EQ(heap->GetPoolCount(), 1u);
        EXPECT_EQ(heap->GetLargeAllocationCount(), 0u);
        EXPECT_EQ(heap->GetBookKeepingMemorySize(), 0u);
    }
}

TEST_F(DynamicHeapAllocatorTest, ManyThreadsOnALockingHeapLeaveItEmpty)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::unique_ptr<DynamicHeapAllocator> heap = Make(256 * kKB);
    std::mutex handoffMutex;
    std::vector<uint32_t*> handoff;
    std::atomic<int> corrupted{0};

    auto worker = [&](int thread)
    {
        uint32_t random = 104729u * (thread + 1);
        std::vector<uint32_t*> mine;
        for (int round = 0; round < kRounds; ++round)
        {
            random = random * 1664525u + 1013904223u;
            const size_t words = 2 + (random >> 8) % ((random & 0x7F) == 0 ? 40000 : 600);
            uint32_t* block = static_cast<uint32_t*>(heap->Allocate(words * 4, 16));
            if (block == nullptr)
            {
                ++corrupted;
                continue;
            }
            block[0] = static_cast<uint32_t>(words);
            block[words - 1] = ~static_cast<uint32_t>(words);
            mine.push_back(block);
            if (mine.size() < 8)
                continue;
            // Every thread frees blocks of the others.
            std::vector<uint32_t*> taken;
            {
                std::lock_guard<std::mutex> lock(handoffMutex);
                taken.swap(handoff);
                handoff.swap(mine);
            }
            for (uint32_t* takenBlock : taken)
            {
                if (takenBlock[takenBlock[0] - 1] != ~takenBlock[0])
                    ++corrupted;
                heap->Deallocate(takenBlock);
            }
        }
        for (uint32_t* block : mine)
            heap->Deallocate(block);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(worker, t);
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t* block : handoff)
        heap->Deallocate(block);

    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_EQ(heap->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(heap->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(heap->GetPoolCount(), 1u);
    EXPECT_EQ(heap->GetReservedMemorySize(), 256 * kKB);
    EXPECT_TRUE(heap->CheckIntegrity());
}

namespace
{
class DynamicHeapProfilerTest : public ProfilerTest
{
protected:
    TestVirtualAllocator lowLevel;
};
} // namespace

TEST_F(DynamicHeapProfilerTest, LargeAllocationsAreSampledWithTheirSize)
{
    std::vector<RecordingListener::Event> events;
    std::mutex mutex;
    RecordingListener allocListener("alloc", events, mutex);
    RecordingListener freeListener("free", events, mutex);
    profiling::Marker* allocMarker = manager->GetMarker("LargeAllocation.Alloc");
    profiling::Marker* freeMarker = manager->GetMarker("LargeAllocation.Free");
    ASSERT_NE(allocMarker, nullptr);
    ASSERT_NE(freeMarker, nullptr);
    manager->RegisterMarkerCallback(allocListener.Node(), allocMarker);
    manager->RegisterMarkerCallback(freeListener.Node(), freeMarker);

    {
        DynamicHeapAllocator heap(1 * kMB, true, nullptr, &lowLevel, "TEST_HEAP");
        heap.Deallocate(heap.Allocate(2 * kMB, 16));
    }
    manager->UnregisterMarkerCallback(allocListener.Node(), allocMarker);
    manager->UnregisterMarkerCallback(freeListener.Node(), freeMarker);

    const uint64_t committed = lowLevel.RoundUpToPage(2 * kMB + 16 + 39);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].listener, "alloc");
    EXPECT_EQ(events[0].type, kOxlenProfilerMarkerEventTypeBegin);
    ASSERT_EQ(events[0].numbers.size(), 1u);
    EXPECT_EQ(events[0].numbers[0], committed);
    EXPECT_EQ(events[1].type, kOxlenProfilerMarkerEventTypeEnd);
    EXPECT_EQ(events[2].listener, "free");
    ASSERT_EQ(events[2].numbers.size(), 1u);
    EXPECT_EQ(events[2].numbers[0], committed);
    EXPECT_EQ(events[3].type, kOxlenProfilerMarkerEventTypeEnd);
}
