#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ExecutionRestrictions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/SceneManager/SceneManager.bindings.h"
#include "Runtime/Export/Scripting/AsyncOperation.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Export/Tests/SceneTestSupport.h"
#include "Runtime/Scripting/ManagedListLayout.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/Marshalling/MarshallingCore.h"

namespace
{
int g_LiveSceneOperations = 0;

class SceneOperation : public AsyncOperation
{
public:
    SceneOperation() : AsyncOperation(kMemTempAlloc) { ++g_LiveSceneOperations; }
    bool IsDone() const override { return false; }
    float GetProgress() const override { return 0.0f; }

protected:
    ~SceneOperation() override { --g_LiveSceneOperations; }
};

class FakeScene : public IScene
{
public:
    FakeScene(int32_t sceneHandle, const char* sceneName, int32_t index)
        : handle(sceneHandle), name(sceneName), buildIndex(index)
    {
    }

    int32_t GetHandle() const override { return handle; }
    core::string GetPath() const override { return path; }
    core::string GetName() const override { return name; }
    void SetName(const core::string& newName) override { name = newName; }
    OxlenGUID GetGUID() const override { return guid; }
    void SetPathAndGUID(const core::string& newPath, const OxlenGUID& newGuid) override
    {
        path = newPath;
        guid = newGuid;
    }
    int32_t GetLoadingState() const override { return state; }
    bool IsSubScene() const override { return subScene; }
    void SetIsSubScene(bool value) override { subScene = value; }
    int32_t GetBuildIndex() const override { return buildIndex; }
    int32_t GetRootCount() const override { return int32_t(roots.size()); }
    void GetRoots(dynamic_array<Transform*>& out) override
    {
        for (Transform* root : roots)
            out.push_back(root);
    }
    void RemoveRootFromScene(Transform& root, bool) override { std::erase(roots, &root); }
    void AddRootToScene(Transform& root) override { roots.push_back(&root); }

    int32_t handle;
    core::string name;
    core::string path;
    OxlenGUID guid;
    int32_t buildIndex;
    int32_t state = kSceneLoaded;
    bool subScene = false;
    std::vector<Transform*> roots;
};

class FakeSceneManager : public ISceneManager
{
public:
    FakeScene& Add(const char* name, int32_t buildIndex)
    {
        scenes.push_back(std::make_unique<FakeScene>(int32_t(scenes.size() + 7), name, buildIndex));
        return *scenes.back();
    }

    IScene* GetScene(int32_t handle) override
    {
        for (auto& scene : scenes)
        {
            if (scene->handle == handle)
                return scene.get();
        }
        return nullptr;
    }
    IScene* GetActiveScene() override { return active; }
    bool CanSetAsActiveScene(const IScene* scene, core::string* reason) override
    {
        if (scene != nullptr && static_cast<const FakeScene*>(scene)->state == kSceneLoaded)
            return true;
        if (reason != nullptr)
            *reason = "Scene '%s' is not loaded";
        return false;
    }
    bool SetActiveScene(IScene& scene) override
    {
        active = &scene;
        return true;
    }
    IScene* FindSceneByPath(const core::string& path) override
    {
        lookups.push_back("path " + std::string(path.c_str()));
        for (auto& scene : scenes)
        {
            if (scene->path == path)
                return scene.get();
        }
        return nullptr;
    }
    IScene* FindSceneByName(const core::string& name) override
    {
        lookups.push_back("name " + std::string(name.c_str()));
        for (auto& scene : scenes)
        {
            if (scene->name == name)
                return scene.get();
        }
        return nullptr;
    }
    IScene* FindSceneByBuildIndex(int32_t buildIndex) override
    {
        lookups.push_back("index " + std::to_string(buildIndex));
        for (auto& scene : scenes)
        {
            if (scene->buildIndex == buildIndex && scene->state == kSceneLoaded)
                return scene.get();
        }
        return nullptr;
    }
    int32_t GetSceneCount() override { return int32_t(scenes.size()); }
    int32_t GetLoadedSceneCount() const override
    {
        return int32_t(std::count_if(scenes.begin(), scenes.end(), [](const auto& scene)
                                     { return scene->state == kSceneLoaded; }));
    }
    IScene* GetSceneAt(int32_t index) override { return scenes[size_t(index)].get(); }
    AsyncOperation* LoadSceneAsyncByNameOrBuildIndex(const core::string&, int32_t, const LoadSceneParameters&,
                                                     bool) override
    {
        return OXLEN_NEW(SceneOperation, kMemTempAlloc)();
    }
    IScene* CreateScene(const CreateSceneParameters&) override { return &Add("", -1); }
    bool UnloadScene(IScene& scene, int32_t) override
    {
        unloaded.push_back(&scene);
        return true;
    }
    AsyncOperation* UnloadSceneAsync(IScene& scene, int32_t) override
    {
        unloaded.push_back(&scene);
        return OXLEN_NEW(SceneOperation, kMemTempAlloc)();
    }
    bool CanUnloadSceneThroughSceneManagerAPI(IScene& scene, core::string* reason) override
    {
        if (&scene != refuseUnload)
            return true;
        *reason = "Unloading the last loaded scene %s is not supported";
        return false;
    }
    void MergeScenes(IScene& source, IScene& destination) override { merged.emplace_back(&source, &destination); }
    IScene* GetSceneOf(GameObject& gameObject) override
    {
        for (auto& scene : scenes)
        {
            for (Transform* root : scene->roots)
            {
                if (root->GetGameObjectPtr() == &gameObject)
                    return scene.get();
            }
        }
        return nullptr;
    }
    void OnGameObjectChangedScene(GameObject&, IScene* to, IScene* from) override { changes.emplace_back(from, to); }
    bool DontDestroyOnLoad(Object& object) override
    {
        kept.push_back(&object);
        return true;
    }

    std::vector<std::unique_ptr<FakeScene>> scenes;
    std::vector<Object*> kept;
    IScene* active = nullptr;
    IScene* refuseUnload = nullptr;
    std::vector<std::string> lookups;
    std::vector<IScene*> unloaded;
    std::vector<std::pair<IScene*, IScene*>> merged;
    std::vector<std::pair<IScene*, IScene*>> changes;
};

class FakeBuildSettings : public IBuildSettings
{
public:
    int32_t GetSceneCount() override { return 4; }
    int32_t GetSceneIndex(const core::string& nameOrPath) override { return nameOrPath == "Menu" ? 0 : -1; }
    core::string ConvertDisplayScenePathToScenePath(const core::string& displayPath) override
    {
        return core::string("Assets/") + displayPath + ".scene";
    }
    bool GetSceneBuildInfo(const core::string& nameOrPath, int32_t buildIndex, SceneBuildInfo& info) override
    {
        if (nameOrPath.empty() ? buildIndex == 1 : nameOrPath == "Assets/Level.scene")
        {
            info.path = "Assets/Level.scene";
            info.buildIndex = 1;
            return true;
        }
        return false;
    }
};

class SceneManagerBindingsTest : public ExportBindingsTest
{
protected:
    // The runtime scene manager the start-up installed steps aside for the fake.
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        SetISceneManager(nullptr);
    }
    void TearDown() override
    {
        SetISceneManager(GetSceneManagerPtr());
        SetIBuildSettings(nullptr);
        ExportBindingsTest::TearDown();
    }
    void Install()
    {
        SetISceneManager(&scenes);
        SetIBuildSettings(&settings);
    }

    static std::string Utf8(ScriptingBackendNativeStringPtrOpaque* string)
    {
        return string != nullptr ? scripting_cpp_string_for(ScriptingStringPtr(string)).c_str() : "(null)";
    }

    FakeSceneManager scenes;
    FakeBuildSettings settings;
};

const std::string kUnavailableTail = " is not available: its subsystem is not part of this runtime yet.";

TEST_F(SceneManagerBindingsTest, TheZeroHandleIsInvalidWithoutAskingTheSceneManager)
{
    auto isValid = InternalCall<SceneHandleQuery>("OxlenEngine.SceneManagement.Scene::IsValidInternal");
    bool valid = true;
    EXPECT_EQ(RunScript([&] { valid = isValid(0); }), "");
    EXPECT_FALSE(valid);
    EXPECT_EQ(RunScript([&] { isValid(7); }), "System.InvalidOperationException: Scene.IsValid" + kUnavailableTail);
    Install();
    FakeScene& level = scenes.Add("Level", 1);
    EXPECT_EQ(RunScript([&] { valid = isValid(level.handle); }), "");
    EXPECT_TRUE(valid);
    EXPECT_EQ(RunScript([&] { valid = isValid(99); }), "");
    EXPECT_FALSE(valid);
}

TEST_F(SceneManagerBindingsTest, SceneCallsWithoutTheSceneManagerRaiseAnUnavailableOperation)
{
    EXPECT_EQ(
        RunScript([] { InternalCall<SceneHandleString>("OxlenEngine.SceneManagement.Scene::GetNameInternal")(3); }),
        "System.InvalidOperationException: Scene.name" + kUnavailableTail);
    EXPECT_EQ(RunScript(
                  [] {
                      InternalCall<SceneMergeCall>("OxlenEngine.SceneManagement.SceneManager::MergeScenes_Injected")(
                          {1}, {2});
                  }),
              "System.InvalidOperationException: SceneManager.MergeScenes" + kUnavailableTail);
    SceneHandle found{};
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<SceneByIndexCall>(
                          "OxlenEngine.SceneManagement.SceneManagerAPIInternal::GetSceneByBuildIndex_Injected")(0,
                                                                                                                found);
                  }),
              "System.InvalidOperationException: SceneManager.GetSceneByBuildIndex" + kUnavailableTail);
}

TEST_F(SceneManagerBindingsTest, PropertiesOfUnknownHandlesHaveTheirDefaults)
{
    Install();
    std::string path = "unset";
    std::string guid;
    bool subScene = false;
    int buildIndex = 0;
    int roots = -1;
    bool loaded = true;
    EXPECT_EQ(
        RunScript(
            [&]
            {
                path = Utf8(InternalCall<SceneHandleString>("OxlenEngine.SceneManagement.Scene::GetPathInternal")(42));
                guid = Utf8(InternalCall<SceneHandleString>("OxlenEngine.SceneManagement.Scene::GetGUIDInternal")(42));
                subScene = InternalCall<SceneHandleQuery>("OxlenEngine.SceneManagement.Scene::IsSubScene")(42);
                buildIndex =
                    InternalCall<SceneHandleNumber>("OxlenEngine.SceneManagement.Scene::GetBuildIndexInternal")(42);
                roots = InternalCall<SceneHandleNumber>("OxlenEngine.SceneManagement.Scene::GetRootCountInternal")(42);
                loaded = InternalCall<SceneHandleQuery>("OxlenEngine.SceneManagement.Scene::GetIsLoadedInternal")(42);
            }),
        "");
    EXPECT_EQ(path, "(null)");
    EXPECT_EQ(guid, "00000000000000000000000000000000");
    EXPECT_TRUE(subScene);
    EXPECT_EQ(buildIndex, -1);
    EXPECT_EQ(roots, 0);
    EXPECT_FALSE(loaded);
}

TEST_F(SceneManagerBindingsTest, ASavedSceneKeepsItsNameAndANewSceneIsRenamed)
{
    Install();
    FakeScene& saved = scenes.Add("Level", 1);
    saved.path = "Assets/Level.scene";
    FakeScene& fresh = scenes.Add("Untitled", -1);
    auto setName = InternalCall<SceneSetHandleString>("OxlenEngine.SceneManagement.Scene::SetNameInternal");
    EXPECT_EQ(RunScript([&] { setName(saved.handle, ManagedString("Other")); }),
              "System.InvalidOperationException: Setting a name on a saved scene is not allowed (the filename is used "
              "as name). Scene: 'Assets/Level.scene'");
    EXPECT_EQ(saved.name, "Level");
    EXPECT_EQ(RunScript([&] { setName(fresh.handle, ManagedString("Sandbox")); }), "");
    EXPECT_EQ(fresh.name, "Sandbox");
}

TEST_F(SceneManagerBindingsTest, TheRootGameObjectsFillTheCallersList)
{
    Install();
    FakeScene& level = scenes.Add("Level", 1);
    Transform* first = MakePlaced("First");
    Transform* second = MakePlaced("Second");
    level.roots = {first, second};
    ScriptingClassPtr gameObjectClass = CoreClass("GameObject");
    NatrunClass* listClass =
        natrunbuild_class_inflate(CorlibClass("System.Collections.Generic", "List`1"), 1, &gameObjectClass);
    ScriptingObjectPtr list = scripting_object_new(listClass);
    ManagedListLayoutOf(list).items =
        ScriptingObjectPtr(scripting_array_new(gameObjectClass, sizeof(void*), 2).GetBackendPointer());
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<SceneRootsCall>("OxlenEngine.SceneManagement.Scene::GetRootGameObjectsInternal")(
                          level.handle, list.GetBackendPointer());
                  }),
              "");
    ManagedListLayout& layout = ManagedListLayoutOf(list);
    EXPECT_EQ(layout.size, 2);
    EXPECT_EQ(layout.version, 1);
    ScriptingArrayPtr items(layout.items.GetBackendPointer());
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 0).GetBackendPointer(),
              WrapperOf(first->GetGameObjectPtr()));
    EXPECT_EQ(Scripting::GetScriptingArrayObjectElementNoRefImpl(items, 1).GetBackendPointer(),
              WrapperOf(second->GetGameObjectPtr()));
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      InternalCall<SceneRootsCall>("OxlenEngine.SceneManagement.Scene::GetRootGameObjectsInternal")(
                          99, list.GetBackendPointer());
                  }),
              "");
    EXPECT_EQ(ManagedListLayoutOf(list).size, 0) << "an unknown scene has no roots";
}

TEST_F(SceneManagerBindingsTest, BuildIndicesOutsideTheBuildSettingsAreRefused)
{
    Install();
    scenes.Add("Level", 1);
    auto byIndex = InternalCall<SceneByIndexCall>(
        "OxlenEngine.SceneManagement.SceneManagerAPIInternal::GetSceneByBuildIndex_Injected");
    const std::string refusal = "System.ArgumentException: GetSceneByBuildIndex: Invalid build index: %d\nTo add a "
                                "scene to the build settings use the menu File->Build Settings...";
    SceneHandle found{-5};
    for (int index : {-1, 4})
    {
        char expected[256];
        snprintf(expected, sizeof(expected), refusal.c_str(), index);
        EXPECT_EQ(RunScript([&] { byIndex(index, found); }), expected);
    }
    EXPECT_EQ(RunScript([&] { byIndex(2, found); }), "") << "a valid index of a scene that is not loaded";
    EXPECT_EQ(found.m_Handle, 0);
    EXPECT_EQ(RunScript([&] { byIndex(1, found); }), "");
    EXPECT_EQ(found.m_Handle, 7);
}

TEST_F(SceneManagerBindingsTest, SceneIndicesOutsideTheManagersScenesAreRefused)
{
    Install();
    scenes.Add("Level", 1);
    SceneHandle found{};
    EXPECT_EQ(RunScript(
                  [&] {
                      InternalCall<SceneByIndexCall>("OxlenEngine.SceneManagement.SceneManager::GetSceneAt_Injected")(
                          1, found);
                  }),
              "System.IndexOutOfRangeException: Scene index \"1\" is out of range.");
    EXPECT_EQ(RunScript(
                  [&] {
                      InternalCall<SceneByIndexCall>("OxlenEngine.SceneManagement.SceneManager::GetSceneAt_Injected")(
                          0, found);
                  }),
              "");
    EXPECT_EQ(found.m_Handle, 7);
}

TEST_F(SceneManagerBindingsTest, UnloadingByNameIndexOrPathFindsTheSceneTheRightWay)
{
    Install();
    FakeScene& level = scenes.Add("Level", 1);
    level.path = "Assets/Level.scene";
    FakeScene& other = scenes.Add("Other", 3);
    auto unload = InternalCall<SceneUnloadByNameCall>(
        "OxlenEngine.SceneManagement.SceneManagerAPIInternal::UnloadSceneNameIndexInternal");
    unsigned char success = 0;
    EXPECT_EQ(RunScript([&] { unload(ManagedString("Level"), 3, 1, 0, success); }), "");
    EXPECT_TRUE(success);
    ASSERT_EQ(scenes.unloaded.size(), 1u);
    EXPECT_EQ(scenes.unloaded[0], &other) << "the build index wins over the name";
    NatrunObject* operation = nullptr;
    EXPECT_EQ(RunScript([&] { operation = unload(ManagedString("Level"), -1, 0, 0, success); }), "");
    EXPECT_TRUE(success);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(g_LiveSceneOperations, 1);
    EXPECT_EQ(RunScript([&] { unload(ManagedString("Level"), -1, 1, 0, success); }), "");
    EXPECT_EQ(scenes.lookups, (std::vector<std::string>{"index 3", "name Level", "name Level"}));
    scenes.lookups.clear();
    EXPECT_EQ(RunScript([&] { unload(ManagedString("Levels/Level"), -1, 1, 0, success); }),
              "System.ArgumentException: Scene to unload is invalid");
    EXPECT_EQ(scenes.lookups, std::vector<std::string>{"path Assets/Levels/Level.scene"});

    scenes.refuseUnload = &level;
    EXPECT_EQ(RunScript([&] { unload(ManagedString("Level"), -1, 0, 0, success); }),
              "System.InvalidOperationException: Unloading the last loaded scene %s is not supported")
        << "the reason is text, not a format";
    const ExecutionRestrictions previous = SetExecutionRestrictions(kRestrictImmediateDestroy);
    EXPECT_EQ(RunScript([&] { unload(ManagedString("Other"), -1, 1, 0, success); }),
              "System.InvalidOperationException: Scene cannot be unloaded synchronous during physics callbacks, use "
              "UnloadSceneAsync(...)");
    SetExecutionRestrictions(previous);

    AsyncOperation* native =
        static_cast<AsyncOperation*>(Marshalling::IntPtrObjectPointer(ScriptingObjectPtr(operation)));
    EXPECT_EQ(RunScript([&] { InternalCall<SceneDestroyCall>("OxlenEngine.AsyncOperation::InternalDestroy")(native); }),
              "");
    EXPECT_EQ(g_LiveSceneOperations, 0);
}

TEST_F(SceneManagerBindingsTest, AnOperationReferencedElsewhereOnlyLosesItsManagedObject)
{
    SceneOperation* operation = OXLEN_NEW(SceneOperation, kMemTempAlloc)();
    ScriptingObjectPtr managed = WrapAsyncOperationForScripts(operation, CoreClass("AsyncOperation"));
    operation->AddRef(); // the running subsystem's reference
    auto destroy = InternalCall<SceneDestroyCall>("OxlenEngine.AsyncOperation::InternalDestroy");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      destroy(operation);
                      destroy(nullptr);
                  }),
              "");
    EXPECT_EQ(g_LiveSceneOperations, 1);
    EXPECT_EQ(operation->GetCachedScriptingObject(), nullptr);
    operation->Release();
    EXPECT_EQ(g_LiveSceneOperations, 0);
    (void)managed;
}

TEST_F(SceneManagerBindingsTest, MergingChecksTheDestinationFirstAndIgnoresTheSameScene)
{
    Install();
    FakeScene& loaded = scenes.Add("Loaded", 1);
    FakeScene& unloaded = scenes.Add("Unloaded", 2);
    unloaded.state = kSceneNotLoaded;
    auto merge = InternalCall<SceneMergeCall>("OxlenEngine.SceneManagement.SceneManager::MergeScenes_Injected");
    EXPECT_EQ(RunScript([&] { merge({loaded.handle}, {loaded.handle}); }), "");
    EXPECT_TRUE(scenes.merged.empty());
    EXPECT_EQ(RunScript([&] { merge({99}, {unloaded.handle}); }),
              "System.ArgumentException: Destination scene is not loaded");
    EXPECT_EQ(RunScript([&] { merge({loaded.handle}, {99}); }),
              "System.ArgumentException: DestinationScene is invalid");
    EXPECT_EQ(RunScript([&] { merge({99}, {loaded.handle}); }), "System.ArgumentException: Source scene is invalid");
    EXPECT_EQ(RunScript([&] { merge({unloaded.handle}, {loaded.handle}); }),
              "System.ArgumentException: Source scene is not loaded");
    FakeScene& extra = scenes.Add("Extra", 3);
    EXPECT_EQ(RunScript([&] { merge({extra.handle}, {loaded.handle}); }), "");
    ASSERT_EQ(scenes.merged.size(), 1u);
    EXPECT_EQ(scenes.merged[0].first, &extra);
}

TEST_F(SceneManagerBindingsTest, OnlyRootsMoveBetweenLoadedScenes)
{
    Install();
    FakeScene& home = scenes.Add("Home", 1);
    FakeScene& away = scenes.Add("Away", 2);
    Transform* root = MakePlaced("Root");
    Transform* child = MakePlaced("Child", root);
    home.roots = {root};
    auto move = InternalCall<SceneMoveCall>("OxlenEngine.SceneManagement.SceneManager::MoveGameObjectToScene_Injected");
    EXPECT_EQ(RunScript([&] { move(WrapperOf(child->GetGameObjectPtr()), {away.handle}); }),
              "System.ArgumentException: Gameobject is not a root in a scene");
    EXPECT_EQ(RunScript([&] { move(WrapperOf(root->GetGameObjectPtr()), {home.handle}); }), "");
    EXPECT_TRUE(scenes.changes.empty()) << "already in that scene";
    away.state = kSceneUnloading;
    EXPECT_EQ(RunScript([&] { move(WrapperOf(root->GetGameObjectPtr()), {away.handle}); }),
              "System.ArgumentException: Destination scene is being unloaded");
    away.state = kSceneLoaded;
    EXPECT_EQ(RunScript([&] { move(WrapperOf(root->GetGameObjectPtr()), {away.handle}); }), "");
    EXPECT_TRUE(home.roots.empty());
    EXPECT_EQ(away.roots, std::vector<Transform*>{root});
    ASSERT_EQ(scenes.changes.size(), 1u);
    EXPECT_EQ(scenes.changes[0].first, &home);
    EXPECT_EQ(scenes.changes[0].second, &away);
}

TEST_F(SceneManagerBindingsTest, CreatingAndActivatingScenesReportTheirRefusals)
{
    Install();
    scenes.Add("Level", 1);
    auto create = InternalCall<SceneCreateCall>("OxlenEngine.SceneManagement.SceneManager::CreateScene_Injected");
    SceneHandle created{};
    EXPECT_EQ(RunScript([&] { create(ManagedString(""), {0}, created); }),
              "System.ArgumentException: The input scene name cannot be empty");
    EXPECT_EQ(RunScript([&] { create(ManagedString("Level"), {0}, created); }),
              "System.ArgumentException: Scene with name \"Level\" already exists");
    EXPECT_EQ(RunScript([&] { create(ManagedString("Fresh"), {0}, created); }), "");
    ASSERT_NE(scenes.GetScene(created.m_Handle), nullptr);
    EXPECT_EQ(scenes.GetScene(created.m_Handle)->GetName(), "Fresh");

    auto setActive =
        InternalCall<SceneSetActiveCall>("OxlenEngine.SceneManagement.SceneManager::SetActiveScene_Injected");
    bool activated = false;
    EXPECT_EQ(RunScript([&] { activated = setActive(created); }), "");
    EXPECT_TRUE(activated);
    static_cast<FakeScene*>(scenes.GetScene(created.m_Handle))->state = kSceneNotLoaded;
    EXPECT_EQ(RunScript([&] { setActive(created); }), "System.ArgumentException: Scene '%s' is not loaded");
}

TEST_F(SceneManagerBindingsTest, SceneUtilityReadsTheBuildSettings)
{
    Install();
    std::string path;
    int index = 0;
    int unknown = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      path = Utf8(InternalCall<SceneHandleString>(
                          "OxlenEngine.SceneManagement.SceneUtility::GetScenePathByBuildIndex")(1));
                      index = InternalCall<int(ScriptingBackendNativeStringPtrOpaque*)>(
                          "OxlenEngine.SceneManagement.SceneUtility::GetBuildIndexByScenePath")(
                          ManagedString("Assets/Level.scene"));
                      unknown = InternalCall<int(ScriptingBackendNativeStringPtrOpaque*)>(
                          "OxlenEngine.SceneManagement.SceneUtility::GetBuildIndexByScenePath")(ManagedString("None"));
                  }),
              "");
    EXPECT_EQ(path, "Assets/Level.scene");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(unknown, -1);
}
} // namespace

TEST_F(SceneManagerBindingsTest, TheCallsReachTheRuntimeSceneManager)
{
    RuntimeSceneManager& manager = GetSceneManager();
    SetISceneManager(&manager);
    auto create = InternalCall<SceneCreateCall>("OxlenEngine.SceneManagement.SceneManager::CreateScene_Injected");
    auto setActive =
        InternalCall<SceneSetActiveCall>("OxlenEngine.SceneManagement.SceneManager::SetActiveScene_Injected");
    auto active = InternalCall<void(SceneHandle&)>("OxlenEngine.SceneManagement.SceneManager::GetActiveScene_Injected");
    SceneHandle created{}, current{};
    bool activated = false;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      create(ManagedString("Made"), {0}, created);
                      activated = setActive(created);
                      active(current);
                  }),
              "");
    EXPECT_TRUE(activated);
    EXPECT_EQ(current.m_Handle, created.m_Handle);
    ASSERT_NE(manager.GetScene(created.m_Handle), nullptr);
    EXPECT_EQ(manager.GetScene(created.m_Handle)->GetName(), "Made");
    EXPECT_EQ(manager.GetActiveScene(), manager.GetScene(created.m_Handle));
}

TEST_F(SceneManagerBindingsTest, KeepingAnObjectAcrossLoadsAsksTheSceneManager)
{
    using KeepCall = void(ScriptingBackendNativeObjectPtrOpaque*);
    auto keep = InternalCall<KeepCall>("OxlenEngine.Object::DontDestroyOnLoad");
    Transform* root = MakePlaced("Root");
    EXPECT_EQ(RunScript([&] { keep(WrapperOf(root->GetGameObjectPtr())); }),
              "System.InvalidOperationException: Object.DontDestroyOnLoad" + kUnavailableTail);
    Install();
    EXPECT_EQ(RunScript([&] { keep(WrapperOf(root)); }), "");
    EXPECT_EQ(scenes.kept, std::vector<Object*>{root});

    RuntimeSceneManager* runtime = GetSceneManagerPtr();
    ASSERT_NE(runtime, nullptr);
    SetISceneManager(runtime);
    Transform* child = MakePlaced("Child", root);
    EXPECT_EQ(RunScript([&] { keep(WrapperOf(child->GetGameObjectPtr())); }), "");
    EXPECT_NE(child->GetScene(), &runtime->GetDontDestroyOnLoadScene()) << "only roots are kept";
    EXPECT_EQ(RunScript([&] { keep(WrapperOf(root)); }), "");
    EXPECT_EQ(root->GetScene(), &runtime->GetDontDestroyOnLoadScene());
}
