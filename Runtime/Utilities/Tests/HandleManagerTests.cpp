#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/HandleIndexedBitSet.h"
#include "Runtime/Utilities/HandleManager.h"

namespace
{
std::vector<int32_t> AllocateMany(HandleManager& manager, int count)
{
    std::vector<int32_t> handles;
    for (int i = 0; i < count; ++i)
        handles.push_back(manager.Allocate());
    return handles;
}

TEST(HandleManager, IssuesDenseHandlesAndReusesTheLastFreedFirst)
{
    HandleManager manager;
    EXPECT_EQ(AllocateMany(manager, 5), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(manager.GetCapacity(), 8);

    manager.Free(3);
    EXPECT_EQ(manager.Allocate(), 3);

    manager.Free(1);
    manager.Free(4);
    EXPECT_EQ(manager.GetUsedHandleCount(), 3);
    EXPECT_EQ(manager.Allocate(), 4);
    EXPECT_EQ(manager.Allocate(), 1);
    EXPECT_EQ(manager.Allocate(), 5);
    EXPECT_EQ(manager.GetUsedHandleCount(), 6);
}

// With delay d a freed handle comes back only once d more frees queued behind it, oldest first.
TEST(HandleManager, ReuseDelayHoldsFreedHandlesBack)
{
    for (uint32_t delay : {1u, 2u, 3u})
    {
        SCOPED_TRACE(delay);
        HandleManager manager;
        manager.SetReuseDelay(delay);
        const std::vector<int32_t> handles = AllocateMany(manager, 10);

        manager.Free(handles[7]);
        int32_t next = 10;
        for (uint32_t i = 0; i < delay; ++i)
        {
            EXPECT_EQ(manager.Allocate(), next++);
            manager.Free(handles[i]);
        }
        EXPECT_EQ(manager.Allocate(), handles[7]);
        // The rest come back in the order they were freed, each behind d newer frees.
        for (uint32_t i = 0; i < delay; ++i)
        {
            EXPECT_EQ(manager.Allocate(), next++);
            manager.Free(next - 1);
            EXPECT_EQ(manager.Allocate(), handles[i]);
        }
    }
}

// A long delayed run compacts the free queue now and then; the handles must come back exactly in
// the order a plain FIFO model gives, and the used count must stay exact.
TEST(HandleManager, DelayedReuseMatchesAFifoModel)
{
    HandleManager manager;
    const uint32_t delay = 3;
    manager.SetReuseDelay(delay);
    std::vector<int32_t> live;
    std::vector<int32_t> queue;
    int32_t end = 0;
    uint32_t state = 12345;
    for (int step = 0; step < 2000; ++step)
    {
        state = state * 1103515245u + 12345u;
        if (live.empty() || (state >> 16) % 3 != 0)
        {
            int32_t expected;
            if (queue.size() > delay)
            {
                expected = queue.front();
                queue.erase(queue.begin());
            }
            else
            {
                expected = end++;
            }
            ASSERT_EQ(manager.Allocate(), expected) << step;
            live.push_back(expected);
        }
        else
        {
            const size_t at = (state >> 8) % live.size();
            manager.Free(live[at]);
            queue.push_back(live[at]);
            live.erase(live.begin() + at);
        }
        ASSERT_EQ(manager.GetUsedHandleCount(), int32_t(live.size()));
    }
    for (int32_t handle : queue)
        EXPECT_FALSE(manager.IsValidHandle(handle));
    for (int32_t handle : live)
        EXPECT_TRUE(manager.IsValidHandle(handle));
}

TEST(HandleManager, ValidityAndRange)
{
    HandleManager manager;
    AllocateMany(manager, 3);
    manager.Free(1);
    EXPECT_TRUE(manager.IsInValidHandleRange(1));
    EXPECT_FALSE(manager.IsValidHandle(1));
    EXPECT_TRUE(manager.IsValidHandle(2));
    for (int32_t outside : {-1, 3})
    {
        EXPECT_FALSE(manager.IsInValidHandleRange(outside));
        EXPECT_FALSE(manager.IsValidHandle(outside));
    }

    manager.ClearHandles();
    EXPECT_EQ(manager.GetUsedHandleCount(), 0);
    EXPECT_FALSE(manager.IsInValidHandleRange(0));
    EXPECT_EQ(manager.GetCapacity(), 4);
    EXPECT_EQ(manager.Allocate(), 0);

    int32_t handles[3] = {1, 2, 3};
    HandleManager::SetHandleArrayInvalid(handles, 3);
    EXPECT_EQ(handles[0], HandleManager::kInvalidHandle);
    EXPECT_EQ(handles[2], -1);
}

TEST(HandleManager, BitSetsFollowAllocationAndRelease)
{
    HandleManager manager;
    HandleIndexedCountedBitSet visible(manager, true);
    HandleIndexedCountedBitSet dirty(manager, false);
    HandleIndexedBitSet plain(manager, true);

    // Past one word, so that the arrays grow across word boundaries.
    const std::vector<int32_t> handles = AllocateMany(manager, 40);
    EXPECT_EQ(visible.GetCount(), 40);
    EXPECT_EQ(dirty.GetCount(), 0);
    for (int32_t handle : handles)
    {
        EXPECT_TRUE(visible.Test(handle));
        EXPECT_FALSE(dirty.Test(handle));
        EXPECT_TRUE(plain.Test(handle));
    }

    dirty.Set(5, true);
    dirty.Set(5, true);
    EXPECT_EQ(dirty.GetCount(), 1);
    manager.Free(5);
    manager.Free(33);
    EXPECT_EQ(visible.GetCount(), 38);
    EXPECT_EQ(dirty.GetCount(), 0);
    EXPECT_FALSE(visible.Test(5));
    EXPECT_FALSE(visible.Test(33));
    EXPECT_FALSE(plain.Test(33));

    EXPECT_EQ(manager.Allocate(), 33);
    EXPECT_TRUE(visible.Test(33));
    EXPECT_EQ(visible.GetCount(), 39);
}

TEST(HandleManager, PodArraysTakeTheNewAndFreedValues)
{
    struct Record
    {
        int32_t owner;
        float weight;
    };
    const Record fresh = {-1, 1.0f};
    const Record freed = {-2, 0.0f};

    HandleManager manager;
    Record* records = nullptr;
    manager.RegisterPodArray(sizeof(Record), reinterpret_cast<void**>(&records), &fresh, &freed);
    EXPECT_EQ(records, nullptr);

    const std::vector<int32_t> handles = AllocateMany(manager, 9);
    ASSERT_NE(records, nullptr);
    for (int32_t handle : handles)
        records[handle].owner = handle;
    manager.Free(4);
    EXPECT_EQ(records[4].owner, -2);
    EXPECT_EQ(records[8].owner, 8);
    EXPECT_EQ(manager.Allocate(), 4);
    EXPECT_EQ(records[4].owner, -1);
    EXPECT_EQ(records[4].weight, 1.0f);

    manager.UnregisterPodArray(reinterpret_cast<void**>(&records));
    EXPECT_EQ(records, nullptr);
    // Unregistered arrays are no longer touched.
    manager.Free(2);
    EXPECT_EQ(manager.Allocate(), 2);
}

// Registering after handles exist gives an array for the current capacity, so the next
// allocation has room to write.
TEST(HandleManager, LateRegistrationIsSizedAtOnce)
{
    HandleManager manager;
    AllocateMany(manager, 3);
    HandleIndexedCountedBitSet late(manager, true);
    ASSERT_NE(late.GetBits(), nullptr);
    EXPECT_FALSE(late.Test(2));
    EXPECT_EQ(manager.Allocate(), 3);
    EXPECT_TRUE(late.Test(3));
    EXPECT_EQ(late.GetCount(), 1);
    EXPECT_EQ(manager.Allocate(), 4);
    EXPECT_EQ(late.GetCount(), 2);
}

TEST(HandleManager, FreeOfAHandleNeverIssuedIsRefused)
{
    HandleManager manager;
    HandleIndexedCountedBitSet bits(manager, true);
    AllocateMany(manager, 2);
    LogCapture log;
    log.Expect(LogType_Assert, "HandleManager::Free of a handle that was never allocated");
    manager.Free(2);
    manager.Free(-1);
    EXPECT_EQ(manager.GetUsedHandleCount(), 2);
    EXPECT_EQ(bits.GetCount(), 2);
    EXPECT_EQ(manager.Allocate(), 2);
}
} // namespace
