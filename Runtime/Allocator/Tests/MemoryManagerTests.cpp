#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLock.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
void FillPattern(void* block, size_t size, unsigned seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 31);
}

bool HasPattern(const void* block, size_t size, unsigned seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != static_cast<unsigned char>(seed + i * 31))
            return false;
    }
    return true;
}
} // namespace

TEST_F(ReadyMemoryManager, FailingAllocatorRetriesUnderFallbackLabel)
{
    RefusingAllocator refusing;
    const MemLabelId custom = manager->AddCustomAllocator(&refusing);
    ASSERT_EQ(custom.identifier, kMemFirstCustomLabel);
    manager->SetFallbackLabel(custom, kMemDefaultId, kMemDefaultId);

    BaseAllocator* defaultAllocator = manager->GetAllocator(kMemDefault);
    const size_t before = defaultAllocator->GetNumberOfAllocations();
    void* block = malloc_internal(256, 16, custom, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(manager->GetAllocatorContainingPtr(block), defaultAllocator);
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), before + 1);
    free_alloc_internal(block, custom, __FILE__, __LINE__);
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), before);

    EXPECT_EQ(manager->RemoveCustomAllocator(custom), &refusing);
    EXPECT_EQ(manager->AddCustomAllocator(&refusing).identifier, kMemFirstCustomLabel);
    manager->RemoveCustomAllocator(custom);
}

TEST_F(ReadyMemoryManager, FailingAllocatorWithoutFallbackReturnsNullWhenAsked)
{
    RefusingAllocator refusing;
    const MemLabelId custom = manager->AddCustomAllocator(&refusing);
    LogCapture log;
    EXPECT_EQ(malloc_internal(256, 16, custom, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    manager->RemoveCustomAllocator(custom);
}

TEST_F(ReadyMemoryManager, CustomAllocatorsAreListedAfterTheBuiltInOnes)
{
    CountingAllocator counting;
    const int before = manager->GetAllocatorCount();
    const MemLabelId custom = manager->AddCustomAllocator(&counting);
    EXPECT_EQ(manager->GetAllocatorCount(), before + 1);
    EXPECT_EQ(manager->GetAllocatorAtIndex(before), &counting);

    void* block = malloc_internal(300, 16, custom, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ(manager->GetAllocCount(custom), 1u);
    free_alloc_internal(block, custom, __FILE__, __LINE__);
    EXPECT_EQ(manager->GetAllocCount(custom), 0u);
    manager->RemoveCustomAllocator(custom);
    EXPECT_EQ(manager->GetAllocatorCount(), before);
}

TEST_F(ReadyMemoryManager, ReallocateNullAllocatesAndZeroFrees)
{
    void* block = realloc_internal(nullptr, 64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    const size_t count = manager->GetAllocCount(kMemDefault);
    EXPECT_EQ(realloc_internal(block, 0, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(manager->GetAllocCount(kMemDefault), count - 1);
}

TEST_F(ReadyMemoryManager, ReallocateKeepsContentsWithinAndAcrossAllocators)
{
    // Default and NewDelete are served by different allocators: the block moves between them.
    struct Case
    {
        MemLabelId from;
        MemLabelId to;
    };
    const Case cases[] = {{kMemDefault, kMemDefault},
                          {kMemNewDelete, kMemDefault},
                          {kMemDefault, kMemNewDelete},
                          {kMemTexture, kMemBootstrap}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << MemoryManager::GetMemcatName(c.from) << " -> "
                                        << MemoryManager::GetMemcatName(c.to));
        // One alignment per block: the dynamic heaps refuse to resize a block in place under another one.
        void* block = malloc_internal(1000, 64, c.from, kAllocateOptionNone, __FILE__, __LINE__);
        FillPattern(block, 1000, 3);
        block = realloc_internal(block, 70000, 64, c.to, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(HasPattern(block, 1000, 3));
        block = realloc_internal(block, 10, 64, c.to, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(HasPattern(block, 10, 3));
        EXPECT_TRUE(manager->GetAllocator(c.to)->Contains(block));
        free_alloc_internal(block, c.to, __FILE__, __LINE__);
    }
}

TEST_F(ReadyMemoryManager, FreeUnderWrongLabelFindsTheOwner)
{
    void* block = malloc_internal(128, 16, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__);
    BaseAllocator* owner = manager->GetAllocator(kMemNewDelete);
    ASSERT_NE(owner, manager->GetAllocator(kMemDefault));
    free_alloc_internal(block, kMemDefault, __FILE__, __LINE__);
    EXPECT_FALSE(owner->Contains(block));
}

TEST_F(ReadyMemoryManager, TransferBetweenLabelsOfOneAllocatorMovesTheStatistics)
{
    ASSERT_EQ(manager->GetAllocator(kMemString), manager->GetAllocator(kMemDefault));
    void* block = malloc_internal(500, 16, kMemString, kAllocateOptionNone, __FILE__, __LINE__);
    FillPattern(block, 500, 9);
    const size_t stringCount = manager->GetAllocCount(kMemString);
    const size_t utilityCount = manager->GetAllocCount(kMemUtility);

    EXPECT_TRUE(try_to_transfer_between_label(block, kMemString, kMemUtility, 500, 16, kAllocateOptionNone, __FILE__,
                                              __LINE__));
    EXPECT_EQ(manager->GetAllocCount(kMemString), stringCount - 1);
    EXPECT_EQ(manager->GetAllocCount(kMemUtility), utilityCount + 1);
    EXPECT_TRUE(HasPattern(block, 500, 9));

    // Different allocators: nothing changes, the caller copies.
    EXPECT_FALSE(try_to_transfer_between_label(block, kMemUtility, kMemNewDelete, 500, 16, kAllocateOptionNone,
                                               __FILE__, __LINE__));
    EXPECT_EQ(manager->GetAllocCount(kMemUtility), utilityCount + 1);
    EXPECT_TRUE(try_to_transfer_between_label(block, kMemUtility, kMemUtility, 500, 16, kAllocateOptionNone, __FILE__,
                                              __LINE__));
    EXPECT_TRUE(try_to_transfer_between_label(nullptr, kMemUtility, kMemNewDelete, 0, 16, kAllocateOptionNone, __FILE__,
                                              __LINE__));
    free_alloc_internal(block, kMemUtility, __FILE__, __LINE__);
}

TEST_F(ReadyMemoryManager, BootstrapLabelStaysOnTheSystemAllocator)
{
    EXPECT_EQ(manager->GetAllocator(kMemBootstrap), manager->GetSystemAllocator());
    EXPECT_NE(manager->GetAllocator(kMemDefault), manager->GetSystemAllocator());
    EXPECT_STREQ(manager->GetAllocator(kMemDefault)->GetName(), "ALLOC_DEFAULT");
    EXPECT_STREQ(manager->GetAllocator(kMemTexture)->GetName(), "ALLOC_GFX");
    EXPECT_STREQ(manager->GetAllocator(kMemProfiler)->GetName(), "ALLOC_PROFILER");
    EXPECT_STREQ(manager->GetAllocator(kMemNewDelete)->GetName(), "IOS new_delete");
}

TEST_F(ReadyMemoryManager, MemoryLockHoldsRegularLabelsButNotTemporaryOnes)
{
    using namespace std::chrono;
    std::atomic<int> stage{0};
    std::atomic<bool> temporaryDone{false};
    std::atomic<bool> regularDone{false};
    std::thread worker(
        [&]
        {
            while (stage.load() == 0)
                std::this_thread::yield();
            void* temporary = malloc_internal(64, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            free_alloc_internal(temporary, kMemTempAlloc, __FILE__, __LINE__);
            temporaryDone = true;
            void* regular = malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
            free_alloc_internal(regular, kMemDefault, __FILE__, __LINE__);
            regularDone = true;
        });

    MemoryManager::LockAllOperations(nullptr);
    stage = 1;
    const auto deadline = steady_clock::now() + seconds(10);
    while (!temporaryDone && steady_clock::now() < deadline)
        std::this_thread::yield();
    std::this_thread::sleep_for(milliseconds(50));
    const bool temporaryPassed = temporaryDone;
    const bool regularPassedWhileLocked = regularDone;
    MemoryManager::UnlockAllOperations();
    worker.join();

    EXPECT_TRUE(temporaryPassed);
    EXPECT_FALSE(regularPassedWhileLocked);
    EXPECT_TRUE(regularDone);
}

TEST_F(ReadyMemoryManager, ManyThreadsAllocateAndFreeConcurrently)
{
    std::atomic<bool> corrupted{false};
    std::thread threads[4];
    for (int t = 0; t < 4; ++t)
    {
        threads[t] = std::thread(
            [t, &corrupted]
            {
                const MemLabelId labels[] = {kMemDefault, kMemNewDelete, kMemTempAlloc, kMemTexture};
                void* blocks[64] = {};
                for (int round = 0; round < 2000; ++round)
                {
                    const int slot = (round * 7 + t) % 64;
                    const MemLabelId& label = labels[slot % 4];
                    if (blocks[slot] != nullptr)
                    {
                        if (!HasPattern(blocks[slot], 48, slot + t))
                            corrupted = true;
                        free_alloc_internal(blocks[slot], label, __FILE__, __LINE__);
                    }
                    blocks[slot] = malloc_internal(48 + slot * 13, 16 << (slot % 3), label, kAllocateOptionNone,
                                                   __FILE__, __LINE__);
                    FillPattern(blocks[slot], 48, slot + t);
                }
                for (int slot = 0; slot < 64; ++slot)
                    free_alloc_internal(blocks[slot], labels[slot % 4], __FILE__, __LINE__);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(corrupted);
}

namespace
{
// Waits at most 10 seconds for the flag; answers whether it was set.
bool WaitUntilSet(const std::atomic<bool>& flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return flag.load();
}

// Holds every allocation inside Allocate until released: an operation in flight.
class HoldingAllocator final : public CountingAllocator
{
public:
    HoldingAllocator() : CountingAllocator("TEST_HOLDING") {}
    void* Allocate(size_t size, int alignment) override
    {
        entered = true;
        WaitUntilSet(released);
        return CountingAllocator::Allocate(size, alignment);
    }

    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
};

// A thread whose allocation under the label stays inside its holding allocator until released.
std::thread StartAllocationInFlight(const MemLabelId& label)
{
    return std::thread(
        [label]
        {
            void* block = malloc_internal(64, 16, label, kAllocateOptionNone, __FILE__, __LINE__);
            free_alloc_internal(block, label, __FILE__, __LINE__);
        });
}

// The lock's callback: an operation met the closed lock and is about to wait at the gate.
std::atomic<int> g_OperationsMeetingTheLock{0};
void CountOperationMeetingTheLock(BaseAllocator*)
{
    g_OperationsMeetingTheLock.fetch_add(1);
}
} // namespace

TEST_F(ReadyMemoryManager, MemoryLockWaitsForOperationsInFlight)
{
    using namespace std::chrono;
    HoldingAllocator holding;
    const MemLabelId label = manager->AddCustomAllocator(&holding);
    std::thread operation = StartAllocationInFlight(label);
    ASSERT_TRUE(WaitUntilSet(holding.entered));

    // The locker must drain the allocation that is inside its allocator.
    std::atomic<bool> locked{false};
    std::atomic<bool> unlock{false};
    std::thread locker(
        [&]
        {
            MemoryManager::LockAllOperations(nullptr);
            locked = true;
            WaitUntilSet(unlock);
            MemoryManager::UnlockAllOperations();
        });
    std::this_thread::sleep_for(milliseconds(50));
    const bool lockedWhileInFlight = locked;
    holding.released = true;
    const bool lockedAfterwards = WaitUntilSet(locked);
    unlock = true;
    locker.join();
    operation.join();
    manager->RemoveCustomAllocator(label);

    EXPECT_FALSE(lockedWhileInFlight);
    EXPECT_TRUE(lockedAfterwards);
    EXPECT_EQ(holding.GetNumberOfAllocations(), 0u);
}

TEST_F(ReadyMemoryManager, MemoryLockHandsOverToOperationsQueuedAtTheGate)
{
    // The operation in flight finishes only after one that meets the closed lock: the lock drains
    // only because it lets queued operations through now and then.
    HoldingAllocator holding;
    const MemLabelId label = manager->AddCustomAllocator(&holding);
    std::thread inFlight = StartAllocationInFlight(label);
    ASSERT_TRUE(WaitUntilSet(holding.entered));

    g_OperationsMeetingTheLock = 0;
    std::thread locker(
        []
        {
            MemoryManager::LockAllOperations(&CountOperationMeetingTheLock);
            MemoryManager::UnlockAllOperations();
        });
    std::thread queued(
        [&]
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (g_OperationsMeetingTheLock == 0 && std::chrono::steady_clock::now() < deadline)
            {
                void* block = malloc_internal(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
                free_alloc_internal(block, kMemDefault, __FILE__, __LINE__);
            }
            holding.released = true;
        });
    queued.join();
    locker.join();
    inFlight.join();
    manager->RemoveCustomAllocator(label);

    EXPECT_GE(g_OperationsMeetingTheLock.load(), 1);
    EXPECT_GE(GetMemoryLock().GetHandOverCount(), 1u);
}

TEST_F(ReadyMemoryManager, LabelCountsStayExactAfterConcurrentChurn)
{
    // Small blocks (the bucket allocator) and larger ones (the heaps), freed by whichever thread
    // takes them: afterwards every label and allocator counts what it did before.
    const MemLabelId labels[] = {kMemDefault, kMemString, kMemTexture};
    size_t bytesBefore[3];
    size_t countBefore[3];
    for (int i = 0; i < 3; ++i)
    {
        bytesBefore[i] = manager->GetAllocatedMemory(labels[i]);
        countBefore[i] = manager->GetAllocCount(labels[i]);
    }
    BaseAllocator* defaultAllocator = manager->GetAllocator(kMemDefault);
    const size_t defaultAllocationsBefore = defaultAllocator->GetNumberOfAllocations();

    struct Block
    {
        void* block;
        int label;
    };
    std::mutex handoffMutex;
    std::vector<Block> handoff;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(977 * (t + 1));
                std::vector<Block> mine;
                for (int round = 0; round < 3001; ++round)
                {
                    const int label = static_cast<int>(random() % 3);
                    const size_t size = random() % 8 == 0 ? 129 + random() % 4000 : 1 + random() % 128;
                    mine.push_back(
                        {malloc_internal(size, 16, labels[label], kAllocateOptionNone, __FILE__, __LINE__), label});
                    if (mine.size() == 33)
                    {
                        std::vector<Block> theirs;
                        {
                            std::lock_guard<std::mutex> lock(handoffMutex);
                            theirs.swap(handoff);
                            handoff.assign(mine.begin(), mine.begin() + 16);
                        }
                        for (size_t i = 16; i < mine.size(); ++i)
                            theirs.push_back(mine[i]);
                        mine.clear();
                        for (const Block& block : theirs)
                            free_alloc_internal(block.block, labels[block.label], __FILE__, __LINE__);
                    }
                }
                for (const Block& block : mine)
                    free_alloc_internal(block.block, labels[block.label], __FILE__, __LINE__);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const Block& block : handoff)
        free_alloc_internal(block.block, labels[block.label], __FILE__, __LINE__);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(manager->GetAllocatedMemory(labels[i]), bytesBefore[i]) << manager->GetMemcatName(labels[i]);
        EXPECT_EQ(manager->GetAllocCount(labels[i]), countBefore[i]) << manager->GetMemcatName(labels[i]);
    }
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), defaultAllocationsBefore);
}
