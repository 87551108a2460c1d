#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Utilities/Tests/ContainerTestSupport.h"
#include "Runtime/Utilities/WeakPtr.h"

class WeakPtrTest : public ContainerTest
{
};

namespace
{
struct Target
{
    int value = 7;
};
} // namespace

TEST_F(WeakPtrTest, HoldersSeeTheObjectUntilTheOwnerClearsIt)
{
    const int32_t liveBefore = WeakPtrSharedData::GetGlobalCount();
    Target target;
    WeakPtr<Target> owner(&target, customLabel);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 1u);
    EXPECT_EQ(WeakPtrSharedData::GetGlobalCount(), liveBefore + 1);
    EXPECT_EQ(WeakPtr<Target>::SharedData::GetGlobalCount(), 1);
    {
        WeakPtr<Target> holder = owner;
        WeakPtr<Target> moved = std::move(holder);
        EXPECT_EQ(holder.Get(), nullptr);
        EXPECT_EQ(moved.Get(), &target);
        EXPECT_EQ(moved.GetSharedData()->GetRawPtr(), &target);
        EXPECT_EQ(owner.GetSharedData()->GetRefCount(), 2);

        owner.ClearTarget();
        EXPECT_EQ(moved.Get(), nullptr);
        owner.Reset();
        EXPECT_EQ(owner.Get(), nullptr);
        EXPECT_EQ(manager->GetAllocCount(customLabel), 1u) << "a holder keeps the block";
        EXPECT_EQ(moved.GetSharedData()->GetRefCount(), 1);
    }
    EXPECT_EQ(manager->GetAllocCount(customLabel), 0u) << "the last holder frees the block under its label";
    EXPECT_EQ(WeakPtrSharedData::GetGlobalCount(), liveBefore);
    EXPECT_EQ(WeakPtr<Target>::SharedData::GetGlobalCount(), 0);
}

TEST_F(WeakPtrTest, AssignmentReleasesTheOldBlock)
{
    Target first, second;
    WeakPtr<Target> a(&first, customLabel);
    WeakPtr<Target> b(&second, customLabel);
    EXPECT_EQ(manager->GetAllocCount(customLabel), 2u);
    a = b;
    EXPECT_EQ(manager->GetAllocCount(customLabel), 1u);
    EXPECT_EQ(a.Get(), &second);
    a = a;
    EXPECT_EQ(a.GetSharedData()->GetRefCount(), 2);
}

TEST_F(WeakPtrTest, HoldersMayLetGoOnAnyThread)
{
    Target target;
    const int32_t liveBefore = WeakPtrSharedData::GetGlobalCount();
    for (int round = 0; round < 50; ++round)
    {
        std::vector<WeakPtr<Target>> holders(33);
        {
            WeakPtr<Target> owner(&target, customLabel);
            for (WeakPtr<Target>& holder : holders)
                holder = owner;
        }
        RunWithDeadline(std::chrono::seconds(60),
                        [&]
                        {
                            std::vector<std::thread> threads;
                            for (size_t t = 0; t < 3; ++t)
                                threads.emplace_back(
                                    [&, t]
                                    {
                                        for (size_t i = t; i < holders.size(); i += 3)
                                            holders[i].Reset();
                                    });
                            for (std::thread& thread : threads)
                                thread.join();
                        });
        ASSERT_EQ(manager->GetAllocCount(customLabel), 0u) << "round " << round;
    }
    EXPECT_EQ(WeakPtrSharedData::GetGlobalCount(), liveBefore);
}
