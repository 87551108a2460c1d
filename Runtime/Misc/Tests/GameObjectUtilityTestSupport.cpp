#include "Runtime/Misc/Tests/GameObjectUtilityTestSupport.h"

#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleSpec.h"
#include "Runtime/Transform/Transform.h"

OXLEN_IMPLEMENT_OBJECT(TestRigidbody, 90101);
OXLEN_IMPLEMENT_OBJECT(TestJoint, 90102);
OXLEN_IMPLEMENT_OBJECT(TestRigidbody2D, 90103);
OXLEN_IMPLEMENT_OBJECT(TestAudioBase, 90104);
OXLEN_IMPLEMENT_OBJECT(TestAudioSourceA, 90105);
OXLEN_IMPLEMENT_OBJECT(TestAudioSourceB, 90106);
OXLEN_IMPLEMENT_OBJECT(TestAudioFilter, 90107);
OXLEN_IMPLEMENT_OBJECT(TestSelfDestroying, 90109);
OXLEN_IMPLEMENT_OBJECT_AS(TestBoxCollider, "BoxCollider", "", 90108);

void GameObjectUtilityTest::RegisterTestClasses()
{
    RegisterOxlenClass<TestRigidbody>("Test");
    RegisterOxlenClass<TestJoint>("Test");
    RegisterOxlenClass<TestRigidbody2D>("Test");
    RegisterOxlenClass<TestAudioBase>("Test");
    RegisterOxlenClass<TestAudioSourceA>("Test");
    RegisterOxlenClass<TestAudioSourceB>("Test");
    RegisterOxlenClass<TestAudioFilter>("Test");
    RegisterOxlenClass<TestBoxCollider>("Test");
    RegisterOxlenClass<TestSelfDestroying>("Test");
}

void TestSelfDestroying::AwakeFromLoad(AwakeFromLoadMode)
{
    DestroyObjectHighLevel(this);
}

void GameObjectUtilityTest::SetUp()
{
    CoreClassesTest::SetUp();
    InitComponentRequirements();
    const RequiredComponentPair pairs[] = {
        {TypeOf<TestRigidbody>(), TypeOf<Transform>()},
        {TypeOf<TestJoint>(), TypeOf<TestRigidbody>()},
        {TypeOf<TestAudioFilter>(), TypeOf<TestAudioBase>()},
    };
    InitComponentRequirementsForModuleSpec(ModuleSpec{pairs, 3});
    AddConflictingClassIMPL(TypeOf<TestRigidbody>(), TypeOf<TestRigidbody2D>());
    AddConflictingClassIMPL(TypeOf<TestRigidbody2D>(), TypeOf<TestRigidbody>());
    InitializeBatchDelete();
}

void GameObjectUtilityTest::TearDown()
{
    for (auto it = m_Tracked.rbegin(); it != m_Tracked.rend(); ++it)
        DestroyObjectHighLevel(Object::IDToPointer(*it), true);
    CleanupBatchDelete();
    CoreClassesTest::TearDown();
}

GameObject* GameObjectUtilityTest::MakeNode(const char* name, GameObject* parent)
{
    GameObject* go = Track(CreateGameObject(name, "Transform", nullptr));
    if (parent != nullptr)
        go->GetTransform()->SetParent(parent->GetTransform(), kSetParentKeepLocal);
    return go;
}

GameObject* GameObjectUtilityTest::MakeBare(const char* name)
{
    return Track(CreateGameObject(name, nullptr));
}

GameObject* GameObjectUtilityTest::Track(GameObject* go)
{
    m_Tracked.push_back(go->GetInstanceID());
    return go;
}
