#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/AtomicPageAllocator.h"
#include "Runtime/Allocator/PerThreadPageAllocator.h"
#include "Runtime/Allocator/Tests/AllocatorTestSupport.h"

namespace
{
using PageAllocatorTest = ReadyMemoryManager;

} // namespace

TEST_F(PageAllocatorTest, PerThreadAllocatorTakesAPageAtOnceAndClearFreesAll)
{
    const size_t bytesBefore = manager->GetAllocatedMemory(kMemRenderer);
    const size_t countBefore = manager->GetAllocCount(kMemRenderer);
    AtomicPageAllocator pages("Test", kMemRenderer);
    EXPECT_EQ(pages.GetPageCount(), 0);

    PerThreadPageAllocator first(pages);
    PerThreadPageAllocator second;
    second.Initialize(pages);
    EXPECT_EQ(pages.GetPageCount(), 2);
    EXPECT_EQ(manager->GetAllocatedMemory(kMemRenderer), bytesBefore + 2 * 32768);
    EXPECT_EQ(manager->GetAllocCount(kMemRenderer), countBefore + 2);

    void* a = first.Allocate(16);
    void* b = first.Allocate(16);
    EXPECT_EQ(Address(a) % 64, 0u);
    EXPECT_EQ(Address(b), Address(a) + 16);

    pages.Clear();
    EXPECT_EQ(pages.GetPageCount(), 0);
    EXPECT_EQ(manager->GetAllocatedMemory(kMemRenderer), bytesBefore);
    EXPECT_EQ(manager->GetAllocCount(kMemRenderer), countBefore);
}

TEST_F(PageAllocatorTest, LargeRecordGetsAPageOfItsOwnSize)
{
    const size_t bytesBefore = manager->GetAllocatedMemory(kMemRenderer);
    {
        AtomicPageAllocator pages("Test", kMemRenderer);
        PerThreadPageAllocator writer(pages);
        char* small = static_cast<char*>(writer.Allocate(32000));
        char* large = static_cast<char*>(writer.Allocate(40000));
        EXPECT_EQ(pages.GetPageCount(), 2);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemRenderer), bytesBefore + 32768 + 40000);
        // The usable size: the serving heap may round the block up.
        EXPECT_GE(manager->GetRequestedPointerSize(large, kMemRenderer), 40000u);
        std::fill(large, large + 40000, 'x');

        char* after = static_cast<char*>(writer.Allocate(16));
        EXPECT_EQ(pages.GetPageCount(), 3);
        EXPECT_EQ(manager->GetAllocatedMemory(kMemRenderer), bytesBefore + 2 * 32768 + 40000);
        EXPECT_EQ(Address(after) % 64, 0u);
        // A record that fits the rest of the page stays in it.
        EXPECT_EQ(writer.Allocate(32768 - 16), after + 16);
        EXPECT_EQ(pages.GetPageCount(), 3);
        EXPECT_NE(small, nullptr);
    }
    EXPECT_EQ(manager->GetAllocatedMemory(kMemRenderer), bytesBefore);
}

TEST_F(PageAllocatorTest, ConcurrentPageRequestsGetDistinctPages)
{
    constexpr int kThreads = 8;
    constexpr int kPagesPerThread = 200;
    AtomicPageAllocator pages("Test", kMemRenderer);
    std::vector<std::vector<void*>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&pages, &taken, t]()
            {
                for (int i = 0; i < kPagesPerThread; ++i)
                    taken[t].push_back(pages.AllocatePage(256));
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<void*> distinct;
    for (const std::vector<void*>& list : taken)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), size_t(kThreads * kPagesPerThread));
    EXPECT_EQ(distinct.count(nullptr), 0u);
    EXPECT_EQ(pages.GetPageCount(), kThreads * kPagesPerThread);
}

TEST_F(PageAllocatorTest, PageBeyondTheLimitStopsTheProcess)
{
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            AtomicPageAllocator pages("Render Node", kMemRenderer);
            for (int i = 0; i < AtomicPageAllocator::kMaxPages; ++i)
            {
                if (pages.AllocatePage(16) == nullptr)
                    exit(1);
            }
            fprintf(stderr, "all pages taken\n");
            (void)pages.AllocatePage(16);
            exit(0);
        },
        testing::KilledBySignal(SIGTRAP),
        "all pages taken\n(.|\n)*Render Node Page Allocator out of memory. Maximum allowed memory: 256.0 MB");
}
