#include <string>

#include <gtest/gtest.h>

#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/IScriptComponent.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class DuviZaderadirLifeCycleTest : public ScriptComponentTest
{
protected:
    // Restores the core table's row after a test pointed it at a test method.
    struct CancellationRow
    {
        explicit CancellationRow(ScriptingMethodPtr method)
            : saved(GetCoreScriptingClassesPtr()->duviZaderadirRaiseCancellation)
        {
            GetCoreScriptingClassesPtr()->duviZaderadirRaiseCancellation = method;
        }
        ~CancellationRow() { GetCoreScriptingClassesPtr()->duviZaderadirRaiseCancellation = saved; }
        ScriptingMethodPtr saved;
    };
};

TEST_F(DuviZaderadirLifeCycleTest, WhatAScriptReceivesAtLoadDependsOnItsState)
{
    struct Case
    {
        const char* name;
        bool active;
        bool enabled;
        const char* events;
    };
    const Case cases[] = {
        {"enabled on an active game object", true, true, "Awake OnEnable"},
        {"disabled on an active game object", true, false, "Awake"},
        {"enabled on an inactive game object", false, true, ""},
        {"disabled on an inactive game object", false, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadScript(*MakeGameObject("Player", c.active), "Life", c.enabled);
        EXPECT_EQ(TakeEvents(), c.events);
    }
}

TEST_F(DuviZaderadirLifeCycleTest, AScriptableObjectIsAwokenAndEnabledAtLoad)
{
    DuviZaderadir* asset = Make<DuviZaderadir>();
    asset->SetScript(CreateMonoScriptFromScriptingType(ScriptClass("ScriptTests", "LifeAsset")), ScriptingObjectPtr());
    asset->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(TakeEvents(), "Awake OnEnable");
    EXPECT_TRUE(asset->DidAwake());
}

TEST_F(DuviZaderadirLifeCycleTest, AScriptableObjectConstructedByScriptsGetsItsNativeSide)
{
    ScriptingObjectPtr instance = scripting_object_new(ScriptClass("ScriptTests", "LifeAsset"));
    GetIScriptComponent()->CreateEngineScriptableObject(instance);
    EXPECT_EQ(TakeEvents(), "Awake OnEnable");
    Object* native = Scripting::GetCachedPtrFromScriptingWrapper(instance);
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(native->IsDerivedFrom<DuviZaderadir>());
    DuviZaderadir* asset = static_cast<DuviZaderadir*>(native);
    EXPECT_TRUE(asset->IsScriptableObject());
    EXPECT_EQ(asset->GetManagedInstance(), instance);
    DestroyObjectHighLevel(asset);
    EXPECT_EQ(TakeEvents(), "OnDisable OnDestroy");
}

TEST_F(DuviZaderadirLifeCycleTest, ResettingCallsTheScriptsResetOnlyOutsidePlay)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Life");
    TakeEvents();
    SetIsWorldPlaying(false);
    GetIScriptComponent()->ResetAndApplyDefaultInstances(*behaviour);
    EXPECT_EQ(TakeEvents(), "Reset");
    SetIsWorldPlaying(true);
    behaviour->SmartReset();
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(DuviZaderadirLifeCycleTest, EnablingLaterCallsOnEnableButNotAwakeAgain)
{
    DuviZaderadir* behaviour = LoadScript(*MakeGameObject("Player", true), "Life", false);
    EXPECT_EQ(TakeEvents(), "Awake");
    behaviour->SetEnabled(true);
    EXPECT_EQ(TakeEvents(), "OnEnable");
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_EQ(TakeEvents(), "OnDisable OnEnable");
}

TEST_F(DuviZaderadirLifeCycleTest, AThrowingAwakeDisablesTheComponent)
{
    LogCapture log;
    log.Expect(LogType_Error, "script failed");
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "ThrowingAwake");
    EXPECT_EQ(TakeEvents(), "Awake OnDisable");
    EXPECT_FALSE(behaviour->GetEnabled());
    RunFrames(2);
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(DuviZaderadirLifeCycleTest, StartWaitsForTheDelayedPointAndOnlyWhileEnabled)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Life");
    EXPECT_EQ(TakeEvents(), "Awake OnEnable");
    behaviour->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(TakeEvents(), "OnDisable");
    EXPECT_FALSE(behaviour->DidStart());
    behaviour->SetEnabled(true);
    EXPECT_EQ(TakeEvents(), "OnEnable");
    RunFrames(2);
    EXPECT_EQ(TakeEvents(), "Start FixedUpdate Update LateUpdate FixedUpdate Update LateUpdate");
}

TEST_F(DuviZaderadirLifeCycleTest, DestroyingCallsOnDisableBeforeOnDestroyAndRaisesTheCancellation)
{
    CancellationRow row(
        scripting_class_get_method_from_name(ScriptClass("ScriptTests", "Life"), "RecordCancellation", 0));
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Life");
    behaviour->OnCancellationTokenCreated();
    TakeEvents();
    DestroyObjectHighLevel(behaviour);
    EXPECT_EQ(TakeEvents(), "OnDisable RecordCancellation OnDestroy");
}

TEST_F(DuviZaderadirLifeCycleTest, AScriptNeverAwokenReceivesNothingWhenDestroyed)
{
    DuviZaderadir* behaviour = LoadScript(*MakeGameObject("Player", false), "Life", true);
    DestroyObjectHighLevel(behaviour);
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(DuviZaderadirLifeCycleTest, ASecondWillDestroyIsRefused)
{
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "Life");
    TakeEvents();
    behaviour->WillDestroyComponent();
    EXPECT_EQ(TakeEvents(), "OnDestroy");
    LogCapture log;
    log.Expect(LogType_Error,
               "DestroyImmediate should not be called on the same game object when destroying a DuviZaderadir");
    behaviour->WillDestroyComponent();
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(DuviZaderadirLifeCycleTest, OnGUIWithoutTheGUIModuleIsReportedOncePerEnabling)
{
    LogCapture log;
    DuviZaderadir* behaviour = AddScript(*MakeGameObject("Player", true), "GUIScript");
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    const std::string line =
        "OnGUI function detected on DuviZaderadir, but not called, because IMGUI module is stripped.\n";
    size_t count = 0;
    for (const LogCapture::Entry& entry : log.Entries())
        count += entry.text == line;
    EXPECT_EQ(count, 2u);
}

// The sample script: Awake, OnEnable, then a Start coroutine yielding null, WaitForSeconds(0.5) and a
// nested coroutine, with Update every frame.
TEST_F(DuviZaderadirLifeCycleTest, TheSpinnerRunsItsStartCoroutineBesideItsUpdates)
{
    GameObject* gameObject = MakeGameObject("Spinner", true);
    DuviZaderadir* spinner = AddScript(*gameObject, "Spinner", "Sample");
    EXPECT_EQ(TakeEvents(), "Awake count=0 label=null speed=0 tilt=0,0 OnEnable");
    RunFrame(1.0);
    // The frame that ran Start updates right after Start's first step.
    EXPECT_EQ(TakeEvents(), "Start Start 0 Update");
    RunFrame(2.0);
    EXPECT_EQ(TakeEvents(), "Start 1 Update");
    RunFrame(2.25);
    EXPECT_EQ(TakeEvents(), "Update");
    RunFrame(2.5);
    EXPECT_EQ(TakeEvents(), "Start 2 Nested 0 Update");
    RunFrame(3.0);
    EXPECT_EQ(TakeEvents(), "Nested done Start done Update");
    EXPECT_TRUE(spinner->GetActiveCoroutines().empty());
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
}

TEST_F(DuviZaderadirLifeCycleTest, DisablingKeepsCoroutinesAndDeactivatingStopsThem)
{
    GameObject* gameObject = MakeGameObject("Spinner", true);
    DuviZaderadir* spinner = AddScript(*gameObject, "Spinner", "Sample");
    RunFrame(1.0);
    TakeEvents();
    spinner->SetEnabled(false);
    EXPECT_EQ(TakeEvents(), "OnDisable");
    RunFrame(2.0);
    EXPECT_EQ(TakeEvents(), "Start 1");
    spinner->SetEnabled(true);
    TakeEvents();
    gameObject->Deactivate(kDeactivateNormal);
    EXPECT_EQ(TakeEvents(), "OnDisable");
    EXPECT_TRUE(spinner->GetActiveCoroutines().empty());
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), 0);
    gameObject->Activate();
    RunFrame(2.5);
    EXPECT_EQ(TakeEvents(), "OnEnable Update");
}
} // namespace
