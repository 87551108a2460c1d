#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

// Another transform class for replacements.
class GameObjectTestTransform : public Transform
{
    OXLEN_DECLARE_OBJECT(GameObjectTestTransform, Transform)
public:
    GameObjectTestTransform(MemLabelId label, ObjectCreationMode mode) : Transform(label, mode) {}
};

OXLEN_IMPLEMENT_OBJECT(GameObjectTestTransform, 90030);

namespace
{
std::vector<std::string> s_ReplacementNotices;

void RecordReplacementNotice(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        s_ReplacementNotices.push_back(transforms[i].hierarchy->transforms[transforms[i].index]->GetType()->GetName());
}

class GameObjectTransformTest : public CoreClassesTest
{
protected:
    void RegisterTestClasses() override { RegisterOxlenClass<GameObjectTestTransform>("Test"); }

    // A game object named `name` with a transform and a test component labelled with the name, made
    // the last child of `parent` when one is given.
    GameObject* MakeNode(const char* name, bool active, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, active);
        Transform* transform = Make<Transform>();
        transform->Reset();
        gameObject->AddFirstTransformComponentInternal(transform);
        AddTestComponent(*gameObject, name);
        if (parent != nullptr)
            transform->SetParent(parent->GetTransform(), kSetParentKeepLocal);
        return gameObject;
    }

    static std::vector<std::string> ChildNames(Transform& transform)
    {
        std::vector<std::string> names;
        for (Transform* child : transform)
            names.push_back(child->GetName());
        return names;
    }

    LogCapture m_Log;
};
} // namespace

TEST_F(GameObjectTransformTest, ActivityFollowsTheParentChain)
{
    GameObject* parent = MakeNode("p", true);
    GameObject* child = MakeNode("c", true, parent);
    EXPECT_TRUE(child->IsActive());
    g_ComponentEvents.clear();

    parent->Deactivate(kDeactivateNormal);
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActiveIgnoreImplicitPrefab());
    parent->Activate();
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(child->IsActiveIgnoreImplicitPrefab());

    // Deactivation reaches the deepest components first; activation queues them first too.
    EXPECT_EQ(g_ComponentEvents,
              (std::vector<std::string>{"c deactivate 0", "p deactivate 0", "c awake 8", "p awake 8"}));
}

TEST_F(GameObjectTransformTest, ReparentingUnderAnInactiveParentDeactivatesTheWholeSubtree)
{
    GameObject* inactive = MakeNode("inactive", false);
    GameObject* moved = MakeNode("moved", true);
    std::vector<GameObject*> chain = {moved};
    for (int i = 0; i < 200; ++i)
        chain.push_back(MakeNode(("level" + std::to_string(i)).c_str(), true, chain.back()));
    g_ComponentEvents.clear();

    EXPECT_TRUE(moved->GetTransform()->SetParent(inactive->GetTransform(), kSetParentKeepWorld));
    for (GameObject* gameObject : chain)
        EXPECT_FALSE(gameObject->IsActive());
    ASSERT_EQ(g_ComponentEvents.size(), chain.size());
    EXPECT_EQ(g_ComponentEvents.front(), "level199 deactivate 0");
    EXPECT_EQ(g_ComponentEvents.back(), "moved deactivate 0");

    g_ComponentEvents.clear();
    EXPECT_TRUE(moved->GetTransform()->SetParent(nullptr, kSetParentKeepWorld));
    for (GameObject* gameObject : chain)
        EXPECT_TRUE(gameObject->IsActive());
    ASSERT_EQ(g_ComponentEvents.size(), chain.size());
    EXPECT_EQ(g_ComponentEvents.front(), "level199 awake 8");
    EXPECT_EQ(g_ComponentEvents.back(), "moved awake 8");
}

TEST_F(GameObjectTransformTest, AHierarchyAHundredThousandLevelsDeepActivatesAndDeactivates)
{
    constexpr uint32_t kDepth = 100000;
    std::vector<GameObject*> chain;
    for (uint32_t i = 0; i < kDepth; ++i)
    {
        GameObject* gameObject = MakeGameObject("level", true);
        Transform* transform = Make<Transform>();
        transform->Reset();
        gameObject->AddFirstTransformComponentInternal(transform);
        chain.push_back(gameObject);
    }
    // Linked bottom up, each new link joins two roots, and one rebuild makes the storage.
    for (uint32_t i = kDepth - 1; i > 0; --i)
        ASSERT_TRUE(chain[i]->GetTransform()->SetParent(chain[i - 1]->GetTransform(), kSetParentLinksOnly));
    chain.back()->GetTransform()->RebuildTransformHierarchy();
    EXPECT_EQ(chain.front()->GetTransform()->GetHierarchyCount(), kDepth);
    EXPECT_EQ(chain.back()->GetTransform()->GetRoot(), chain.front()->GetTransform());

    chain.front()->Deactivate(kDeactivateNormal);
    EXPECT_FALSE(chain.back()->IsActive());
    chain.front()->Activate();
    EXPECT_TRUE(chain.back()->IsActive());
    chain.front()->MarkActiveRecursively(false);
    EXPECT_FALSE(chain.back()->IsSelfActive());
}

TEST_F(GameObjectTransformTest, MarkingActiveRecursivelySetsEveryDescendantsFlag)
{
    GameObject* parent = MakeNode("p", false);
    GameObject* child = MakeNode("c", false, parent);
    child->Deactivate(kDeactivateNormal);

    parent->MarkActiveRecursively(true);
    EXPECT_TRUE(parent->IsSelfActive());
    EXPECT_TRUE(child->IsSelfActive());

    g_ComponentEvents.clear();
    parent->SetActiveRecursivelyDeprecated(true);
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(g_ComponentEvents, (std::vector<std::string>{"c awake 8", "p awake 8"}));
}

TEST_F(GameObjectTransformTest, TheTransformIsTheFirstComponent)
{
    GameObject* gameObject = MakeGameObject("Hero", true);
    AddTestComponent(*gameObject, "a");
    EXPECT_EQ(gameObject->GetTransform(), nullptr);

    Transform* transform = Make<Transform>();
    transform->Reset();
    gameObject->AddFirstTransformComponentInternal(transform);

    EXPECT_EQ(gameObject->GetComponentPtrAtIndex(0), transform);
    EXPECT_EQ(gameObject->GetTransform(), transform);
    EXPECT_EQ(gameObject->QueryComponentByType(TypeOf<Transform>()), transform);
    EXPECT_EQ(transform->GetGameObjectPtr(), gameObject);
    EXPECT_TRUE(transform->HasHierarchy());
}

TEST_F(GameObjectTransformTest, AReplacedTransformHandsOverItsPlaceLinksAndSlot)
{
    s_ReplacementNotices.clear();
    TransformHierarchyChangeSystemHandle system = gTransformHierarchyChangeDispatch->RegisterPermanentInterestSystem(
        "replacements", TypeOf<GameObjectTestTransform>(),
        TransformHierarchyChangeDispatch::kHierarchyInterestReplacement, &RecordReplacementNotice);
    GameObject* parent = MakeNode("parent", true);
    MakeNode("x", true, parent);
    GameObject* replaced = MakeNode("replaced", true, parent);
    MakeNode("y", true, parent);
    GameObject* kept = MakeNode("kept", true, replaced);
    Transform* old = replaced->GetTransform();
    old->SetLocalPosition(Vector3f(1, 2, 0));
    old->SetLocalScale(Vector3f(2, 2, 2));
    const TransformAccess slot = old->GetTransformAccess();
    const int32_t oldID = old->GetInstanceID();

    GameObjectTestTransform* replacement = Make<GameObjectTestTransform>();
    replaced->ReplaceTransformComponentInternal(replacement);

    EXPECT_EQ(Object::IDToPointer(oldID), nullptr);
    EXPECT_EQ(replaced->GetTransform(), replacement);
    EXPECT_EQ(replacement->GetGameObjectPtr(), replaced);
    EXPECT_EQ(replacement->GetParent(), parent->GetTransform());
    EXPECT_EQ(ChildNames(*parent->GetTransform()), (std::vector<std::string>{"x", "replaced", "y"}));
    EXPECT_EQ(ChildNames(*replacement), std::vector<std::string>{"kept"});
    EXPECT_EQ(kept->GetTransform()->GetParent(), replacement);
    EXPECT_EQ(replacement->GetTransformAccess().hierarchy, slot.hierarchy);
    EXPECT_EQ(replacement->GetTransformAccess().index, slot.index);
    EXPECT_EQ(slot.hierarchy->transforms[slot.index], replacement);
    EXPECT_EQ(replacement->GetLocalPosition(), Vector3f(1, 2, 0));
    EXPECT_EQ(replacement->GetLocalScale(), Vector3f(2, 2, 2));
    // Interests come from the new class: only it has the system.
    EXPECT_EQ(s_ReplacementNotices, std::vector<std::string>{"GameObjectTestTransform"});
    gTransformHierarchyChangeDispatch->UnregisterSystem(system);
}

TEST_F(GameObjectTransformTest, ReplacingATransformWithoutStorageBuildsItFirst)
{
    GameObject* gameObject = MakeGameObject("Hero", true);
    Transform* old = Make<Transform>();
    old->Reset();
    GameObject::AddComponentInternal(*gameObject, *old);
    EXPECT_FALSE(old->HasHierarchy());

    Transform* replacement = Make<Transform>();
    gameObject->ReplaceTransformComponentInternal(replacement);

    EXPECT_EQ(gameObject->GetTransform(), replacement);
    EXPECT_TRUE(replacement->HasHierarchy());
    EXPECT_EQ(replacement->GetHierarchyCount(), 1u);
    EXPECT_EQ(replacement->GetLocalScale(), Vector3f::one);
}
