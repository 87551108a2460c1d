#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

// A per-scene manager under the name of the render settings' slot class.
class SceneTestRenderSettings : public LevelGameManager
{
    OXLEN_DECLARE_OBJECT(SceneTestRenderSettings, LevelGameManager)
public:
    SceneTestRenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};

OXLEN_IMPLEMENT_OBJECT_AS(SceneTestRenderSettings, "RenderSettings", "", 92001);

namespace
{
class SceneTestOperation : public AsyncOperation
{
public:
    SceneTestOperation() : AsyncOperation(kMemTempAlloc) {}
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }
};

// Records what the scene manager queues; the operations are the callers'.
class RecordingSceneOperations : public ISceneOperations
{
public:
    struct Load
    {
        int32_t handle;
        std::string levelFilePath;
        SceneLoadingMode mode;
        std::string debugName;
    };

    AsyncOperation* QueueLoadScene(OxlenScene& scene, const core::string& levelFilePath,
                                   const InternalLoadSceneParameters& parameters,
                                   const core::string& debugName) override
    {
        loads.push_back({scene.GetHandle(), levelFilePath.c_str(), parameters.loadingMode, debugName.c_str()});
        events.push_back("load");
        return OXLEN_NEW(SceneTestOperation, kMemTempAlloc)();
    }
    AsyncOperation* QueueUnloadScene(int32_t handle, int32_t, const core::string& debugName) override
    {
        events.push_back(std::string("unload ") + debugName.c_str());
        return OXLEN_NEW(SceneTestOperation, kMemTempAlloc)();
    }
    void QueueUnloadUnusedAssets() override { events.push_back("collect"); }
    void WaitForAllAsyncOperationsToComplete() override { events.push_back("wait"); }

    std::vector<Load> loads;
    std::vector<std::string> events;
};

// Three build scenes.
class SceneTestBuildSettings : public IBuildSettings
{
public:
    int32_t GetSceneCount() override { return 3; }
    int32_t GetSceneIndex(const core::string& name) override
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            if (name == kNames[i])
                return i;
        }
        return -1;
    }
    core::string ConvertDisplayScenePathToScenePath(const core::string& path) override { return path; }
    bool GetSceneBuildInfo(const core::string&, int32_t index, SceneBuildInfo& info) override
    {
        info.path = FormatPath(index);
        info.buildIndex = index;
        return true;
    }
    static core::string FormatPath(int32_t index) { return core::string("Assets/") + kNames[index] + ".oxlen"; }

    static constexpr const char* kNames[3] = {"Menu", "Level", "End"};
};

std::vector<std::pair<int32_t, int32_t>> g_ActiveSceneChanges;
std::vector<int32_t> g_UnloadedScenes;
std::vector<std::string> g_SceneEvents;

int32_t HandleOrZero(const OxlenScene* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

void RecordActiveSceneChange(OxlenScene* previous, OxlenScene* scene)
{
    g_ActiveSceneChanges.emplace_back(HandleOrZero(previous), HandleOrZero(scene));
    g_SceneEvents.push_back("active " + std::string(scene->GetName().c_str()));
}

void RecordUnloadedScene(int32_t handle)
{
    g_UnloadedScenes.push_back(handle);
    g_SceneEvents.push_back("unloaded");
}

void RecordChangedScene(GameObject& gameObject, OxlenScene* oldScene)
{
    g_SceneEvents.push_back(std::string("moved ") + gameObject.GetName());
}

class SceneManagerTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        SetISceneOperations(&operations);
        SetIBuildSettings(&settings);
        g_ActiveSceneChanges.clear();
        g_UnloadedScenes.clear();
        g_SceneEvents.clear();
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.didChangeActiveScene.Register(&RecordActiveSceneChange);
        callbacks.didUnloadScene.Register(&RecordUnloadedScene);
        callbacks.gameObjectChangedScene.Register(&RecordChangedScene);
    }
    void TearDown() override
    {
        GlobalCallbacks& callbacks = GlobalCallbacks::Get();
        callbacks.didChangeActiveScene.Unregister(&RecordActiveSceneChange);
        callbacks.didUnloadScene.Unregister(&RecordUnloadedScene);
        callbacks.gameObjectChangedScene.Unregister(&RecordChangedScene);
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        // Scenes leave their managers to whoever unloads them.
        for (int32_t i = 0; i < Scenes().GetSceneCount(); ++i)
            Scenes().GetSceneAt(i)->UnloadLevelGameManagers();
        SetISceneOperations(nullptr);
        SetIBuildSettings(nullptr);
        CoreClassesTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterOxlenClass<SceneTestRenderSettings>("Test"); }

    RuntimeSceneManager& Scenes() { return GetSceneManager(); }

    OxlenScene* Create(const char* name)
    {
        OxlenScene* scene = Scenes().CreateScene(CreateSceneParameters{0});
        scene->SetPathAndGUID(core::string("Assets/") + name + ".oxlen", OxlenGUID());
        return scene;
    }

    // A root game object placed the way a new one is: its transform awakes.
    Transform* MakeRoot(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name, true);
        Transform* transform = Make<Transform>();
        gameObject->AddComponentInternal(transform);
        transform->AwakeFromLoad(kDefaultAwakeFromLoad);
        return transform;
    }

    static std::vector<std::string> RootNames(OxlenScene& scene)
    {
        std::vector<std::string> names;
        for (Transform* root : scene.GetRoots())
            names.push_back(root->GetGameObject().GetName());
        return names;
    }

    // Loads through the manager and integrates at once, as the load operation would.
    OxlenScene* LoadAndIntegrate(const char* name, int32_t mode)
    {
        AsyncOperation* operation =
            Scenes().LoadSceneAsyncByNameOrBuildIndex(name, -1, LoadSceneParameters{mode, 0}, false);
        EXPECT_NE(operation, nullptr);
        if (operation == nullptr)
            return nullptr;
        m_Operations.push_back(operation);
        OxlenScene* scene = Scenes().GetScene(operations.loads.back().handle);
        Scenes().BeginIntegrateMainThread(scene);
        Scenes().EndIntegrateMainThread(scene, operations.loads.back().mode);
        return scene;
    }

    RecordingSceneOperations operations;
    SceneTestBuildSettings settings;

private:
    std::vector<AsyncOperation*> m_Operations;
};

TEST_F(SceneManagerTest, TheManagerStartsWithItsDontDestroyOnLoadSceneOnly)
{
    RuntimeSceneManager& scenes = Scenes();
    EXPECT_EQ(GetISceneManager(), &scenes);
    EXPECT_EQ(scenes.GetSceneCount(), 0);
    EXPECT_EQ(scenes.GetActiveScene(), nullptr);
    OxlenScene& keep = scenes.GetDontDestroyOnLoadScene();
    EXPECT_EQ(keep.GetName(), "DontDestroyOnLoad");
    EXPECT_TRUE(keep.IsLoaded());
    EXPECT_LT(keep.GetHandle(), 0);
    EXPECT_EQ(scenes.GetScene(keep.GetHandle()), &keep);
    EXPECT_EQ(scenes.GetScene(0), nullptr);
    EXPECT_FALSE(scenes.SetActiveScene(keep));
}

TEST_F(SceneManagerTest, LoadsThatFindNoSceneLogTheirErrorAndCreateNothing)
{
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
    const Case cases[] = {
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
        {"Unknown", -2, "Scene 'Unknown' couldn't be loaded because it has not been added to the build settings or "
                        "the AssetBundle has not been loaded."},
        {"", 3, "Scene with build index: 3 couldn't be loaded because it has not been added to the build settings."},
        {"Unknown", -1, "Scene 'Unknown' couldn't be loaded"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        log.Expect(LogType_Error, c.message);
        EXPECT_EQ(Scenes().LoadSceneAsyncByNameOrBuildIndex(c.name, c.buildIndex, LoadSceneParameters{0, 0}, false),
                  nullptr)
            << c.message;
    }
    EXPECT_EQ(Scenes().GetSceneCount(), 0);
    EXPECT_TRUE(operations.loads.empty());
}

TEST_F(SceneManagerTest, ALoadQueuesTheSceneFilesOfItsBuildIndex)
{
    AsyncOperation* operation = Scenes().LoadSceneAsyncByNameOrBuildIndex("", 1, LoadSceneParameters{0, 0}, false);
    ASSERT_NE(operation, nullptr);
    ASSERT_EQ(operations.loads.size(), 1u);
    EXPECT_EQ(operations.loads[0].levelFilePath, "level1");
    EXPECT_EQ(operations.loads[0].debugName, "Loading level1");
    EXPECT_EQ(operations.loads[0].mode, kSceneLoadSingle);
    // A single load collects the assets the old scenes leave behind.
    EXPECT_EQ(operations.events, (std::vector<std::string>{"load", "collect"}));
    OxlenScene* scene = Scenes().GetScene(operations.loads[0].handle);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetPath(), "Assets/Level.oxlen");
    EXPECT_EQ(scene->GetName(), "Level");
    EXPECT_EQ(scene->GetSharedAssetsPath(), "sharedassets1.assets");
    EXPECT_EQ(scene->GetBuildIndex(), 1);
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoading);
    // The scene list and the waiting list hold it.
    EXPECT_EQ(scene->GetRefCount(), 2);
    operation->Release();
}

TEST_F(SceneManagerTest, WhileTheBootstrapSceneLeadsEveryLoadIsAFirstSceneLoad)
{
    ASSERT_TRUE(Scenes().PrepareNewBootstrapScene());
    OxlenScene* bootstrap = Scenes().GetActiveScene();
    ASSERT_NE(bootstrap, nullptr);
    EXPECT_EQ(bootstrap->GetGUID(), kBootStrapSceneGUID);
    OxlenScene* level = LoadAndIntegrate("Level", 1);
    EXPECT_EQ(operations.loads[0].mode, kSceneLoadFirstScene);
    EXPECT_EQ(operations.events, (std::vector<std::string>{"load"}));
    EXPECT_TRUE(level->IsLoaded());
    // The bootstrap scene stays active until a world teardown removes it.
    EXPECT_EQ(Scenes().GetActiveScene(), bootstrap);
}

TEST_F(SceneManagerTest, IntegrationMakesTheSceneLoadedAndActiveWhenNoneIs)
{
    AsyncOperation* operation = Scenes().LoadSceneAsyncByNameOrBuildIndex("Menu", -1, LoadSceneParameters{1, 0}, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operations.events, (std::vector<std::string>{"load"}));
    OxlenScene* scene = Scenes().GetScene(operations.loads[0].handle);
    Scenes().BeginIntegrateMainThread(scene);
    // While it integrates, it is the scene new roots go to.
    EXPECT_EQ(Scenes().GetActiveScene(), scene);
    Transform* root = MakeRoot("Loaded");
    EXPECT_EQ(root->GetScene(), scene);
    Scenes().EndIntegrateMainThread(scene, kSceneLoadAdditive);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetRefCount(), 1);
    EXPECT_EQ(Scenes().GetActiveScene(), scene);
    EXPECT_EQ(g_ActiveSceneChanges, (std::vector<std::pair<int32_t, int32_t>>{{0, scene->GetHandle()}}));
    operation->Release();
}

TEST_F(SceneManagerTest, WithoutTheManagedRuntimeNoScriptIsToldAndNothingComplains)
{
    LogCapture log;
    OxlenScene* made = Create("Made");
    ASSERT_TRUE(Scenes().SetActiveScene(*made));
    OxlenScene* loading = Scenes().BeginLoadingScene("Assets/Level.oxlen");
    Scenes().BeginIntegrateMainThread(loading);
    Scenes().EndIntegrateMainThread(loading, kSceneLoadAdditive);
    EXPECT_TRUE(Scenes().UnloadScene(*made, kUnloadSceneOptionsNone));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SceneManagerTest, APreviewLoadStaysOutOfTheSceneList)
{
    InternalLoadSceneParameters parameters;
    parameters.loadingMode = kSceneLoadPreview;
    OxlenScene* scene = nullptr;
    AsyncOperation* operation =
        Scenes().LoadSceneAsync("Assets/Preview.oxlen", "level9", "", OxlenGUID(), -1, parameters, scene);
    ASSERT_NE(operation, nullptr);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Scenes().GetSceneCount(), 0);
    EXPECT_EQ(Scenes().GetScene(scene->GetHandle()), nullptr);
    EXPECT_EQ(Scenes().FindSceneByName("Preview"), nullptr);
    Scenes().AbortSceneLoad(scene);
    scene->Release();
    operation->Release();
}

TEST_F(SceneManagerTest, WithoutTheLoadingMachineryALoadIsRefusedBeforeASceneExists)
{
    SetISceneOperations(nullptr);
    LogCapture log;
    log.Expect(LogType_Error, "Cannot load scene 'level0': scene loading is not available.");
    EXPECT_EQ(Scenes().LoadSceneAsyncByNameOrBuildIndex("Menu", -1, LoadSceneParameters{0, 0}, false), nullptr);
    EXPECT_EQ(Scenes().GetSceneCount(), 0);
}

TEST_F(SceneManagerTest, SetActiveSceneRefusesWhatCannotBeActive)
{
    OxlenScene* first = Create("First");
    OxlenScene* loading = Scenes().BeginLoadingScene("Assets/Loading.oxlen");
    core::string message;
    EXPECT_FALSE(Scenes().CanSetAsActiveScene(nullptr, &message));
    EXPECT_EQ(message, "SceneManager.SetActiveScene failed; invalid scene");
    EXPECT_FALSE(Scenes().CanSetAsActiveScene(&Scenes().GetDontDestroyOnLoadScene(), &message));
    EXPECT_EQ(message,
              "SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active.");
    EXPECT_FALSE(Scenes().CanSetAsActiveScene(loading, &message));
    EXPECT_EQ(message, "SceneManager.SetActiveScene failed; scene 'Loading' is not loaded and therefore cannot be "
                       "set active");
    EXPECT_FALSE(Scenes().SetActiveScene(*loading));
    EXPECT_TRUE(Scenes().CanSetAsActiveScene(first, &message));
    EXPECT_TRUE(Scenes().SetActiveScene(*first));
    message = "";
    EXPECT_FALSE(Scenes().CanSetAsActiveScene(first, &message));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(Scenes().SetActiveScene(*first));
    EXPECT_EQ(g_ActiveSceneChanges.size(), 1u);
    Scenes().AbortSceneLoad(loading);
    EXPECT_EQ(Scenes().GetSceneCount(), 1);
}

TEST_F(SceneManagerTest, FindSceneByNameMatchesFileNamesAndPathsIgnoringCase)
{
    OxlenScene* main = Create("Scenes/Main");
    OxlenScene* other = Create("Levels/Other");
    const std::pair<const char*, OxlenScene*> cases[] = {
        {"main", main},
        {"OTHER", other},
        {"Assets/Scenes/Main", main},
        {"scenes/main", main},
        {"Scenes/Other", nullptr},
        {"Main.oxlen", nullptr},
        {"Mai", nullptr},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Scenes().FindSceneByName(name), expected) << name;
    EXPECT_EQ(Scenes().FindSceneByPath("assets/levels/OTHER.oxlen"), other);
    EXPECT_EQ(Scenes().FindSceneByPath("Assets/Levels/Other"), nullptr);
}

TEST_F(SceneManagerTest, TheLastLoadedSceneCannotBeUnloaded)
{
    OxlenScene* only = Create("Only");
    LogCapture log;
    log.Expect(LogType_Warning, "Unloading the last loaded scene Assets/Only.oxlen(build index: -1), is not "
                                "supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to "
                                "switch to another scene.");
    EXPECT_FALSE(Scenes().UnloadScene(*only, 0));
    EXPECT_TRUE(only->IsLoaded());
    EXPECT_EQ(Scenes().GetSceneCount(), 1);
}

TEST_F(SceneManagerTest, ScenesStillLoadingOrUnloadingAreRefusedSilently)
{
    Create("Loaded");
    OxlenScene* loading = Scenes().BeginLoadingScene("Assets/Loading.oxlen");
    EXPECT_FALSE(Scenes().UnloadScene(*loading, 0));
    EXPECT_EQ(Scenes().UnloadSceneAsync(*loading, 0), nullptr);
    Scenes().AbortSceneLoad(loading);
}

TEST_F(SceneManagerTest, UnloadingTheActiveSceneActivatesTheNextBeforeDestroyingItsRoots)
{
    OxlenScene* first = Create("First");
    OxlenScene* second = Create("Second");
    ASSERT_TRUE(Scenes().SetActiveScene(*first));
    Transform* root = MakeRoot("Doomed");
    const int32_t rootID = root->GetGameObject().GetInstanceID();
    const int32_t firstHandle = first->GetHandle();
    g_SceneEvents.clear();
    EXPECT_TRUE(Scenes().UnloadScene(*first, 0));
    EXPECT_EQ(Scenes().GetActiveScene(), second);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    EXPECT_EQ(g_SceneEvents, (std::vector<std::string>{"active Second", "unloaded"}));
    EXPECT_EQ(g_UnloadedScenes, std::vector<int32_t>{firstHandle});
    EXPECT_EQ(Scenes().GetScene(firstHandle), nullptr);
    EXPECT_EQ(Scenes().GetSceneCount(), 1);
}

TEST_F(SceneManagerTest, AnAsynchronousUnloadStartsByLeavingTheSceneUnloading)
{
    OxlenScene* first = Create("First");
    Create("Second");
    ASSERT_TRUE(Scenes().SetActiveScene(*first));
    AsyncOperation* operation = Scenes().UnloadSceneAsync(*first, 0);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(first->GetLoadingState(), OxlenScene::kUnloading);
    EXPECT_EQ(operations.events, (std::vector<std::string>{"unload Unloading Assets/First.oxlen"}));
    EXPECT_NE(Scenes().GetActiveScene(), first);
    Scenes().UnloadSceneInternal(first, 0);
    EXPECT_TRUE(Scenes().RemoveAndDeleteScene(first));
    operation->Release();
}

TEST_F(SceneManagerTest, TheExplicitCleanupListGoesOnlyWithItsOption)
{
    for (const int32_t options : {0, 1})
    {
        Create("Other");
        OxlenScene* scene = Create("Embedded");
        Object* orphan = Make<TestNamedAsset>();
        const int32_t id = orphan->GetInstanceID();
        scene->GetExplicitCleanupList().push_back(id);
        EXPECT_TRUE(Scenes().UnloadScene(*scene, options));
        EXPECT_EQ(Object::IDToPointer(id) == nullptr, options == 1) << options;
    }
}

TEST_F(SceneManagerTest, SwitchingFailsWithAnErrorWhenNoOtherSceneIsLoaded)
{
    OxlenScene* active = Create("Active");
    ASSERT_TRUE(Scenes().SetActiveScene(*active));
    MakeRoot("Kept");
    LogCapture log;
    log.Expect(LogType_Error, "SwitchActiveScene: Could not find a loaded scene to set as new active scene. "
                              "Current active scene: 'Active'. Please report a bug.");
    Scenes().UnloadSceneInternal(active, 0);
    EXPECT_EQ(active->GetRootCount(), 1);
    EXPECT_TRUE(active->IsLoaded());
}

TEST_F(SceneManagerTest, MergingAppendsTheSourceRootsInOrderAndUnloadsTheSource)
{
    OxlenScene* destination = Create("Destination");
    OxlenScene* source = Create("Source");
    ASSERT_TRUE(Scenes().SetActiveScene(*destination));
    MakeRoot("D1");
    ASSERT_TRUE(Scenes().SetActiveScene(*source));
    MakeRoot("S1");
    MakeRoot("S2");
    const int32_t sourceHandle = source->GetHandle();
    Scenes().MergeScenes(*destination, *destination);
    EXPECT_EQ(RootNames(*destination), (std::vector<std::string>{"D1"}));
    g_SceneEvents.clear();
    Scenes().MergeScenes(*source, *destination);
    EXPECT_EQ(RootNames(*destination), (std::vector<std::string>{"D1", "S1", "S2"}));
    for (Transform* root : destination->GetRoots())
        EXPECT_EQ(root->GetScene(), destination);
    EXPECT_EQ(g_SceneEvents, (std::vector<std::string>{"moved S1", "moved S2", "active Destination", "unloaded"}));
    EXPECT_EQ(Scenes().GetScene(sourceHandle), nullptr);
}

TEST_F(SceneManagerTest, MergingTheOnlySceneIntoDontDestroyOnLoadKeepsTheSceneLoaded)
{
    OxlenScene* only = Create("Only");
    ASSERT_TRUE(Scenes().SetActiveScene(*only));
    MakeRoot("Survivor");
    LogCapture log;
    log.Expect(LogType_Warning, "Unloading the last loaded scene Assets/Only.oxlen");
    Scenes().MergeScenes(*only, Scenes().GetDontDestroyOnLoadScene());
    EXPECT_EQ(RootNames(Scenes().GetDontDestroyOnLoadScene()), std::vector<std::string>{"Survivor"});
    EXPECT_EQ(only->GetRootCount(), 0);
    EXPECT_TRUE(only->IsLoaded());
}

TEST_F(SceneManagerTest, DontDestroyOnLoadMovesRootsOnly)
{
    OxlenScene* scene = Create("Scene");
    ASSERT_TRUE(Scenes().SetActiveScene(*scene));
    Transform* root = MakeRoot("Root");
    Transform* child = MakeRoot("Child");
    ASSERT_TRUE(child->SetParent(root));
    EXPECT_EQ(child->GetScene(), nullptr);
    EXPECT_EQ(RootNames(*scene), std::vector<std::string>{"Root"});
    Object* asset = Make<TestNamedAsset>();
    OxlenScene& keep = Scenes().GetDontDestroyOnLoadScene();
    {
        LogCapture log;
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(*asset));
        log.Expect(LogType_Warning,
                   "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(child->GetGameObject()));
    }
    g_SceneEvents.clear();
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(*root));
    EXPECT_EQ(root->GetScene(), &keep);
    EXPECT_EQ(scene->GetRootCount(), 0);
    EXPECT_EQ(Scenes().GetSceneOf(child->GetGameObject()), &keep);
    EXPECT_EQ(g_SceneEvents, std::vector<std::string>{"moved Root"});
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(root->GetGameObject()));
    EXPECT_EQ(g_SceneEvents.size(), 1u);
    core::hash_set<int32_t> kept;
    kept.insert(7);
    Scenes().CollectDontDestroyOnLoadObjects(kept);
    EXPECT_EQ(kept.count(7), 0u);
    EXPECT_EQ(kept.count(root->GetGameObject().GetInstanceID()), 1u);
    EXPECT_EQ(kept.count(child->GetGameObject().GetInstanceID()), 1u);
}

TEST_F(SceneManagerTest, RootsFollowTheirTransformsParents)
{
    OxlenScene* first = Create("First");
    OxlenScene* second = Create("Second");
    ASSERT_TRUE(Scenes().SetActiveScene(*first));
    Transform* a = MakeRoot("A");
    ASSERT_TRUE(Scenes().SetActiveScene(*second));
    Transform* b = MakeRoot("B");
    ASSERT_TRUE(a->SetParent(b));
    EXPECT_EQ(first->GetRootCount(), 0);
    ASSERT_TRUE(a->SetParent(nullptr));
    // It becomes a root of the scene it hung in.
    EXPECT_EQ(a->GetScene(), second);
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B", "A"}));
    const int32_t bID = b->GetGameObject().GetInstanceID();
    DestroyObjectHighLevel(&b->GetGameObject(), false);
    EXPECT_EQ(Object::IDToPointer(bID), nullptr);
    EXPECT_EQ(RootNames(*second), std::vector<std::string>{"A"});
}

TEST_F(SceneManagerTest, ARootMovedBetweenScenesOfOnePhysicsSceneStaysActive)
{
    OxlenScene* first = Create("First");
    OxlenScene* second = Create("Second");
    ASSERT_TRUE(Scenes().SetActiveScene(*first));
    Transform* root = MakeRoot("Mover");
    TestComponent* component = AddTestComponent(root->GetGameObject(), "probe");
    g_ComponentEvents.clear();
    OxlenScene::RemoveRootFromScene(*root);
    OxlenScene::AddRootToScene(*second, *root);
    OxlenScene::OnGameObjectChangedScene(root->GetGameObject(), second, first);
    EXPECT_TRUE(g_ComponentEvents.empty());
    // Into no scene its components leave their physics scene and come back.
    OxlenScene::OnGameObjectChangedScene(root->GetGameObject(), nullptr, second);
    EXPECT_FALSE(g_ComponentEvents.empty());
    EXPECT_TRUE(component->GetGameObject().IsActive());
}

TEST_F(SceneManagerTest, CreatedScenesOwnAFreshManagerPerSceneSlot)
{
    OxlenScene* first = Create("First");
    OxlenScene* second = Create("Second");
    Object* firstManager = first->GetLevelGameManager(ManagerContext::kRenderSettings);
    Object* secondManager = second->GetLevelGameManager(ManagerContext::kRenderSettings);
    ASSERT_NE(firstManager, nullptr);
    ASSERT_NE(secondManager, nullptr);
    EXPECT_NE(firstManager, secondManager);
    EXPECT_STREQ(firstManager->GetName(), "RenderSettings");
    EXPECT_EQ(first->GetLevelGameManager(ManagerContext::kLightmapSettings), nullptr);
    ASSERT_TRUE(Scenes().SetActiveScene(*second));
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kRenderSettings), secondManager);
    const int32_t firstID = firstManager->GetInstanceID();
    EXPECT_TRUE(Scenes().UnloadScene(*first, 0));
    EXPECT_EQ(Object::IDToPointer(firstID), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kRenderSettings), secondManager);
}

TEST_F(SceneManagerTest, ASecondLoadedManagerOfATypeIsAnErrorAndTheFirstStays)
{
    OxlenScene* scene = Create("Loaded");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    SceneTestRenderSettings* kept = Make<SceneTestRenderSettings>();
    SceneTestRenderSettings* extra = Make<SceneTestRenderSettings>();
    SceneTestRenderSettings* third = Make<SceneTestRenderSettings>();
    for (Object* manager : {static_cast<Object*>(kept), static_cast<Object*>(extra), static_cast<Object*>(third)})
        queue.Add(*manager, nullptr, false, kDefaultAwakeFromLoad);
    LogCapture log;
    log.Expect(LogType_Error, "Multiple managers are loaded of type: RenderSettings");
    scene->ExtractLevelGameManagers(queue);
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_EQ(scene->GetLevelGameManager(ManagerContext::kRenderSettings), kept);
}

TEST_F(SceneManagerTest, ClearingTheWaitingScenesUnloadsAndDropsThem)
{
    OxlenScene* loaded = Create("Loaded");
    OxlenScene* waiting = Scenes().BeginLoadingScene("Assets/Waiting.oxlen");
    const int32_t handle = waiting->GetHandle();
    Scenes().ClearAndUnloadWaitingForLoadingScenes();
    EXPECT_EQ(Scenes().GetScene(handle), nullptr);
    EXPECT_EQ(g_UnloadedScenes, std::vector<int32_t>{handle});
    EXPECT_EQ(Scenes().GetSceneCount(), 1);
    EXPECT_EQ(Scenes().GetSceneAt(0), loaded);
}

TEST_F(SceneManagerTest, UnloadingAllWithoutDestroyingKeepsLoadingScenesAndTheGameObjects)
{
    OxlenScene* loaded = Create("Loaded");
    ASSERT_TRUE(Scenes().SetActiveScene(*loaded));
    Transform* root = MakeRoot("Survivor");
    OxlenScene* loading = Scenes().BeginLoadingScene("Assets/Loading.oxlen");
    static std::vector<std::string> s_Visited;
    s_Visited.clear();
    Scenes().UnloadAllScenesWithoutDestroyingGameObjects(
        [](OxlenScene& scene) { s_Visited.push_back(scene.GetName().c_str()); });
    EXPECT_EQ(s_Visited, std::vector<std::string>{"Loaded"});
    EXPECT_EQ(Scenes().GetSceneCount(), 1);
    EXPECT_EQ(Scenes().GetSceneAt(0), loading);
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(root->GetScene(), nullptr);
    EXPECT_TRUE(root->GetGameObject().IsActive());
    Scenes().AbortSceneLoad(loading);
}

TEST_F(SceneManagerTest, TheUnloadVetoAnswersForScripts)
{
    OxlenScene* scene = Create("Guarded");
    static OxlenScene* s_Asked = nullptr;
    s_Asked = nullptr;
    auto veto = [](OxlenScene* asked, core::string& message, void*) -> bool
    {
        s_Asked = asked;
        message = "kept by its loader";
        return false;
    };
    core::string message;
    EXPECT_TRUE(Scenes().CanUnloadSceneThroughSceneManagerAPI(*scene, &message));
    RuntimeSceneManager::RegisterCanUnloadSceneCallback(veto, nullptr);
    EXPECT_FALSE(Scenes().CanUnloadSceneThroughSceneManagerAPI(*scene, &message));
    EXPECT_EQ(s_Asked, scene);
    EXPECT_EQ(message, "kept by its loader");
    RuntimeSceneManager::UnregisterCanUnloadSceneCallback(nullptr, nullptr);
    EXPECT_TRUE(Scenes().CanUnloadSceneThroughSceneManagerAPI(*scene, &message));
}
} // namespace
