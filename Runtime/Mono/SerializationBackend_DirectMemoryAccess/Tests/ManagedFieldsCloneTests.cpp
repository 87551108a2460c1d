// Cloning a game object whose script has object and managed references: the clone's fields are
// written, read into the new instance and remapped, so that its references name the clones and its
// managed references are instances of its own.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/Tests/ManagedFieldsTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class ManagedFieldsCloneTest : public ManagedFieldsTest
{
protected:
    static DuviZaderadir* SpinnerOf(GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Oxlen::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component->IsDerivedFrom<DuviZaderadir>())
                return static_cast<DuviZaderadir*>(component);
        }
        return nullptr;
    }
    static GameObject* ChildOf(GameObject& gameObject)
    {
        Transform* transform = gameObject.GetTransform();
        return transform->GetChildrenCount() > 0 ? transform->GetChild(0).GetGameObjectPtr() : nullptr;
    }
};

TEST_F(ManagedFieldsCloneTest, AClonedScriptNamesTheClonedObjectsAndOwnsItsManagedReferences)
{
    GameObject* root = CreateGameObject("Spinner", "Transform", nullptr);
    GameObject* arm = CreateGameObject("Arm", "Transform", nullptr);
    arm->GetTransform()->SetParent(root->GetTransform());
    MonoScript* script = Make<MonoScript>();
    script->Initialize("Spinner", "Sample", "ScriptTests.dll");
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    DuviZaderadir* spinner = Make<DuviZaderadir>();
    root->AddComponentInternal(spinner);
    spinner->SetScript(script, ScriptingObjectPtr());
    ScriptingObjectPtr instance = spinner->GetManagedInstance();
    ASSERT_TRUE(instance);
    Field<int32_t>(instance, "count") = 3;
    SetReference(instance, "target", Scripting::ScriptingWrapperFor(arm));
    ScriptingObjectPtr step = scripting_object_new(FieldClass("Step", "Sample"));
    Field<int32_t>(step, "value") = 7;
    SetReference(instance, "first", step);
    SetReference(instance, "second", step);

    Object* cloned = CloneObject(*root);
    ASSERT_NE(cloned, nullptr);
    GameObject& clone = *static_cast<GameObject*>(cloned);
    GameObject* clonedArm = ChildOf(clone);
    ASSERT_NE(clonedArm, nullptr);
    ASSERT_NE(clonedArm, arm);
    DuviZaderadir* clonedSpinner = SpinnerOf(clone);
    ASSERT_NE(clonedSpinner, nullptr);
    ScriptingObjectPtr copy = clonedSpinner->GetManagedInstance();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, instance);
    EXPECT_EQ(clonedSpinner->GetScript(), script->GetInstanceID());
    EXPECT_EQ(Field<int32_t>(copy, "count"), 3);
    EXPECT_EQ(Reference(copy, "target"), Scripting::ScriptingWrapperFor(clonedArm));
    ScriptingObjectPtr copiedStep = Reference(copy, "first");
    ASSERT_TRUE(copiedStep);
    EXPECT_NE(copiedStep, step);
    EXPECT_EQ(Reference(copy, "second"), copiedStep);
    EXPECT_EQ(Field<int32_t>(copiedStep, "value"), 7);
    // The original keeps its own.
    EXPECT_EQ(Reference(instance, "target"), Scripting::ScriptingWrapperFor(arm));
    EXPECT_EQ(Reference(instance, "first"), step);

    DestroyObjectHighLevel(&clone);
    DestroyObjectHighLevel(root);
}
} // namespace
