// The managed scene manager hears of every scene that finished loading, every unloaded scene and
// every change of the active scene, each scene as its handle; what a hook raises is logged and
// changes nothing on the native side.
#include <gtest/gtest.h>

#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Export/Tests/SceneTestSupport.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// What the stand-in's hooks recorded, read through its managed statics.
struct HookRecord
{
    int loaded;
    int lastLoaded;
    int lastMode;
    int unloaded;
    int lastUnloaded;
    int activeChanged;
    int lastPrevious;
    int lastNext;
};

HookRecord ReadSceneHooks()
{
    return {SceneManagerHookStatic("s_SceneLoadedCount"),        SceneManagerHookStatic("s_LastLoadedScene"),
            SceneManagerHookStatic("s_LastLoadingMode"),         SceneManagerHookStatic("s_SceneUnloadedCount"),
            SceneManagerHookStatic("s_LastUnloadedScene"),       SceneManagerHookStatic("s_ActiveSceneChangedCount"),
            SceneManagerHookStatic("s_LastPreviousActiveScene"), SceneManagerHookStatic("s_LastNewActiveScene")};
}

NatrunObject* RaiseFromSceneHook(const NatrunMethod*, void*, void**)
{
    scripting_raise_exception(Scripting::CreateInvalidOperationException("the scene hook failed"));
}

// Points a hook's row at a managed method that raises, for the scope.
class RaisingSceneHook
{
public:
    // The raising method is made on the class under the name.
    RaisingSceneHook(ScriptingMethodPtr CoreScriptingClasses::*row, NatrunClass* klass, const char* name)
        : m_Row(GetCoreScriptingClasses().*row), m_Saved(m_Row)
    {
        // The hook's arity, so that the call is made: a scene, then a mode or a second scene.
        const NatrunType* parameters[] = {NatrunTestClasses::CorlibType("Int32"),
                                          NatrunTestClasses::CorlibType("Int32")};
        const int arity = scripting_method_get_argument_count(m_Saved);
        m_Row = natrunbuild_class_add_method(klass, name, &RaiseFromSceneHook,
                                             kNatrunMethodAttributePublic | kNatrunMethodAttributeStatic, nullptr,
                                             arity, parameters, nullptr);
    }
    ~RaisingSceneHook() { m_Row = m_Saved; }
    RaisingSceneHook(const RaisingSceneHook&) = delete;
    RaisingSceneHook& operator=(const RaisingSceneHook&) = delete;

private:
    ScriptingMethodPtr& m_Row;
    ScriptingMethodPtr m_Saved;
};

using SceneManagerHooksTest = ExportBindingsTest;

TEST_F(SceneManagerHooksTest, ScriptsHearOfActivationsLoadsAndUnloads)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    const HookRecord start = ReadSceneHooks();

    OxlenScene* first = scenes.CreateScene(CreateSceneParameters{0});
    OxlenScene* second = scenes.CreateScene(CreateSceneParameters{0});
    ASSERT_TRUE(scenes.SetActiveScene(*first));
    HookRecord now = ReadSceneHooks();
    EXPECT_EQ(now.activeChanged, start.activeChanged + 1);
    EXPECT_EQ(now.lastPrevious, 0) << "no scene was active";
    EXPECT_EQ(now.lastNext, first->GetHandle());
    EXPECT_FALSE(scenes.SetActiveScene(*first));
    EXPECT_EQ(ReadSceneHooks().activeChanged, now.activeChanged) << "an active scene is not activated again";

    OxlenScene* loading = scenes.BeginLoadingScene("Assets/Extra.oxlen");
    scenes.BeginIntegrateMainThread(loading);
    scenes.EndIntegrateMainThread(loading, kSceneLoadAdditive);
    now = ReadSceneHooks();
    EXPECT_EQ(now.loaded, start.loaded + 1);
    EXPECT_EQ(now.lastLoaded, loading->GetHandle());
    EXPECT_EQ(now.lastMode, int(kSceneLoadAdditive));
    EXPECT_EQ(now.activeChanged, start.activeChanged + 1) << "an additive scene leaves the active one alone";

    // Unloading the active scene hands activity on first.
    const int32_t firstHandle = first->GetHandle();
    ASSERT_TRUE(scenes.UnloadScene(*first, kUnloadSceneOptionsNone));
    now = ReadSceneHooks();
    EXPECT_EQ(now.activeChanged, start.activeChanged + 2);
    EXPECT_EQ(now.lastPrevious, firstHandle);
    EXPECT_EQ(now.lastNext, second->GetHandle());
    EXPECT_EQ(now.unloaded, start.unloaded + 1);
    EXPECT_EQ(now.lastUnloaded, firstHandle);
}

TEST_F(SceneManagerHooksTest, TheFirstLoadedSceneBecomesActiveBeforeScriptsHearItLoaded)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    const HookRecord start = ReadSceneHooks();
    OxlenScene* loading = scenes.BeginLoadingScene("Assets/Main.oxlen");
    scenes.BeginIntegrateMainThread(loading);
    scenes.EndIntegrateMainThread(loading, kSceneLoadFirstScene);
    const HookRecord now = ReadSceneHooks();
    EXPECT_EQ(now.activeChanged, start.activeChanged + 1);
    EXPECT_EQ(now.lastNext, loading->GetHandle());
    EXPECT_EQ(now.loaded, start.loaded + 1);
    EXPECT_EQ(now.lastMode, int(kSceneLoadFirstScene));
    EXPECT_EQ(scenes.GetActiveScene(), loading);
}

TEST_F(SceneManagerHooksTest, WhatAHookRaisesIsLoggedAndTheSceneManagerCarriesOn)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    OxlenScene* created = scenes.CreateScene(CreateSceneParameters{0});
    OxlenScene* loading = scenes.BeginLoadingScene("Assets/Main.oxlen");
    NatrunClass* hooks =
        natrunbuild_class_new(TestImage(), "Game", "RaisingHooks", nullptr, kNatrunTypeAttributePublic);
    {
        RaisingSceneHook active(&CoreScriptingClasses::sceneManagerInternal_ActiveSceneChanged, hooks, "Active");
        LogCapture log;
        log.Expect(LogType_Error, "the scene hook failed");
        EXPECT_TRUE(scenes.SetActiveScene(*created));
        EXPECT_EQ(scenes.GetActiveScene(), created);
    }
    {
        RaisingSceneHook loaded(&CoreScriptingClasses::sceneManagerInternal_SceneLoaded, hooks, "Loaded");
        LogCapture log;
        log.Expect(LogType_Error, "the scene hook failed");
        scenes.BeginIntegrateMainThread(loading);
        scenes.EndIntegrateMainThread(loading, kSceneLoadAdditive);
        EXPECT_TRUE(loading->IsLoaded());
        EXPECT_EQ(scenes.GetIntegratingScene(), nullptr);
    }
    RaisingSceneHook unloaded(&CoreScriptingClasses::sceneManagerInternal_SceneUnloaded, hooks, "Unloaded");
    LogCapture log;
    log.Expect(LogType_Error, "the scene hook failed");
    const int32_t handle = loading->GetHandle();
    EXPECT_TRUE(scenes.UnloadScene(*loading, kUnloadSceneOptionsNone));
    EXPECT_EQ(scenes.GetScene(handle), nullptr);
}
} // namespace
