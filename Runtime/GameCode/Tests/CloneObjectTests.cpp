#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferObject.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

// A component with two references and a number, serialized as "m_Inside", "m_Outside", "m_Value".
class TestReferenceHolder : public Oxlen::Component
{
    OXLEN_DECLARE_OBJECT(TestReferenceHolder, Oxlen::Component)
public:
    TestReferenceHolder(MemLabelId label, ObjectCreationMode mode) : Oxlen::Component(label, mode) {}

    PPtr<Object> inside;
    PPtr<Object> outside;
    int32_t value = 0;

    OXLEN_DECLARE_OBJECT_SERIALIZE()
};

template <class TransferFunction>
void TestReferenceHolder::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(inside, "m_Inside");
    transfer.Transfer(outside, "m_Outside");
    transfer.Transfer(value, "m_Value");
}

OXLEN_IMPLEMENT_OBJECT(TestReferenceHolder, 90130);
OXLEN_IMPLEMENT_OBJECT_SERIALIZE(TestReferenceHolder)

class CloneObjectTest : public CoreClassesTest
{
protected:
    void RegisterTestClasses() override { RegisterOxlenClass<TestReferenceHolder>("Test"); }
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        InitializeBatchDelete();
    }
    void TearDown() override
    {
        for (auto it = m_Nodes.rbegin(); it != m_Nodes.rend(); ++it)
            DestroyObjectHighLevel_Internal(Object::IDToPointer(*it), false);
        CleanupBatchDelete();
        CoreClassesTest::TearDown();
    }
    GameObject* Node(const char* name, GameObject* parent = nullptr, Vector3f position = Vector3f::zero)
    {
        GameObject* go = CreateGameObject(name, "Transform", nullptr);
        if (parent != nullptr)
            go->GetTransform()->SetParent(parent->GetTransform(), kSetParentKeepLocal);
        go->GetTransform()->SetLocalPosition(position);
        m_Nodes.push_back(go->GetInstanceID());
        return go;
    }
    GameObject* Keep(Object* clone)
    {
        GameObject* go = static_cast<GameObject*>(clone);
        m_Nodes.push_back(go->GetInstanceID());
        return go;
    }

private:
    std::vector<int32_t> m_Nodes;
};

TEST_F(CloneObjectTest, AClonesNameEndsInCloneOncePerCopy)
{
    GameObject* source = Node("New GameObject");
    GameObject* clone = Keep(CloneObject(*source));
    EXPECT_STREQ(clone->GetName(), "New GameObject(Clone)");
    EXPECT_STREQ(Keep(CloneObject(*clone))->GetName(), "New GameObject(Clone)(Clone)");
    EXPECT_STREQ(source->GetName(), "New GameObject");
}

TEST_F(CloneObjectTest, ReferencesInsideTheCopyLeadToTheClonesAndOutsideOnesStay)
{
    GameObject* outsider = Node("Outsider");
    GameObject* root = Node("Root");
    Node("First", root);
    GameObject* second = Node("Second", root);
    AddComponent(*root, TypeOf<TestReferenceHolder>(), nullptr);
    auto* holder = static_cast<TestReferenceHolder*>(root->QueryComponentByType(TypeOf<TestReferenceHolder>()));
    holder->inside = PPtr<Object>(second);
    holder->outside = PPtr<Object>(outsider);
    holder->value = 42;

    // Cloning a component copies its game object's subtree and returns that component's clone.
    auto* clonedHolder = static_cast<TestReferenceHolder*>(CloneObject(*holder));
    ASSERT_NE(clonedHolder, nullptr);
    GameObject* clonedRoot = Keep(clonedHolder->GetGameObjectPtr());
    EXPECT_STREQ(clonedRoot->GetName(), "Root(Clone)");
    Transform* clonedRootTransform = clonedRoot->GetTransform();
    ASSERT_EQ(clonedRootTransform->GetChildrenCount(), 2);
    EXPECT_STREQ(clonedRootTransform->GetChild(0).GetName(), "First");
    GameObject* clonedSecond = clonedRootTransform->GetChild(1).GetGameObjectPtr();
    EXPECT_STREQ(clonedSecond->GetName(), "Second");
    EXPECT_NE(clonedSecond, second);
    EXPECT_EQ(clonedSecond->GetTransform()->GetParent(), clonedRootTransform);
    EXPECT_EQ(clonedHolder->inside.GetInstanceID(), clonedSecond->GetInstanceID());
    EXPECT_EQ(clonedHolder->outside.GetInstanceID(), outsider->GetInstanceID());
    EXPECT_EQ(clonedHolder->value, 42);
    EXPECT_EQ(holder->inside.GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(root->GetTransform()->GetChildrenCount(), 2);
}

TEST_F(CloneObjectTest, UnderAParentTheLocalOrTheWorldPoseIsKept)
{
    GameObject* parent = Node("Parent", nullptr, Vector3f(10.0f, 0.0f, 0.0f));
    GameObject* source = Node("Source", nullptr, Vector3f(1.0f, 0.0f, 0.0f));
    GameObject* local = Keep(CloneObject(*source, *parent->GetTransform(), false));
    EXPECT_EQ(local->GetTransform()->GetParent(), parent->GetTransform());
    EXPECT_FLOAT_EQ(local->GetTransform()->GetPosition().x, 11.0f);
    GameObject* world = Keep(CloneObject(*source, *parent->GetTransform(), true));
    EXPECT_FLOAT_EQ(world->GetTransform()->GetPosition().x, 1.0f);
    GameObject* placed =
        Keep(InstantiateObject(*source, *parent->GetTransform(), Vector3f(5.0f, 6.0f, 7.0f), Quaternionf::identity));
    EXPECT_FLOAT_EQ(placed->GetTransform()->GetPosition().y, 6.0f);
    EXPECT_EQ(parent->GetTransform()->GetChildrenCount(), 3);
}

TEST_F(CloneObjectTest, APersistentOrDyingParentGivesAParentlessClone)
{
    GameObject* source = Node("Source");
    GameObject* parent = Node("Parent");
    {
        LogCapture log;
        log.Expect(LogType_Error, "Cannot instantiate objects with a parent which is persistent. New object will be "
                                  "created without a parent.");
        parent->GetTransform()->SetIsPersistent(true);
        EXPECT_EQ(Keep(CloneObject(*source, *parent->GetTransform(), false))->GetTransform()->GetParent(), nullptr);
        parent->GetTransform()->SetIsPersistent(false);
    }
    {
        LogCapture log;
        log.Expect(LogType_Error, "Cannot instantiate objects with a parent which is being destroyed. New object will "
                                  "be created without a parent.");
        parent->WillDestroyGameObject();
        GameObject* clone = Keep(
            InstantiateObject(*source, *parent->GetTransform(), Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity));
        EXPECT_EQ(clone->GetTransform()->GetParent(), nullptr);
        EXPECT_FLOAT_EQ(clone->GetTransform()->GetPosition().z, 3.0f);
    }
}

TEST_F(CloneObjectTest, AnAssetIsClonedAloneAndAParentIsIgnored)
{
    auto* asset = Make<TestNamedAsset>();
    asset->SetName("Asset");
    GameObject* parent = Node("Parent");
    Object* clone = CloneObject(*asset, *parent->GetTransform(), false);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, asset);
    EXPECT_STREQ(clone->GetName(), "Asset(Clone)");
    EXPECT_EQ(parent->GetTransform()->GetChildrenCount(), 0);
    DestroySingleObject(clone);
}
