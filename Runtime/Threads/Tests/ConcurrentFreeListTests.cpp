#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/ConcurrentFreeList.h"

namespace
{
using std::chrono::seconds;

// Counts constructions (fresh allocations) and destructions.
struct Record : AtomicNode
{
    static inline std::atomic<int> constructed{0};
    static inline std::atomic<int> destroyed{0};

    Record() { constructed.fetch_add(1); }
    ~Record() { destroyed.fetch_add(1); }

    int value = -1;
};

class ConcurrentFreeListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Record::constructed.store(0);
        Record::destroyed.store(0);
    }
};

TEST_F(ConcurrentFreeListTest, EmptyListAllocatesOnFirstAllocate)
{
    ConcurrentFreeList<Record> list(0, kMemPoolAlloc);
    EXPECT_EQ(Record::constructed.load(), 0);
    Record* record = list.Allocate();
    EXPECT_EQ(Record::constructed.load(), 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
    list.Deallocate(record);
}

TEST_F(ConcurrentFreeListTest, PrefilledObjectsAreHandedOutBeforeNewOnes)
{
    ConcurrentFreeList<Record> list(3, kMemPoolAlloc);
    EXPECT_EQ(Record::constructed.load(), 3);
    Record* records[4];
    for (int i = 0; i < 3; ++i)
        records[i] = list.Allocate();
    EXPECT_EQ(Record::constructed.load(), 3);
    records[3] = list.Allocate();
    EXPECT_EQ(Record::constructed.load(), 4);
    for (Record* record : records)
        list.Deallocate(record);
}

TEST_F(ConcurrentFreeListTest, RecycledObjectKeepsItsStateAndIsNotConstructedAgain)
{
    ConcurrentFreeList<Record> list(0, kMemPoolAlloc);
    Record* record = list.Allocate();
    record->value = 42;
    list.Deallocate(record);
    Record* again = list.Allocate();
    EXPECT_EQ(again, record);
    EXPECT_EQ(again->value, 42);
    EXPECT_EQ(Record::constructed.load(), 1);
    list.Deallocate(again);
}

TEST_F(ConcurrentFreeListTest, CleanUpDestroysOnlyTheListedObjectsAndMayRunTwice)
{
    ConcurrentFreeList<Record> list(2, kMemPoolAlloc);
    Record* inUse = list.Allocate();
    inUse->value = 7;
    list.CleanUp();
    EXPECT_EQ(Record::destroyed.load(), 1);
    EXPECT_EQ(inUse->value, 7);
    list.CleanUp();
    EXPECT_EQ(Record::destroyed.load(), 1);
    inUse->~Record();
    OXLEN_FREE(kMemPoolAlloc, inUse);
}

TEST_F(ConcurrentFreeListTest, DestructorCleansUp)
{
    {
        ConcurrentFreeList<Record> list(3, kMemPoolAlloc);
    }
    EXPECT_EQ(Record::destroyed.load(), 3);
}

// Threads allocate, mark, check and return objects: an object handed to two threads at once shows
// up as a foreign mark.
TEST_F(ConcurrentFreeListTest, ObjectsAreNeverHandedOutTwice)
{
    constexpr int kThreads = 6;
    constexpr int kIterations = 20000;
    RunWithDeadline(seconds(60),
                    [&]
                    {
                        ConcurrentFreeList<Record> list(4, kMemPoolAlloc);
                        std::atomic<int> collisions{0};
                        std::vector<std::thread> threads;
                        for (int t = 0; t < kThreads; ++t)
                        {
                            threads.emplace_back(
                                [&, t]
                                {
                                    Record* held[3];
                                    for (int i = 0; i < kIterations; ++i)
                                    {
                                        for (Record*& record : held)
                                        {
                                            record = list.Allocate();
                                            record->value = t;
                                        }
                                        std::this_thread::yield();
                                        for (Record* record : held)
                                        {
                                            if (record->value != t)
                                                collisions.fetch_add(1);
                                            list.Deallocate(record);
                                        }
                                    }
                                });
                        }
                        for (std::thread& thread : threads)
                            thread.join();
                        EXPECT_EQ(collisions.load(), 0);
                        EXPECT_LE(Record::constructed.load(), 4 + kThreads * 3);
                    });
    EXPECT_EQ(Record::destroyed.load(), Record::constructed.load());
}
} // namespace
