// Scene scripting as a script sees it, through the stand-in's internal calls, on the runtime scene
// manager and the build settings themselves: the DontDestroyOnLoad scene, the scene list's indices,
// new scenes' names, the unload veto and the build list's lookups.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Export/SceneManager/SceneServices.h"
#include "Runtime/Export/Tests/ExportTestSupport.h"
#include "Runtime/Export/Tests/SceneTestSupport.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// An internal call of a class of the scene-management namespace.
template <typename Function>
Function* SceneCall(const char* className, const char* member)
{
    return InternalCall<Function>((std::string("OxlenEngine.SceneManagement.") + className + "::" + member).c_str());
}

std::string TextOrNull(ScriptingBackendNativeStringPtrOpaque* string)
{
    return string != nullptr ? scripting_cpp_string_for(ScriptingStringPtr(string)).c_str() : "(null)";
}

// Refuses every unload of the scene named "Kept".
bool KeepTheKeptScene(OxlenScene* scene, core::string& message, void*)
{
    if (scene == nullptr || scene->GetName() != "Kept")
        return true;
    message = "The scene 'Kept' belongs to its content file";
    return false;
}

class SceneScriptingTest : public ExportBindingsTest
{
protected:
    void SetUp() override
    {
        ExportBindingsTest::SetUp();
        settings = Make<BuildSettings>();
        settings->scenes.push_back("Assets/Scenes/Main.oxlen");
        settings->scenes.push_back("Assets/Scenes/Level.oxlen");
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    void TearDown() override
    {
        RuntimeSceneManager::UnregisterCanUnloadSceneCallback(nullptr, nullptr);
        ExportBindingsTest::TearDown();
    }

    // A scene made as a script makes one; handle 0 when the script raised.
    SceneHandle Create(const char* name)
    {
        SceneHandle scene{};
        EXPECT_EQ(RunScript(
                      [&] {
                          SceneCall<SceneCreateCall>("SceneManager", "CreateScene_Injected")(ManagedString(name), {0},
                                                                                             scene);
                      }),
                  "");
        return scene;
    }
    static int SceneCount(const char* member)
    {
        int count = -1;
        EXPECT_EQ(RunScript([&] { count = SceneCall<SceneCountCall>("SceneManager", member)(); }), "");
        return count;
    }

    BuildSettings* settings = nullptr;
};

TEST_F(SceneScriptingTest, TheDontDestroyOnLoadSceneIsAValidLoadedSceneThatIsNeverActive)
{
    const int keep = GetSceneManager().GetDontDestroyOnLoadScene().GetHandle();
    bool valid = false;
    bool loaded = false;
    bool canActivate = true;
    std::string path, name;
    int buildIndex = 0;
    int state = 0;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      valid = SceneCall<SceneHandleQuery>("Scene", "IsValidInternal")(keep);
                      loaded = SceneCall<SceneHandleQuery>("Scene", "GetIsLoadedInternal")(keep);
                      path = TextOrNull(SceneCall<SceneHandleString>("Scene", "GetPathInternal")(keep));
                      name = TextOrNull(SceneCall<SceneHandleString>("Scene", "GetNameInternal")(keep));
                      buildIndex = SceneCall<SceneHandleNumber>("Scene", "GetBuildIndexInternal")(keep);
                      state = SceneCall<SceneHandleNumber>("Scene", "GetLoadingStateInternal")(keep);
                      canActivate =
                          SceneCall<SceneSetActiveCall>("SceneManager", "CanSetAsActiveScene_Injected")({keep});
                  }),
              "");
    EXPECT_TRUE(valid);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(path, "DontDestroyOnLoad");
    EXPECT_EQ(name, "DontDestroyOnLoad");
    EXPECT_EQ(buildIndex, -1);
    EXPECT_EQ(state, 2);
    EXPECT_FALSE(canActivate);
    EXPECT_EQ(RunScript([&] { SceneCall<SceneSetActiveCall>("SceneManager", "SetActiveScene_Injected")({keep}); }),
              "System.ArgumentException: SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene "
              "cannot be set active.");
    EXPECT_EQ(SceneCount("get_sceneCount"), 0) << "it is in no scene list";
}

TEST_F(SceneScriptingTest, ActivationRaisesForWhatCanNeverBeActiveAndIsQuietForTheActiveScene)
{
    const SceneHandle first = Create("First");
    const SceneHandle second = Create("Second");
    const int loading = GetSceneManager().BeginLoadingScene("Assets/Scenes/Level.oxlen")->GetHandle();
    auto activate = SceneCall<SceneSetActiveCall>("SceneManager", "SetActiveScene_Injected");
    struct Case
    {
        int handle;
        const char* raised;
        bool activated; // when nothing is raised
    };
    const Case cases[] = {
        {first.m_Handle, "", true},
        {first.m_Handle, "", false},
        {loading,
         "System.ArgumentException: SceneManager.SetActiveScene failed; scene 'Level' is not loaded and therefore "
         "cannot be set active",
         false},
        {12345, "System.ArgumentException: SceneManager.SetActiveScene failed; invalid scene", false},
        {second.m_Handle, "", true},
    };
    for (const Case& entry : cases)
    {
        bool activated = !entry.activated;
        EXPECT_EQ(RunScript([&] { activated = activate({entry.handle}); }), entry.raised);
        if (*entry.raised == '\0')
        {
            EXPECT_EQ(activated, entry.activated) << entry.handle;
        }
    }
    EXPECT_EQ(GetSceneManager().GetActiveScene()->GetHandle(), second.m_Handle);
}

TEST_F(SceneScriptingTest, TheDontDestroyOnLoadSceneTakesMovedRootsAndMergedScenes)
{
    OxlenScene& keep = GetSceneManager().GetDontDestroyOnLoadScene();
    const SceneHandle level = Create("Level");
    Transform* moved = MakePlaced("Moved");
    Transform* merged = MakePlaced("Merged");
    auto move = SceneCall<SceneMoveCall>("SceneManager", "MoveGameObjectToScene_Injected");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      move(WrapperOf(moved->GetGameObjectPtr()), {keep.GetHandle()});
                      move(WrapperOf(merged->GetGameObjectPtr()), {level.m_Handle});
                  }),
              "");
    EXPECT_EQ(moved->GetScene(), &keep);
    // The only loaded scene gives its roots away and then stays, as the last loaded scene does.
    LogCapture log;
    log.Expect(LogType_Warning, "Unloading the last loaded scene (build index: -1), is not supported.");
    EXPECT_EQ(
        RunScript([&]
                  { SceneCall<SceneMergeCall>("SceneManager", "MergeScenes_Injected")(level, {keep.GetHandle()}); }),
        "");
    EXPECT_EQ(merged->GetScene(), &keep);
    EXPECT_EQ(keep.GetRootCount(), 2);
    EXPECT_NE(GetSceneManager().GetScene(level.m_Handle), nullptr);
}

TEST_F(SceneScriptingTest, SceneIndicesCoverScenesInEveryStateAndNothingBeyond)
{
    const SceneHandle made = Create("Made");
    OxlenScene* loading = GetSceneManager().BeginLoadingScene("Assets/Scenes/Level.oxlen");
    EXPECT_EQ(SceneCount("get_sceneCount"), 2);
    EXPECT_EQ(SceneCount("get_loadedSceneCount"), 1);
    auto sceneAt = SceneCall<SceneByIndexCall>("SceneManager", "GetSceneAt_Injected");
    SceneHandle found{};
    EXPECT_EQ(RunScript([&] { sceneAt(0, found); }), "");
    EXPECT_EQ(found.m_Handle, made.m_Handle);
    EXPECT_EQ(RunScript([&] { sceneAt(1, found); }), "");
    EXPECT_EQ(found.m_Handle, loading->GetHandle());
    for (int index : {-1, 2})
    {
        EXPECT_EQ(RunScript([&] { sceneAt(index, found); }),
                  "System.IndexOutOfRangeException: Scene index \"" + std::to_string(index) + "\" is out of range.");
    }
    // A scene still loading takes roots already.
    Transform* root = MakePlaced("Early");
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      SceneCall<SceneMoveCall>("SceneManager", "MoveGameObjectToScene_Injected")(
                          WrapperOf(root->GetGameObjectPtr()), {loading->GetHandle()});
                  }),
              "");
    EXPECT_EQ(root->GetScene(), loading);
}

TEST_F(SceneScriptingTest, ANewSceneNeedsANameNoSceneHasYet)
{
    ASSERT_NE(Create("Sandbox").m_Handle, 0);
    auto create = SceneCall<SceneCreateCall>("SceneManager", "CreateScene_Injected");
    struct Case
    {
        const char* name; // null for a null string
        const char* refusal;
    };
    const Case cases[] = {
        {"", "System.ArgumentException: The input scene name cannot be empty"},
        {"SANDBOX", "System.ArgumentException: Scene with name \"SANDBOX\" already exists"},
        {nullptr, "System.ArgumentNullException: "},
    };
    for (const Case& entry : cases)
    {
        SceneHandle scene{};
        const std::string refusal =
            RunScript([&] { create(entry.name != nullptr ? ManagedString(entry.name) : nullptr, {0}, scene); });
        EXPECT_EQ(refusal.rfind(entry.refusal, 0), 0u) << refusal;
        EXPECT_EQ(scene.m_Handle, 0);
    }
    EXPECT_EQ(SceneCount("get_sceneCount"), 1);
    SceneHandle found{};
    EXPECT_EQ(RunScript(
                  [&] {
                      SceneCall<SceneByTextCall>("SceneManager", "GetSceneByName_Injected")(ManagedString("sandbox"),
                                                                                            found);
                  }),
              "");
    EXPECT_NE(found.m_Handle, 0) << "a made scene is found by its name";
}

TEST_F(SceneScriptingTest, TheUnloadVetoStopsScriptUnloadsButNotTheImmediateSceneUnload)
{
    const SceneHandle kept = Create("Kept");
    ASSERT_NE(Create("Other").m_Handle, 0);
    RuntimeSceneManager::RegisterCanUnloadSceneCallback(&KeepTheKeptScene, nullptr);
    const std::string refusal = "System.InvalidOperationException: The scene 'Kept' belongs to its content file";
    unsigned char success = 1;
    EXPECT_EQ(
        RunScript([&]
                  { SceneCall<SceneUnloadAsyncCall>("SceneManager", "UnloadSceneAsyncInternal_Injected")(kept, 0); }),
        refusal);
    auto byName = SceneCall<SceneUnloadByNameCall>("SceneManagerAPIInternal", "UnloadSceneNameIndexInternal");
    for (unsigned char immediately : {0, 1})
    {
        EXPECT_EQ(RunScript([&] { byName(ManagedString("Kept"), -1, immediately, 0, success); }), refusal);
        EXPECT_FALSE(success);
    }
    EXPECT_EQ(SceneCount("get_sceneCount"), 2);
    bool unloaded = false;
    EXPECT_EQ(
        RunScript([&]
                  { unloaded = SceneCall<SceneUnloadCall>("SceneManager", "UnloadSceneInternal_Injected")(kept, 0); }),
        "");
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(GetSceneManager().GetScene(kept.m_Handle), nullptr);
}

TEST_F(SceneScriptingTest, TheBuildListAnswersByIndexAndByPath)
{
    auto pathOf = SceneCall<SceneHandleString>("SceneUtility", "GetScenePathByBuildIndex");
    auto indexOf = SceneCall<SceneIndexOfPathCall>("SceneUtility", "GetBuildIndexByScenePath");
    std::vector<std::string> paths;
    std::vector<int> indices;
    EXPECT_EQ(RunScript(
                  [&]
                  {
                      for (int index : {1, 2, -1, -2})
                          paths.push_back(TextOrNull(pathOf(index)));
                      for (const char* path : {"Assets/Scenes/Level.oxlen", "Assets/Scenes/None.oxlen"})
                          indices.push_back(indexOf(ManagedString(path)));
                  }),
              "");
    EXPECT_EQ(paths, (std::vector<std::string>{"Assets/Scenes/Level.oxlen", "", "", ""}));
    EXPECT_EQ(indices, (std::vector<int>{1, -1}));
    SceneHandle found{-1};
    EXPECT_EQ(
        RunScript(
            [&] { SceneCall<SceneByIndexCall>("SceneManagerAPIInternal", "GetSceneByBuildIndex_Injected")(1, found); }),
        "");
    EXPECT_EQ(found.m_Handle, 0) << "a build scene that is not loaded";
}
TEST_F(SceneScriptingTest, EveryClassRefusesWorkerThreadsBeforeAnyWork)
{
    const int keep = GetSceneManager().GetDontDestroyOnLoadScene().GetHandle();
    CallFamily calls;
    calls.emplace_back("IsValidInternal",
                       [keep](NatrunObject*) { SceneCall<SceneHandleQuery>("Scene", "IsValidInternal")(keep); });
    calls.emplace_back("GetRootCountInternal",
                       [keep](NatrunObject*) { SceneCall<SceneHandleNumber>("Scene", "GetRootCountInternal")(keep); });
    calls.emplace_back("get_sceneCount",
                       [](NatrunObject*) { SceneCall<SceneCountCall>("SceneManager", "get_sceneCount")(); });
    calls.emplace_back("get_loadedSceneCount",
                       [](NatrunObject*) { SceneCall<SceneCountCall>("SceneManager", "get_loadedSceneCount")(); });
    calls.emplace_back("CreateScene_Injected",
                       [](NatrunObject*)
                       {
                           SceneHandle made{};
                           SceneCall<SceneCreateCall>("SceneManager", "CreateScene_Injected")(ManagedString("Worker"),
                                                                                              {0}, made);
                       });
    calls.emplace_back("MoveGameObjectToScene_Injected",
                       [keep](NatrunObject*) {
                           SceneCall<SceneMoveCall>("SceneManager", "MoveGameObjectToScene_Injected")(nullptr, {keep});
                       });
    calls.emplace_back("UnloadSceneNameIndexInternal",
                       [](NatrunObject*)
                       {
                           unsigned char success = 0;
                           SceneCall<SceneUnloadByNameCall>("SceneManagerAPIInternal", "UnloadSceneNameIndexInternal")(
                               ManagedString("Main"), -1, 1, 0, success);
                       });
    calls.emplace_back("GetScenePathByBuildIndex", [](NatrunObject*)
                       { SceneCall<SceneHandleString>("SceneUtility", "GetScenePathByBuildIndex")(0); });
    ExpectEachRefusedOffTheMainThread(calls, nullptr);
    EXPECT_EQ(SceneCount("get_sceneCount"), 0) << "nothing was made";
}
} // namespace
