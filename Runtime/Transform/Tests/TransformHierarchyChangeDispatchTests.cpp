#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformInternal.h"

using namespace transformtest;

namespace
{
using TransformHierarchyChangeDispatchTest = TransformTest;
using HierarchyDispatchType = TransformHierarchyChangeDispatch;

typedef std::vector<std::pair<const TransformHierarchy*, uint32_t>> Notice;

// The notices each of three test systems received, one entry per callback.
std::vector<Notice> s_Notices[3];

template <int System>
void ReceiveNotice(const TransformAccess* transforms, uint32_t count)
{
    Notice notice;
    for (uint32_t i = 0; i < count; ++i)
        notice.emplace_back(transforms[i].hierarchy, transforms[i].index);
    s_Notices[System].push_back(notice);
}

void IgnoreNotice(const TransformAccess*, uint32_t) {}

class HierarchyNoticeTest : public TransformHierarchyChangeDispatchTest
{
protected:
    void SetUp() override
    {
        TransformHierarchyChangeDispatchTest::SetUp();
        for (std::vector<Notice>& notices : s_Notices)
            notices.clear();
    }

    Notice Slots(const TestHierarchy& tree, std::initializer_list<size_t> transforms)
    {
        Notice notice;
        for (size_t t : transforms)
            notice.emplace_back(tree.hierarchy, tree.slots[t]);
        return notice;
    }

    // A system whose notices land in s_Notices[receiver], interested in the given transforms of the
    // tree (all of them when none are given).
    TransformHierarchyChangeSystemHandle Listen(int receiver, HierarchyDispatchType::InterestType interest,
                                                const TestHierarchy& tree, std::vector<size_t> transforms = {})
    {
        static HierarchyDispatchType::Callback* const kReceivers[] = {&ReceiveNotice<0>, &ReceiveNotice<1>,
                                                                      &ReceiveNotice<2>};
        const TransformHierarchyChangeSystemHandle system =
            HierarchyDispatch().RegisterSystem("listener", interest, kReceivers[receiver]);
        if (transforms.empty())
        {
            for (size_t t = 0; t < tree.slots.size(); ++t)
                transforms.push_back(t);
        }
        for (size_t t : transforms)
            HierarchyDispatch().SetSystemInterested(tree.Access(t), system, true);
        return system;
    }
};

// root 0 -> (a 1 -> (b 2 -> c 3, d 4), e 5)
const std::vector<int32_t> kTree = {-1, 0, 1, 2, 1, 0};
} // namespace

TEST_F(TransformHierarchyChangeDispatchTest, RegistersUpTo31SystemsAndRefusesTheNext)
{
    // The three of the access arrays are registered from start-up.
    for (int i = 3; i < HierarchyDispatchType::kMaxSystems; ++i)
        EXPECT_EQ(HierarchyDispatch().RegisterSystem("system", HierarchyDispatchType::kHierarchyInterestDestruction,
                                                     &IgnoreNotice),
                  i);
    m_Log.Expect(LogType_Error, "TransformHierarchyChangeDispatch only supports up to 31 systems");

    EXPECT_EQ(HierarchyDispatch().RegisterSystem("one too many", HierarchyDispatchType::kHierarchyInterestDestruction,
                                                 &IgnoreNotice),
              -1);
    EXPECT_EQ(HierarchyDispatch().RegisterPermanentInterestSystem("permanent", TypeOf<TransformTestLight>(),
                                                                  HierarchyDispatchType::kHierarchyInterestDestruction,
                                                                  &IgnoreNotice),
              -1);
    EXPECT_EQ(HierarchyDispatch().GetPermanentInterestSystems(), 0u);
    EXPECT_EQ(m_Log.Count(LogType_Error), 2u);
}

TEST_F(TransformHierarchyChangeDispatchTest, FreedHandlesAreTakenAgain)
{
    EXPECT_FALSE(HierarchyDispatch().IsRegisteredSystem(-1));
    EXPECT_FALSE(HierarchyDispatch().IsRegisteredSystem(3));
    TransformHierarchyChangeSystemHandle first = HierarchyDispatch().RegisterSystem(
        "access arrays", HierarchyDispatchType::kHierarchyInterestTransformAccess, &IgnoreNotice);
    const TransformHierarchyChangeSystemHandle second = HierarchyDispatch().RegisterSystem(
        "rect transforms", HierarchyDispatchType::kHierarchyInterestParentHierarchy, &IgnoreNotice);
    EXPECT_NE(first, second);
    EXPECT_TRUE(HierarchyDispatch().IsRegisteredSystem(first));
    EXPECT_EQ(HierarchyDispatch().GetSystemName(second), "rect transforms");
    const TransformHierarchyChangeSystemHandle freed = first;

    HierarchyDispatch().UnregisterSystem(first);
    EXPECT_EQ(first, -1);
    EXPECT_FALSE(HierarchyDispatch().IsRegisteredSystem(freed));
    EXPECT_EQ(HierarchyDispatch().GetSystemName(freed), "");
    HierarchyDispatch().UnregisterSystem(first);

    EXPECT_EQ(HierarchyDispatch().RegisterSystem("renderers", HierarchyDispatchType::kHierarchyInterestDestruction,
                                                 &IgnoreNotice),
              freed);
}

TEST_F(TransformHierarchyChangeDispatchTest, SystemWithoutInterestKeepsItsOwnHandle)
{
    TransformHierarchyChangeSystemHandle silent =
        HierarchyDispatch().RegisterSystem("silent", HierarchyDispatchType::InterestType(0), &IgnoreNotice);
    const TransformHierarchyChangeSystemHandle next =
        HierarchyDispatch().RegisterSystem("next", HierarchyDispatchType::kHierarchyInterestDestruction, &IgnoreNotice);

    EXPECT_NE(silent, next);
    EXPECT_TRUE(HierarchyDispatch().IsRegisteredSystem(silent));
    HierarchyDispatch().UnregisterSystem(silent);
    EXPECT_TRUE(HierarchyDispatch().IsRegisteredSystem(next));
    EXPECT_EQ(HierarchyDispatch().GetSystemName(next), "next");
}

TEST_F(TransformHierarchyChangeDispatchTest, InterestsToggle)
{
    TestHierarchy tree = MakeFlat(1);
    const TransformHierarchyChangeSystemHandle system = HierarchyDispatch().RegisterSystem(
        "toggled", HierarchyDispatchType::kHierarchyInterestDestruction, &IgnoreNotice);
    EXPECT_FALSE(HierarchyDispatch().GetSystemInterested(tree.Access(1), system));
    HierarchyDispatch().SetSystemInterested(tree.Access(1), system, true);
    EXPECT_TRUE(HierarchyDispatch().GetSystemInterested(tree.Access(1), system));
    HierarchyDispatch().SetSystemInterested(tree.Access(1), system, false);
    EXPECT_FALSE(HierarchyDispatch().GetSystemInterested(tree.Access(1), system));
    for (TransformHierarchyChangeSystemHandle invalid : {-1, 31, 40})
    {
        HierarchyDispatch().SetSystemInterested(tree.Access(1), invalid, true);
        EXPECT_FALSE(HierarchyDispatch().GetSystemInterested(tree.Access(1), invalid));
    }
    EXPECT_EQ(tree.hierarchy->hierarchySystemInterested[tree.slots[1]], 0u);
}

TEST_F(HierarchyNoticeTest, EachFormReportsItsCandidatesThatAreInterested)
{
    TestHierarchy tree = Make(kTree);
    Listen(0, HierarchyDispatchType::kHierarchyInterestChildHierarchy, tree, {0, 2, 3, 4, 5});
    Listen(1, HierarchyDispatchType::kHierarchyInterestParentHierarchy, tree, {0, 1, 3, 4, 5});
    // Interested in a transform no dispatch below reaches with this interest.
    Listen(2, HierarchyDispatchType::kHierarchyInterestChildHierarchy, tree, {5});

    HierarchyDispatch().DispatchSelfAndParents(tree.Access(3), HierarchyDispatchType::kHierarchyInterestChildHierarchy);
    HierarchyDispatch().DispatchSelfAndAllChildren(tree.Access(1),
                                                   HierarchyDispatchType::kHierarchyInterestParentHierarchy);
    HierarchyDispatch().DispatchSelfOnly(tree.Access(4), HierarchyDispatchType::kHierarchyInterestChildHierarchy);
    HierarchyDispatch().DispatchSelfAndParents(tree.Access(1), HierarchyDispatchType::kHierarchyInterestDestruction);

    // c, its parent b and the root; never a (not interested), d and e (siblings), or children.
    EXPECT_EQ(s_Notices[0], (std::vector<Notice>{Slots(tree, {3, 2, 0}), Slots(tree, {4})}));
    // a's subtree in depth-first order without b; never the root or e.
    EXPECT_EQ(s_Notices[1], (std::vector<Notice>{Slots(tree, {1, 3, 4})}));
    EXPECT_TRUE(s_Notices[2].empty()) << "a matching interest with no interested candidate calls nothing";
}

TEST_F(HierarchyNoticeTest, LongListsReachTheirSystems)
{
    std::vector<int32_t> chain;
    for (int32_t i = 0; i < 300; ++i)
        chain.push_back(i - 1);
    TestHierarchy deep = Make(chain);
    TestHierarchy wide = MakeFlat(299);
    const TransformHierarchyChangeSystemHandle system = Listen(0, HierarchyDispatchType::InterestType(63), deep);
    for (size_t i = 0; i < wide.slots.size(); ++i)
        HierarchyDispatch().SetSystemInterested(wide.Access(i), system, true);

    HierarchyDispatch().DispatchSelfAndParents(deep.Access(299),
                                               HierarchyDispatchType::kHierarchyInterestChildHierarchy);
    HierarchyDispatch().DispatchSelfAndAllChildren(wide.Access(0),
                                                   HierarchyDispatchType::kHierarchyInterestDestruction);

    ASSERT_EQ(s_Notices[0].size(), 2u);
    EXPECT_EQ(s_Notices[0][0].size(), 300u);
    EXPECT_EQ(s_Notices[0][0].front().second, deep.slots[299]);
    EXPECT_EQ(s_Notices[0][0].back().second, deep.slots[0]);
    EXPECT_EQ(s_Notices[0][1].size(), 300u);
}

TEST_F(HierarchyNoticeTest, HandlesWithoutASlotReportNothing)
{
    TestHierarchy tree = MakeFlat(1);
    Listen(0, HierarchyDispatchType::InterestType(63), tree);
    const TransformAccess invalid[] = {{nullptr, 0}, {tree.hierarchy, 2}, {tree.hierarchy, 0xFFFFFFFFu}};
    for (const TransformAccess& access : invalid)
    {
        HierarchyDispatch().DispatchSelfOnly(access, HierarchyDispatchType::kHierarchyInterestReplacement);
        HierarchyDispatch().DispatchSelfAndParents(access, HierarchyDispatchType::kHierarchyInterestChildHierarchy);
        HierarchyDispatch().DispatchSelfAndAllChildren(access, HierarchyDispatchType::kHierarchyInterestDestruction);
    }
    EXPECT_TRUE(s_Notices[0].empty());
}

TEST_F(HierarchyNoticeTest, ReparentingWithinAHierarchyReachesTheSubtreeAndBothParentChains)
{
    TestHierarchy tree = Make(kTree);
    Listen(0, HierarchyDispatchType::kHierarchyInterestChildHierarchy, tree);
    Listen(1, HierarchyDispatchType::kHierarchyInterestParentHierarchy, tree);

    // b (with c) moves from a to e, as parenting within one hierarchy does.
    MoveSubtree(*tree.hierarchy, tree.slots[2], tree.slots[5]);
    HierarchyDispatch().DispatchSelfAndAllChildren(tree.Access(2),
                                                   HierarchyDispatchType::kHierarchyInterestParentHierarchy);
    HierarchyDispatch().DispatchSelfAndParents(tree.Access(1), HierarchyDispatchType::kHierarchyInterestChildHierarchy);
    HierarchyDispatch().DispatchSelfAndParents(tree.Access(5), HierarchyDispatchType::kHierarchyInterestChildHierarchy);

    EXPECT_EQ(s_Notices[1], (std::vector<Notice>{Slots(tree, {2, 3})}));
    EXPECT_EQ(s_Notices[0], (std::vector<Notice>{Slots(tree, {1, 0}), Slots(tree, {5, 0})}));
}

TEST_F(HierarchyNoticeTest, MovingToAnotherHierarchyReportsTheNewHandles)
{
    TestHierarchy from = Make(kTree);
    TestHierarchy to = MakeFlat(1, 8);
    Listen(0, HierarchyDispatchType::kHierarchyInterestTransformAccess, from, {2, 3});

    // b (with c) joins the other hierarchy's child: copied into its free slots, freed in the old one.
    uint32_t first, last;
    TransformInternal::AddTransformSubhierarchy(*from.hierarchy, from.slots[2], *to.hierarchy, first, last, 0, 0, 0,
                                                false);
    TransformInternal::FreeTransformSubhierarchy(*from.hierarchy, from.slots[2], from.slots[3]);
    TransformInternal::InsertTransformThreadAfter(*to.hierarchy, to.slots[1], first, last);
    TransformInternal::UpdateDeepChildCountUpwards(*to.hierarchy, static_cast<int32_t>(to.slots[1]), 2);
    to.hierarchy->parentIndices[first] = static_cast<int32_t>(to.slots[1]);
    to.hierarchy->parentIndices[last] = static_cast<int32_t>(first);
    HierarchyDispatch().DispatchSelfAndAllChildren(
        TransformAccess{to.hierarchy, first},
        HierarchyDispatchType::InterestType(HierarchyDispatchType::kHierarchyInterestTransformAccess |
                                            HierarchyDispatchType::kHierarchyInterestParentHierarchy));

    EXPECT_EQ(s_Notices[0], (std::vector<Notice>{{{to.hierarchy, first}, {to.hierarchy, last}}}));
    EXPECT_EQ(from.hierarchy->deepChildCount[0], 4u);
    EXPECT_EQ(to.hierarchy->deepChildCount[0], 4u);
}

TEST_F(HierarchyNoticeTest, DestructionReachesTheSubtreeAndReplacementOnlyTheTransform)
{
    TestHierarchy tree = Make(kTree);
    Listen(0, HierarchyDispatchType::kHierarchyInterestDestruction, tree);
    Listen(1, HierarchyDispatchType::kHierarchyInterestReplacement, tree);

    HierarchyDispatch().DispatchSelfOnly(tree.Access(1), HierarchyDispatchType::kHierarchyInterestReplacement);
    HierarchyDispatch().DispatchSelfAndAllChildren(tree.Access(1),
                                                   HierarchyDispatchType::kHierarchyInterestDestruction);
    TransformInternal::FreeTransformSubhierarchy(*tree.hierarchy, tree.slots[1], tree.slots[4]);

    EXPECT_EQ(s_Notices[1], (std::vector<Notice>{Slots(tree, {1})}));
    EXPECT_EQ(s_Notices[0], (std::vector<Notice>{Slots(tree, {1, 2, 3, 4})}));
    EXPECT_EQ(tree.hierarchy->deepChildCount[0], 2u);
}

TEST_F(TransformHierarchyChangeDispatchTest, PermanentInterestsFollowTheClassTree)
{
    TransformHierarchyChangeSystemHandle colliders = HierarchyDispatch().RegisterPermanentInterestSystem(
        "colliders", TypeOf<TransformTestCollider>(), HierarchyDispatchType::kHierarchyInterestDestruction,
        &IgnoreNotice);
    const TransformHierarchyChangeSystemHandle lights = HierarchyDispatch().RegisterPermanentInterestSystem(
        "lights", TypeOf<TransformTestLight>(), HierarchyDispatchType::kHierarchyInterestDestruction, &IgnoreNotice);
    TestHierarchy tree = MakeFlat(2);

    HierarchyDispatch().AddPermanentInterests(tree.Access(1), TypeOf<TransformTestBoxCollider>());
    HierarchyDispatch().AddPermanentInterests(tree.Access(2), TypeOf<TransformTestComponent>());
    EXPECT_EQ(tree.hierarchy->hierarchySystemInterested[tree.slots[1]], 1u << colliders);
    EXPECT_EQ(tree.hierarchy->hierarchySystemInterested[tree.slots[2]], 0u) << "not the base class";
    EXPECT_EQ(HierarchyDispatch().GetPermanentInterestSystems(), (1u << colliders) | (1u << lights));

    HierarchyDispatch().UnregisterSystem(colliders);
    HierarchyDispatch().AddPermanentInterests(tree.Access(0), TypeOf<TransformTestBoxCollider>());
    EXPECT_EQ(tree.hierarchy->hierarchySystemInterested[tree.slots[0]], 0u);
    EXPECT_EQ(HierarchyDispatch().GetPermanentInterestSystems(), 1u << lights);
}
