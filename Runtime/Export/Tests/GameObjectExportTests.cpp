#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
using Opaque = ScriptingBackendNativeObjectPtrOpaque;
using CreateCall = void(Opaque*, ScriptingBackendNativeStringPtrOpaque*);
using AddByNameCall = Opaque*(Opaque*, ScriptingBackendNativeStringPtrOpaque*);
using AddByTypeCall = Opaque*(Opaque*, Opaque*);

// A script component that reports every class as extending the native class `ancestor` names.
class ExtendingScriptComponent : public IScriptComponent
{
public:
    void CleanupCoroutineGC(void*) override {}
    void StopCoroutine(Behaviour&, const char*) override {}
    void StopAllCoroutines(Behaviour&) override {}
    bool GetUseGUILayout(Behaviour&) override { return false; }
    void SetUseGUILayout(Behaviour&, bool) override {}
    ScriptingObjectPtr StartCoroutineManaged(Behaviour&, const char*, ScriptingObjectPtr) override
    {
        return ScriptingObjectPtr();
    }
    ScriptingObjectPtr StartCoroutineManaged2(Behaviour&, ScriptingObjectPtr) override { return ScriptingObjectPtr(); }
    void StopCoroutineManaged(Behaviour&, void*) override {}
    void StopCoroutineFromEnumeratorManaged(Behaviour&, ScriptingObjectPtr) override {}
    core::string GetScriptClassName(Behaviour&) override { return core::string(); }
    void OnCancellationTokenCreated(Behaviour&) override {}
    void CreateEngineScriptableObject(ScriptingObjectPtr) override {}
    ScriptingObjectPtr CreateScriptableObject(const core::string&) override { return ScriptingObjectPtr(); }
    ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr, bool,
                                                      ScriptingExceptionPtr*) override
    {
        return ScriptingObjectPtr();
    }
    void ResetAndApplyDefaultInstances(Object&) override {}
    ScriptingClassPtr FindOldestAncestorExtendingANativeClass(ScriptingClassPtr) override { return ancestor; }
    void EnsureRuntimeScript(ScriptingClassPtr klass) override { ensured = klass; }
    bool FindScriptOfClass(ScriptingClassPtr, ScriptOfClass&) override { return false; }
    Oxlen::Component* AddComponentWithClass(GameObject& gameObject, const Oxlen::Type* nativeType,
                                            ScriptingClassPtr klass, core::string* error) override
    {
        addedType = nativeType;
        addedClass = klass;
        return AddComponent(gameObject, nativeType, error);
    }

    ScriptingClassPtr ancestor = nullptr;
    ScriptingClassPtr ensured = nullptr;
    const Oxlen::Type* addedType = nullptr;
    ScriptingClassPtr addedClass = nullptr;
};

class GameObjectExportTest : public ExportBindingsTest
{
protected:
    void TearDown() override
    {
        SetIScriptComponent(nullptr);
        ExportBindingsTest::TearDown();
    }

    // Managed classes named like engine types, and one named like none, made once per running runtime.
    static ScriptingClassPtr ExportClass(const char* name)
    {
        static NatrunDomain* domain = nullptr;
        static NatrunImage* image = nullptr;
        if (domain != NatrunBinding::natrun_domain_get())
        {
            domain = NatrunBinding::natrun_domain_get();
            image = natrunbuild_image_new("ExportScripts");
            NatrunClass* behaviour = CoreClass("Behaviour");
            natrunbuild_class_new(image, "Game", "TestScriptBehaviour", behaviour, kNatrunTypeAttributePublic);
            natrunbuild_class_new(image, "Game", "Extended", CoreClass("DuviZaderadir"), kNatrunTypeAttributePublic);
            natrunbuild_class_new(image, "Game", "NoSuchEngineType", behaviour, kNatrunTypeAttributePublic);
        }
        return NatrunBinding::natrun_class_from_name(image, "Game", name);
    }

    NatrunObject* AddByType(GameObject& gameObject, ScriptingClassPtr klass, std::string* raised = nullptr)
    {
        NatrunObject* added = nullptr;
        const std::string exception = RunScript(
            [&]
            {
                added = InternalCall<AddByTypeCall>("OxlenEngine.GameObject::Internal_AddComponentWithType")(
                    WrapperOf(&gameObject), klass != nullptr ? TypeObjectOf(klass) : nullptr);
            });
        if (raised != nullptr)
            *raised = exception;
        else
            EXPECT_EQ(exception, "");
        return added;
    }
};

TEST_F(GameObjectExportTest, ScriptsCreateAGameObjectWithATransformForTheirManagedObject)
{
    ScriptingObjectPtr named = scripting_object_new(CoreClass("GameObject"));
    ScriptingObjectPtr unnamed = scripting_object_new(CoreClass("GameObject"));
    auto create = InternalCall<CreateCall>("OxlenEngine.GameObject::Internal_CreateGameObject");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      create(named.GetBackendPointer(), ManagedString("Hero"));
                      create(unnamed.GetBackendPointer(), nullptr);
                  }),
              "");
    auto* hero = static_cast<GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(named));
    auto* other = static_cast<GameObject*>(Scripting::GetCachedPtrFromScriptingWrapper(unnamed));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(hero->GetName(), "Hero");
    EXPECT_STREQ(other->GetName(), "New Game Object");
    EXPECT_NE(hero->GetTransform(), nullptr);
    EXPECT_EQ(WrapperOf(hero), named.GetBackendPointer());
    EXPECT_EQ(GameObjectNameOrDefault(nullptr), "New Game Object");
}

TEST_F(GameObjectExportTest, AComponentAddedByNameAnswersItsWrapperOrLogsTheRefusal)
{
    GameObject* gameObject = MakePlaced("Holder")->GetGameObjectPtr();
    auto add = InternalCall<AddByNameCall>("OxlenEngine.GameObject::AddComponentInternal");
    NatrunObject* added = nullptr;
    NatrunObject* refused = reinterpret_cast<NatrunObject*>(1);
    LogCapture log;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      added = add(WrapperOf(gameObject), ManagedString("TestScriptBehaviour"));
                      refused = add(WrapperOf(gameObject), ManagedString("NoSuchComponent"));
                  }),
              "");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(added)),
              gameObject->GetComponentPtrAtIndex(1));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(log.Count(LogType_Log), 1u) << "the refusal is a plain log message";
    EXPECT_EQ(log.Count(LogType_Error), 0u);
    EXPECT_EQ(RunScript([&] { add(nullptr, ManagedString("TestScriptBehaviour")); }),
              "System.NullReferenceException: ");
}

TEST_F(GameObjectExportTest, AComponentAddedByTypeIsTheEngineTypeNamedLikeTheClass)
{
    GameObject* gameObject = MakePlaced("Holder")->GetGameObjectPtr();
    NatrunObject* added = AddByType(*gameObject, ExportClass("TestScriptBehaviour"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    {
        LogCapture log;
        // A second transform is refused by the addition itself.
        EXPECT_EQ(AddByType(*gameObject, CoreClass("Transform")), nullptr);
        EXPECT_EQ(log.Count(LogType_Log), 1u);
    }
}

TEST_F(GameObjectExportTest, AddingByTypeRefusesInvalidTypesTheScriptComponentItselfAndNonEngineTypes)
{
    GameObject* gameObject = MakePlaced("Holder")->GetGameObjectPtr();
    LogCapture log;
    log.Expect(LogType_Warning, "AddComponent asking for invalid type");
    log.Expect(LogType_Error, "AddComponent with DuviZaderadir is not allowed. Create a class that derives from "
                              "DuviZaderadir and add it instead.");
    log.Expect(LogType_Warning, "AddComponent asking for \"NoSuchEngineType\" which is not a Oxlen engine type.");
    EXPECT_EQ(AddByType(*gameObject, nullptr), nullptr);
    EXPECT_EQ(AddByType(*gameObject, CoreClass("DuviZaderadir")), nullptr);
    EXPECT_EQ(AddByType(*gameObject, ExportClass("NoSuchEngineType")), nullptr);
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
}

TEST_F(GameObjectExportTest, AScriptClassNeedsTheScriptComponent)
{
    // A runtime whose script component is not installed.
    SetIScriptComponent(nullptr);
    GameObject* gameObject = MakePlaced("Holder")->GetGameObjectPtr();
    std::string raised;
    EXPECT_EQ(AddByType(*gameObject, GameClass("Player"), &raised), nullptr);
    EXPECT_EQ(raised, "System.InvalidOperationException: GameObject.AddComponent of a script class is not available: "
                      "its subsystem is not part of this runtime yet.");
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
}

TEST_F(GameObjectExportTest, AClassExtendingANativeClassAddsThatTypeBoundToTheClass)
{
    GameObject* gameObject = MakePlaced("Holder")->GetGameObjectPtr();
    ExtendingScriptComponent scripts;
    SetIScriptComponent(&scripts);
    scripts.ancestor = ExportClass("TestScriptBehaviour");
    ScriptingClassPtr extended = ExportClass("Extended");
    EXPECT_NE(AddByType(*gameObject, extended), nullptr);
    EXPECT_EQ(scripts.ensured, extended) << "the run-time script asset is made first";
    EXPECT_EQ(scripts.addedClass, extended);
    ASSERT_NE(scripts.addedType, nullptr);
    EXPECT_STREQ(scripts.addedType->GetName(), "TestScriptBehaviour");

    scripts.ancestor = ExportClass("NoSuchEngineType");
    LogCapture log;
    log.Expect(LogType_Warning, "AddComponent asking for invalid type using [ExtensionOfNativeClass] in its ancestor "
                                "but cannot be found in the assembly");
    EXPECT_EQ(AddByType(*gameObject, extended), nullptr);
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
}
} // namespace
