#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
using LogCallbacks = MemoryManager::AllocationLogCallbacks;

struct LoggedRecords
{
    std::vector<std::string> operations;
    std::vector<uint64_t> sizes;
};

void RecordInto(const void* userData, const MemoryManager::AllocationLogDetails& details)
{
    LoggedRecords& records = *static_cast<LoggedRecords*>(const_cast<void*>(userData));
    records.operations.push_back(details.operation);
    records.sizes.push_back(details.size);
}

// Collects the records of both callback arrays while it lives; logging is stopped at the end.
class AllocationLogTest : public ReadyMemoryManager
{
protected:
    void SetUp() override
    {
        ReadyMemoryManager::SetUp();
        manager->GetAllocationLogCallbacks().Register(nullptr, &RecordInto, &allocations);
        manager->GetDeallocationLogCallbacks().Register(nullptr, &RecordInto, &deallocations);
    }

    void TearDown() override
    {
        manager->StopLoggingAllocations();
        manager->GetAllocationLogCallbacks().Unregister(LogCallbacks::FunctionPointers(&RecordInto), &allocations);
        manager->GetDeallocationLogCallbacks().Unregister(LogCallbacks::FunctionPointers(&RecordInto), &deallocations);
    }

    LoggedRecords allocations;
    LoggedRecords deallocations;
};
} // namespace

TEST_F(AllocationLogTest, OnlyBlocksFromTheThresholdOnAreLogged)
{
    LogCapture log;
    manager->StartLoggingAllocations(1000, false);
    void* small = malloc_internal(999, 16, kMemDefault, kAllocateOptionNone, "Small.cpp", 1);
    free_alloc_internal(small, kMemDefault, "Small.cpp", 2);
    EXPECT_TRUE(allocations.operations.empty());
    EXPECT_TRUE(deallocations.operations.empty());

    void* large = malloc_internal(1000, 16, kMemDefault, kAllocateOptionNone, "Large.cpp", 3);
    free_alloc_internal(large, kMemDefault, "Large.cpp", 4);
    EXPECT_EQ(allocations.operations, std::vector<std::string>{"Allocate"});
    EXPECT_EQ(deallocations.operations, std::vector<std::string>{"Deallocate"});
    ASSERT_EQ(allocations.sizes.size(), 1u);
    EXPECT_GE(allocations.sizes[0], 1000u);

    // The default callbacks print both records to the console.
    bool allocationLine = false;
    bool deallocationLine = false;
    for (const std::string& text : log.Texts(LogType_Debug))
    {
        allocationLine |= text.rfind("Allocate (0x", 0) == 0 && text.find(" in Large.cpp:3\n") != std::string::npos;
        deallocationLine |= text.rfind("Deallocate (0x", 0) == 0 && text.find("): -") != std::string::npos;
    }
    EXPECT_TRUE(allocationLine);
    EXPECT_TRUE(deallocationLine);

    manager->StopLoggingAllocations();
    void* unlogged = malloc_internal(5000, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    free_alloc_internal(unlogged, kMemDefault, __FILE__, __LINE__);
    EXPECT_EQ(allocations.operations.size(), 1u);
}

TEST_F(AllocationLogTest, TemporaryLabelsAreLoggedOnlyWhenAsked)
{
    LogCapture log;
    for (bool logTemporary : {false, true})
    {
        allocations = {};
        manager->StartLoggingAllocations(16, logTemporary);
        void* temp = malloc_internal(64, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        ASSERT_NE(temp, nullptr);
        free_alloc_internal(temp, kMemTempAlloc, __FILE__, __LINE__);
        EXPECT_EQ(allocations.operations.size(), logTemporary ? 1u : 0u) << logTemporary;
    }
}

TEST_F(ReadyMemoryManager, TemporaryLabelReportsTheThreadsTemporaryAllocator)
{
    BaseAllocator* temp = manager->GetAllocator(kMemTempAlloc);
    void* block = malloc_internal(3000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_EQ(manager->GetAllocatedMemory(kMemTempAlloc), temp->GetAllocatedMemorySize());
    EXPECT_GE(manager->GetAllocatedMemory(kMemTempAlloc), 3000u);
    free_alloc_internal(block, kMemTempAlloc, __FILE__, __LINE__);
}

TEST_F(ReadyMemoryManager, TotalsCoverEveryAllocator)
{
    size_t listed = 0;
    for (int i = 0; i < manager->GetAllocatorCount(); ++i)
        listed += manager->GetAllocatorAtIndex(i)->GetAllocatedMemorySize();
    EXPECT_GE(manager->GetTotalAllocatedMemory(), listed);
    EXPECT_GE(manager->GetTotalReservedMemory(), manager->GetTotalAllocatedMemory());
    EXPECT_EQ(manager->GetTotalProfilerMemory(),
              manager->GetAllocator(kMemProfiler)->GetAllocatedMemorySize() +
                  manager->GetAllocator(kMemMemoryProfiler)->GetAllocatedMemorySize());

    void* block = malloc_internal(100000, 16, kMemProfiler, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_GE(manager->GetTotalProfilerMemory(), 100000u);
    EXPECT_GE(manager->GetRequestedPointerSize(block, kMemDefault), 100000u);
    free_alloc_internal(block, kMemProfiler, __FILE__, __LINE__);
}

TEST_F(ReadyMemoryManager, DetailedStatisticsNameEveryAllocator)
{
    LogCapture log;
    MemoryManager::PrintDetailedMemoryStatistics();
    const std::vector<std::string> texts = log.Texts(LogType_Debug);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Memory Statistics:\n");
    std::string all;
    for (const std::string& text : texts)
        all += text;
    for (int i = 0; i < manager->GetAllocatorCount(); ++i)
        EXPECT_NE(all.find(manager->GetAllocatorAtIndex(i)->GetName()), std::string::npos)
            << manager->GetAllocatorAtIndex(i)->GetName();
}

TEST(MemoryFrameMaintenanceDeathTest, FreesWhatWorkersQueuedAndAppliesThePendingTemporarySize)
{
    // A process of its own: the calling thread becomes the main thread before the set is built.
    EXPECT_EXIT(
        {
            CurrentThread::SetMainThread();
            MemoryManager::StaticInitialize();
            MemoryManager& manager = *GetMemoryManagerPtr();
            BaseAllocator* heaps = manager.GetAllocator(kMemDefault);

            void* block = malloc_internal(4096, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
            const size_t live = heaps->GetNumberOfAllocations();
            std::thread worker([block] { free_alloc_internal(block, kMemDefault, __FILE__, __LINE__); });
            worker.join();
            const bool queued = heaps->GetNumberOfAllocations() == live;

            void* temp = malloc_internal(64, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
            manager.SetTempAllocatorSize(1024 * 1024);
            free_alloc_internal(temp, kMemTempAlloc, __FILE__, __LINE__);

            manager.FrameMaintenance(false);
            const bool freed = heaps->GetNumberOfAllocations() == live - 1;
            const bool resized = manager.GetTempAllocatorSize() == 1024 * 1024;
            _Exit(queued && freed && resized ? 0 : 1 + queued + 2 * freed + 4 * resized);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ReadyMemoryManager, LabelCountsOfAThreadOutliveTheThread)
{
    // Blocks a thread allocated and left behind still count once the thread has ended, until
    // another thread frees them.
    const size_t bytesBefore = manager->GetAllocatedMemory(kMemString);
    const size_t countBefore = manager->GetAllocCount(kMemString);
    std::vector<void*> blocks;
    std::thread(
        [&]
        {
            for (int i = 0; i < 10; ++i)
                blocks.push_back(malloc_internal(40, 16, kMemString, kAllocateOptionNone, __FILE__, __LINE__));
            for (int i = 0; i < 2; ++i)
                blocks.push_back(malloc_internal(5000, 16, kMemString, kAllocateOptionNone, __FILE__, __LINE__));
        })
        .join();
    EXPECT_EQ(manager->GetAllocCount(kMemString), countBefore + 12);
    EXPECT_EQ(manager->GetAllocatedMemory(kMemString), bytesBefore + 10 * 40 + 2 * 5000);
    for (void* block : blocks)
        free_alloc_internal(block, kMemString, __FILE__, __LINE__);
    EXPECT_EQ(manager->GetAllocCount(kMemString), countBefore);
    EXPECT_EQ(manager->GetAllocatedMemory(kMemString), bytesBefore);
}
