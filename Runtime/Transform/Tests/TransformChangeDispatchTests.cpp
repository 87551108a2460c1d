#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"

using namespace transformtest;

namespace
{
using TransformChangeDispatchTest = TransformTest;
using Dispatch = TransformChangeDispatch;

uint64_t Bit(TransformChangeSystemHandle handle)
{
    return uint64_t(1) << handle;
}
} // namespace

TEST_F(TransformChangeDispatchTest, RegistersUpTo64SystemsAndRefusesTheNext)
{
    for (int i = 0; i < Dispatch::kMaxSystems; ++i)
        EXPECT_EQ(ChangeDispatch().RegisterSystem("system", Dispatch::kInterestGlobalT), i);
    m_Log.Expect(LogType_Error, "Only up to 64 systems are supported in TransformChangeDispatch");

    EXPECT_EQ(ChangeDispatch().RegisterSystem("one too many", Dispatch::kInterestGlobalT), -1);
    EXPECT_EQ(ChangeDispatch().RegisterPermanentInterestSystem("permanent", TypeOf<TransformTestLight>(),
                                                               Dispatch::kInterestGlobalT),
              -1);
    EXPECT_EQ(ChangeDispatch().GetPermanentInterestSystems(), 0u);
    EXPECT_EQ(m_Log.Count(LogType_Error), 2u);
}

TEST_F(TransformChangeDispatchTest, UnregisteringFreesTheLowestHandleAndKeepsTheOldName)
{
    EXPECT_EQ(ChangeDispatch().GetSystemName(5), "(unknown 5)");
    TransformChangeSystemHandle first = ChangeDispatch().RegisterSystem("renderers", Dispatch::kInterestGlobalT);
    TransformChangeSystemHandle second = ChangeDispatch().RegisterSystem("lights", Dispatch::kInterestGlobalT);
    EXPECT_EQ(ChangeDispatch().GetSystemName(first), "renderers");
    const TransformChangeSystemHandle stale = first;

    ChangeDispatch().UnregisterSystem(first);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(ChangeDispatch().GetSystemName(stale), "(old renderers)");
    // A copy of the freed handle, and -1, change nothing.
    TransformChangeSystemHandle copy = stale;
    ChangeDispatch().UnregisterSystem(copy);
    ChangeDispatch().UnregisterSystem(first);
    EXPECT_EQ(ChangeDispatch().GetSystemName(stale), "(old renderers)");
    EXPECT_EQ(ChangeDispatch().GetChangeMaskForInterest(Dispatch::kInterestGlobalT), Bit(second));

    EXPECT_EQ(ChangeDispatch().RegisterSystem("physics", Dispatch::kInterestGlobalT), stale);
    EXPECT_EQ(ChangeDispatch().GetSystemName(stale), "physics");
}

TEST_F(TransformChangeDispatchTest, MaskForInterestHoldsTheSystemsOfAnyOfItsBits)
{
    const TransformChangeSystemHandle renderers =
        ChangeDispatch().RegisterSystem("renderers", Dispatch::InterestType(15));
    const TransformChangeSystemHandle lights = ChangeDispatch().RegisterSystem("lights", Dispatch::InterestType(1031));
    const TransformChangeSystemHandle local = ChangeDispatch().RegisterSystem("local", Dispatch::kInterestLocalR);
    const TransformChangeSystemHandle none = ChangeDispatch().RegisterSystem("none", Dispatch::InterestType(0));
    struct Case
    {
        uint32_t interest;
        uint64_t systems;
    };
    const Case cases[] = {
        {Dispatch::kInterestGlobalT, Bit(renderers) | Bit(lights)},
        {Dispatch::kInterestRendererDirty, Bit(renderers)},
        {Dispatch::kInterestLightDirty, Bit(lights)},
        {Dispatch::kInterestLocalR | Dispatch::kInterestGlobalS, Bit(local) | Bit(renderers) | Bit(lights)},
        {Dispatch::kInterestParent, 0},
        {2047, Bit(renderers) | Bit(lights) | Bit(local)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeDispatch().GetChangeMaskForInterest(Dispatch::InterestType(c.interest)), c.systems)
            << c.interest;
    EXPECT_EQ(ChangeDispatch().GetChangeMaskForInterest(Dispatch::InterestType(2047)) & Bit(none), 0u)
        << "a system without interest bits is in no list";
}

TEST_F(TransformChangeDispatchTest, SettersMaskCacheFollowsRegistration)
{
    TransformChangeSystemHandle world = ChangeDispatch().RegisterSystem("world", Dispatch::kInterestGlobalTRS);
    const TransformChangeSystemHandle local = ChangeDispatch().RegisterSystem(
        "local", Dispatch::InterestType(Dispatch::kInterestLocalT | Dispatch::kInterestLocalS));
    const uint64_t expected[6] = {Bit(local), 0, Bit(local), Bit(world), Bit(world), Bit(world)};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TransformInternal::g_ChangeMaskCache[i].load(), expected[i]) << i;

    ChangeDispatch().UnregisterSystem(world);
    EXPECT_EQ(TransformInternal::g_ChangeMaskCache[3].load(), 0u);
    EXPECT_EQ(TransformInternal::g_ChangeMaskCache[0].load(), Bit(local));
}

TEST_F(TransformChangeDispatchTest, DroppingAnInterestDropsThePendingChange)
{
    TestHierarchy tree = MakeFlat(1);
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("moves", Dispatch::kInterestGlobalT);
    EXPECT_FALSE(ChangeDispatch().GetSystemInterested(tree.Access(1), system));

    ChangeDispatch().SetSystemInterested(tree.Access(1), system, true);
    MarkChanged(tree.Access(1), Bit(system));
    EXPECT_TRUE(ChangeDispatch().GetSystemInterested(tree.Access(1), system));
    EXPECT_EQ(tree.hierarchy->systemChanged[tree.slots[1]], Bit(system));

    ChangeDispatch().SetSystemInterested(tree.Access(1), system, false);
    EXPECT_FALSE(ChangeDispatch().GetSystemInterested(tree.Access(1), system));
    EXPECT_EQ(tree.hierarchy->systemChanged[tree.slots[1]], 0u);
    EXPECT_EQ(tree.hierarchy->combinedSystemInterest, Bit(system)) << "the combined interest only grows";
}

TEST_F(TransformChangeDispatchTest, InvalidHandlesTouchNothing)
{
    TestHierarchy tree = MakeFlat(0);
    for (TransformChangeSystemHandle handle : {-1, 64, 1000, -64})
    {
        ChangeDispatch().SetSystemInterested(tree.Access(0), handle, true);
        EXPECT_FALSE(ChangeDispatch().GetSystemInterested(tree.Access(0), handle));
        dynamic_array<TransformAccessReadOnly> changed(kMemTempAlloc);
        changed.resize_uninitialized(3);
        EXPECT_EQ(ChangeDispatch().GetAndClearChangedTransforms(handle, changed), 0u);
        EXPECT_TRUE(changed.empty());
        TransformChangeSystemHandle copy = handle;
        ChangeDispatch().UnregisterSystem(copy);
        EXPECT_EQ(copy, handle);
    }
    EXPECT_EQ(tree.hierarchy->systemInterested[0], 0u);
    EXPECT_EQ(tree.hierarchy->combinedSystemInterest, 0u);
}

TEST_F(TransformChangeDispatchTest, PermanentInterestsApplyToDerivedClassesOnly)
{
    const TransformChangeSystemHandle colliders = ChangeDispatch().RegisterPermanentInterestSystem(
        "colliders", TypeOf<TransformTestComponent>(), Dispatch::kInterestGlobalTRS);
    const TransformChangeSystemHandle boxes = ChangeDispatch().RegisterPermanentInterestSystem(
        "boxes", TypeOf<TransformTestBoxCollider>(), Dispatch::kInterestGlobalT);
    struct Case
    {
        const Oxlen::Type* type;
        uint64_t interest;
    };
    const Case cases[] = {
        {TypeOf<TransformTestComponent>(), 0}, // abstract: never on a game object
        {TypeOf<TransformTestCollider>(), Bit(colliders)},
        {TypeOf<TransformTestBoxCollider>(), Bit(colliders) | Bit(boxes)},
        {TypeOf<TransformTestLight>(), 0},
    };
    for (const Case& c : cases)
    {
        TestHierarchy tree = MakeFlat(0);
        tree.hierarchy->systemChanged[0] = 0;
        ChangeDispatch().AddPermanentInterests(tree.Access(0), c.type);
        EXPECT_EQ(tree.hierarchy->systemInterested[0], c.interest) << c.type->GetName();
        EXPECT_EQ(tree.hierarchy->combinedSystemInterest, c.interest);
        EXPECT_EQ(tree.hierarchy->systemChanged[0], 0u) << "adding interests marks nothing";
    }
    EXPECT_EQ(ChangeDispatch().GetPermanentInterestSystems(), Bit(colliders) | Bit(boxes));
}

TEST_F(TransformChangeDispatchTest, UnregisteringAPermanentSystemForgetsItsClasses)
{
    TransformChangeSystemHandle boxes = ChangeDispatch().RegisterPermanentInterestSystem(
        "boxes", TypeOf<TransformTestBoxCollider>(), Dispatch::kInterestGlobalT);
    ChangeDispatch().UnregisterSystem(boxes);
    const TransformChangeSystemHandle plain = ChangeDispatch().RegisterSystem("plain", Dispatch::kInterestGlobalT);

    TestHierarchy tree = MakeFlat(0);
    ChangeDispatch().AddPermanentInterests(tree.Access(0), TypeOf<TransformTestBoxCollider>());
    EXPECT_EQ(tree.hierarchy->systemInterested[0], 0u) << "the reused handle " << plain << " is no permanent system";
    EXPECT_EQ(ChangeDispatch().GetPermanentInterestSystems(), 0u);
}

TEST_F(TransformChangeDispatchTest, ChangesMayExistOnlyWhereASystemIsInterested)
{
    TestHierarchy tree = MakeFlat(2);
    const TransformChangeSystemHandle system = ChangeDispatch().RegisterSystem("moves", Dispatch::kInterestGlobalT);
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(~uint64_t(0)));

    MarkChanged(tree.Access(1), Bit(system));
    ChangeDispatch().QueueTransformChangeIfHasChanged(*tree.hierarchy);
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(Bit(system))) << "nobody is interested";

    ChangeDispatch().SetSystemInterested(tree.Access(1), system, true);
    MarkChanged(tree.Access(1), Bit(system));
    ChangeDispatch().QueueTransformChangeIfHasChanged(tree.Access(1));
    EXPECT_TRUE(ChangeDispatch().MightChangesExist(Bit(system)));
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(~Bit(system)));
    EXPECT_EQ(ChangeDispatch().CalcReserveCount(Bit(system)), 3u);
    EXPECT_EQ(ChangeDispatch().CalcReserveCount(~Bit(system)), 0u);
}

TEST_F(TransformChangeDispatchTest, HasChangedFlagAloneQueuesNothing)
{
    const TransformChangeSystemHandle hasChanged =
        ChangeDispatch().RegisterSystem("has changed", Dispatch::kInterestGlobalTRS);
    ChangeDispatch().SetHasChangedSystemMask(Bit(hasChanged));
    TestHierarchy unchanged = MakeFlat(1);
    TestHierarchy flagged = MakeFlat(1);
    ChangeDispatch().SetSystemInterested(flagged.Access(1), hasChanged, true);
    MarkChanged(flagged.Access(1), Bit(hasChanged));

    ChangeDispatch().QueueTransformChangeIfHasChanged(*unchanged.hierarchy);
    ChangeDispatch().QueueTransformChangeIfHasChanged(*flagged.hierarchy);

    EXPECT_EQ(unchanged.hierarchy->changeDispatchIndex, -1);
    EXPECT_EQ(flagged.hierarchy->changeDispatchIndex, -1);
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(Bit(hasChanged)));
}

TEST_F(TransformChangeDispatchTest, ScheduledTransformJobMakesEveryInterestAPossibleChange)
{
    TestHierarchy tree = MakeFlat(4);
    const TransformChangeSystemHandle a = ChangeDispatch().RegisterSystem("a", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle b = ChangeDispatch().RegisterSystem("b", Dispatch::kInterestGlobalR);
    const TransformChangeSystemHandle c = ChangeDispatch().RegisterSystem("c", Dispatch::kInterestGlobalS);
    ChangeDispatch().SetSystemInterested(tree.Access(1), a, true);
    ChangeDispatch().SetSystemInterested(tree.Access(3), b, true);

    JobFence job;
    ScheduleJobInternal(
        job, [](void*) {}, nullptr);
    TransformHierarchy* hierarchies[] = {tree.hierarchy};
    ChangeDispatch().DidScheduleTransformJob(job, hierarchies, 1);

    EXPECT_EQ(tree.hierarchy->fence.handle, job.handle);
    EXPECT_TRUE(ChangeDispatch().MightChangesExist(Bit(a)));
    EXPECT_TRUE(ChangeDispatch().MightChangesExist(Bit(b)));
    EXPECT_FALSE(ChangeDispatch().MightChangesExist(Bit(c)));
    EXPECT_EQ(ChangeDispatch().CalcReserveCount(Bit(a) | Bit(b)), 5u);
    ChangeDispatch().AssertUnnecessaryTransformHierarchies();
    EXPECT_EQ(tree.hierarchy->fence.handle, 0u) << "the consistency helpers wait for the queued jobs";
    EXPECT_TRUE(IsFenceDone(job));
}

TEST_F(TransformChangeDispatchTest, UnregisteringTheLastSystemOfAnEntryDequeuesIt)
{
    TestHierarchy first = MakeFlat(1);
    TestHierarchy second = MakeFlat(1);
    TransformChangeSystemHandle a = ChangeDispatch().RegisterSystem("a", Dispatch::kInterestGlobalT);
    const TransformChangeSystemHandle b = ChangeDispatch().RegisterSystem("b", Dispatch::kInterestGlobalT);
    ChangeDispatch().SetSystemInterested(first.Access(1), a, true);
    ChangeDispatch().SetSystemInterested(second.Access(1), b, true);
    MarkChanged(first.Access(1), Bit(a));
    MarkChanged(second.Access(1), Bit(b));
    ChangeDispatch().QueueTransformChangeIfHasChanged(*first.hierarchy);
    ChangeDispatch().QueueTransformChangeIfHasChanged(*second.hierarchy);

    const uint64_t aBit = Bit(a);
    ChangeDispatch().UnregisterSystem(a);

    EXPECT_EQ(first.hierarchy->changeDispatchIndex, -1);
    EXPECT_EQ(second.hierarchy->changeDispatchIndex, 0) << "the last entry takes the freed place";
    EXPECT_EQ(first.hierarchy->systemChanged[first.slots[1]], aBit) << "the transforms' masks stay";
    EXPECT_EQ(ChangeDispatch().CalcReserveCount(Bit(b)), 2u);
}
