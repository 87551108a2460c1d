// A level file written by the data writer loads as a scene through the preload manager: on its own,
// beside another scene, in place of the running scenes and as the game's first scene, with the
// level's script awoken and enabled between the scene-loading callbacks.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ManagerLoading.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/DuviZaderadir.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Mono/Tests/ScriptFileTestSupport.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
std::string SceneTransformText(long long pathID, long long gameObject, long long father, const std::string& children)
{
    return "object " + std::to_string(pathID) +
           " Transform\n  m_GameObject: {file: 0, id: " + std::to_string(gameObject) +
           "}\n  m_LocalRotation: {x: 0, y: 0, z: 0, w: 1}\n  m_LocalPosition: {x: 0, y: 0, z: 0}\n"
           "  m_LocalScale: {x: 1, y: 1, z: 1}\n  m_Children: [" +
           children + "]\n  m_Father: {file: 0, id: " + std::to_string(father) + "}\n";
}

std::string SceneGameObjectText(long long pathID, const std::string& name, const std::string& components)
{
    return "object " + std::to_string(pathID) + " GameObject\n  m_Component: [" + components +
           "]\n  m_Layer: 0\n  m_Name: \"" + name + "\"\n  m_Tag: 0\n  m_IsActive: true\n";
}

// A root with the watcher script and a child, and a second root; and a global manager, which a
// scene never loads. Seven objects are the scene's.
std::string WatchedLevelText(const std::string& prefix)
{
    std::string text = "external \"globalgamemanagers\"\n";
    text += SceneGameObjectText(1, prefix + "Watcher", "{component: {file: 0, id: 2}}, {component: {file: 0, id: 3}}");
    text += SceneTransformText(2, 1, 0, "{file: 0, id: 5}");
    text += "object 3 DuviZaderadir\n  m_GameObject: {file: 0, id: 1}\n  m_Enabled: 1\n"
            "  m_Script: {file: 1, id: 1}\n  m_Name: \"\"\n";
    text += SceneGameObjectText(4, prefix + "Arm", "{component: {file: 0, id: 5}}");
    text += SceneTransformText(5, 4, 2, "");
    text += SceneGameObjectText(6, prefix + "Sun", "{component: {file: 0, id: 7}}");
    text += SceneTransformText(7, 6, 0, "");
    text += "object 30 MonoManager\n  m_ScriptHashes: []\n  m_RuntimeClassHashes: []\n  m_Scripts: []\n";
    return text;
}
constexpr size_t kWatchedLevelObjectCount = 7;

struct SceneLoadedCall
{
    bool afterAwake;
    int handle;
    int mode;
    std::string scriptEventsSoFar;
};
std::vector<SceneLoadedCall> g_SceneLoadedCalls;

void RecordBeforeAwake(int handle, AwakeFromLoadQueue&, int mode, bool)
{
    g_SceneLoadedCalls.push_back({false, handle, mode, TakeScriptTestEvents()});
}

void RecordAfterAwake(int handle, AwakeFromLoadQueue&, int mode)
{
    g_SceneLoadedCalls.push_back({true, handle, mode, TakeScriptTestEvents()});
}

size_t LiveObjectCount()
{
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Object>(), live, false);
    return live.size();
}

class LoadSceneOperationTest : public ScriptFileTest
{
protected:
    void SetUp() override
    {
        ScriptFileTest::SetUp();
        previousDirectory = GetFileSystem().SetCurrentDirectory(temp.Path("").c_str());
        delayedCalls = Make<DelayedCallManager>();
        InstallScriptComponentClock(delayedCalls);
        g_SceneLoadedCalls.clear();
        GlobalCallbacks::Get().sceneLoadedBeforeAwake.Register(&RecordBeforeAwake);
        GlobalCallbacks::Get().sceneLoadedAfterAwake.Register(&RecordAfterAwake);

        WriteDataFile("globalgamemanagers",
                      "object 1 MonoScript\n  m_Name: \"LevelWatcher\"\n  m_ExecutionOrder: 0\n"
                      "  m_PropertiesHash: 00000000000000000000000000000000\n  m_ClassName: \"LevelWatcher\"\n"
                      "  m_Namespace: \"Sample\"\n  m_AssemblyName: \"ScriptTests.dll\"\n"
                      "object 6 MonoManager\n  m_ScriptHashes: []\n  m_RuntimeClassHashes: []\n"
                      "  m_Scripts: [{file: 0, id: 1}]\n");
        WriteDataFile("level0", WatchedLevelText(""));
        WriteDataFile("level1", WatchedLevelText("Other"));
        // Global managers first in the file, where preload data would be, and further on. Written
        // before the managers load: writing makes a manager of each type for its layout.
        WriteDataFile("sharedassets0.assets",
                      "object 1 MonoManager\n  m_ScriptHashes: []\n  m_RuntimeClassHashes: []\n  m_Scripts: []\n"
                      "object 2 TextAsset\n  m_Name: \"Shared\"\n  m_Script: \"text\"\n"
                      "object 3 MonoManager\n  m_ScriptHashes: []\n  m_RuntimeClassHashes: []\n  m_Scripts: []\n");
        {
            LogCapture log;
            log.Expect(LogType_Error, "globalgamemanagers.assets'. File does not exist.");
            PlayerLoadGlobalManagers("globalgamemanagers", "globalgamemanagers.assets",
                                     1u << ManagerContext::kMonoManager);
        }
        ASSERT_NE(GetMonoManagerPtr(), nullptr);
        for (const PPtr<MonoScript>& script : GetMonoManagerPtr()->GetMonoScriptManager().GetRuntimeScripts())
            ASSERT_NE(static_cast<MonoScript*>(script), nullptr);
        TakeScriptTestEvents();
    }
    void TearDown() override
    {
        GetSceneManager().UnloadAllScenesAndDestroyAllGameObjects();
        ReleasePreloadManager();
        GlobalCallbacks::Get().sceneLoadedBeforeAwake.Unregister(&RecordBeforeAwake);
        GlobalCallbacks::Get().sceneLoadedAfterAwake.Unregister(&RecordAfterAwake);
        RemoveScriptComponentClock(delayedCalls);
        GetFileSystem().SetCurrentDirectory(previousDirectory);
        ScriptFileTest::TearDown();
    }

    // The level's load queued with the mode; the test holds the operation.
    AsyncOperation* LoadAsync(int index, SceneLoadingMode mode, OxlenScene*& scene, const char* sharedAssets = "")
    {
        InternalLoadSceneParameters parameters;
        parameters.loadingMode = mode;
        const std::string level = "level" + std::to_string(index);
        AsyncOperation* operation =
            GetSceneManager().LoadSceneAsync(("Assets/Scenes/Level" + std::to_string(index) + ".oxlen").c_str(),
                                             level.c_str(), sharedAssets, OxlenGUID(), index, parameters, scene);
        EXPECT_NE(operation, nullptr);
        return operation;
    }
    void RunFramesUntilDone(AsyncOperation& operation)
    {
        while (!operation.IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0.001);
        }
    }
    OxlenScene* LoadNow(int index, SceneLoadingMode mode)
    {
        OxlenScene* scene = nullptr;
        AsyncOperation* operation = LoadAsync(index, mode, scene);
        RunFramesUntilDone(*operation);
        operation->Release();
        return scene;
    }
    static std::vector<std::string> RootNames(OxlenScene& scene)
    {
        std::vector<std::string> names;
        for (Transform* root : scene.GetRoots())
            names.push_back(root->GetGameObjectPtr()->GetName());
        return names;
    }
    // Every object of a loaded level file, found by its place in the file: a scene's objects take
    // the ids of a range, two apart by local identifier, and keep no mapping to their file.
    static bool HasTheLevelsObjects(const std::string& prefix)
    {
        struct Expected
        {
            long long fileID;
            const Oxlen::Type* type;
            const char* gameObject;
        };
        const Expected expected[] = {
            {1, TypeOf<GameObject>(), "Watcher"},    {2, TypeOf<Transform>(), "Watcher"},
            {3, TypeOf<DuviZaderadir>(), "Watcher"}, {4, TypeOf<GameObject>(), "Arm"},
            {5, TypeOf<Transform>(), "Arm"},         {6, TypeOf<GameObject>(), "Sun"},
            {7, TypeOf<Transform>(), "Sun"},
        };
        const GameObject* watcher = FindRoot(prefix + "Watcher");
        if (watcher == nullptr)
            return false;
        const int32_t rangeBase = watcher->GetInstanceID() - 2;
        for (const Expected& object : expected)
        {
            Object* found = Object::IDToPointer(rangeBase + 2 * int32_t(object.fileID));
            if (found == nullptr || found->GetType() != object.type)
                return false;
            const GameObject* owner = dynamic_cast<const GameObject*>(found);
            if (owner == nullptr)
                owner = static_cast<Oxlen::Component*>(found)->GetGameObjectPtr();
            if (owner == nullptr || prefix + object.gameObject != owner->GetName())
                return false;
        }
        // The level's global manager (local identifier 30) never loads.
        return Object::IDToPointer(rangeBase + 60) == nullptr;
    }
    static GameObject* FindRoot(const std::string& name)
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<GameObject>(), found, false);
        for (Object* object : found)
        {
            if (name == static_cast<GameObject*>(object)->GetName())
                return static_cast<GameObject*>(object);
        }
        return nullptr;
    }

    DelayedCallManager* delayedCalls = nullptr;
    core::string previousDirectory;
};

TEST_F(LoadSceneOperationTest, AnAsynchronousLoadCreatesExactlyTheLevelsObjectsBetweenTheCallbacks)
{
    const size_t before = LiveObjectCount();
    OxlenScene* scene = nullptr;
    AsyncOperation* operation = LoadAsync(0, kSceneLoadSingle, scene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoading);
    EXPECT_FALSE(operation->IsDone());
    RunFramesUntilDone(*operation);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoaded);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), scene);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Watcher", "Sun"}));
    EXPECT_EQ(LiveObjectCount(), before + kWatchedLevelObjectCount);
    EXPECT_TRUE(HasTheLevelsObjects(""));
    ASSERT_EQ(g_SceneLoadedCalls.size(), 2u);
    EXPECT_FALSE(g_SceneLoadedCalls[0].afterAwake);
    EXPECT_EQ(g_SceneLoadedCalls[0].handle, scene->GetHandle());
    EXPECT_EQ(g_SceneLoadedCalls[0].mode, kSceneLoadSingle);
    EXPECT_EQ(g_SceneLoadedCalls[0].scriptEventsSoFar, "") << "before anything awakes";
    EXPECT_TRUE(g_SceneLoadedCalls[1].afterAwake);
    EXPECT_EQ(g_SceneLoadedCalls[1].scriptEventsSoFar, "Awake OnEnable");
    EXPECT_EQ(TakeScriptTestEvents(), "OnLevelWasLoaded(0)");
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ASynchronousLoadIsDoneWhenItReturns)
{
    const size_t before = LiveObjectCount();
    InternalLoadSceneParameters parameters;
    OxlenScene* scene =
        GetSceneManager().LoadScene("Assets/Scenes/Level0.oxlen", "level0", "", OxlenGUID(), 0, parameters);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoaded);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), scene);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Watcher", "Sun"}));
    EXPECT_EQ(LiveObjectCount(), before + kWatchedLevelObjectCount);
    EXPECT_TRUE(HasTheLevelsObjects(""));
    EXPECT_EQ(TakeScriptTestEvents(), "OnLevelWasLoaded(0)");
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(LoadSceneOperationTest, ASingleLoadRestartsTheTimeSinceLevelLoadAndTheStepping)
{
    TimeManager* time = Make<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->ResetTime(true);
    time->SetCaptureDeltaTime(0.25f);
    time->Update(0.0);
    time->Update(0.0);
    ASSERT_DOUBLE_EQ(time->GetCurTime(), 0.5);
    time->SetCaptureDeltaTime(0.0f);

    InternalLoadSceneParameters parameters;
    ASSERT_NE(GetSceneManager().LoadScene("Assets/Scenes/Level0.oxlen", "level0", "", OxlenGUID(), 0, parameters),
              nullptr);
    EXPECT_EQ(TakeScriptTestEvents(), "OnLevelWasLoaded(0)");
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);
    // The first update after the load keeps time; the next one steps nominally.
    time->Update(10.0);
    EXPECT_DOUBLE_EQ(time->GetCurTime(), 0.5);
    time->Update(11.0);
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-7);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}

TEST_F(LoadSceneOperationTest, AnAdditiveLoadJoinsTheRunningSceneAndASingleLoadReplacesBoth)
{
    OxlenScene* first = LoadNow(0, kSceneLoadSingle);
    TakeScriptTestEvents();
    g_SceneLoadedCalls.clear();
    OxlenScene* added = LoadNow(1, kSceneLoadAdditive);
    EXPECT_EQ(GetSceneManager().GetLoadedSceneCount(), 2);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), first) << "an additive load keeps the active scene";
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"Watcher", "Sun"}));
    EXPECT_EQ(RootNames(*added), (std::vector<std::string>{"OtherWatcher", "OtherSun"}));
    EXPECT_EQ(TakeScriptTestEvents(), "") << "Awake and OnEnable went between the callbacks; no OnLevelWasLoaded";
    ASSERT_EQ(g_SceneLoadedCalls.size(), 2u);
    EXPECT_EQ(g_SceneLoadedCalls[1].mode, kSceneLoadAdditive);
    EXPECT_EQ(g_SceneLoadedCalls[1].scriptEventsSoFar, "Awake OnEnable");

    OxlenScene* replacing = LoadNow(0, kSceneLoadSingle);
    EXPECT_EQ(GetSceneManager().GetLoadedSceneCount(), 1);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), replacing);
    EXPECT_EQ(RootNames(*replacing), (std::vector<std::string>{"Watcher", "Sun"}));
    EXPECT_TRUE(HasTheLevelsObjects(""));
    EXPECT_FALSE(HasTheLevelsObjects("Other")) << "the replaced scenes' objects are gone";
    EXPECT_EQ(TakeScriptTestEvents(), "OnLevelWasLoaded(0)");
}

TEST_F(LoadSceneOperationTest, TheFirstSceneIsActiveAndHearsNoSceneLoadedMessage)
{
    ASSERT_TRUE(GetSceneManager().PrepareNewBootstrapScene());
    OxlenScene* scene = LoadNow(0, kSceneLoadFirstScene);
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoaded);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), scene);
    EXPECT_EQ(GetSceneManager().GetSceneCount(), 1) << "the bootstrap scene made way";
    EXPECT_TRUE(HasTheLevelsObjects(""));
    ASSERT_EQ(g_SceneLoadedCalls.size(), 2u);
    EXPECT_EQ(g_SceneLoadedCalls[0].mode, kSceneLoadFirstScene);
    EXPECT_EQ(g_SceneLoadedCalls[1].scriptEventsSoFar, "Awake OnEnable");
    EXPECT_EQ(TakeScriptTestEvents(), "");
}

TEST_F(LoadSceneOperationTest, HeldBackActivationStopsAtNineTenthsUntilAllowed)
{
    OxlenScene* scene = nullptr;
    AsyncOperation* operation = LoadAsync(0, kSceneLoadSingle, scene);
    operation->SetAllowSceneActivation(false);
    EXPECT_FALSE(operation->GetAllowSceneActivation());
    while (operation->GetProgress() < 0.9f)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.001);
    }
    for (int frame = 0; frame < 3; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoading);
    EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_TRUE(g_SceneLoadedCalls.empty()) << "nothing of the scene awoke";
    operation->SetAllowSceneActivation(true);
    RunFramesUntilDone(*operation);
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoaded);
    ASSERT_EQ(g_SceneLoadedCalls.size(), 2u);
    EXPECT_EQ(g_SceneLoadedCalls[1].scriptEventsSoFar, "Awake OnEnable");
    EXPECT_EQ(TakeScriptTestEvents(), "OnLevelWasLoaded(0)");
    operation->Release();
}
TEST_F(LoadSceneOperationTest, AGlobalManagerInTheSharedAssetsIsNeverRead)
{
    // Nothing refers to the file's other asset: the collection after the single-mode load would
    // unload it again.
    const int32_t shared = GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2);
    AddGarbageCollectSharedAssetsExclusion(shared);
    OxlenScene* scene = nullptr;
    AsyncOperation* operation = LoadAsync(0, kSceneLoadSingle, scene, "sharedassets0.assets");
    RunFramesUntilDone(*operation);
    operation->Release();
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoaded);
    EXPECT_TRUE(HasTheLevelsObjects(""));
    dynamic_array<Object*> managers(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<MonoManager>(), managers, false);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], GetMonoManagerPtr());
    EXPECT_NE(Object::IDToPointer(shared), nullptr) << "the file's other assets load";
    RemoveGarbageCollectSharedAssetsExclusion(shared);
}
} // namespace
