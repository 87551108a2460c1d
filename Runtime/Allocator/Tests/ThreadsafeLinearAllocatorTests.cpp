// The job-temporary allocator in both variants: blocks, refusals, lifetimes, leak guards, and a
// plain model of its live bytes on random and concurrent work.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace
{
const char* const kAgeWarning =
    "Internal: deleting an allocation that is older than its permitted lifetime of 4 frames (age = 5)";
const char* const kOverAgeWarning = "Internal: JobTempAlloc has allocations that are more than the maximum lifespan "
                                    "of 4 frames old - this is not allowed and likely a leak";
const char* const kDebugHint = "To Debug, run app with -diag-job-temp-memory-leak-validation cmd line argument. This "
                               "will output the callstacks of the leaked allocations.";

std::string Hex8(const void* pointer)
{
    char text[32];
    snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

template <typename Allocator>
class ThreadsafeLinearAllocatorTest : public ReadyMemoryManager
{
protected:
    static constexpr size_t kHeader = Allocator::AllocationHeaderSize();
    // The header and, with leak validation, the word in front of it that leads to the header.
    static constexpr size_t kPrefix = kHeader == 8 ? 8 : kHeader + 4;

    Allocator Make(size_t blockSize = 1024, int maxBlocks = 4, int lifetime = 4, bool checkLifetime = true)
    {
        return Allocator(blockSize, maxBlocks, lifetime, checkLifetime, "TEST_JOB_TEMP",
                         manager->GetVirtualAllocator());
    }

    static void Frames(Allocator& allocator, int count)
    {
        for (int i = 0; i < count; ++i)
            allocator.FrameMaintenance(false);
    }
};

using Variants = testing::Types<ThreadsafeLinearAllocator<false>, ThreadsafeLinearAllocator<true>>;
TYPED_TEST_SUITE(ThreadsafeLinearAllocatorTest, Variants);

TYPED_TEST(ThreadsafeLinearAllocatorTest, EachBlockIsReservedOnFirstUseAndRequestsBeyondTheLastAreRefused)
{
    TypeParam allocator = this->Make();
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
    std::vector<void*> blocks;
    for (size_t i = 1; i <= 4; ++i)
    {
        void* block = allocator.Allocate(1001 - this->kHeader, 16);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(allocator.GetReservedMemorySize(), 1024 * i);
        EXPECT_EQ(allocator.GetPtrSize(block), 1001 - this->kHeader);
        blocks.push_back(block);
    }
    EXPECT_EQ(allocator.Allocate(1001 - this->kHeader, 16), nullptr);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 4096u);
    EXPECT_EQ(allocator.GetFullCount(), 1u);
    EXPECT_EQ(allocator.GetTooLargeCount(), 0u);
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, RequestAboveEightBlocksIsRefusedAsTooLarge)
{
    TypeParam allocator = this->Make();
    EXPECT_EQ(allocator.Allocate(8193, 16), nullptr);
    EXPECT_EQ(allocator.Allocate(8192 - 20, 16), nullptr); // header and alignment count
    EXPECT_EQ(allocator.GetTooLargeCount(), 2u);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, LargeRequestTakesABlockOfALargerClass)
{
    TypeParam allocator = this->Make();
    void* large = allocator.Allocate(3000, 16);
    ASSERT_NE(large, nullptr);
    memset(large, 0x5A, 3000);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 4096u);
    allocator.Deallocate(large);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, FreedBlockIsReusedWithoutNewReservation)
{
    TypeParam allocator = this->Make(1024, 2);
    // Two allocations fill a block.
    const size_t size = 450 - 15 - this->kPrefix;
    void* first = allocator.Allocate(size, 16);
    void* second = allocator.Allocate(size, 16);
    void* third = allocator.Allocate(size, 16); // block 1
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 2048u);
    allocator.Deallocate(second);
    allocator.Deallocate(first); // block 0 is empty again
    void* fourth = allocator.Allocate(size, 16);
    void* fifth = allocator.Allocate(size, 16); // block 1 is full: back to block 0
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 2048u);
    EXPECT_EQ(allocator.GetFullCount(), 0u);
    for (void* block : {third, fourth, fifth})
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, FreeingAfterTheLifetimeWarns)
{
    TypeParam allocator = this->Make();
    void* young = allocator.Allocate(16, 16);
    void* old = allocator.Allocate(16, 16);
    LogCapture log;
    this->Frames(allocator, 4);
    allocator.Deallocate(young); // age 4 is within a lifetime of 4
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
    this->Frames(allocator, 1);
    allocator.Deallocate(old);
    EXPECT_EQ(log.Texts(LogType_Warning), std::vector<std::string>{std::string(kAgeWarning) + "\n"});
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, NoLifetimeCheckWhenSwitchedOff)
{
    TypeParam allocator = this->Make(1024, 4, 4, false);
    void* block = allocator.Allocate(16, 16);
    LogCapture log;
    this->Frames(allocator, 9);
    allocator.Deallocate(block);
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, SecondFreeIsReportedAndChangesNothing)
{
    TypeParam allocator = this->Make();
    void* kept = allocator.Allocate(100, 16);
    void* block = allocator.Allocate(100, 16);
    allocator.Deallocate(block);
    const size_t allocated = allocator.GetAllocatedMemorySize();
    LogCapture log;
    log.Expect(LogType_Error, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), allocated);
    allocator.Deallocate(kept);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, RetiredBlockWithLiveMemoryIsReportedOnceWhenOverAge)
{
    TypeParam allocator = this->Make();
    void* leaked = allocator.Allocate(900, 16);
    void* current = allocator.Allocate(900, 16); // retires block 0 with the leak in it
    LogCapture log;
    this->Frames(allocator, 4);
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
    this->Frames(allocator, 1);
    EXPECT_EQ(log.Texts(LogType_Warning),
              (std::vector<std::string>{std::string(kOverAgeWarning) + "\n", std::string(kDebugHint) + "\n"}));
    log.Clear();
    this->Frames(allocator, 6);
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
    log.Clear();
    allocator.Deallocate(leaked);
    allocator.Deallocate(current);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, CleanupWithLiveMemoryWarns)
{
    TypeParam allocator = this->Make();
    void* block = allocator.Allocate(64, 16);
    {
        LogCapture log;
        log.Expect(LogType_Warning, "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, "
                                    "and will impact performance");
        log.Expect(LogType_Warning, kDebugHint);
        allocator.FrameMaintenance(true);
    }
    allocator.Deallocate(block);
    LogCapture log;
    allocator.FrameMaintenance(true);
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, ReallocateGrowsInPlaceOnlyWhenTheBlockFits)
{
    TypeParam allocator = this->Make();
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    memset(block, 0x11, 100);
    EXPECT_EQ(allocator.Reallocate(block, 60, 16), block);
    char* moved = static_cast<char*>(allocator.Reallocate(block, 500, 16));
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved, block);
    EXPECT_EQ(allocator.GetPtrSize(moved), 500u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], 0x11) << i;
    LogCapture log;
    log.Expect(LogType_Error, "Invalid memory pointer was detected");
    allocator.Deallocate(block);                               // the old block was freed by the move
    EXPECT_EQ(allocator.Reallocate(moved, 9000, 16), nullptr); // too large: the old block stays
    EXPECT_EQ(moved[0], 0x11);
    int local = 0;
    EXPECT_EQ(allocator.Reallocate(&local, 8, 16), nullptr);
    allocator.Deallocate(moved);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, ContainsOnlyItsOwnBlocks)
{
    TypeParam allocator = this->Make();
    TypeParam other = this->Make();
    void* mine = allocator.Allocate(32, 16);
    void* theirs = other.Allocate(32, 16);
    int local = 0;
    EXPECT_TRUE(allocator.Contains(mine));
    EXPECT_FALSE(allocator.Contains(theirs));
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.TryDeallocate(theirs));
    EXPECT_TRUE(allocator.TryDeallocate(mine));
    EXPECT_EQ(allocator.GetProfilerHeader(theirs), nullptr);
    other.Deallocate(theirs);
}

TYPED_TEST(ThreadsafeLinearAllocatorTest, StatisticsAndRegionsDescribeTheBlocksInUse)
{
    TypeParam allocator = this->Make();
    void* first = allocator.Allocate(600, 16);
    void* second = allocator.Allocate(3000, 16);
    allocator.Allocate(9000, 16);
    {
        LogCapture log;
        allocator.PrintDetailedMemoryStatistics(1);
        EXPECT_EQ(log.Texts(LogType_Debug),
                  (std::vector<std::string>{"    [TEST_JOB_TEMP]\n", "      Initial Block Size 1.0 KB\n",
                                            "      Used Block Count 2\n", "      Overflow Count (too large) 1\n",
                                            "      Overflow Count (full) 0\n"}));
    }

    static std::vector<std::string> s_Names;
    static std::vector<uint64_t> s_Sizes;
    s_Names.clear();
    s_Sizes.clear();
    allocator.WalkAllocations(
        nullptr,
        [](const BaseAllocator::MemoryRegionReportingData& region)
        {
            s_Names.push_back(region.name);
            s_Sizes.push_back(region.size);
        },
        [] {});
    EXPECT_EQ(s_Names,
              (std::vector<std::string>{"TEST_JOB_TEMP (block: 0) [normal]", "TEST_JOB_TEMP (block: 1) [large]"}));
    const size_t prefix = this->kPrefix;
    EXPECT_EQ(s_Sizes, (std::vector<uint64_t>{600 + 15 + prefix, 3000 + 15 + prefix}));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 600 + 3000 + 2 * (15 + prefix));
    allocator.Deallocate(first);
    allocator.Deallocate(second);
}

// A plain model: the live bytes are the totals of the live allocations, their memory never overlaps
// and keeps what was written into it.
TYPED_TEST(ThreadsafeLinearAllocatorTest, RandomWorkMatchesAPlainModel)
{
    TypeParam allocator = this->Make(4096, 8, 15, false);
    const size_t prefix = this->kPrefix;
    struct Live
    {
        size_t size;
        size_t total;
        uint8_t fill;
    };
    std::map<uintptr_t, Live> live;
    std::mt19937 random(77);
    size_t liveTotal = 0;
    for (int step = 0; step < 20000; ++step)
    {
        if (live.empty() || random() % 5 < 3)
        {
            const size_t size = random() % 8 == 0 ? random() % 20000 + 1 : random() % 300 + 1;
            const int alignment = 16 << (random() % 3);
            uint8_t* block = static_cast<uint8_t*>(allocator.Allocate(size, alignment));
            if (size + alignment + prefix - 1 > 8 * 4096)
            {
                ASSERT_EQ(block, nullptr);
                continue;
            }
            if (block == nullptr)
                continue; // every block holds live memory
            ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            ASSERT_EQ(allocator.GetPtrSize(block), size);
            const uintptr_t start = reinterpret_cast<uintptr_t>(block);
            auto next = live.lower_bound(start);
            ASSERT_TRUE(next == live.end() || start + size <= next->first);
            ASSERT_TRUE(next == live.begin() || std::prev(next)->first + std::prev(next)->second.size <= start);
            const uint8_t fill = static_cast<uint8_t>(random());
            memset(block, fill, size);
            live[start] = {size, size + alignment + prefix - 1, fill};
            liveTotal += size + alignment + prefix - 1;
        }
        else
        {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            const uint8_t* block = reinterpret_cast<const uint8_t*>(it->first);
            for (size_t i = 0; i < it->second.size; i += 61)
                ASSERT_EQ(block[i], it->second.fill);
            ASSERT_EQ(block[it->second.size - 1], it->second.fill);
            liveTotal -= it->second.total;
            allocator.Deallocate(const_cast<uint8_t*>(block));
            live.erase(it);
        }
        ASSERT_EQ(allocator.GetAllocatedMemorySize(), liveTotal) << "step " << step;
        if (step % 500 == 0)
            allocator.FrameMaintenance(false);
    }
    for (const auto& [start, entry] : live)
        allocator.Deallocate(reinterpret_cast<void*>(start));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_LE(allocator.GetReservedMemorySize(), 8u * 8 * 4096);
}

// Threads allocate and free at once, each stamping its blocks; a block shared with another thread
// would show another stamp. Frame maintenance runs meanwhile, as on the main thread.
TYPED_TEST(ThreadsafeLinearAllocatorTest, ConcurrentThreadsNeverShareMemoryAndLeaveNothingLive)
{
    TypeParam allocator = this->Make(16384, 64, 15, false);
    constexpr int kThreads = 10;
    constexpr int kIterations = 4000;
    std::atomic<int> failures{0};
    std::atomic<int> running{kThreads};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(static_cast<uint32_t>(t) * 7919 + 1);
                std::vector<std::pair<uint32_t*, size_t>> mine;
                for (int i = 0; i < kIterations && std::chrono::steady_clock::now() < deadline; ++i)
                {
                    if (mine.size() < 32 && random() % 3 != 0)
                    {
                        const size_t words = random() % 200 + 1;
                        uint32_t* block = static_cast<uint32_t*>(allocator.Allocate(words * 4, 16));
                        if (block == nullptr)
                            continue;
                        const uint32_t stamp = static_cast<uint32_t>(t) << 24 | static_cast<uint32_t>(i);
                        std::fill(block, block + words, stamp);
                        mine.emplace_back(block, words);
                    }
                    else if (!mine.empty())
                    {
                        const size_t index = random() % mine.size();
                        auto [block, words] = mine[index];
                        for (size_t w = 1; w < words; ++w)
                            failures += block[w] != block[0] || block[0] >> 24 != static_cast<uint32_t>(t);
                        allocator.Deallocate(block);
                        mine[index] = mine.back();
                        mine.pop_back();
                    }
                }
                for (auto [block, words] : mine)
                    allocator.Deallocate(block);
                --running;
            });
    }
    while (running.load() > 0 && std::chrono::steady_clock::now() < deadline)
    {
        allocator.FrameMaintenance(false);
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

using PlainAllocatorTest = ReadyMemoryManager;

ThreadsafeLinearAllocator<false> MakePlain(MemoryManager* manager)
{
    return ThreadsafeLinearAllocator<false>(1024, 4, 4, true, "TEST_JOB_TEMP", manager->GetVirtualAllocator());
}

TEST_F(PlainAllocatorTest, LeakGuardReportsTheGrowthAndRefusesNesting)
{
    ThreadsafeLinearAllocator<false> allocator = MakePlain(manager);
    void* before = allocator.Allocate(50, 16);
    LogCapture log;
    allocator.BeginLeakGuard();
    void* freed = allocator.Allocate(30, 16);
    void* leaked = allocator.Allocate(100, 16);
    allocator.Deallocate(freed);
    allocator.EndLeakGuardAndReportSummary();
    EXPECT_EQ(log.Texts(LogType_Warning),
              (std::vector<std::string>{
                  "Internal: JobTempAlloc did not fully recover status after leak guard. Allocation size changed by "
                  "123.\n",
                  "To Debug, run app with -diag-job-temp-memory-leak-validation cmd line argument. This will output "
                  "the callstacks for any leaked allocations.\n"}));
    log.Clear();

    allocator.Deallocate(leaked);
    allocator.BeginLeakGuard();
    allocator.BeginLeakGuard();
    EXPECT_EQ(log.Texts(LogType_Warning),
              std::vector<std::string>{"Only single guard can be active. To use nested one run app with "
                                       "-diag-job-temp-memory-leak-validation cmd line argument.\n"});
    allocator.EndLeakGuardAndReportSummary();
    allocator.EndLeakGuardAndReportSummary();
    EXPECT_EQ(log.Count(LogType_Warning), 1u);
    allocator.Deallocate(before);
}

using ValidationAllocatorTest = ReadyMemoryManager;

ThreadsafeLinearAllocator<true> MakeValidating(MemoryManager* manager)
{
    return ThreadsafeLinearAllocator<true>(1024, 4, 4, true, "TEST_JOB_TEMP", manager->GetVirtualAllocator());
}

std::string NotReleased(size_t size, const void* pointer, int block)
{
    char text[160];
    snprintf(text, sizeof(text), "JobTempAlloc allocation of %zu bytes at %s in block %d was not released.\n", size,
             Hex8(pointer).c_str(), block);
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

TEST_F(ValidationAllocatorTest, NestedLeakGuardsListEachUnreleasedAllocationAtEveryLevel)
{
    ThreadsafeLinearAllocator<true> allocator = MakeValidating(manager);
    void* outside = allocator.Allocate(20, 16);
    LogCapture log;
    allocator.BeginLeakGuard();
    void* outer = allocator.Allocate(40, 16);
    allocator.BeginLeakGuard();
    void* inner = allocator.Allocate(60, 16);
    void* released = allocator.Allocate(80, 16);
    allocator.Deallocate(released);
    allocator.EndLeakGuardAndReportSummary();
    std::vector<std::string> texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(StartsWith(texts[0], NotReleased(60, inner, 0))) << texts[0];
    EXPECT_GT(texts[0].size(), NotReleased(60, inner, 0).size()); // the call stack
    log.Clear();

    allocator.EndLeakGuardAndReportSummary();
    texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(StartsWith(texts[0], NotReleased(40, outer, 0))) << texts[0];
    EXPECT_TRUE(StartsWith(texts[1], NotReleased(60, inner, 0))) << texts[1];
    EXPECT_EQ(log.Count(LogType_Warning), 0u);
    for (void* block : {outside, outer, inner})
        allocator.Deallocate(block);
}

TEST_F(ValidationAllocatorTest, LeakGuardsBelongToOneThreadAndNestAtMostSixteenDeep)
{
    ThreadsafeLinearAllocator<true> allocator = MakeValidating(manager);
    LogCapture log;
    allocator.BeginLeakGuard();
    std::thread([&] { allocator.BeginLeakGuard(); }).join();
    std::thread([&] { allocator.EndLeakGuardAndReportSummary(); }).join();
    EXPECT_EQ(log.Texts(LogType_Warning),
              (std::vector<std::string>{
                  "Nested leak guards are only allowed from a single thread.\n",
                  "The end of leak guards must to be called from the same thread where it was started.\n"}));

    for (int depth = 1; depth < 16; ++depth)
        allocator.BeginLeakGuard();
    log.Expect(LogType_Error, "Too deep nesting of leak guards. We only support up to a nesting depth of 16.");
    allocator.BeginLeakGuard();
    for (int depth = 0; depth < 16; ++depth)
        allocator.EndLeakGuardAndReportSummary();
    // All guards ended: another thread may begin one now.
    std::thread(
        [&]
        {
            allocator.BeginLeakGuard();
            allocator.EndLeakGuardAndReportSummary();
        })
        .join();
    EXPECT_EQ(log.Count(LogType_Warning), 2u);
}

TEST_F(ValidationAllocatorTest, AllocationsOfAFrameAreListedWithAgeAndState)
{
    ThreadsafeLinearAllocator<true> allocator = MakeValidating(manager);
    char* first = static_cast<char*>(allocator.Allocate(20, 16));
    memcpy(first, "first allocation...", 20);
    allocator.FrameMaintenance(false);
    void* second = allocator.Allocate(30, 16);
    for (int i = 0; i < 5; ++i)
        allocator.FrameMaintenance(false);

    LogCapture log;
    allocator.PrintAllocations(0);
    std::vector<std::string> texts = log.Texts(LogType_Log);
    char expected[200];
    snprintf(expected, sizeof(expected),
             "Allocation of 20 bytes at %s in block 0 (frameIndex=0, lifetime=4, age=6, state=EXPIRED)\n",
             Hex8(first).c_str());
    // The allocation's first bytes follow, 16 a line.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(StartsWith(texts[0], expected)) << texts[0];
    EXPECT_EQ(texts[1], "66 69 72 73 74 20 61 6c 6c 6f 63 61 74 69 6f 6e  first allocation\n");
    EXPECT_EQ(texts[2], "2e 2e 2e 00 .. .. .. .. .. .. .. .. .. .. .. ..  ....\n");
    log.Clear();

    allocator.PrintAllocations(-1);
    texts = log.Texts(LogType_Log);
    ASSERT_EQ(texts.size(), 6u);
    snprintf(expected, sizeof(expected),
             "Allocation of 30 bytes at %s in block 0 (frameIndex=1, lifetime=4, age=5, state=EXPIRED)\n",
             Hex8(second).c_str());
    EXPECT_TRUE(StartsWith(texts[3], expected)) << texts[3];
    allocator.Deallocate(first);
    log.Clear();
    allocator.PrintBlockAllocations(0, -1);
    EXPECT_EQ(log.Count(LogType_Log), 3u);
    allocator.Deallocate(second);
}

TEST_F(ValidationAllocatorTest, OverAgeBlockListsItsAllocations)
{
    ThreadsafeLinearAllocator<true> allocator = MakeValidating(manager);
    void* leaked = allocator.Allocate(700, 16);
    void* current = allocator.Allocate(700, 16);
    LogCapture log;
    for (int i = 0; i < 5; ++i)
        allocator.FrameMaintenance(false);
    EXPECT_EQ(log.Count(LogType_Warning), 2u);
    const std::vector<std::string> texts = log.Texts(LogType_Log);
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(StartsWith(texts[0], "Allocation of 700 bytes at " + Hex8(leaked) + " in block 0 (frameIndex=0"))
        << texts[0];
    allocator.Deallocate(leaked);
    allocator.Deallocate(current);
}

TEST_F(PlainAllocatorTest, FactoryBuildsTheVariantTheSwitchAsksFor)
{
    for (bool validation : {false, true})
    {
        gDiagJobTempMemoryLeakValidation.SetValue(validation);
        ThreadsafeLinearAllocatorStorage storage;
        BaseAllocator* allocator =
            createThreadsafeLinearAllocator(storage, 2048, 64, 2, true, "TEST_FACTORY", manager->GetVirtualAllocator());
        EXPECT_EQ(static_cast<void*>(allocator), static_cast<void*>(storage.bytes));
        EXPECT_STREQ(allocator->GetName(), "TEST_FACTORY");
        EXPECT_EQ(dynamic_cast<ThreadsafeLinearAllocator<true>*>(allocator) != nullptr, validation);
        void* block = allocator->Allocate(100, 16);
        EXPECT_TRUE(allocator->Contains(block));
        allocator->Deallocate(block);
        allocator->~BaseAllocator();
    }
    gDiagJobTempMemoryLeakValidation.Reset();
}
} // namespace
