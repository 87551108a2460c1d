#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/LowLevelVirtualAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Allocator/VirtualAllocator.h"
#include "Runtime/Misc/BootConfig.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace
{

using DebugTLSAllocator = TLSAllocator<kAllocatorModeRecordCallstacks>;
using FastTLSAllocator = TLSAllocator<kAllocatorModeNormal>;

// Polls for up to 10 seconds.
bool WaitFor(const std::atomic<bool>& flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Runs `body` on a thread of its own and joins it.
template <typename Body>
void OnOtherThread(Body body)
{
    std::thread thread(body);
    thread.join();
}

// A call-stack-mode instance of its own: its thread slot is not the one of the memory manager's
// temporary allocator, so the calling thread may take and give back stacks freely.
class TLSAllocatorTest : public ReadyMemoryManager
{
protected:
    void SetUp() override
    {
        ReadyMemoryManager::SetUp();
        pageSize = manager->GetVirtualAllocator().GetPageSize();
        tls = std::make_unique<DebugTLSAllocator>("TEST_DBG_TLS", manager->GetVirtualAllocator());
    }
    void TearDown() override
    {
        tls->ThreadCleanup();
        tls.reset();
    }

    size_t RoundToPage(size_t size) const { return (size + pageSize - 1) / pageSize * pageSize; }

    size_t pageSize = 0;
    std::unique_ptr<DebugTLSAllocator> tls;
};

TEST_F(TLSAllocatorTest, ThreadStackLivesFromInitializeToCleanup)
{
    EXPECT_FALSE(tls->IsAssigned());
    EXPECT_EQ(tls->Allocate(16, 16), nullptr);

    tls->ThreadInitialize(10000, "ALLOC_TEMP_TEST");
    ASSERT_TRUE(tls->IsAssigned());
    const StackAllocatorBase* stack = tls->GetCurrentAllocator();
    EXPECT_STREQ(stack->GetName(), "ALLOC_TEMP_TEST");
    EXPECT_EQ(stack->GetCommittedSize(), RoundToPage(10000));
    EXPECT_EQ(stack->GetMaxSize(), 2 * RoundToPage(10000));

    void* p = tls->Allocate(100, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(tls->Contains(p));
    EXPECT_EQ(tls->GetPtrSize(p), 100u);
    EXPECT_EQ(tls->GetRequestedPtrSize(p), 100u);
    EXPECT_EQ(tls->GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(tls->GetBookKeepingMemorySize(), StackAllocator<kAllocatorModeRecordCallstacks>::kHeaderSize);
    EXPECT_EQ(tls->GetReservedMemorySize(), RoundToPage(10000));
    // The range was reserved under the allocator's identifier: the address leads back to it.
    EXPECT_EQ(manager->GetAllocatorContainingPtr(p), tls.get());

    EXPECT_EQ(tls->Allocate(3 * RoundToPage(10000), 16), nullptr);
    EXPECT_TRUE(tls->TryDeallocate(p));
    EXPECT_TRUE(tls->CheckIntegrity());

    tls->ThreadCleanup();
    EXPECT_FALSE(tls->IsAssigned());
    EXPECT_EQ(tls->Allocate(16, 16), nullptr);
    EXPECT_EQ(tls->GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(tls->GetReservedMemorySize(), 0u);

    StackAllocatorStats statistics;
    ASSERT_TRUE(tls->GetThreadStatistics("ALLOC_TEMP_TEST", statistics));
    EXPECT_EQ(statistics.threadCount, 1u);
    EXPECT_EQ(statistics.initialBlockSize, RoundToPage(10000));
    EXPECT_EQ(statistics.committedSize, RoundToPage(10000));
    EXPECT_EQ(statistics.peakAllocatedBytes, 100u);
    EXPECT_EQ(statistics.overflowCount, 1u);
    EXPECT_FALSE(tls->GetThreadStatistics("ALLOC_TEMP_NOBODY", statistics));
}

TEST_F(TLSAllocatorTest, ThreadEndingWithBlocksLeftReportsThemBeforeItsRangeGoes)
{
    tls->ThreadInitialize(16 * kKB, "ALLOC_TEMP_LEAKY");
    void* leaked = tls->Allocate(48, 16);
    memset(leaked, 0x19, 48);
    LogCapture log;
    tls->ThreadCleanup(); // the report reads the block: its memory is still committed then
    const std::vector<std::string> logged = log.Texts(LogType_Log);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "StackAllocator \"ALLOC_TEMP_LEAKY\" leaking memory:\n");
    char expected[64];
    snprintf(expected, sizeof(expected), "Allocation of 48 bytes at %p\n", leaked);
    EXPECT_EQ(logged[1].rfind(expected, 0), 0u);
    EXPECT_FALSE(tls->IsAssigned());
}

TEST_F(TLSAllocatorTest, StatisticsAverageOverTheThreadsOfOneName)
{
    for (size_t size : {16 * kKB, 32 * kKB, 64 * kKB})
    {
        OnOtherThread(
            [&]
            {
                tls->ThreadInitialize(size, "ALLOC_TEMP_WORKER");
                tls->Deallocate(tls->Allocate(size / 4, 16));
                tls->ThreadCleanup();
            });
    }
    StackAllocatorStats statistics;
    ASSERT_TRUE(tls->GetThreadStatistics("ALLOC_TEMP_WORKER", statistics));
    EXPECT_EQ(statistics.threadCount, 3u);
    // (16 + 32) / 2 = 24, then (24 * 2 + 64) / 3 = 37.33 KB, truncated.
    EXPECT_EQ(statistics.initialBlockSize, (24 * kKB * 2 + 64 * kKB) / 3);
    EXPECT_EQ(statistics.peakAllocatedBytes, (6 * kKB * 2 + 16 * kKB) / 3);
    EXPECT_EQ(statistics.overflowCount, 0u);
}

TEST_F(TLSAllocatorTest, SizesAreClampedAndRoundedToPages)
{
    tls->ThreadInitialize(0, "ALLOC_TEMP_TINY");
    EXPECT_EQ(tls->GetCurrentAllocator()->GetCommittedSize(), pageSize);
    EXPECT_EQ(tls->GetCurrentAllocator()->GetMaxSize(), 2 * pageSize);
    tls->ThreadCleanup();
}

TEST_F(TLSAllocatorTest, RangesOfEndedThreadsAreReusedForTheSameSize)
{
    const auto blockOfThread = [&](size_t size)
    {
        void* block = nullptr;
        OnOtherThread(
            [&]
            {
                tls->ThreadInitialize(size, "ALLOC_TEMP_POOLED");
                block = tls->GetCurrentAllocator()->GetBlock();
                void* p = tls->Allocate(size - 64, 16);
                memset(p, 0xEE, size - 64); // the reused range is committed again
                tls->Deallocate(p);
                tls->ThreadCleanup();
            });
        return block;
    };
    void* first = blockOfThread(64 * kKB);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(blockOfThread(64 * kKB), first);
    EXPECT_NE(blockOfThread(128 * kKB), first);
    EXPECT_EQ(blockOfThread(64 * kKB), first);
}

TEST_F(TLSAllocatorTest, NewBlockSizeWaitsUntilTheStackIsEmpty)
{
    tls->ThreadInitialize(16 * kKB, "ALLOC_TEMP_RESIZED");
    StackAllocatorBase* stack = tls->GetCurrentAllocator();

    // Empty: replaced at once.
    tls->SetBlockSizeForCurrentThread(64 * kKB);
    EXPECT_EQ(stack->GetInitialBlockSize(), 64 * kKB);
    EXPECT_EQ(stack->GetCommittedSize(), 64 * kKB);
    EXPECT_EQ(stack->GetMaxSize(), 128 * kKB);
    void* p = tls->Allocate(100 * kKB, 16);
    ASSERT_NE(p, nullptr);

    // In use: only recorded, and applied at the first maintenance after the stack is empty.
    tls->SetBlockSizeForCurrentThread(32 * kKB);
    EXPECT_EQ(stack->GetRequestedBlockSize(), 32 * kKB);
    EXPECT_EQ(stack->GetInitialBlockSize(), 64 * kKB);
    tls->FrameMaintenance(false);
    EXPECT_EQ(stack->GetInitialBlockSize(), 64 * kKB);
    EXPECT_EQ(tls->GetPtrSize(p), 100 * kKB);
    tls->Deallocate(p);
    tls->FrameMaintenance(false);
    EXPECT_EQ(stack->GetInitialBlockSize(), 32 * kKB);
    EXPECT_EQ(stack->GetMaxSize(), 64 * kKB);
    // Both frames held the 100 KB block: the stack's own maintenance ran each time.
    EXPECT_EQ(stack->GetPeakHistogram()[GetPeakHistogramSizeClass(100 * kKB)], 2);
    void* q = tls->Allocate(40 * kKB, 16);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(tls->Contains(q));
    tls->Deallocate(q);
}

TEST_F(TLSAllocatorTest, PointersOfOtherThreadsAreRefusedAndLeftAlone)
{
    std::atomic<void*> published{nullptr};
    std::atomic<bool> checked{false};
    std::atomic<bool> intact{false};
    std::thread owner(
        [&]
        {
            tls->ThreadInitialize(16 * kKB, "ALLOC_TEMP_OWNER");
            void* p = tls->Allocate(64, 16);
            memset(p, 0x42, 64);
            published = p;
            if (WaitFor(checked))
            {
                const unsigned char* bytes = static_cast<unsigned char*>(p);
                intact =
                    tls->GetCurrentAllocator()->GetNumberOfAllocations() == 1 && bytes[0] == 0x42 && bytes[63] == 0x42;
            }
            tls->Deallocate(p);
            intact = intact && tls->GetCurrentAllocator()->IsEmpty();
            tls->ThreadCleanup();
        });
    while (published.load() == nullptr)
        std::this_thread::yield();

    tls->ThreadInitialize(16 * kKB, "ALLOC_TEMP_OTHER");
    {
        LogCapture log;
        EXPECT_FALSE(tls->TryDeallocate(published.load()));
        EXPECT_FALSE(tls->Contains(published.load()));
        tls->Deallocate(published.load());
        EXPECT_EQ(log.Texts(LogType_Warning),
                  std::vector<std::string>{
                      "Calling Deallocate on pointer, that can not be deallocated by allocator ALLOC_TEMP_OTHER\n"});
    }
    checked = true;
    owner.join();
    EXPECT_TRUE(intact);

    // Without a stack the allocator's own name is given.
    OnOtherThread(
        [&]
        {
            int outside = 0;
            LogCapture log;
            tls->Deallocate(&outside);
            EXPECT_EQ(log.Texts(LogType_Warning),
                      std::vector<std::string>{
                          "Calling Deallocate on pointer, that can not be deallocated by allocator TEST_DBG_TLS\n"});
        });
}

TEST_F(TLSAllocatorTest, WalkCoversTheCallingThreadInFullAndOthersByRegion)
{
    static std::atomic<int> s_Blocks;
    static std::atomic<int> s_Regions;
    static std::atomic<int> s_RegionEnds;
    s_Blocks = 0;
    s_Regions = 0;
    s_RegionEnds = 0;

    std::atomic<bool> ready{false};
    std::atomic<bool> walked{false};
    std::thread other(
        [&]
        {
            tls->ThreadInitialize(16 * kKB, "ALLOC_TEMP_WALKED");
            void* p = tls->Allocate(64, 16);
            ready = true;
            WaitFor(walked);
            tls->Deallocate(p);
            tls->ThreadCleanup();
        });
    ASSERT_TRUE(WaitFor(ready));

    tls->ThreadInitialize(16 * kKB, "ALLOC_TEMP_WALKER");
    void* mine = tls->Allocate(32, 16);
    void* mine2 = tls->Allocate(32, 16);
    tls->WalkAllocations([](void*, size_t, void* const*, size_t, const BaseAllocator::AllocationReportingData&)
                         { ++s_Blocks; },
                         [](const BaseAllocator::MemoryRegionReportingData&) { ++s_Regions; }, [] { ++s_RegionEnds; });
    walked = true;
    other.join();
    EXPECT_EQ(s_Blocks.load(), 2);
    EXPECT_EQ(s_Regions.load(), 4);
    EXPECT_EQ(s_RegionEnds.load(), 4);
    tls->Deallocate(mine2);
    tls->Deallocate(mine);
}

TEST_F(TLSAllocatorTest, StatisticsPrintLiveStacksThenEndedThreadsByName)
{
    for (int i = 0; i < 2; ++i)
    {
        OnOtherThread(
            [&]
            {
                tls->ThreadInitialize(8 * kKB, "ALLOC_TEMP_ENDED");
                tls->Deallocate(tls->Allocate(1000, 16));
                tls->ThreadCleanup();
            });
    }
    tls->ThreadInitialize(16 * kKB, "ALLOC_TEMP_LIVE");
    LogCapture log;
    tls->PrintDetailedMemoryStatistics(0);
    EXPECT_EQ(Joined(log.Texts(LogType_Debug)), "[TEST_DBG_TLS] TLS Allocator\n"
                                                "  StackAllocators : \n"
                                                "    [ALLOC_TEMP_LIVE]\n"
                                                "      Initial Block Size 16.0 KB\n"
                                                "      Current Block Size 16.0 KB\n"
                                                "      Peak Allocated Bytes 0 B\n"
                                                "      Overflow Count 0\n"
                                                "    [ALLOC_TEMP_ENDED] x 2\n"
                                                "      Initial Block Size 8.0 KB\n"
                                                "      Current Block Size 8.0 KB\n"
                                                "      Peak Allocated Bytes 1.0 KB\n"
                                                "      Overflow Count 0\n");
}

TEST_F(TLSAllocatorTest, ASecondInstanceOfTheSameModeIsAnErrorButStillBuilt)
{
    LogCapture log;
    log.Expect(LogType_Error, "Only one instance of the TLS allocator is allowed because of TLS implementation");
    DebugTLSAllocator second("TEST_SECOND_TLS", manager->GetVirtualAllocator());
    EXPECT_STREQ(second.GetName(), "TEST_SECOND_TLS");
}

// Reserves from a fixed array and commits nothing, or reserves nothing at all.
class FailingVirtualAllocator final : public LowLevelVirtualAllocator
{
public:
    explicit FailingVirtualAllocator(bool reserves) : LowLevelVirtualAllocator(4096), m_Reserves(reserves) {}
    void* ReserveMemoryBlock(size_t size, BlockInfo) override
    {
        return m_Reserves && size <= sizeof(m_Range) ? m_Range : nullptr;
    }
    void ReleaseMemoryBlock(void*, size_t) override {}
    size_t CommitMemory(void*, size_t) override { return 0; }
    size_t DecommitMemory(void*, size_t size) override { return size; }
    void* GetMemoryBlockFromPointer(const void*) const override { return nullptr; }
    BlockInfo GetBlockInfoFromPointer(const void*) const override { return 0; }

private:
    bool m_Reserves;
    alignas(4096) unsigned char m_Range[256 * 1024];
};

TEST_F(ReadyMemoryManager, ThreadWhoseRangeFailsGetsAStackThatRefusesEverything)
{
    for (bool reserves : {false, true})
    {
        SCOPED_TRACE(reserves ? "commit fails" : "reservation fails");
        auto failing = std::make_unique<FailingVirtualAllocator>(reserves);
        DebugTLSAllocator tls("TEST_FAILING_TLS", *failing);
        tls.ThreadInitialize(16 * kKB, "ALLOC_TEMP_REFUSED");
        ASSERT_TRUE(tls.IsAssigned());
        EXPECT_EQ(tls.GetCurrentAllocator()->GetBlock(), nullptr);
        EXPECT_EQ(tls.Allocate(1, 16), nullptr);
        EXPECT_EQ(tls.Reallocate(nullptr, 1, 16), nullptr);
        EXPECT_EQ(tls.GetCurrentAllocator()->GetOverflowCount(), 2u);
        int outside = 0;
        EXPECT_FALSE(tls.Contains(&outside));
        EXPECT_FALSE(tls.TryDeallocate(&outside));
        tls.ThreadCleanup();
        StackAllocatorStats statistics;
        ASSERT_TRUE(tls.GetThreadStatistics("ALLOC_TEMP_REFUSED", statistics));
        EXPECT_EQ(statistics.initialBlockSize, 0u);
    }
}

// The memory manager's own temporary allocator, with the main thread's stack.
class TemporaryLabel : public ReadyMemoryManager
{
protected:
    void SetUp() override
    {
        ReadyMemoryManager::SetUp();
        tls = static_cast<FastTLSAllocator*>(manager->GetAllocator(kMemTempAlloc));
    }

    static void* AllocateTemp(size_t size)
    {
        return malloc_internal(size, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    }
    static void FreeTemp(void* p) { free_alloc_internal(p, kMemTempAlloc, __FILE__, __LINE__); }

    FastTLSAllocator* tls = nullptr;
};

TEST_F(TemporaryLabel, MainThreadHasItsStackAndLabelOneFallsBackByThread)
{
    EXPECT_STREQ(tls->GetName(), "ALLOC_TEMP_TLS");
    EXPECT_EQ(manager->GetAllocatorAtIndex(0), tls);
    ASSERT_TRUE(tls->IsAssigned());
    EXPECT_STREQ(tls->GetCurrentAllocator()->GetName(), "ALLOC_TEMP_MAIN_THREAD");
    EXPECT_EQ(manager->GetTempAllocatorSize(), 4 * kMB);

    void* p = AllocateTemp(100);
    EXPECT_TRUE(tls->Contains(p));
    EXPECT_EQ(manager->GetAllocatedMemory(kMemTempAlloc), tls->GetAllocatedMemorySize());
    FreeTemp(p);

    EXPECT_EQ(manager->GetFallbackLabel(kMemTempAlloc).identifier, kMemTempJob4FrameId);
    EXPECT_EQ(manager->GetCorrespondingThreadLabel(kMemTempAlloc).identifier, kMemTempJobAllocId);
    MemLabelIdentifier workerFallback = kMemInvalidLabelId;
    OnOtherThread([&] { workerFallback = manager->GetFallbackLabel(kMemTempAlloc).identifier; });
    EXPECT_EQ(workerFallback, kMemTempJobAsyncId);
}

TEST_F(TemporaryLabel, WhatTheStackCannotHoldComesFromTheFallbackLabel)
{
    // Beyond the main stack's 8 MB reservation.
    char* large = static_cast<char*>(AllocateTemp(9 * kMB));
    ASSERT_NE(large, nullptr);
    EXPECT_FALSE(tls->Contains(large));
    EXPECT_TRUE(manager->GetAllocator(kMemTempJob4Frame)->Contains(large));
    FreeTemp(large);

    // Growing a stack block beyond the stack moves it there with its contents.
    char* block = static_cast<char*>(AllocateTemp(1000));
    void* above = AllocateTemp(16);
    ASSERT_TRUE(tls->Contains(block));
    memset(block, 0x6B, 1000);
    block = static_cast<char*>(
        realloc_internal(block, 9 * kMB, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(tls->Contains(block));
    EXPECT_EQ(block[0], 0x6B);
    EXPECT_EQ(block[999], 0x6B);
    FreeTemp(block);
    FreeTemp(above);
    EXPECT_TRUE(tls->GetCurrentAllocator()->IsEmpty());
}

TEST_F(TemporaryLabel, ThreadsWithoutAStackAllocateFromTheFallback)
{
    bool served = false;
    OnOtherThread(
        [&]
        {
            char* p = static_cast<char*>(AllocateTemp(300));
            served = p != nullptr && !tls->IsAssigned() && manager->GetAllocator(kMemTempJobAsync)->Contains(p);
            memset(p, 1, 300);
            p = static_cast<char*>(
                realloc_internal(p, 5000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
            served = served && p != nullptr && p[299] == 1;
            FreeTemp(p);
        });
    EXPECT_TRUE(served);
}

TEST_F(TemporaryLabel, SizeSettersReplaceTheMainStackButNeverBelowItsConfiguredSize)
{
    ASSERT_TRUE(tls->GetCurrentAllocator()->IsEmpty());
    manager->SetTempAllocatorSize(2 * kMB);
    EXPECT_EQ(manager->GetTempAllocatorSize(), 2 * kMB);
    EXPECT_TRUE(manager->SetTempAllocatorRequestedSize(1000));
    EXPECT_EQ(manager->GetTempAllocatorSize(), 4 * kMB);

    void* p = AllocateTemp(64);
    EXPECT_TRUE(manager->SetTempAllocatorRequestedSize(6 * kMB));
    EXPECT_EQ(manager->GetTempAllocatorSize(), 4 * kMB);
    manager->ThreadTempAllocFrameMaintenance();
    EXPECT_EQ(manager->GetTempAllocatorSize(), 4 * kMB);
    FreeTemp(p);
    manager->ThreadTempAllocFrameMaintenance();
    EXPECT_EQ(manager->GetTempAllocatorSize(), 6 * kMB);
    manager->SetTempAllocatorSize(4 * kMB);
    EXPECT_EQ(manager->GetTempAllocatorSize(), 4 * kMB);
}

TEST_F(TemporaryLabel, FreeingAnotherThreadsBlockWarnsAndCorruptsNothing)
{
    struct Shared
    {
        FastTLSAllocator* tls;
        std::atomic<void*> published{nullptr};
        std::atomic<bool> freedElsewhere{false};
        std::atomic<bool> intact{false};
    } shared;
    shared.tls = tls;

    Thread owner;
    owner.SetName("TLSTest.owner");
    owner.SetTempAllocatorSize(64 * kKB);
    ASSERT_TRUE(owner.Run(
        [](void* data) -> void*
        {
            Shared& shared = *static_cast<Shared*>(data);
            unsigned char* p = static_cast<unsigned char*>(AllocateTemp(64));
            memset(p, 0x24, 64);
            shared.published = p;
            if (WaitFor(shared.freedElsewhere))
            {
                const StackAllocatorBase* stack = shared.tls->GetCurrentAllocator();
                shared.intact =
                    shared.tls->Contains(p) && stack->GetNumberOfAllocations() == 1 && p[0] == 0x24 && p[63] == 0x24;
            }
            FreeTemp(p);
            shared.intact = shared.intact && shared.tls->GetCurrentAllocator()->IsEmpty();
            return nullptr;
        },
        &shared, 0));
    for (int i = 0; i < 10000 && shared.published.load() == nullptr; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool published = shared.published.load() != nullptr;
    if (published)
    {
        LogCapture log;
        FreeTemp(shared.published.load());
        EXPECT_EQ(log.Texts(LogType_Warning),
                  std::vector<std::string>{"Calling Deallocate on pointer, that can not be deallocated by allocator "
                                           "ALLOC_TEMP_MAIN_THREAD\n"});
    }
    shared.freedElsewhere = true;
    owner.WaitForExit(false);
    EXPECT_TRUE(published);
    EXPECT_TRUE(shared.intact);
}

// What one engine thread saw of its temporary memory.
struct WorkerRecord
{
    FastTLSAllocator* tls = nullptr;
    std::atomic<int>* started = nullptr; // every worker holds its stack until all have one
    int threadCount = 0;
    uint32_t seed = 0;
    void* block = nullptr;
    bool named = false;
    bool ownStack = false;
    bool contentsKept = false;
    bool overflowServed = false;
};

void* TemporaryMemoryWorker(void* data)
{
    WorkerRecord& record = *static_cast<WorkerRecord*>(data);
    const StackAllocatorBase* stack = record.tls->GetCurrentAllocator();
    if (stack == nullptr)
        return nullptr;
    record.block = stack->GetBlock();
    record.started->fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (record.started->load() < record.threadCount && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    record.named = strcmp(stack->GetName(), "ALLOC_TEMP_TLSTest.worker") == 0;

    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char pattern;
    };
    std::vector<Live> live;
    std::mt19937 random(record.seed);
    bool ownStack = true;
    bool kept = true;
    const auto freeAll = [&]
    {
        for (auto it = live.rbegin(); it != live.rend(); ++it)
            free_alloc_internal(it->p, kMemTempAlloc, __FILE__, __LINE__);
        live.clear();
    };
    // At most 50 blocks of at most 2 KB between two clean-ups: the 128 KB reservation always holds
    // them, freed blocks below the top included.
    for (int step = 0; step < 400; ++step)
    {
        if (step % 50 == 0)
            freeAll();
        if (live.empty() || random() % 3 != 0)
        {
            const size_t size = 1 + random() % 2000;
            unsigned char* p = static_cast<unsigned char*>(malloc_internal(
                size, size_t(16) << (random() % 3), kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__));
            ownStack = ownStack && record.tls->Contains(p);
            const unsigned char pattern = static_cast<unsigned char>(random());
            memset(p, pattern, size);
            live.push_back({p, size, pattern});
        }
        else
        {
            const size_t index = random() % 4 == 0 ? random() % live.size() : live.size() - 1;
            const Live block = live[index];
            for (size_t i = 0; i < block.size; ++i)
                kept = kept && block.p[i] == block.pattern;
            free_alloc_internal(block.p, kMemTempAlloc, __FILE__, __LINE__);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    freeAll();

    void* large = malloc_internal(256 * kKB, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    record.overflowServed = large != nullptr && !record.tls->Contains(large) &&
                            GetMemoryManagerPtr()->GetAllocator(kMemTempJobAsync)->Contains(large);
    free_alloc_internal(large, kMemTempAlloc, __FILE__, __LINE__);
    record.ownStack = ownStack && stack->IsEmpty();
    record.contentsKept = kept;
    return nullptr;
}

TEST_F(TemporaryLabel, EngineThreadsEachGetTheirOwnStackAndEndedThreadsRangesAreReused)
{
    constexpr int kThreads = 6;
    StackAllocatorStats before;
    if (!tls->GetThreadStatistics("ALLOC_TEMP_TLSTest.worker", before))
        before = StackAllocatorStats();

    std::set<void*> firstWaveBlocks;
    for (int wave = 0; wave < 2; ++wave)
    {
        SCOPED_TRACE(wave);
        WorkerRecord records[kThreads];
        Thread threads[kThreads];
        std::atomic<int> started{0};
        for (int i = 0; i < kThreads; ++i)
        {
            records[i].tls = tls;
            records[i].started = &started;
            records[i].threadCount = kThreads;
            records[i].seed = static_cast<uint32_t>(1000 * wave + i);
            threads[i].SetName("TLSTest.worker");
            threads[i].SetTempAllocatorSize(64 * kKB);
            ASSERT_TRUE(threads[i].Run(TemporaryMemoryWorker, &records[i], 0));
        }
        for (Thread& thread : threads)
            thread.WaitForExit(false);

        std::set<void*> blocks;
        for (const WorkerRecord& record : records)
        {
            EXPECT_TRUE(record.named);
            EXPECT_TRUE(record.ownStack);
            EXPECT_TRUE(record.contentsKept);
            EXPECT_TRUE(record.overflowServed);
            blocks.insert(record.block);
        }
        EXPECT_EQ(blocks.size(), size_t(kThreads)); // no two live threads share a range
        if (wave == 0)
            firstWaveBlocks = blocks;
        else
            EXPECT_EQ(blocks, firstWaveBlocks);
    }

    StackAllocatorStats after;
    ASSERT_TRUE(tls->GetThreadStatistics("ALLOC_TEMP_TLSTest.worker", after));
    EXPECT_EQ(after.threadCount, before.threadCount + 2 * kThreads);
    EXPECT_EQ(after.initialBlockSize, 64 * kKB);
    EXPECT_GT(after.peakAllocatedBytes, 0u);
    EXPECT_EQ(after.overflowCount, 1u);
}

// Configurations read at engine start: each runs in a process of its own.
TEST(TemporaryAllocatorSetup, LeakValidationSwitchSelectsTheCallstackVariant)
{
    EXPECT_EXIT(
        {
            gDiagTempMemoryLeakValidation.SetValue(true);
            MemoryManager::StaticInitialize();
            MemoryManager* manager = GetMemoryManagerPtr();
            BaseAllocator* temp = manager->GetAllocator(kMemTempAlloc);
            if (strcmp(temp->GetName(), "ALLOC_TEMP_DBG_TLS") != 0 || !temp->IsAssigned())
                exit(1);
            void* p = malloc_internal(100, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            if (!temp->Contains(p))
                exit(2);
            free_alloc_internal(p, kMemTempAlloc, __FILE__, __LINE__);
            exit(temp->GetAllocatedMemorySize() == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TemporaryAllocatorSetup, MainThreadSizeComesFromTheBootOption)
{
    EXPECT_EXIT(
        {
            BootConfig::GetGlobalConfig().Set("memorysetup-temp-allocator-size-main", "65536");
            MemoryManager::StaticInitialize();
            exit(GetMemoryManagerPtr()->GetTempAllocatorSize() == 65536 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            // 0: the main thread gets no stack and its temporary memory comes from the fallback.
            BootConfig::GetGlobalConfig().Set("memorysetup-temp-allocator-size-main", "0");
            MemoryManager::StaticInitialize();
            MemoryManager* manager = GetMemoryManagerPtr();
            void* p = malloc_internal(100, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            const bool fallback = manager->GetAllocator(kMemTempJob4Frame)->Contains(p);
            free_alloc_internal(p, kMemTempAlloc, __FILE__, __LINE__);
            exit(manager->GetTempAllocatorSize() == 0 && fallback ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
