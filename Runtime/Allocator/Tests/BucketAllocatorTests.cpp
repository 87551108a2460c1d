#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/AllocatorThreadState.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorReferenceModel.h"
#include "Runtime/Allocator/Tests/HeapTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
constexpr size_t kElementsPerPageOf16 = 341; // (16384 - 16) / 48

class BucketAllocatorTest : public testing::Test
{
protected:
    std::unique_ptr<BucketAllocator> Make(size_t granularity, size_t bucketCount, size_t blockSize, size_t blockCount)
    {
        return std::make_unique<BucketAllocator>("TEST_BUCKET", granularity, bucketCount, blockSize, blockCount,
                                                 &lowLevel);
    }

    // Takes 16-byte blocks until the allocator refuses.
    static std::vector<void*> Fill(BucketAllocator& allocator, size_t size)
    {
        std::vector<void*> blocks;
        while (void* block = allocator.Allocate(size, 16))
            blocks.push_back(block);
        return blocks;
    }

    // Allocators that take every thread slot still free, so that the next one made has none.
    std::vector<std::unique_ptr<BucketAllocator>> TakeFreeThreadSlots()
    {
        std::vector<std::unique_ptr<BucketAllocator>> holders;
        for (int i = 0; i < AllocatorThreadState::kBucketSlots; ++i)
        {
            std::unique_ptr<BucketAllocator> holder = Make(16, 1, 16 * kKB, 1);
            if (!holder->HasThreadSlot())
                break;
            holders.push_back(std::move(holder));
        }
        return holders;
    }

    // Runs one phase on a thread of its own and waits for that thread to end.
    static void OnNewThread(const std::function<void()>& phase) { std::thread(phase).join(); }

    TestVirtualAllocator lowLevel;
};

// Both ways a bucket allocator counts: with per-thread caches and counts, and, once every
// thread slot is taken, with the shared counters only.
struct SlotCase
{
    const char* name;
    bool withThreadSlot;
};
constexpr SlotCase kSlotCases[] = {{"thread slot", true}, {"no thread slot", false}};

} // namespace

TEST_F(BucketAllocatorTest, ConstructionParametersAreClampedAndDeriveTheServedSizes)
{
    struct Case
    {
        size_t granularity;
        size_t bucketCount;
        size_t expectedGranularity;
        size_t expectedMaxSize;
    };
    const Case cases[] = {
        {16, 8, 16, 128},   // the defaults
        {4, 8, 8, 64},      // raised to 8
        {512, 2, 256, 512}, // cut to 256
        {16, 40, 16, 512},  // at most 32 buckets
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "granularity " << c.granularity << ", " << c.bucketCount << " buckets");
        std::unique_ptr<BucketAllocator> allocator = Make(c.granularity, c.bucketCount, 4 * kMB, 1);
        EXPECT_EQ(allocator->GetMaxAllocationSize(), c.expectedMaxSize);
        void* smallest = allocator->Allocate(1, 16);
        ASSERT_NE(smallest, nullptr);
        EXPECT_EQ(allocator->GetPtrSize(smallest), c.expectedGranularity);
        void* largest = allocator->Allocate(c.expectedMaxSize, 16);
        ASSERT_NE(largest, nullptr);
        EXPECT_EQ(allocator->GetPtrSize(largest), c.expectedMaxSize);
        EXPECT_EQ(allocator->Allocate(c.expectedMaxSize + 1, 16), nullptr);
        allocator->Deallocate(smallest);
        allocator->Deallocate(largest);
    }
}

TEST_F(BucketAllocatorTest, GranularityThatIsNoPowerOfTwoIsRoundedDownWithAnError)
{
    LogCapture log;
    log.Expect(LogType_Error, "Bucket allocator granularity 24 is not a power of two, using 16");
    std::unique_ptr<BucketAllocator> allocator = Make(24, 8, 4 * kMB, 1);
    EXPECT_EQ(allocator->GetMaxAllocationSize(), 128u);
    void* block = allocator->Allocate(128, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator->GetPtrSize(block), 128u);
    allocator->Deallocate(block);
}

TEST_F(BucketAllocatorTest, AllocatedSizeCountsWholeBuckets)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 4, 4 * kMB, 1);
    void* one = allocator->Allocate(1, 16);
    void* seventeen = allocator->Allocate(17, 16);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(seventeen, nullptr);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 16u + 32u);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 2u);
    EXPECT_EQ(allocator->GetRequestedPtrSize(seventeen), 17u);

    EXPECT_TRUE(allocator->TryDeallocate(one));
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 32u);
    EXPECT_TRUE(allocator->TryDeallocate(seventeen));
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator->GetPeakAllocatedMemorySize(), 48u);
    EXPECT_EQ(allocator->GetReservedMemorySize(), 4 * kMB);
    EXPECT_EQ(allocator->GetBookKeepingMemorySize(), 0u);
}

TEST_F(BucketAllocatorTest, AlignmentsUpTo16AreHonouredAndLargerOnesRefused)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 8, 4 * kMB, 1);
    std::vector<void*> blocks;
    for (int round = 0; round < 4; ++round)
    {
        for (int alignment : {2, 4, 8, 16})
        {
            void* block = allocator->Allocate(1, alignment);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(Address(block) % alignment, 0u);
            EXPECT_EQ(allocator->GetRequestedPtrSize(block), 1u);
            EXPECT_EQ(allocator->GetProfilerHeader(block), static_cast<char*>(block) - 8);
            // A padded element keeps a header that the generic check accepts.
            EXPECT_TRUE(AllocationHeader::ValidateIntegrity(AllocationHeader::GetRawStart(block)));
            blocks.push_back(block);
        }
    }
    EXPECT_EQ(allocator->Allocate(1, 32), nullptr);
    for (void* block : blocks)
        allocator->Deallocate(block);
}

TEST_F(BucketAllocatorTest, TwoSmallBlocksServeExactlyTheirElementsThenRefuse)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 1, 32 * kKB, 2);
    std::vector<void*> blocks = Fill(*allocator, 16);
    EXPECT_EQ(blocks.size(), 4 * kElementsPerPageOf16);
    EXPECT_EQ(allocator->GetReservedMemorySize(), 64 * kKB);
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(allocator->Allocate(16, 16), nullptr);

    for (void* block : blocks)
        EXPECT_TRUE(allocator->TryDeallocate(block));
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
    // Freed elements are served again, though the allocator can no longer grow.
    EXPECT_EQ(Fill(*allocator, 16).size(), 4 * kElementsPerPageOf16);
}

TEST_F(BucketAllocatorTest, StatisticsPrintTheLayoutOnceABucketFailed)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 2, 32 * kKB, 1);
    std::vector<void*> blocks = Fill(*allocator, 16);
    ASSERT_EQ(blocks.size(), 2 * kElementsPerPageOf16);
    {
        LogCapture log;
        allocator->PrintDetailedMemoryStatistics(1);
        EXPECT_EQ(JoinTexts(log.Texts(LogType_Debug)), "    [TEST_BUCKET]\n"
                                                       "      Large Block size 32.0 KB\n"
                                                       "      Used Block count 1\n"
                                                       "      Peak Allocated bytes 10.7 KB\n"
                                                       "      Failed Allocations. Bucket layout:\n"
                                                       "        16B: 2 Subsections = 682 buckets. Failed count: 1\n"
                                                       "        32B: 0 Subsections = 0 buckets. Failed count: 0\n");
    }
    for (void* block : blocks)
        allocator->Deallocate(block);
}

TEST_F(BucketAllocatorTest, StatisticsWithoutFailuresPrintTheBlocks)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 8, 4 * kMB, 1);
    void* block = allocator->Allocate(100, 16);
    LogCapture log;
    allocator->PrintDetailedMemoryStatistics(0);
    EXPECT_EQ(JoinTexts(log.Texts(LogType_Debug)), "[TEST_BUCKET]\n"
                                                   "  Large Block size 4.0 MB\n"
                                                   "  Used Block count 1\n"
                                                   "  Peak Allocated bytes 100 B\n");
    allocator->Deallocate(block);
}

TEST_F(BucketAllocatorTest, WalkReportsExactlyTheLiveElements)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 1, 32 * kKB, 2);
    WalkRecord empty = WalkRecord::Of(*allocator);
    EXPECT_TRUE(empty.allocations.empty());
    ASSERT_EQ(empty.regions.size(), 2u); // the reservation and the first large block
    EXPECT_EQ(empty.regions[0].name, "TEST_BUCKET: Virtual Memory Block");
    EXPECT_EQ(empty.regions[0].size, 256 * kKB);
    EXPECT_EQ(empty.regions[1].name, "BucketAllocator Large Block 0");
    EXPECT_EQ(empty.regions[1].size, 32 * kKB);
    EXPECT_EQ(empty.openRegions, 0);

    std::vector<void*> blocks = Fill(*allocator, 9);
    ASSERT_EQ(blocks.size(), 4 * kElementsPerPageOf16);
    // Every other element goes back; the rest must be reported with their headers.
    std::set<void*> held;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        if (i % 2 == 0)
            allocator->Deallocate(blocks[i]);
        else
            held.insert(blocks[i]);
    }
    WalkRecord full = WalkRecord::Of(*allocator);
    EXPECT_EQ(full.regions.size(), 3u);
    EXPECT_EQ(full.maxDepth, 2);
    std::set<void*> reported;
    for (const WalkRecord::Allocation& allocation : full.allocations)
    {
        reported.insert(allocation.block);
        EXPECT_EQ(allocation.requestedSize, 9u);
        EXPECT_EQ(allocation.data.blockSize, 48u);
        EXPECT_EQ(allocation.data.overhead, 48 - 9);
        EXPECT_EQ(static_cast<char*>(allocation.data.blockStart) + allocation.data.padding + 16,
                  static_cast<char*>(allocation.block));
        EXPECT_EQ(allocation.regionDepth, 2);
    }
    EXPECT_EQ(reported, held);

    for (void* block : held)
        allocator->Deallocate(block);
    EXPECT_TRUE(WalkRecord::Of(*allocator).allocations.empty());
}

TEST_F(BucketAllocatorTest, WalkFindsHeadersBehindPadding)
{
    // Granularity 8: elements are 8-aligned, so a 16-aligned request is padded by 8 bytes.
    std::unique_ptr<BucketAllocator> allocator = Make(8, 1, 16 * kKB, 1);
    std::vector<void*> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.push_back(allocator->Allocate(5, 16));
    WalkRecord walk = WalkRecord::Of(*allocator);
    ASSERT_EQ(walk.allocations.size(), 4u);
    bool anyPadded = false;
    for (const WalkRecord::Allocation& allocation : walk.allocations)
    {
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), allocation.block), blocks.end());
        EXPECT_EQ(allocation.requestedSize, 5u);
        anyPadded |= allocation.data.padding == 8;
    }
    EXPECT_TRUE(anyPadded);
    for (void* block : blocks)
        allocator->Deallocate(block);
}

TEST_F(BucketAllocatorTest, ContainsCoversTheWholeReservationAndForeignFreesAreRefused)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 8, 32 * kKB, 4);
    const WalkRecord::Region reservation = WalkRecord::Of(*allocator).regions.at(0);
    char* start = static_cast<char*>(reservation.start);
    EXPECT_TRUE(allocator->Contains(start));
    EXPECT_TRUE(allocator->Contains(start + reservation.size - 1)); // never committed
    EXPECT_FALSE(allocator->Contains(start + reservation.size));
    EXPECT_FALSE(allocator->Contains(start - 1));
    EXPECT_EQ(allocator->GetPtrSize(start + reservation.size), 0u);

    void* held = allocator->Allocate(16, 16);
    int onTheStack = 0;
    EXPECT_FALSE(allocator->TryDeallocate(&onTheStack));
    EXPECT_FALSE(allocator->TryDeallocate(nullptr));
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 16u);
    allocator->Deallocate(held);
}

TEST_F(BucketAllocatorTest, FailedReservationOrCommitRefusesEverything)
{
    for (bool refuseReservation : {true, false})
    {
        SCOPED_TRACE(refuseReservation ? "reservation refused" : "commit refused");
        TestVirtualAllocator refusing;
        refusing.refuseReservations = refuseReservation;
        refusing.refuseCommits = !refuseReservation;
        {
            BucketAllocator allocator("TEST_BUCKET", 16, 8, 4 * kMB, 1, &refusing);
            EXPECT_EQ(allocator.Allocate(16, 16), nullptr);
            EXPECT_EQ(allocator.Allocate(0, 16), nullptr);
            EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
            EXPECT_TRUE(WalkRecord::Of(allocator).allocations.empty());
        }
        EXPECT_EQ(refusing.reservationCount, 0);
        EXPECT_EQ(refusing.committedBytes, 0);
    }
}

TEST_F(BucketAllocatorTest, ZeroCountsRefuseEverything)
{
    for (size_t zero : {0, 1, 2})
    {
        std::unique_ptr<BucketAllocator> allocator =
            Make(16, zero == 0 ? 0 : 8, zero == 1 ? 0 : 4 * kMB, zero == 2 ? 0 : 1);
        EXPECT_EQ(allocator->Allocate(0, 16), nullptr);
        EXPECT_EQ(allocator->Allocate(8, 16), nullptr);
    }
    EXPECT_EQ(lowLevel.reservationCount, 0);
}

TEST_F(BucketAllocatorTest, GrowsIntoFurtherLargeBlocksAndReleasesThemAll)
{
    {
        std::unique_ptr<BucketAllocator> allocator = Make(16, 8, 32 * kKB, 3);
        EXPECT_EQ(lowLevel.committedBytes, static_cast<int64_t>(32 * kKB));
        // Three buckets take a page each from the first block; the fourth page overflows it.
        std::vector<void*> blocks;
        for (size_t size : {16, 32, 48, 64})
            blocks.push_back(allocator->Allocate(size, 16));
        EXPECT_EQ(allocator->GetReservedMemorySize(), 64 * kKB);
        EXPECT_EQ(lowLevel.committedBytes, static_cast<int64_t>(64 * kKB));
        WalkRecord walk = WalkRecord::Of(*allocator);
        EXPECT_EQ(walk.allocations.size(), 4u);
        EXPECT_EQ(walk.regions.back().name, "BucketAllocator Large Block 1");
        for (void* block : blocks)
            allocator->Deallocate(block);
    }
    EXPECT_EQ(lowLevel.committedBytes, 0);
    EXPECT_EQ(lowLevel.reservationCount, 0);
}

TEST_F(BucketAllocatorTest, ReallocationStaysWithinTheBucketAndMovesBeyondIt)
{
    std::unique_ptr<BucketAllocator> allocator = Make(16, 4, 4 * kMB, 1);
    char* block = static_cast<char*>(allocator->Allocate(10, 16));
    memset(block, 'a', 10);

    EXPECT_EQ(allocator->Reallocate(block, 16, 16), block);
    EXPECT_EQ(allocator->GetRequestedPtrSize(block), 16u);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 1u);

    char* moved = static_cast<char*>(allocator->Reallocate(block, 40, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    EXPECT_EQ(allocator->GetPtrSize(moved), 48u);
    EXPECT_EQ(std::string(moved, 10), std::string(10, 'a'));
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 1u);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 48u);

    // Beyond the largest bucket: refused, and the block stays as it was.
    EXPECT_EQ(allocator->Reallocate(moved, 65, 16), nullptr);
    EXPECT_EQ(allocator->GetRequestedPtrSize(moved), 40u);
    EXPECT_EQ(std::string(moved, 10), std::string(10, 'a'));

    EXPECT_EQ(allocator->Reallocate(moved, 0, 16), nullptr);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 0u);
}

TEST_F(BucketAllocatorTest, ReallocationToAStricterAlignmentMovesAnUnalignedElement)
{
    // Granularity 8 puts every other element at 8 mod 16.
    std::unique_ptr<BucketAllocator> allocator = Make(8, 2, 16 * kKB, 1);
    std::vector<void*> blocks;
    void* unaligned = nullptr;
    while (unaligned == nullptr)
    {
        void* block = allocator->Allocate(8, 8);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
        if (Address(block) % 16 != 0)
            unaligned = block;
    }
    memset(unaligned, 'q', 8);
    void* realigned = allocator->Reallocate(unaligned, 8, 16);
    ASSERT_NE(realigned, nullptr);
    EXPECT_EQ(Address(realigned) % 16, 0u);
    EXPECT_EQ(std::string(static_cast<char*>(realigned), 8), std::string(8, 'q'));
    blocks.erase(std::find(blocks.begin(), blocks.end(), unaligned));
    blocks.push_back(realigned);
    for (void* block : blocks)
        allocator->Deallocate(block);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
}

TEST_F(BucketAllocatorTest, RandomSequencesAgreeWithTheReferenceModel)
{
    struct Case
    {
        size_t granularity;
        size_t bucketCount;
        size_t blockSize;
        size_t blockCount;
        bool mayRefuse;
    };
    // Plenty of room, then an allocator that runs full and refuses.
    const Case cases[] = {{16, 8, 1 * kMB, 4, false}, {8, 16, 16 * kKB, 4, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "granularity " << c.granularity << ", blocks " << c.blockCount);
        std::unique_ptr<BucketAllocator> allocator = Make(c.granularity, c.bucketCount, c.blockSize, c.blockCount);
        ReferenceModelOptions options;
        options.seed = 20240611;
        options.steps = 20000;
        options.maxSize = allocator->GetMaxAllocationSize();
        options.maxLive = 1500;
        options.alignments = {1, 4, 8, 16};
        options.mayRefuse = c.mayRefuse;
        ReferenceModel model(*allocator, options);
        model.Run();
        EXPECT_EQ(model.GetRefusals() > 0, c.mayRefuse);
        EXPECT_TRUE(WalkRecord::Of(*allocator).allocations.empty());
    }
}

TEST_F(BucketAllocatorTest, ThreadsFreeingEachOthersBlocksNeverShareAnElement)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 3000;
    // Small enough to run full: growth, refusal and reuse all race.
    std::unique_ptr<BucketAllocator> allocator = Make(16, 4, 16 * kKB, 4);

    struct Handoff
    {
        std::mutex mutex;
        std::vector<uint64_t*> blocks;
    };
    Handoff handoff;
    std::atomic<int> corrupted{0};
    std::atomic<int> served{0};

    auto worker = [&](int thread)
    {
        uint32_t random = 7919u * (thread + 1);
        std::vector<uint64_t*> mine;
        for (int round = 0; round < kRounds; ++round)
        {
            random = random * 1664525u + 1013904223u;
            const size_t size = 16 + (random >> 8) % 49; // 16..64: room for two stamp words
            uint64_t* block = static_cast<uint64_t*>(allocator->Allocate(size, 16));
            if (block != nullptr)
            {
                ++served;
                const uint64_t stamp = (uint64_t(thread) << 32) | uint32_t(round);
                block[0] = stamp;
                block[size / 8 - 1] = ~stamp;
                block[0] |= uint64_t(size) << 56;
                mine.push_back(block);
            }
            // Hand half of the blocks to whoever comes next, free the other half here.
            if (mine.size() >= 16)
            {
                std::vector<uint64_t*> taken;
                {
                    std::lock_guard<std::mutex> lock(handoff.mutex);
                    for (size_t i = 0; i < mine.size(); i += 2)
                        handoff.blocks.push_back(mine[i]);
                    taken.swap(handoff.blocks);
                }
                for (size_t i = 1; i < mine.size(); i += 2)
                    taken.push_back(mine[i]);
                mine.clear();
                for (uint64_t* takenBlock : taken)
                {
                    const size_t takenSize = takenBlock[0] >> 56;
                    const uint64_t stamp = takenBlock[0] & ((uint64_t(1) << 56) - 1);
                    if (takenBlock[takenSize / 8 - 1] != ~stamp)
                        ++corrupted;
                    allocator->Deallocate(takenBlock);
                }
            }
        }
        for (uint64_t* block : mine)
            allocator->Deallocate(block);
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(worker, t);
    for (std::thread& thread : threads)
        thread.join();
    for (uint64_t* block : handoff.blocks)
        allocator->Deallocate(block);

    EXPECT_EQ(corrupted.load(), 0);
    EXPECT_GT(served.load(), kThreads * kRounds / 2);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
    EXPECT_EQ(allocator->GetAllocatedMemorySize(), 0u);
    EXPECT_TRUE(WalkRecord::Of(*allocator).allocations.empty());
}

TEST_F(BucketAllocatorTest, ElementsAThreadKeptAreServedAgainOnceItLetsThemGo)
{
    using namespace std::chrono;
    // One 16-byte bucket that cannot grow: freed elements a thread kept would leave others short.
    enum class LetGo
    {
        ThreadExit,
        ThreadCleanup
    };
    for (LetGo letGo : {LetGo::ThreadExit, LetGo::ThreadCleanup})
    {
        SCOPED_TRACE(letGo == LetGo::ThreadExit ? "thread exit" : "thread clean-up");
        std::unique_ptr<BucketAllocator> allocator = Make(16, 1, 32 * kKB, 2);
        ASSERT_TRUE(allocator->HasThreadSlot());
        std::atomic<bool> flushed{false};
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                std::vector<void*> blocks = Fill(*allocator, 16);
                EXPECT_EQ(blocks.size(), 4 * kElementsPerPageOf16);
                for (void* block : blocks)
                    allocator->Deallocate(block);
                if (letGo == LetGo::ThreadCleanup)
                {
                    allocator->ThreadCleanup();
                    flushed = true;
                    const auto deadline = steady_clock::now() + seconds(10);
                    while (!done && steady_clock::now() < deadline)
                        std::this_thread::yield();
                }
            });
        if (letGo == LetGo::ThreadExit)
        {
            worker.join();
        }
        else
        {
            const auto deadline = steady_clock::now() + seconds(10);
            while (!flushed && steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_TRUE(flushed);
        }

        std::vector<void*> blocks = Fill(*allocator, 16);
        EXPECT_EQ(blocks.size(), 4 * kElementsPerPageOf16);
        for (void* block : blocks)
            allocator->Deallocate(block);
        done = true;
        if (worker.joinable())
            worker.join();
        EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
    }
}

TEST_F(BucketAllocatorTest, PeaksAreExactWhenThreadsTakeTurns)
{
    for (const SlotCase& c : kSlotCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<BucketAllocator>> holders;
        if (!c.withThreadSlot)
            holders = TakeFreeThreadSlots();
        std::unique_ptr<BucketAllocator> allocator = Make(16, 4, 64 * kKB, 1);
        ASSERT_EQ(allocator->HasThreadSlot(), c.withThreadSlot);

        // 100 blocks of 4 bytes, 40 of them kept; 80 more elsewhere (120 live, 480 bytes: the
        // peaks); all freed by a third thread; 50 more on a fourth, which stays below the peaks.
        std::vector<void*> first;
        std::vector<void*> second;
        OnNewThread(
            [&]
            {
                for (int i = 0; i < 100; ++i)
                    first.push_back(allocator->Allocate(4, 16));
                for (int i = 0; i < 60; ++i)
                {
                    allocator->Deallocate(first.back());
                    first.pop_back();
                }
            });
        OnNewThread(
            [&]
            {
                for (int i = 0; i < 80; ++i)
                    second.push_back(allocator->Allocate(4, 16));
            });
        OnNewThread(
            [&]
            {
                for (void* block : second)
                    allocator->Deallocate(block);
                for (void* block : first)
                    allocator->Deallocate(block);
            });
        OnNewThread(
            [&]
            {
                std::vector<void*> blocks;
                for (int i = 0; i < 50; ++i)
                    blocks.push_back(allocator->Allocate(4, 16));
                for (void* block : blocks)
                    allocator->Deallocate(block);
            });

        EXPECT_EQ(allocator->GetPeakAllocatedMemorySize(), 120u * 16);
        EXPECT_EQ(allocator->GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
        LogCapture log;
        allocator->PrintDetailedMemoryStatistics(0);
        EXPECT_EQ(JoinTexts(log.Texts(LogType_Debug)), "[TEST_BUCKET]\n"
                                                       "  Large Block size 64.0 KB\n"
                                                       "  Used Block count 1\n"
                                                       "  Peak Allocated bytes 480 B\n");
    }
}

TEST_F(BucketAllocatorTest, CountsAndPeaksAgreeWithAPlainModelAcrossThreads)
{
    // Random phases, each on a thread of its own, against a plain count of the live elements.
    for (const SlotCase& c : kSlotCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<BucketAllocator>> holders;
        if (!c.withThreadSlot)
            holders = TakeFreeThreadSlots();
        std::unique_ptr<BucketAllocator> allocator = Make(16, 8, 1 * kMB, 4);
        ASSERT_EQ(allocator->HasThreadSlot(), c.withThreadSlot);

        std::mt19937 random(20240917);
        std::vector<std::pair<void*, size_t>> live;
        int64_t used[8] = {};
        int64_t peak[8] = {};
        size_t liveElements = 0;
        for (int phase = 0; phase < 7; ++phase)
        {
            OnNewThread(
                [&]
                {
                    const int steps = 301 + phase * 97;
                    for (int step = 0; step < steps; ++step)
                    {
                        if (live.empty() || random() % 100 < 55)
                        {
                            const size_t size = 1 + random() % 128;
                            void* block = allocator->Allocate(size, 16);
                            ASSERT_NE(block, nullptr);
                            live.emplace_back(block, size);
                            const int bucket = static_cast<int>((size - 1) / 16);
                            peak[bucket] = std::max(peak[bucket], ++used[bucket]);
                            ++liveElements;
                        }
                        else
                        {
                            const size_t index = random() % live.size();
                            allocator->Deallocate(live[index].first);
                            --used[(live[index].second - 1) / 16];
                            --liveElements;
                            live[index] = live.back();
                            live.pop_back();
                        }
                    }
                });
            size_t expectedAllocated = 0;
            size_t expectedPeak = 0;
            for (int bucket = 0; bucket < 8; ++bucket)
            {
                expectedAllocated += static_cast<size_t>(used[bucket]) * 16 * (bucket + 1);
                expectedPeak += static_cast<size_t>(peak[bucket]) * 16 * (bucket + 1);
            }
            EXPECT_EQ(allocator->GetNumberOfAllocations(), liveElements);
            EXPECT_EQ(allocator->GetAllocatedMemorySize(), expectedAllocated);
            EXPECT_EQ(allocator->GetPeakAllocatedMemorySize(), expectedPeak);
        }
        for (const auto& [block, size] : live)
            allocator->Deallocate(block);
        EXPECT_EQ(allocator->GetNumberOfAllocations(), 0u);
        EXPECT_TRUE(WalkRecord::Of(*allocator).allocations.empty());
    }
}
