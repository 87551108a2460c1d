// Collections of unused assets without managed references: what goes, what every kind of root
// keeps, the managed hosts' notice before deletion, the count check, the console lines, the
// scene managers, the helpers, and hostile reference graphs.
#include <dirent.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/RegisterOxlenClass.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Misc/AssetReference.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Tests/AssetGarbageCollectorTestSupport.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
constexpr Object::HideFlags kGCTestDontUnload = Object::HideFlags(0x20);

class GarbageCollectSharedAssetsTest : public AssetGarbageCollectorTest
{
public:
    GCTestAsset* MakeAsset() { return Make<GCTestAsset>(); }
};

TEST_F(GarbageCollectSharedAssetsTest, AnUnreferencedRunTimeObjectGoesUnlessTheCollectionKeepsRunTimeObjects)
{
    const int32_t first = MakeAsset()->GetInstanceID();
    Collect(false, true);
    EXPECT_TRUE(IsAlive(first));
    Collect(false, false);
    EXPECT_FALSE(IsAlive(first));
}

TEST_F(GarbageCollectSharedAssetsTest, WithoutTheManagedRuntimeAManagedScanCollectsAsWithoutOne)
{
    GCTestAsset* kept = MakeAsset();
    kept->SetHideFlags(kGCTestDontUnload);
    const int32_t loose = MakeAsset()->GetInstanceID();
    Collect(true, false);
    EXPECT_TRUE(IsAlive(kept->GetInstanceID()));
    EXPECT_FALSE(IsAlive(loose));
}

TEST_F(GarbageCollectSharedAssetsTest, HideFlagKeepsTheObjectAndWhatItRefersTo)
{
    GCTestAsset* kept = MakeAsset();
    GCTestAsset* referenced = MakeAsset();
    GCTestAsset* further = MakeAsset();
    const int32_t loose = MakeAsset()->GetInstanceID();
    kept->SetHideFlags(kGCTestDontUnload);
    kept->m_References.push_back(PPtr<Object>(referenced));
    referenced->m_References.push_back(PPtr<Object>(further));
    for (int round = 0; round < 2; ++round)
    {
        Collect();
        EXPECT_TRUE(IsAlive(kept->GetInstanceID()));
        EXPECT_TRUE(IsAlive(referenced->GetInstanceID()));
        EXPECT_TRUE(IsAlive(further->GetInstanceID()));
    }
    EXPECT_FALSE(IsAlive(loose));
}

TEST_F(GarbageCollectSharedAssetsTest, SceneObjectsStayAndKeepTheAssetsTheyReferTo)
{
    GameObject* hero = MakeGameObject("Hero", true);
    GCTestHolder* holder = Make<GCTestHolder>();
    hero->AddComponentInternal(holder);
    GCTestAsset* asset = MakeAsset();
    holder->m_Reference = asset;
    const int32_t loose = MakeAsset()->GetInstanceID();
    Collect();
    EXPECT_TRUE(IsAlive(hero->GetInstanceID()));
    EXPECT_TRUE(IsAlive(holder->GetInstanceID()));
    EXPECT_TRUE(IsAlive(asset->GetInstanceID()));
    EXPECT_FALSE(IsAlive(loose));

    const int32_t assetID = asset->GetInstanceID();
    holder->m_Reference = PPtr<Object>();
    Collect();
    EXPECT_FALSE(IsAlive(assetID));
    EXPECT_TRUE(IsAlive(hero->GetInstanceID()));
}

TEST_F(GarbageCollectSharedAssetsTest, AnExclusionKeepsTheObjectUntilItIsRemoved)
{
    const int32_t asset = MakeAsset()->GetInstanceID();
    AddGarbageCollectSharedAssetsExclusion(asset);
    Collect();
    EXPECT_TRUE(IsAlive(asset));
    RemoveGarbageCollectSharedAssetsExclusion(asset);
    RemoveGarbageCollectSharedAssetsExclusion(asset);
    Collect();
    EXPECT_FALSE(IsAlive(asset));
}

TEST_F(GarbageCollectSharedAssetsTest, AnAssetReferenceKeepsItsAssetWhileAnyHandleHoldsIt)
{
    const int32_t asset = MakeAsset()->GetInstanceID();
    {
        AssetReference held{PPtr<Object>(asset)};
        {
            const AssetReference copy = held;
            Collect();
            EXPECT_TRUE(IsAlive(asset));
        }
        Collect();
        EXPECT_TRUE(IsAlive(asset));
    }
    Collect();
    EXPECT_FALSE(IsAlive(asset));
}

TEST_F(GarbageCollectSharedAssetsTest, MarkCallbacksAndDependencyCallbacksKeepObjects)
{
    static int32_t s_ByID;
    static int32_t s_ByMarking;
    s_ByID = MakeAsset()->GetInstanceID();
    s_ByMarking = MakeAsset()->GetInstanceID();
    const int32_t loose = MakeAsset()->GetInstanceID();
    auto appendID = [](dynamic_array<int32_t, 0>& ids) { ids.push_back(s_ByID); };
    auto mark = [](GarbageCollectorThreadState& state) { MarkInstanceIDAsRoot(s_ByMarking, state); };
    GetGCSharedAssetsMarkCallbackArray().Register(+appendID);
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(+mark);
    Collect();
    GetGCSharedAssetsMarkCallbackArray().Unregister(+appendID);
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(+mark);
    EXPECT_TRUE(IsAlive(s_ByID));
    EXPECT_TRUE(IsAlive(s_ByMarking));
    EXPECT_FALSE(IsAlive(loose));
}

class GCTestBundles final : public IAssetBundle
{
public:
    const char* GetAssetBundleRootPath() const override { return "archive:/"; }
    bool IsTypeAssetBundle(const Oxlen::Type* type) const override { return type == TypeOf<GCTestBundle>(); }
    void CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int32_t, 0>& ids) override
    {
        ids.push_back(preloaded);
    }
    int32_t preloaded = 0;
};

TEST_F(GarbageCollectSharedAssetsTest, BundlesAndWhatTheirLoadsNeedStay)
{
    GCTestBundles bundles;
    const int32_t bundle = Make<GCTestBundle>()->GetInstanceID();
    bundles.preloaded = MakeAsset()->GetInstanceID();
    SetIAssetBundle(&bundles);
    Collect();
    SetIAssetBundle(nullptr);
    EXPECT_TRUE(IsAlive(bundle));
    EXPECT_TRUE(IsAlive(bundles.preloaded));
    Collect();
    EXPECT_FALSE(IsAlive(bundle));
}

TEST_F(GarbageCollectSharedAssetsTest, ManagedHostsHearOfTheirDestructionBeforeAnythingIsDeleted)
{
    const int32_t before = MakeAsset()->GetInstanceID();
    GCTestHostAsset* first = Make<GCTestHostAsset>();
    GCTestHostAsset* second = Make<GCTestHostAsset>();
    const int32_t after = MakeAsset()->GetInstanceID();
    GCTestManagedRef::watched = {before, first->GetInstanceID(), second->GetInstanceID(), after};
    const int32_t firstID = first->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();
    Collect();
    ASSERT_EQ(GCTestManagedRef::calls.size(), 2u);
    for (const GCTestManagedRef::Call& call : GCTestManagedRef::calls)
        EXPECT_EQ(call.aliveWatched, 4u);
    EXPECT_TRUE((GCTestManagedRef::calls[0].host == firstID && GCTestManagedRef::calls[1].host == secondID) ||
                (GCTestManagedRef::calls[0].host == secondID && GCTestManagedRef::calls[1].host == firstID));
    for (int32_t id : GCTestManagedRef::watched)
        EXPECT_FALSE(IsAlive(id));
}

TEST_F(GarbageCollectSharedAssetsTest, CyclesAndDanglingReferencesNeitherHangNorKeep)
{
    GCTestAsset* a = MakeAsset();
    GCTestAsset* b = MakeAsset();
    GCTestAsset* destroyed = MakeAsset();
    const int32_t destroyedID = destroyed->GetInstanceID();
    DestroySingleObject(destroyed);
    a->m_References.push_back(PPtr<Object>(b));
    a->m_References.push_back(PPtr<Object>(a));
    b->m_References.push_back(PPtr<Object>(a));
    b->m_References.push_back(PPtr<Object>(destroyedID));
    b->m_References.push_back(PPtr<Object>(0x7FFFFFF0));
    b->m_References.push_back(PPtr<Object>(-12345));
    b->SetHideFlags(kGCTestDontUnload);
    Collect();
    EXPECT_TRUE(IsAlive(a->GetInstanceID()));
    EXPECT_TRUE(IsAlive(b->GetInstanceID()));

    b->SetHideFlags(Object::HideFlags(0));
    const int32_t aID = a->GetInstanceID();
    const int32_t bID = b->GetInstanceID();
    Collect();
    EXPECT_FALSE(IsAlive(aID));
    EXPECT_FALSE(IsAlive(bID));
}

TEST_F(GarbageCollectSharedAssetsTest, ConsoleLinesCountTheUnloadedAndTheRemainingObjects)
{
    MakeAsset();
    MakeAsset();
    MakeAsset()->SetHideFlags(kGCTestDontUnload);
    const std::vector<std::string> lines = Collect();
    ASSERT_EQ(lines.size(), 2u);
    const std::string remaining = std::to_string(BaseClassesTest::RegisteredCount());
    EXPECT_EQ(lines[0].rfind("Unloading 2 unused Assets / (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("). Loaded Objects now: " + remaining + ".\nMemory consumption went from "),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("Total: ", 0), 0u) << lines[1];
    size_t position = 0;
    for (const char* part : {" ms (FindLiveObjects: ", " ms CreateObjectMapping: ", " ms MarkObjects: ",
                             " ms  DeleteObjects: ", " ms)\n\n"})
    {
        position = lines[1].find(part, position);
        ASSERT_NE(position, std::string::npos) << part << " in " << lines[1];
    }
}

TEST_F(GarbageCollectSharedAssetsTest, ObjectsMadeWhileCollectingAreReportedOnceAndTheRestIsStillDeleted)
{
    static GarbageCollectSharedAssetsTest* s_Test;
    s_Test = this;
    const int32_t loose = MakeAsset()->GetInstanceID();
    auto load = [](GarbageCollectorThreadState&) { s_Test->MakeAsset(); };
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(+load);
    {
        LogCapture log;
        log.Expect(
            LogType_Error,
            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
        GarbageCollectSharedAssets(false, false);
        EXPECT_EQ(log.Count(LogType_Error), 1u);
    }
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(+load);
    EXPECT_FALSE(IsAlive(loose));
}

TEST_F(GarbageCollectSharedAssetsTest, TheUnloadOperationCollectsWhenItIntegrates)
{
    const int32_t asset = MakeAsset()->GetInstanceID();
    UnloadUnusedAssetsOperation* operation =
        OXLEN_NEW(UnloadUnusedAssetsOperation, kMemDefault)(kMemDefault, false, false);
    {
        LogCapture log;
        operation->IntegrateMainThread();
    }
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    EXPECT_FALSE(IsAlive(asset));
}

TEST(AssetGarbageCollectorHelpers, OneFewerThanTheLargerOfTheProcessorsAndTwo)
{
    const int cases[][2] = {{1, 1}, {2, 1}, {3, 2}, {8, 7}};
    for (const auto& row : cases)
        EXPECT_EQ(CalculateAssetGarbageCollectorHelperCount(row[0]), row[1]) << row[0];
}

int CountThreadsNamed(const std::string& prefix)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        count += name.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    closedir(tasks);
    return count;
}

TEST_F(GarbageCollectSharedAssetsTest, HelperThreadsWaitBetweenCollections)
{
    Collect();
    // The system keeps 15 characters of a thread's name.
    EXPECT_EQ(CountThreadsNamed(std::string("AssetGarbageCollectorHelper").substr(0, 15)),
              CalculateAssetGarbageCollectorHelperCount(systeminfo::GetProcessorCount()));
}

class GCTestRenderSettings : public LevelGameManager
{
    OXLEN_DECLARE_OBJECT(GCTestRenderSettings, LevelGameManager)
public:
    GCTestRenderSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
};
} // namespace

OXLEN_IMPLEMENT_OBJECT_AS(GCTestRenderSettings, "RenderSettings", "", 91506);

namespace
{
class GarbageCollectSceneManagersTest : public AssetGarbageCollectorTest
{
protected:
    void RegisterTestClasses() override
    {
        AssetGarbageCollectorTest::RegisterTestClasses();
        RegisterOxlenClass<GCTestRenderSettings>("Test");
    }
};

TEST_F(GarbageCollectSceneManagersTest, ListedScenesKeepTheirManagers)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    OxlenScene* listed = scenes.CreateScene(CreateSceneParameters{0});
    OxlenScene* removed = scenes.CreateScene(CreateSceneParameters{0});
    listed->CreateLevelGameManagers();
    removed->CreateLevelGameManagers();
    const int32_t kept = listed->GetLevelGameManagerID(OxlenScene::kFirstLevelGameManagerSlot + 1);
    const int32_t gone = removed->GetLevelGameManagerID(OxlenScene::kFirstLevelGameManagerSlot + 1);
    ASSERT_NE(kept, 0);
    ASSERT_NE(gone, 0);
    // A scene leaves its managers to whoever unloads it.
    EXPECT_TRUE(scenes.RemoveAndDeleteScene(removed));
    Collect();
    EXPECT_TRUE(IsAlive(kept));
    EXPECT_FALSE(IsAlive(gone));
    listed->UnloadLevelGameManagers();
    EXPECT_TRUE(scenes.RemoveAndDeleteScene(listed));
}
} // namespace
