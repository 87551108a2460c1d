#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Tests/ScriptHostsTestSupport.h"
#include "Runtime/Scripting/ManagedReference/ManagedReferencesRegistry.h"
#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
// A script reference with the default checks, counting its rebuild warnings; acceptAll makes every
// class and kind usable.
class RecordingManagedRef : public ObjectStoredSerializableManagedRef
{
public:
    ~RecordingManagedRef() = default;

    core::string FormatScriptTypeError() override { return core::string("unusable test script"); }
    void DoScriptRebuildWarning(Object*) override { ++rebuildWarnings; }
    bool IsManagedClassCompatible(MonoScript* script, ScriptingClassPtr klass) override
    {
        return acceptAll || ObjectStoredSerializableManagedRef::IsManagedClassCompatible(script, klass);
    }
    bool IsValidScriptType(Object* host, MonoScriptType type) override
    {
        return acceptAll || ObjectStoredSerializableManagedRef::IsValidScriptType(host, type);
    }

    int rebuildWarnings = 0;
    bool acceptAll = false;
};

class SerializableManagedRefTest : public ScriptHostsTest
{
protected:
    void SetUp() override
    {
        ScriptHostsTest::SetUp();
        host = MakeBehaviour(nullptr);
    }
    void TearDown() override
    {
        reference.MainThreadCleanup(host);
        reference.ThreadedCleanup();
        ScriptHostsTest::TearDown();
    }

    Object* host = nullptr;
    RecordingManagedRef reference;
};

TEST_F(SerializableManagedRefTest, ClassCompatibilityFollowsTheScriptsKind)
{
    struct Case
    {
        const char* scriptClass;
        const char* className;
        const char* error;
    };
    const Case cases[] = {
        {"Plain", "Plain", nullptr},
        {"Asset", "Asset", nullptr},
        {"Unrelated", "Unrelated", nullptr},
        {"LeafComponent", "LeafComponent", nullptr},
        {"Abstract", "Abstract", "Can not create instance of abstract class 'Abstract'."},
        {"Generic`1", "Generic`1", "Incompatible class Generic`1 : can't be instantiated."},
        // A script without cache.
        {"Gone", "Plain", "Incompatible class Plain : can't be instantiated."},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        if (c.error != nullptr)
            log.Expect(LogType_Error, c.error);
        EXPECT_EQ(reference.IsManagedClassCompatible(MakeScript(c.scriptClass), TestClass(c.className)),
                  c.error == nullptr)
            << c.scriptClass;
        EXPECT_EQ(log.Count(LogType_Error), c.error != nullptr ? 1u : 0u) << c.scriptClass;
    }
}

TEST_F(SerializableManagedRefTest, AnUnusableKindMakesNoInstanceAndWarnsWhilePlaying)
{
    for (bool playing : {false, true})
    {
        SetIsWorldPlaying(playing);
        LogCapture log;
        if (playing)
            log.Expect(LogType_Warning, "unusable test script");
        reference.SetClass(host, TestClass("Generic`1"), ScriptingObjectPtr());
        EXPECT_EQ(reference.GetScriptType(), kMonoScriptGenericClass);
        EXPECT_TRUE(reference.IsNull(host));
        EXPECT_EQ(log.Count(LogType_Warning), playing ? 1u : 0u);
        reference.ReleaseMonoInstance(host);
    }
}

TEST_F(SerializableManagedRefTest, AClassWithoutInstancesWarnsWhilePlaying)
{
    reference.acceptAll = true;
    for (bool playing : {false, true})
    {
        SetIsWorldPlaying(playing);
        LogCapture log;
        if (playing)
            log.Expect(LogType_Warning, "The script 'ScriptTests.Abstract' could not be instantiated!");
        reference.SetClass(host, TestClass("Abstract"), ScriptingObjectPtr());
        EXPECT_TRUE(reference.IsNull(host));
        EXPECT_EQ(log.Count(LogType_Warning), playing ? 1u : 0u);
        reference.ReleaseMonoInstance(host);
    }
}

TEST_F(SerializableManagedRefTest, ARuntimeScriptWhoseClassIsNotLoadedIsSkippedForTheClassAlone)
{
    ScriptingClassPtr klass = TestClass("HostUpdating");
    MonoScript* script = CreateMonoScriptFromScriptingType(klass);
    ASSERT_EQ(manager->GetMonoScriptManager().FindRuntimeScript(klass), script);
    script->Release();
    reference.acceptAll = true;
    LogCapture log;
    log.Expect(LogType_Error,
               "Instance of HostUpdating couldn't be created. All script needs to successfully compile first!");
    reference.SetClass(host, klass, ScriptingObjectPtr());
    EXPECT_EQ(reference.GetScript(), 0);
    EXPECT_EQ(reference.GetClass(), klass);
    EXPECT_NE(reference.GetInstance(host), nullptr);
}

TEST_F(SerializableManagedRefTest, AThrowingConstructorIsLoggedAndTheInstanceKept)
{
    LogCapture log;
    log.Expect(LogType_Error, "InvalidOperationException: constructor failed");
    reference.SetClass(host, TestClass("HostThrowing"), ScriptingObjectPtr());
    const ScriptingObjectPtr instance = reference.GetInstance(host);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(host->GetCachedScriptingObject(), instance);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(instance), host);
}

TEST_F(SerializableManagedRefTest, TheClassIsConstructedBoundToTheHostOrTheGivenInstanceConnected)
{
    TakeRecord();
    reference.SetClass(host, TestClass("HostUpdating"), ScriptingObjectPtr());
    EXPECT_EQ(TakeRecord(), "constructed HostUpdating");
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(reference.GetInstance(host)), host);
    EXPECT_STREQ(reference.GetScriptFullClassName().c_str(), "ScriptTests.HostUpdating");
    EXPECT_STREQ(reference.GetScriptClassName().c_str(), "HostUpdating");

    const ScriptingObjectPtr given = scripting_object_new(TestClass("HostOther"));
    reference.SetClass(host, TestClass("HostOther"), given);
    EXPECT_EQ(TakeRecord(), "");
    EXPECT_EQ(reference.GetInstance(host), given);
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(given), host);
}

TEST_F(SerializableManagedRefTest, AssigningTheSameScriptOrNoClassOnlyWarns)
{
    MonoScript* script = MakeScript("HostUpdating");
    reference.SetScript(host, script, ScriptingObjectPtr());
    const ScriptingObjectPtr instance = reference.GetInstance(host);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(reference.GetScript(), script->GetInstanceID());
    reference.SetScript(host, script, ScriptingObjectPtr());
    reference.SetScript(host, script->GetInstanceID(), ScriptingObjectPtr());
    reference.SetClass(host, nullptr, ScriptingObjectPtr());
    EXPECT_EQ(reference.rebuildWarnings, 3);
    EXPECT_EQ(reference.GetInstance(host), instance);
    EXPECT_EQ(reference.GetClass(), TestClass("HostUpdating"));
}

TEST_F(SerializableManagedRefTest, WithoutCacheThereIsNoClassKindOrderOrName)
{
    EXPECT_EQ(reference.GetClass(), nullptr);
    EXPECT_EQ(reference.GetScriptType(), kMonoScriptUnresolved);
    EXPECT_EQ(reference.GetExecutionOrder(), 0);
    EXPECT_STREQ(reference.GetScriptFullClassName().c_str(), "");
    EXPECT_STREQ(reference.GetDisplayName(host).c_str(), "");
    EXPECT_EQ(reference.FindMethod(host, "Update"), nullptr);
    EXPECT_FALSE(reference.GeneratedTypeTreeIsCachable(host));
}

TEST_F(SerializableManagedRefTest, MethodsAreCalledOnTheInstance)
{
    reference.SetClass(host, TestClass("HostUpdating"), ScriptingObjectPtr());
    TakeRecord();
    ASSERT_NE(reference.FindMethod(host, "Update"), nullptr);
    EXPECT_TRUE(reference.CallMethod(host, "Update"));
    EXPECT_EQ(TakeRecord(), "Update HostUpdating");
    EXPECT_FALSE(reference.CallMethod(host, "Missing"));
    EXPECT_TRUE(reference.CallMethod(host, reference.FindMethod(host, "Update")));
    EXPECT_TRUE(reference.GeneratedTypeTreeIsCachable(host));
}

TEST_F(SerializableManagedRefTest, TheRegistryIsMadeOnDemandClearedWhenDeflatedAndDestroyedLast)
{
    EXPECT_EQ(reference.GetManagedReferencesRegistry(false), nullptr);
    ManagedReferencesRegistry* registry = reference.GetManagedReferencesRegistry(true);
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(reference.GetManagedReferencesRegistry(false), registry);
    const ScriptingObjectPtr instance = scripting_object_new(TestClass("HostIdle"));
    registry->TrackInstance(7, instance, kTrackKeepAndLogOnConflict);
    reference.DeflatingObject(host);
    EXPECT_EQ(registry->LookupIDByInstance(instance), ManagedReferencesRegistry::kNoRefId);
    reference.ThreadedCleanup();
    EXPECT_EQ(reference.GetManagedReferencesRegistry(false), nullptr);
}

TEST_F(SerializableManagedRefTest, CloningTakesTheOtherHostsScriptOrElseItsClass)
{
    struct Case
    {
        bool withScript;
        const char* className;
    };
    for (const Case& c : {Case{true, "HostUpdating"}, Case{false, "HostOther"}})
    {
        RecordingManagedRef source;
        Object* sourceHost = MakeBehaviour(nullptr);
        MonoScript* script = c.withScript ? MakeScript(c.className) : nullptr;
        if (script != nullptr)
            source.SetScript(sourceHost, script, ScriptingObjectPtr());
        else
            source.SetClass(sourceHost, TestClass(c.className), ScriptingObjectPtr());
        RecordingManagedRef target;
        Object* targetHost = MakeBehaviour(nullptr);
        target.SetScriptingDataFrom(targetHost, source);
        EXPECT_EQ(target.GetScript(), script != nullptr ? script->GetInstanceID() : 0) << c.className;
        EXPECT_EQ(target.GetClass(), TestClass(c.className)) << c.className;
        EXPECT_NE(target.GetInstance(targetHost), nullptr) << c.className;
        source.MainThreadCleanup(sourceHost);
        target.MainThreadCleanup(targetHost);
    }
}
} // namespace
