#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformUtility.h"

using namespace transformtest;

namespace
{
typedef TransformHierarchyChangeDispatch SiblingNotices;

std::vector<std::string> SiblingTestNames(const std::vector<Transform*>& transforms)
{
    std::vector<std::string> names;
    for (const Transform* transform : transforms)
        names.push_back(transform->GetName());
    return names;
}

// A root with children c0 to c3, each with one child of its own (c0x to c3x).
class TransformSiblingTest : public TransformComponentTest
{
protected:
    void SetUp() override
    {
        TransformComponentTest::SetUp();
        m_Reordered = RegisterTransformSystem(TransformChangeDispatch::kInterestSiblingOrder);
        RecordHierarchyNotices();
        m_Root = MakeTransform("R");
        for (const char* name : {"c0", "c1", "c2", "c3"})
        {
            Transform* child = MakeTransform(name, m_Root);
            MakeTransform((std::string(name) + "x").c_str(), child);
            m_Children.push_back(child);
        }
        AddTestComponent<TransformMessageListener>(m_Root->GetGameObject(), "R");
        TakeNotices(SiblingNotices::kHierarchyInterestChildHierarchy);
    }

    std::vector<std::string> Order() { return SiblingTestNames(std::vector<Transform*>(m_Root->begin(), m_Root->end())); }
    std::vector<std::string> Chain() const
    {
        return SiblingTestNames(TransformsInChainOrder(*m_Root->GetTransformAccess().hierarchy));
    }
    // The depth-first chain the order implies.
    std::vector<std::string> ChainOf(const std::vector<std::string>& order) const
    {
        std::vector<std::string> chain = {"R"};
        for (const std::string& name : order)
        {
            chain.push_back(name);
            chain.push_back(name + "x");
        }
        return chain;
    }
    void ForgetReorderMarks()
    {
        TransformHierarchy& hierarchy = *m_Root->GetTransformAccess().hierarchy;
        for (uint32_t slot = 0; slot < hierarchy.capacity; ++slot)
            hierarchy.systemChanged[slot] &= ~Bit(m_Reordered);
        g_ComponentEvents.clear();
    }

    TransformChangeSystemHandle m_Reordered = -1;
    Transform* m_Root = nullptr;
    std::vector<Transform*> m_Children;
};
} // namespace

TEST_F(TransformSiblingTest, ASiblingIndexMovesTheSubtreeInTheChildrenAndTheChain)
{
    const struct
    {
        int moved;
        int32_t index;
        std::vector<std::string> order;
    } cases[] = {
        {2, 0, {"c2", "c0", "c1", "c3"}},
        {0, 2, {"c1", "c2", "c0", "c3"}},
        {1, -1, {"c0", "c2", "c3", "c1"}},
        {1, 10, {"c0", "c2", "c3", "c1"}},
        {3, 1, {"c0", "c3", "c1", "c2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.order[0] + " " + std::to_string(c.index));
        for (int i = 0; i < 4; ++i)
            m_Children[i]->SetSiblingIndexInternal(i, false);
        ForgetReorderMarks();
        TakeNotices(SiblingNotices::kHierarchyInterestChildHierarchy);
        Transform& moved = *m_Children[c.moved];

        moved.SetSiblingIndexInternal(c.index, true);

        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Chain(), ChainOf(c.order));
        EXPECT_EQ(Changed(moved) & Bit(m_Reordered), Bit(m_Reordered));
        EXPECT_EQ(Changed(moved.GetChild(0)) & Bit(m_Reordered), Bit(m_Reordered));
        EXPECT_EQ(TakeNotices(SiblingNotices::kHierarchyInterestChildHierarchy),
                  std::vector<std::vector<std::string>>{{"R"}});
        EXPECT_EQ(g_ComponentEvents, std::vector<std::string>{"R OnTransformChildrenChanged"});
    }

    // The current index changes and sends nothing.
    ForgetReorderMarks();
    m_Children[0]->SetSiblingIndexInternal(m_Children[0]->GetSiblingIndex(), true);
    EXPECT_EQ(Changed(*m_Children[0]) & Bit(m_Reordered), 0u);
    EXPECT_TRUE(g_ComponentEvents.empty());
    EXPECT_EQ(m_Root->GetSiblingIndex(), 0);
}

TEST_F(TransformSiblingTest, MovingAfterASiblingPlacesTheTransformDirectlyBehindIt)
{
    const struct
    {
        const char* name;
        int moved;
        int after; // -1: null; 4: a transform of another parent; 5: the moved one's own child
        std::vector<std::string> order;
    } cases[] = {
        {"after the next sibling", 1, 2, {"c0", "c2", "c1", "c3"}},
        {"after the previous sibling", 2, 1, {"c0", "c1", "c2", "c3"}},
        {"after a later sibling", 0, 2, {"c1", "c2", "c0", "c3"}},
        {"after itself", 1, 1, {"c0", "c1", "c2", "c3"}},
        {"after null", 3, -1, {"c3", "c0", "c1", "c2"}},
        {"after another parent's child", 1, 4, {"c0", "c1", "c2", "c3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i)
            m_Children[i]->SetSiblingIndexInternal(i, false);
        const Transform* after = c.after == -1 ? nullptr
                                 : c.after == 4 ? &m_Children[0]->GetChild(0)
                                                : m_Children[c.after];

        m_Children[c.moved]->MoveAfterSiblingInternal(after, false);

        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(Chain(), ChainOf(c.order));
    }
}

TEST_F(TransformComponentTest, AChildAddedAfterAReorderFollowsTheNewOrder)
{
    Transform* root = MakeTransform("R");
    MakeTransform("c0", root);
    Transform* c1 = MakeTransform("c1", root);
    c1->SetSiblingIndexInternal(0, true);
    MakeTransform("c2", root);

    EXPECT_EQ(SiblingTestNames(std::vector<Transform*>(root->begin(), root->end())),
              (std::vector<std::string>{"c1", "c0", "c2"}));
    EXPECT_EQ(SiblingTestNames(TransformsInChainOrder(*root->GetTransformAccess().hierarchy)),
              (std::vector<std::string>{"R", "c1", "c0", "c2"}));
}

TEST_F(TransformSiblingTest, ReorderingIsRefusedWhileTheParentDeactivates)
{
    m_Log.Expect(LogType_Error, "Cannot change the sibling position of GameObject 'c2' while activating or "
                                "deactivating the parent GameObject R");
    AddTestComponent(m_Root->GetGameObject(), "hook")->onDeactivate = [this]
    { m_Children[2]->SetSiblingIndexInternal(0, true); };

    m_Root->GetGameObject().Deactivate(kDeactivateNormal);

    EXPECT_EQ(Order(), (std::vector<std::string>{"c0", "c1", "c2", "c3"}));
}

TEST_F(TransformSiblingTest, ChildrenOutsideTheRangeAreAnException)
{
    const char* exception = nullptr;
    EXPECT_EQ(GetChild(m_Root, 3, &exception), m_Children[3]);
    EXPECT_EQ(exception, nullptr);
    for (int32_t index : {-1, 4})
    {
        exception = nullptr;
        EXPECT_EQ(GetChild(m_Root, index, &exception), nullptr);
        EXPECT_STREQ(exception, "Transform child out of bounds");
    }
}

TEST_F(TransformSiblingTest, DetachedChildrenBecomeRootsWhereTheyWere)
{
    m_Root->SetLocalPosition(Vector3f(1, 2, 3));
    m_Children[1]->SetLocalPosition(Vector3f(0, 1, 0));

    DetachChildren(m_Root);

    EXPECT_EQ(m_Root->GetChildrenCount(), 0);
    EXPECT_EQ(m_Root->GetHierarchyCount(), 1u);
    for (Transform* child : m_Children)
    {
        EXPECT_EQ(child->GetParent(), nullptr);
        EXPECT_EQ(child->GetHierarchyCount(), 2u);
    }
    EXPECT_EQ(m_Children[1]->GetPosition(), Vector3f(1, 3, 3));
}

TEST_F(TransformSiblingTest, CapacityChangesCompactTheStorageAndNeverGoBelowTheCount)
{
    const uint32_t count = m_Root->GetHierarchyCount();
    TakeNotices(SiblingNotices::kHierarchyInterestTransformAccess);

    m_Root->SetHierarchyCapacity(count + 2);
    EXPECT_EQ(m_Root->GetHierarchyCapacity(), count + 2);
    std::vector<int32_t> compacted(count);
    for (uint32_t i = 0; i < count; ++i)
        compacted[i] = int32_t(i);
    EXPECT_EQ(ChainInUse(*m_Root->GetTransformAccess().hierarchy), compacted);
    EXPECT_EQ(Chain(), ChainOf({"c0", "c1", "c2", "c3"}));
    EXPECT_EQ(TakeNotices(SiblingNotices::kHierarchyInterestTransformAccess),
              std::vector<std::vector<std::string>>{Chain()});

    // The same capacity again does not move the storage.
    m_Root->SetHierarchyCapacity(count + 2);
    EXPECT_TRUE(TakeNotices(SiblingNotices::kHierarchyInterestTransformAccess).empty());

    for (int64_t requested : {int64_t(2), int64_t(-1)})
    {
        SCOPED_TRACE(requested);
        LogCapture log;
        const std::string warning = "Changing desired transform hierarchy capacity (" + std::to_string(requested) +
                                    ") to the current transform count (" + std::to_string(count) + ")";
        log.Expect(LogType_Warning, warning);
        m_Children[3]->SetHierarchyCapacity(requested);
        EXPECT_EQ(m_Root->GetHierarchyCapacity(), count);
        EXPECT_EQ(Chain(), ChainOf({"c0", "c1", "c2", "c3"}));
        EXPECT_EQ(log.Texts(LogType_Warning), std::vector<std::string>{warning + "\n"});
    }

    LogCapture log;
    log.Expect(LogType_Error, "Cannot change the transform hierarchy capacity to 2147483648");
    m_Root->SetHierarchyCapacity(int64_t(Transform::kMaxHierarchyCapacity) + 1);
    EXPECT_EQ(m_Root->GetHierarchyCapacity(), count);
}
