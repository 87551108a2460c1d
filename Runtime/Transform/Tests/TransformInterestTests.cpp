#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Transform/Tests/TransformTestSupport.h"
#include "Runtime/Transform/TransformInternal.h"

using namespace transformtest;

namespace
{
void IgnoreInterestNotice(const TransformAccess*, uint32_t) {}

// What adding a component through the game-object utilities tells the game object.
void AnnounceAddedComponent(GameObject& gameObject, Oxlen::Component& component)
{
    MessageData data;
    data.SetData(&component, TypeOf<Oxlen::Component>());
    gameObject.SendMessageAny(kDidAddComponent, data);
}
} // namespace

TEST_F(TransformComponentTest, PermanentInterestsFollowTheComponentsOfTheGameObject)
{
    Transform* existing = MakeTransform("Existing");
    AddTestComponent<TestOtherComponent>(existing->GetGameObject(), "other");
    const TransformChangeSystemHandle changes = ChangeDispatch().RegisterPermanentInterestSystem(
        "components", TypeOf<TestComponent>(), TransformChangeDispatch::kInterestGlobalT);
    const TransformHierarchyChangeSystemHandle notices = HierarchyDispatch().RegisterPermanentInterestSystem(
        "components", TypeOf<TestComponent>(), TransformHierarchyChangeDispatch::kHierarchyInterestDestruction,
        &IgnoreInterestNotice);

    // Registration reaches transforms that exist already for value changes; hierarchy notices
    // wait for the next recalculation.
    EXPECT_TRUE(ChangeDispatch().GetSystemInterested(existing->GetTransformAccess(), changes));
    EXPECT_FALSE(HierarchyDispatch().GetSystemInterested(existing->GetTransformAccess(), notices));
    existing->RegisterChangeSystemInterests();
    EXPECT_TRUE(HierarchyDispatch().GetSystemInterested(existing->GetTransformAccess(), notices));

    Transform* later = MakeTransform("Later");
    EXPECT_FALSE(ChangeDispatch().GetSystemInterested(later->GetTransformAccess(), changes));
    TestComponent* component = AddTestComponent(later->GetGameObject(), "component");
    AnnounceAddedComponent(later->GetGameObject(), *component);
    EXPECT_TRUE(ChangeDispatch().GetSystemInterested(later->GetTransformAccess(), changes));
    EXPECT_TRUE(HierarchyDispatch().GetSystemInterested(later->GetTransformAccess(), notices));
    EXPECT_EQ(Changed(*later) & Bit(changes), 0u);
    EXPECT_TRUE(ChangeDispatch().ValidateInterests(later->GetTransformAccess()));

    // Removing the component drops the interests and the changes pending for them.
    later->SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Changed(*later) & Bit(changes), Bit(changes));
    later->GetGameObject().RemoveComponentAtIndex(later->GetGameObject().GetComponentIndex(component));
    EXPECT_FALSE(ChangeDispatch().GetSystemInterested(later->GetTransformAccess(), changes));
    EXPECT_FALSE(HierarchyDispatch().GetSystemInterested(later->GetTransformAccess(), notices));
    EXPECT_EQ(Changed(*later) & Bit(changes), 0u);
    EXPECT_TRUE(ChangeDispatch().ValidateInterests(later->GetTransformAccess()));
    // The has-changed system is permanent too, through the transform's own class.
    EXPECT_TRUE(ChangeDispatch().GetSystemInterested(later->GetTransformAccess(), gHasChangedDeprecatedSystem));
}

TEST_F(TransformComponentTest, PermanentInterestsOfADerivedClassDoNotReachItsBase)
{
    Transform* base = MakeTransform("Base");
    AddTestComponent(base->GetGameObject(), "base");
    Transform* derived = MakeTransform("Derived");
    AddTestComponent<TestOtherComponent>(derived->GetGameObject(), "derived");

    const TransformChangeSystemHandle system = ChangeDispatch().RegisterPermanentInterestSystem(
        "derived only", TypeOf<TestOtherComponent>(), TransformChangeDispatch::kInterestGlobalT);

    EXPECT_FALSE(ChangeDispatch().GetSystemInterested(base->GetTransformAccess(), system));
    EXPECT_TRUE(ChangeDispatch().GetSystemInterested(derived->GetTransformAccess(), system));
    // Recalculated from scratch, the interests stay as they are.
    base->RegisterChangeSystemInterests();
    derived->RegisterChangeSystemInterests();
    EXPECT_FALSE(ChangeDispatch().GetSystemInterested(base->GetTransformAccess(), system));
    EXPECT_TRUE(ChangeDispatch().GetSystemInterested(derived->GetTransformAccess(), system));
}

TEST_F(TransformComponentTest, ASystemOfAnAbstractClassReachesTheTransformsOfItsDerivedObjects)
{
    Transform* transform = MakeTransform("Rendered");
    transform->GetGameObject().AddComponentInternal(Make<TransformTestRenderer>());

    const TransformChangeSystemHandle system = ChangeDispatch().RegisterPermanentInterestSystem(
        "renderers", TypeOf<TransformTestAbstractComponent>(), TransformChangeDispatch::kInterestRendererDirty);

    EXPECT_TRUE(ChangeDispatch().GetSystemInterested(transform->GetTransformAccess(), system));
    EXPECT_TRUE(ChangeDispatch().ValidateInterests(transform->GetTransformAccess()));
}

TEST_F(TransformComponentTest, ClonesAreBoundAndLinkedLikeTheirSources)
{
    // Sources: R -> (A -> A1, B), stored out of order so that remapping matters.
    Transform* root = MakeTransform("R");
    Transform* b = MakeTransform("B", root);
    Transform* a = MakeTransform("A", root);
    Transform* a1 = MakeTransform("A1", a);
    b->SetSiblingIndexInternal(1, false);
    const TransformHierarchy& source = *root->GetTransformAccess().hierarchy;

    TransformHierarchy& clone = *TransformInternal::CreateTransformHierarchy(4, kMemTransform);
    TransformInternal::CopyTransformSubhierarchy(*root->GetTransformAccess().hierarchy, 0, clone, 0, 0, 0, false);
    std::vector<int32_t> remap(source.capacity, -1);
    std::vector<Transform*> sources(4);
    int32_t s = 0;
    for (uint32_t i = 0; i < 4; ++i, s = source.nextIndices[s])
    {
        remap[s] = int32_t(i);
        sources[i] = source.transforms[s];
    }
    std::vector<Transform*> clones;
    for (uint32_t i = 0; i < 4; ++i)
    {
        const int32_t sourceParent = sources[i]->GetParent() != nullptr
                                         ? int32_t(sources[i]->GetParent()->GetTransformAccess().index)
                                         : -1;
        clone.parentIndices[i] = sourceParent == -1 ? -1 : remap[sourceParent];
        clones.push_back(Make<Transform>());
        clone.transforms[i] = clones.back();
    }

    Transform::InstantiateTransformSubhierarchyInternal(clone, sources.data(), remap.data(), 0);

    for (uint32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(sources[i]->GetName());
        Transform& copy = *clones[i];
        EXPECT_EQ(copy.GetTransformAccessNoSync().hierarchy, &clone);
        EXPECT_EQ(copy.GetTransformAccessNoSync().index, i);
        const int32_t parent = clone.parentIndices[i];
        EXPECT_EQ(copy.GetParent(), parent == -1 ? nullptr : clones[parent]);
        ASSERT_EQ(copy.GetChildrenCount(), sources[i]->GetChildrenCount());
        for (int k = 0; k < copy.GetChildrenCount(); ++k)
            EXPECT_EQ(&copy.GetChild(k), clones[remap[sources[i]->GetChild(k).GetTransformAccess().index]]);
    }
    EXPECT_EQ(clones[0]->GetChildrenCount(), 2);
    EXPECT_EQ(&clones[0]->GetChild(0), clones[remap[a->GetTransformAccess().index]]);
    EXPECT_EQ(&clones[0]->GetChild(0).GetChild(0), clones[remap[a1->GetTransformAccess().index]]);
}
