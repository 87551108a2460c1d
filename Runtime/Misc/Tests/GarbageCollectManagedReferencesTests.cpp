// Collections that scan managed references, in the running managed runtime with "ScriptTests.dll":
// assets kept by a scene script's serialized field and by a managed static field, and the stopped
// world in which marking may not allocate.
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Tests/AssetGarbageCollectorTestSupport.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptHostsTestSupport.h"
#include "Runtime/Scripting/NatrunBinding.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
class GarbageCollectManagedReferencesTest : public ScriptHostsTest
{
protected:
    void RegisterTestClasses() override { RegisterAssetGarbageCollectorTestClasses(); }

    static ScriptingClassPtr CollectionClass(const char* name)
    {
        return scripting_class_from_fullname("ScriptTests.dll", "CollectionTests", name);
    }
    static void SetStatic(ScriptingObjectPtr value)
    {
        NatrunObject* object = value.GetBackendPointer();
        NatrunBinding::natrun_field_static_set_value(
            scripting_class_get_field_from_name(CollectionClass("Statics"), "kept"), &object);
    }
    // A script component of CollectionTests.Keeper on a scene game object, its field naming `asset`.
    DuviZaderadir* MakeKeeper(Object* asset)
    {
        GameObject* gameObject = MakeGameObject("Keeper", true);
        DuviZaderadir* behaviour = Make<DuviZaderadir>();
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScript(CreateMonoScriptFromScriptingType(CollectionClass("Keeper")), ScriptingObjectPtr());
        ScriptingObjectPtr instance = behaviour->GetManagedInstance();
        EXPECT_TRUE(instance != nullptr);
        NatrunBinding::natrun_field_set_value_object(
            instance.GetBackendPointer(), scripting_class_get_field_from_name(CollectionClass("Keeper"), "asset"),
            Scripting::ScriptingWrapperFor(asset).GetBackendPointer());
        return behaviour;
    }
    TextAsset* MakeTextAsset()
    {
        TextAsset* asset = Make<TextAsset>();
        asset->SetName("Notes");
        return asset;
    }
};

TEST_F(GarbageCollectManagedReferencesTest, AnAssetHeldOnlyByAManagedStaticFieldStays)
{
    TextAsset* asset = MakeTextAsset();
    const int32_t id = asset->GetInstanceID();
    SetStatic(Scripting::ScriptingWrapperFor(asset));
    Collect(true, false);
    EXPECT_TRUE(IsAlive(id));
    SetStatic(ScriptingObjectPtr());
    Collect(true, false);
    EXPECT_FALSE(IsAlive(id));
}

TEST_F(GarbageCollectManagedReferencesTest, ASceneScriptsSerializedFieldKeepsItsAsset)
{
    for (bool scanManagedReferences : {true, false})
    {
        TextAsset* referenced = MakeTextAsset();
        const int32_t loose = MakeTextAsset()->GetInstanceID();
        MakeKeeper(referenced);
        Collect(scanManagedReferences, false);
        EXPECT_TRUE(IsAlive(referenced->GetInstanceID())) << scanManagedReferences;
        EXPECT_FALSE(IsAlive(loose)) << scanManagedReferences;
    }
}

TEST_F(GarbageCollectManagedReferencesTest, AnAllocationWhileTheManagedWorldIsStoppedIsReported)
{
    auto allocate = [](GarbageCollectorThreadState&)
    {
        dynamic_array<int32_t> grown(kMemDefault);
        grown.push_back(1);
    };
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(+allocate);
    {
        LogCapture log;
#if !defined(NDEBUG)
        log.Expect(LogType_Assert, "on a thread that disallows allocations");
#endif
        GarbageCollectSharedAssets(true, false);
    }
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(+allocate);
    // Without the offending callback the window allocates nothing: the capture sees no assertion.
    LogCapture log;
    GarbageCollectSharedAssets(true, false);
}
} // namespace
