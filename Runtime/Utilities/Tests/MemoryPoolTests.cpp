#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"

class MemoryPoolTest : public ContainerTest
{
};

TEST_F(MemoryPoolTest, NormalisesBlockAndBubbleSizes)
{
    struct Case
    {
        int blockSize, bubbleSize;
        int expectedBlock, expectedBubble, expectedBlocksPerBubble;
    };
    const Case cases[] = {
        {4, 5000, 8, 8192, 1024}, {8, 4096, 8, 4096, 512},   {0, 1, 8, 4096, 512},
        {-3, 4096, 8, 4096, 512}, {24, 4097, 24, 8192, 341}, {100, 4096, 100, 4096, 40},
    };
    for (const Case& c : cases)
    {
        MemoryPool pool(customLabel, false, "test", c.blockSize, c.bubbleSize);
        EXPECT_EQ(pool.GetBlockSize(), c.expectedBlock) << c.blockSize;
        EXPECT_EQ(pool.GetBubbleSize(), c.expectedBubble) << c.bubbleSize;
        EXPECT_EQ(pool.GetBlocksPerBubble(), c.expectedBlocksPerBubble);
        EXPECT_EQ(pool.GetBubbleCount(), 0u) << "a bubble is made only when a block is needed";
    }
}

TEST_F(MemoryPoolTest, ServesABubbleInAddressOrderAndThenMakesAnother)
{
    MemoryPool pool(customLabel, false, "test", 24, 4096, 64);
    char* first = static_cast<char*>(pool.Allocate());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 64, 0u) << "bubbles carry the pool's alignment";
    for (int i = 1; i < pool.GetBlocksPerBubble(); ++i)
        ASSERT_EQ(pool.Allocate(), first + i * 24) << i;
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    char* second = static_cast<char*>(pool.Allocate());
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_TRUE(second < first || second >= first + 4096);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 3u) << "two bubbles and the bubble list";
    pool.DeallocateAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 1u) << "only the bubble list's block stays";
}

TEST_F(MemoryPoolTest, ReusesTheLastFreedBlockFirst)
{
    MemoryPool pool(customLabel, false, "test", 16, 4096);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    pool.Deallocate(a);
    pool.Deallocate(c);
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Deallocate(nullptr);
    pool.Deallocate(b);
    EXPECT_EQ(pool.Allocate(), b);
}

TEST_F(MemoryPoolTest, RefusesRequestsLargerThanABlock)
{
    MemoryPool pool(customLabel, false, "test", 32, 4096);
    {
        LogCapture log;
        log.Expect(LogType_Error, "requested larger amount than block size! requested: 33, blocksize: 32");
        EXPECT_EQ(pool.Allocate(33), nullptr);
    }
    void* block = pool.Allocate(32);
    EXPECT_NE(block, nullptr);
    EXPECT_NE(pool.Allocate(0), nullptr);
}

TEST_F(MemoryPoolTest, RefusesPointersItDidNotHandOutAndBlocksFreedTwice)
{
    MemoryPool pool(customLabel, false, "test", 24, 4096);
    char* block = static_cast<char*>(pool.Allocate());
    char* other = static_cast<char*>(pool.Allocate());
    pool.Deallocate(other);
    int onStack = 0;
    struct Case
    {
        void* pointer;
        const char* message;
    };
    const Case cases[] = {
        {other, "which is already free"},
        {&onStack, "which is not a block of this pool"},
        {block + 8, "which is not a block of this pool"},
        // 170 blocks of 24 bytes leave 16 bytes at the end of a 4096-byte bubble.
        {block + 170 * 24, "which is not a block of this pool"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        pool.Deallocate(c.pointer);
    }
    // The refused pointers never reached the free list: every block is handed out once.
    std::set<void*> seen = {block};
    for (int i = 1; i < pool.GetBlocksPerBubble(); ++i)
    {
        void* next = pool.Allocate();
        ASSERT_TRUE(seen.insert(next).second) << "handed out twice: " << next;
        ASSERT_GE(static_cast<char*>(next), block);
        ASSERT_LT(static_cast<char*>(next), block + 4096);
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST_F(MemoryPoolTest, ABubbleTooSmallForABlockHoldsOneBlock)
{
    LogCapture log;
    log.Expect(LogType_Error,
               "MemoryPool: bubble size 100 is smaller than the block size 5000; using one block per bubble");
    MemoryPool pool(customLabel, false, "test", 5000, 100);
    EXPECT_EQ(pool.GetBubbleSize(), 8192);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 1);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

TEST_F(MemoryPoolTest, HugeSizesAreRefusedWithAnError)
{
    {
        LogCapture log;
        log.Expect(LogType_Error, "MemoryPool: bubble size 2147483647 is too large; using 2147479552");
        MemoryPool pool(customLabel, false, "test", 64, INT32_MAX);
        EXPECT_EQ(pool.GetBubbleSize(), 2147479552);
    }
    {
        LogCapture log;
        log.Expect(LogType_Error, "MemoryPool: block size 2147483000 is larger than the largest bubble");
        MemoryPool pool(customLabel, false, "test", 2147483000, 4096);
        log.Expect(LogType_Error, "out of memory!");
        EXPECT_EQ(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
    }
}

TEST_F(MemoryPoolTest, ABubbleThatCannotBeMadeIsOutOfMemory)
{
    RefusingAllocator refusing;
    const MemLabelId refusingLabel = manager->AddCustomAllocator(&refusing);
    {
        MemoryPool pool(refusingLabel, false, "test", 16, 4096);
        LogCapture log;
        log.Expect(LogType_Error, "out of memory!");
        EXPECT_EQ(pool.Allocate(), nullptr);
        EXPECT_EQ(pool.GetBubbleCount(), 0u);
    }
    manager->RemoveCustomAllocator(refusingLabel);
}

TEST_F(MemoryPoolTest, AgreesWithAPlainModelOnRandomSequences)
{
    // The model predicts every block exactly: the free list is a stack, and a new bubble hands out
    // its blocks in address order.
    const int blockSizes[] = {8, 13, 24, 200, 4096};
    std::mt19937 random(4242);
    for (const int blockSize : blockSizes)
    {
        SCOPED_TRACE(testing::Message() << "block size " << blockSize);
        MemoryPool pool(customLabel, false, "test", blockSize, 8192, 32);
        struct Live
        {
            char* block;
            uint8_t fill;
        };
        std::vector<Live> live;
        std::vector<char*> freeStack;
        std::vector<char*> retired; // freed and not handed out again
        LogCapture log;
        log.Expect(LogType_Error, "MemoryPool: deallocating");
        size_t refused = 0;
        for (int step = 0; step < 6001 && !HasFailure(); ++step)
        {
            const uint32_t action = random() % 100;
            if (action < 55 || live.empty())
            {
                const size_t bubbles = pool.GetBubbleCount();
                char* block = static_cast<char*>(pool.Allocate());
                ASSERT_NE(block, nullptr);
                if (freeStack.empty())
                {
                    ASSERT_EQ(pool.GetBubbleCount(), bubbles + 1);
                    for (int i = pool.GetBlocksPerBubble() - 1; i > 0; --i)
                        freeStack.push_back(block + i * blockSize);
                }
                else
                {
                    ASSERT_EQ(block, freeStack.back());
                    freeStack.pop_back();
                }
                retired.erase(std::remove(retired.begin(), retired.end(), block), retired.end());
                const uint8_t fill = static_cast<uint8_t>(1 + step % 250);
                memset(block, fill, blockSize);
                live.push_back({block, fill});
            }
            else if (action < 90)
            {
                const size_t index = random() % live.size();
                const Live entry = live[index];
                live[index] = live.back();
                live.pop_back();
                ASSERT_TRUE(std::all_of(entry.block, entry.block + blockSize,
                                        [&](char byte) { return static_cast<uint8_t>(byte) == entry.fill; }))
                    << "a live block was written by the pool";
                pool.Deallocate(entry.block);
                freeStack.push_back(entry.block);
                retired.push_back(entry.block);
            }
            else if (!retired.empty())
            {
                char* block = retired[random() % retired.size()];
                pool.Deallocate(random() % 2 == 0 ? block : block + 1 + random() % (blockSize - 1));
                ++refused;
            }
        }
        EXPECT_EQ(log.Count(LogType_Error), refused);
    }
}

TEST_F(MemoryPoolTest, StaticPoolsAreListedBetweenInitialisationAndCleanup)
{
    MemoryPool::StaticDestroy(); // whatever an earlier run left
    MemoryPool pool(customLabel, false, "static", 16, 4096);
    {
        LogCapture log;
        log.Expect(LogType_Error, "the static pool list does not exist");
        MemoryPool::RegisterStaticMemoryPool(&pool);
    }
    const size_t before = manager->GetAllocCount(kMemPoolAlloc);
    MemoryPool::StaticInitialize();
    ASSERT_NE(MemoryPool::s_MemoryPools, nullptr);
    MemoryPool::RegisterStaticMemoryPool(&pool);
    ASSERT_EQ(MemoryPool::s_MemoryPools->size(), 1u);
    EXPECT_EQ((*MemoryPool::s_MemoryPools)[0], &pool);
    EXPECT_GT(manager->GetAllocCount(kMemPoolAlloc), before);
    MemoryPool::StaticDestroy();
    EXPECT_EQ(MemoryPool::s_MemoryPools, nullptr);
    EXPECT_EQ(manager->GetAllocCount(kMemPoolAlloc), before);
}
