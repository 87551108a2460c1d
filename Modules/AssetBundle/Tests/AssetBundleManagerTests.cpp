// The registry of loaded bundles: name and file keys, scenes, the preload closure across bundles,
// removal and its refusal while a bundle's asynchronous loads run, and the module's interface.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadAssetOperation.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class AssetBundleManagerTest : public AssetBundleTest
{
protected:
    void TearDown() override
    {
        for (const auto& [bundle, path] : m_Registered)
            GetAssetBundleManager().RemoveAssetBundleAtPath(bundle, path.c_str());
        AssetBundleTest::TearDown();
    }

    // A bundle in memory only, registered at the path, its container's entries mapping to ids.
    AssetBundle* Register(const char* name, const char* path, std::vector<std::pair<std::string, int32_t>> entries = {},
                          bool streamedScenes = false)
    {
        AssetBundle* bundle = Make<AssetBundle>();
        bundle->SetName(name);
        bundle->m_AssetBundleName = name;
        bundle->m_IsStreamedSceneAssetBundle = streamedScenes;
        bundle->m_PathFlags = 0;
        bundle->m_ExplicitDataLayout = true;
        for (const auto& [entryPath, id] : entries)
            bundle->m_Container.emplace(entryPath.c_str(), AssetBundle::AssetInfo{0, 0, PPtr<Object>(id)});
        bundle->BuildLookupAndNameContainerFromPathContainer();
        GetAssetBundleManager().RegisterAssetBundleAtPath(bundle, path);
        m_Registered.emplace_back(bundle, path);
        return bundle;
    }
    // Gives the entry of `id` the preload objects, appended to the bundle's table.
    static void SetPreload(AssetBundle& bundle, int32_t id, std::vector<int32_t> preload)
    {
        for (auto& entry : bundle.m_Container)
        {
            if (entry.second.asset.GetInstanceID() != id)
                continue;
            entry.second.preloadIndex = int32_t(bundle.m_PreloadTable.size());
            entry.second.preloadSize = int32_t(preload.size());
        }
        for (const int32_t preloadID : preload)
            bundle.m_PreloadTable.push_back(PPtr<Object>(preloadID));
        bundle.BuildLookupAndNameContainerFromPathContainer();
    }
    static std::vector<AssetBundle*> Listed()
    {
        dynamic_array<AssetBundle*> bundles(kMemTempAlloc);
        GetAssetBundleManager().GetAllLoadedAssetBundles(bundles);
        return std::vector<AssetBundle*>(bundles.begin(), bundles.end());
    }
    static std::vector<int32_t> Closure(const AssetBundle* start, std::vector<const char*> dependencies,
                                        std::vector<int32_t> ids)
    {
        dynamic_array<ConstantString> names(kMemTempAlloc);
        for (const char* name : dependencies)
        {
            names.emplace_back();
            names.back() = name;
        }
        dynamic_array<int32_t> list(kMemTempAlloc);
        list.assign_range(ids.begin(), ids.end());
        GetAssetBundleManager().CollectPreloadDataDependencies(start, names, list, false);
        return std::vector<int32_t>(list.begin(), list.end());
    }

    std::vector<std::pair<AssetBundle*, std::string>> m_Registered;
};

TEST_F(AssetBundleManagerTest, BundlesAreFoundByNameAndFileKeyAndListedOnce)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* props = Register("props", "archive:/props/CAB-Props.assets");
    AssetBundle* base = Register("base", "archive:/base/CAB-base");
    EXPECT_EQ(manager.FindAssetBundleByName("props"), props);
    EXPECT_EQ(manager.FindAssetBundleByName("cab-props"), props) << "the file key is lower case, without extension";
    EXPECT_EQ(manager.FindAssetBundleByName("CAB-Props"), nullptr);
    EXPECT_EQ(manager.FindAssetBundleByName("cab-base"), base);
    EXPECT_EQ(Listed(), (std::vector<AssetBundle*>{base, props})) << "in name order, each once";

    EXPECT_EQ(manager.UnloadAssetBundleAtPath(props, "archive:/props/CAB-Props.assets"),
              AssetBundleUnloadResult::Success);
    EXPECT_EQ(manager.FindAssetBundleByName("props"), nullptr);
    EXPECT_EQ(manager.FindAssetBundleByName("cab-props"), nullptr);
    EXPECT_EQ(Listed(), std::vector<AssetBundle*>{base});
    EXPECT_EQ(manager.UnloadAssetBundle(nullptr), AssetBundleUnloadResult::BundleIsNull);
}

TEST_F(AssetBundleManagerTest, RemovingABundleLeavesTheKeysALaterBundleOwns)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* first = Register("shared", "archive:/one/CAB-same");
    AssetBundle* second = Register("shared", "archive:/two/CAB-same");
    EXPECT_EQ(manager.FindAssetBundleByName("shared"), second) << "the later registration wins the key";
    EXPECT_EQ(manager.UnloadAssetBundleAtPath(first, "archive:/one/CAB-same"), AssetBundleUnloadResult::Success);
    EXPECT_EQ(manager.FindAssetBundleByName("shared"), second);
    EXPECT_EQ(manager.FindAssetBundleByName("cab-same"), second);
    EXPECT_EQ(Listed(), std::vector<AssetBundle*>{second});
}

TEST_F(AssetBundleManagerTest, ScenesAreFoundByPathAndExactNameAndKeptByTheFirstBundle)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* scenes = Register("scenes", "archive:/scenes/CAB-scenes",
                                   {{"Assets/Scenes/Level1.oxlen", 0}, {"Assets/Scenes/Menu.oxlen", 0}}, true);
    LogCapture log;
    AssetBundle* other = Register("more", "archive:/more/CAB-more",
                                  {{"Assets/Scenes/Level1.oxlen", 0}, {"Assets/Scenes/Extra.oxlen", 0}}, true);
    EXPECT_EQ(log.Texts(LogType_Warning),
              std::vector<std::string>{"Scene 'Assets/Scenes/Level1.oxlen' from AssetBundle 'more' is already "
                                       "registered with another AssetBundle 'scenes'.\n"});
    EXPECT_TRUE(Listed().empty()) << "scene bundles have no names";
    EXPECT_EQ(manager.FindAssetBundleByName("scenes"), nullptr);

    struct Case
    {
        const char* query;
        AssetBundle* bundle;
        const char* scenePath;
    };
    const Case cases[] = {
        {"Level1", scenes, "Assets/Scenes/Level1.oxlen"},
        {"level1", nullptr, ""},
        {"Assets/Scenes/Level1.oxlen", scenes, "Assets/Scenes/Level1.oxlen"},
        {"Extra", other, "Assets/Scenes/Extra.oxlen"},
        {"Assets/Scenes/Menu.oxlen", scenes, "Assets/Scenes/Menu.oxlen"},
        {"Assets/Scenes/Missing.oxlen", nullptr, ""},
    };
    manager.GetLock().ReadLock();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        AssetBundle* found = nullptr;
        core::string scenePath;
        manager.GetAssetBundleAndScenePathBySceneName(core::string(c.query), found, scenePath);
        EXPECT_EQ(found, c.bundle);
        EXPECT_STREQ(scenePath.c_str(), c.scenePath);
    }
    manager.GetLock().ReadUnlock();

    EXPECT_EQ(manager.UnloadAssetBundleAtPath(scenes, "archive:/scenes/CAB-scenes"), AssetBundleUnloadResult::Success);
    AssetBundle* found = nullptr;
    core::string scenePath;
    manager.GetAssetBundleAndScenePathBySceneName(core::string("Assets/Scenes/Level1.oxlen"), found, scenePath);
    EXPECT_EQ(found, nullptr) << "the other bundle never held the scene";
    manager.GetAssetBundleAndScenePathBySceneName(core::string("Extra"), found, scenePath);
    EXPECT_EQ(found, other);
}

TEST_F(AssetBundleManagerTest, ThePreloadClosureFollowsDependenciesOnceAndSkipsLoadedObjects)
{
    const int32_t loaded = Make<AssetBundle>()->GetInstanceID();
    AssetBundle* props = Register("props", "archive:/props/CAB-props", {{"a", 10}, {"b", 12}, {"c", loaded}});
    AssetBundle* base = Register("base", "archive:/base/CAB-base", {{"x", 11}, {"y", 13}});
    SetPreload(*props, 10, {11, 12});
    SetPreload(*props, loaded, {99});
    SetPreload(*base, 11, {13});
    SetPreload(*base, 13, {10, 14});
    props->m_Dependencies.resize_initialized(1);
    props->m_Dependencies[0] = "base";

    EXPECT_EQ(Closure(props, {"base"}, {10}), (std::vector<int32_t>{10, 11, 12, 13, 14})) << "a cycle ends";
    EXPECT_EQ(Closure(props, {}, {10}), (std::vector<int32_t>{10, 11, 12, 13, 14}))
        << "what the bundle's entries need is searched in its own dependencies";
    EXPECT_EQ(Closure(props, {}, {11}), std::vector<int32_t>{11}) << "without the dependency";
    EXPECT_EQ(Closure(nullptr, {"base", "props"}, {11}), (std::vector<int32_t>{10, 11, 13, 14}))
        << "base's entries search base alone";
    EXPECT_EQ(Closure(props, {"base"}, {loaded}), std::vector<int32_t>{loaded}) << "a loaded object is not expanded";
    EXPECT_EQ(Closure(props, {"base"}, {}), std::vector<int32_t>{});
    EXPECT_EQ(Closure(props, {"missing"}, {77}), std::vector<int32_t>{77});

    dynamic_array<int32_t> byName(kMemTempAlloc);
    byName.push_back(10);
    ConstantString name;
    name = "props";
    GetAssetBundleManager().CollectPreloadDataDependencies(name, byName, false);
    EXPECT_EQ(std::vector<int32_t>(byName.begin(), byName.end()), (std::vector<int32_t>{10, 11, 12, 13, 14}));

    LogCapture log;
    log.Expect(LogType_Error, "AssetBundle 'gone' was already unloaded.");
    dynamic_array<int32_t> unknown(kMemTempAlloc);
    unknown.push_back(12);
    unknown.push_back(10);
    name = "gone";
    GetAssetBundleManager().CollectPreloadDataDependencies(name, unknown, false);
    EXPECT_EQ(std::vector<int32_t>(unknown.begin(), unknown.end()), (std::vector<int32_t>{12, 10})) << "unchanged";
}

TEST_F(AssetBundleManagerTest, RegisteringAndRemovingFromManyThreadsKeepsTheTablesWhole)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<AssetBundle*> bundles;
    for (int i = 0; i < kThreads; ++i)
    {
        AssetBundle* bundle = Make<AssetBundle>();
        bundle->m_AssetBundleName = ("bundle" + std::to_string(i)).c_str();
        bundles.push_back(bundle);
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                const std::string path = "archive:/b" + std::to_string(i) + "/CAB-" + std::to_string(i);
                for (int round = 0; round < kRounds; ++round)
                {
                    GetAssetBundleManager().RegisterAssetBundleAtPath(bundles[size_t(i)], path.c_str());
                    dynamic_array<AssetBundle*> listed(kMemTempAlloc);
                    GetAssetBundleManager().GetAllLoadedAssetBundles(listed);
                    GetAssetBundleManager().UnloadAssetBundleAtPath(bundles[size_t(i)], path.c_str());
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(Listed().empty());
}

TEST_F(AssetBundleManagerTest, ABundleWithAnUnfinishedLoadStaysRegisteredUntilTheLoadIsDone)
{
    const std::string text = TestBundleObjectText("props", {{"assets/notes.txt", 0, 1, "2"}}, {"2"}) +
                             "object 2 TextAsset\n  m_Name: \"notes\"\n  m_Script: \"text\"\n";
    AssetBundle* props = LoadTestBundle("props", {{"CAB-props", text}});
    ASSERT_NE(props, nullptr);
    AssetBundle* other = Register("other", "archive:/other/CAB-other");
    AssetBundleLoadAssetOperation* load =
        AssetBundleLoadAssetOperation::LoadAsset(*props, core::string("notes"), nullptr, false);
    AssetBundleManager& manager = GetAssetBundleManager();

    dynamic_array<int32_t> roots(kMemTempAlloc);
    manager.CollectPreloadObjectsFromAssetBundleLoadAssetOperations(roots);
    EXPECT_EQ(std::vector<int32_t>(roots.begin(), roots.end()),
              std::vector<int32_t>{BundleObjectID("props", "CAB-props", 2)});
    EXPECT_EQ(manager.UnloadAssetBundle(props), AssetBundleUnloadResult::AsyncLoadInProgress);
    EXPECT_EQ(manager.FindAssetBundleByName("props"), props);
    EXPECT_EQ(manager.UnloadAssetBundleAtPath(other, "archive:/other/CAB-other"), AssetBundleUnloadResult::Success);

    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(load->IsDone());
    EXPECT_NE(load->GetLoadedAsset(), nullptr);
    EXPECT_EQ(manager.UnloadAssetBundle(props), AssetBundleUnloadResult::Success);
    EXPECT_EQ(manager.UnloadAssetBundle(props), AssetBundleUnloadResult::Success) << "nothing left to remove";
    GetAssetBundleManager().RegisterAssetBundle(props);
    load->Release();
    roots.clear();
    manager.CollectPreloadObjectsFromAssetBundleLoadAssetOperations(roots);
    EXPECT_TRUE(roots.empty()) << "a released load is forgotten";
}

TEST_F(AssetBundleManagerTest, TheInterfaceAnswersForTheModule)
{
    IAssetBundle* bundles = GetIAssetBundle();
    ASSERT_NE(bundles, nullptr);
    EXPECT_STREQ(bundles->GetAssetBundleRootPath(), "archive:/");
    EXPECT_TRUE(bundles->IsTypeAssetBundle(TypeOf<AssetBundle>()));
    EXPECT_FALSE(bundles->IsTypeAssetBundle(TypeOf<NamedObject>()));

    const std::string text = TestBundleObjectText(
        "scenes", {{"Assets/Scenes/Level1.oxlen", 0, 2, "0"}, {"Assets/Scenes/Menu.oxlen", 2, 0, "0"}}, {"0:0", "0:0"},
        {}, true);
    AssetBundle* scenes = LoadTestBundle("scenes", {{"CAB-scenes", text}});
    ASSERT_NE(scenes, nullptr);
    struct Case
    {
        const char* query;
        bool found;
        const char* sceneFile;
    };
    const Case cases[] = {
        {"Level1", true, "archive:/scenes/BuildPlayer-Level1"},
        {"Assets/Scenes/Menu.oxlen", true, "archive:/scenes/BuildPlayer-Menu"},
        {"Assets/Scenes/Menu.OXLEN", false, ""},
        {"Nothing", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.query);
        core::string scenePath, sceneFile, sharedAssets;
        EXPECT_EQ(bundles->GetAssetBundleScenePaths(core::string(c.query), scenePath, sceneFile, sharedAssets),
                  c.found);
        EXPECT_STREQ(sceneFile.c_str(), c.sceneFile);
        if (c.found)
            EXPECT_EQ(std::string(sharedAssets.c_str()), std::string(c.sceneFile) + ".sharedAssets");
    }
    scenes->m_SceneHashes.insert(core::string("Assets/Scenes/Level1.oxlen"), core::string("5f3a"));
    core::string scenePath, sceneFile, sharedAssets;
    EXPECT_TRUE(bundles->GetAssetBundleScenePaths(core::string("Level1"), scenePath, sceneFile, sharedAssets));
    EXPECT_STREQ(sceneFile.c_str(), "archive:/scenes/5f3a") << "the hashed name";

    dynamic_array<int32_t> ids(kMemTempAlloc);
    EXPECT_TRUE(bundles->CollectPreloadObjectsForScenePath(scenes, core::string("Assets/Scenes/Level1.oxlen"), ids));
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_FALSE(bundles->CollectPreloadObjectsForScenePath(scenes, core::string("Assets/Scenes/Other.oxlen"), ids));
    EXPECT_FALSE(bundles->CollectPreloadObjectsForScenePath(Make<TestNamedAsset>(), core::string("x"), ids));
}
} // namespace
