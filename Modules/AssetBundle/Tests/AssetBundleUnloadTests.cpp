// Unloading bundles: synchronously and on the loading thread, with and without the objects taken
// from them, while asynchronous loads of them run, and at shutdown.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadAssetOperation.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleUnloadOperation.h"
#include "Modules/AssetBundle/AssetBundleUnloading.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerRecorder.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
std::string PrefabBundleText(const char* name)
{
    return TestBundleObjectText(name, {{"assets/cube.prefab", 0, 1, "2"}, {"assets/notes.txt", 1, 1, "3"}},
                                {"2", "3"}) +
           "object 2 GameObject\n  m_Component: []\n  m_Layer: 0\n  m_Name: \"Cube\"\n  m_Tag: 0\n"
           "  m_IsActive: true\n"
           "object 3 TextAsset\n  m_Name: \"notes\"\n  m_Script: \"text\"\n";
}

class AssetBundleUnloadTest : public AssetBundleTest
{
protected:
    AssetBundle* LoadPrefabBundle(const char* name = "props")
    {
        AssetBundle* bundle = LoadTestBundle(name, {{"CAB-props", PrefabBundleText(name)}});
        EXPECT_NE(bundle, nullptr);
        return bundle;
    }
    static std::vector<AssetBundle*> Listed()
    {
        dynamic_array<AssetBundle*> bundles = GetAllAssetBundles();
        return std::vector<AssetBundle*>(bundles.begin(), bundles.end());
    }
    static bool Mounted(const char* name)
    {
        return FileSystemEntry(core::string_ref(BundleFilePath(name, "CAB-props").c_str())).Exists();
    }
    // A game object of the bundle with a component added at run time.
    GameObject* LoadCubeWithRuntimeComponent(AssetBundle& bundle, int32_t& componentID)
    {
        GameObject* cube =
            dynamic_cast<GameObject*>(LoadNamedObjectFromAssetBundle(bundle, core::string("cube"), nullptr));
        EXPECT_NE(cube, nullptr);
        if (cube == nullptr)
            return nullptr;
        TestComponent* component = Make<TestComponent>();
        cube->AddComponentInternal(component);
        componentID = component->GetInstanceID();
        return cube;
    }
};

TEST_F(AssetBundleUnloadTest, UnloadingKeepsOrDestroysTheObjectsTakenFromTheBundle)
{
    for (const bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll ? "with the objects" : "without the objects");
        AssetBundle* bundle = LoadPrefabBundle();
        ASSERT_NE(bundle, nullptr);
        const int32_t bundleID = bundle->GetInstanceID();
        int32_t componentID = 0;
        GameObject* cube = LoadCubeWithRuntimeComponent(*bundle, componentID);
        ASSERT_NE(cube, nullptr);
        const int32_t cubeID = cube->GetInstanceID();
        EXPECT_TRUE(Mounted("props"));

        UnloadAssetBundle(*bundle, unloadAll, true);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        EXPECT_TRUE(Listed().empty());
        EXPECT_FALSE(Mounted("props"));
        EXPECT_FALSE(Manager().IsStreamLoaded(BundleFilePath("props", "CAB-props").c_str()));
        EXPECT_EQ(Object::IDToPointer(cubeID) != nullptr, !unloadAll);
        EXPECT_EQ(Object::IDToPointer(componentID) != nullptr, !unloadAll)
            << "a run-time component goes with its game object";
        if (!unloadAll)
        {
            EXPECT_STREQ(cube->GetName(), "Cube") << "still usable";
            // Loading the bundle again gives a copy of its own.
            AssetBundle* again = LoadPrefabBundle();
            ASSERT_NE(again, nullptr);
            Object* copy = LoadNamedObjectFromAssetBundle(*again, core::string("cube"), nullptr);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, cube);
            UnloadAssetBundle(*again, true, true);
            EXPECT_EQ(Object::IDToPointer(cubeID), cube) << "the first copy is not the bundle's any more";
            DestroySingleObject(cube);
        }
    }
}

TEST_F(AssetBundleUnloadTest, UnloadingWaitsForTheBundlesAsynchronousLoads)
{
    AssetBundle* bundle = LoadPrefabBundle();
    ASSERT_NE(bundle, nullptr);
    AssetBundleLoadAssetOperation* load =
        AssetBundleLoadAssetOperation::LoadAsset(*bundle, core::string("notes"), nullptr, false);
    LogCapture log;
    UnloadAssetBundle(*bundle, false, true);
    EXPECT_EQ(log.Texts(LogType_Warning),
              std::vector<std::string>{"AssetBundle.Unload was called while the asset bundle had an async load "
                                       "operation in progress. The main thread will wait for the async load operation "
                                       "to complete.\n"});
    EXPECT_TRUE(load->IsDone());
    Object* notes = load->GetLoadedAsset();
    ASSERT_NE(notes, nullptr);
    EXPECT_STREQ(notes->GetName(), "notes");
    EXPECT_TRUE(Listed().empty());
    load->Release();
    DestroySingleObject(notes);
}

TEST_F(AssetBundleUnloadTest, ABundleWhoseStorageIsGoneIsReported)
{
    AssetBundle* bundle = LoadPrefabBundle();
    ASSERT_NE(bundle, nullptr);
    ArchiveStorageReader* reader = bundle->m_ArchiveReader;
    bundle->m_ArchiveReader = nullptr;
    LogCapture log;
    log.Expect(LogType_Error, "Resource file has already been unloaded.");
    UnloadAllAssetBundles(true);
    EXPECT_TRUE(Listed().empty());
    EXPECT_NE(Object::IDToPointer(bundle->GetInstanceID()), nullptr);
    bundle->m_ArchiveReader = reader;
    UnloadAssetBundle(*bundle, true, true);
}

TEST_F(AssetBundleUnloadTest, AtShutdownEveryBundleUnloadsWithItsObjects)
{
    AssetBundle* first = LoadPrefabBundle("first");
    AssetBundle* second = LoadPrefabBundle("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int32_t cube = LoadNamedObjectFromAssetBundle(*first, core::string("cube"), nullptr)->GetInstanceID();
    const int32_t bundles[] = {first->GetInstanceID(), second->GetInstanceID()};
    GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Invoke();
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(Object::IDToPointer(cube), nullptr);
    for (const int32_t id : bundles)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

class AssetBundleUnloadAsyncTest : public AssetBundleUnloadTest
{
protected:
    void SetUp() override
    {
        AssetBundleUnloadTest::SetUp();
        profiling::ProfilerManager::Initialize();
    }
    void TearDown() override
    {
        AssetBundleUnloadTest::TearDown();
        profiling::ProfilerManager::Shutdown();
    }
};

TEST_F(AssetBundleUnloadAsyncTest, TheLoadingThreadUnmapsTheFilesAndTheMainThreadDestroys)
{
    const char* kMarkers[] = {"AssetBundle.UnloadAsync.Perform", "AssetBundle.UnloadAsync.CollectInstanceIDs",
                              "AssetBundle.UnloadAsync.UnmapStreams", "AssetBundle.UnloadAsync.Integrate"};
    profiling::ProfilerManager* profiler = profiling::GetProfilerManagerPtr();
    std::vector<profiling::ProfilerRecorder*> recorders;
    for (const char* name : kMarkers)
    {
        profiling::Marker* marker = profiler->GetMarker(name);
        ASSERT_NE(marker, nullptr) << name;
        profiling::ProfilerRecorder* recorder =
            profiler->GetOrCreateProfilerRecorder(marker, 8, profiling::ProfilerRecorder::kSumAllSamplesInFrame);
        recorder->CollectFromAllThreads();
        recorder->Start();
        recorders.push_back(recorder);
    }

    for (const bool unloadAll : {false, true})
    {
        SCOPED_TRACE(unloadAll ? "with the objects" : "without the objects");
        AssetBundle* bundle = LoadPrefabBundle();
        ASSERT_NE(bundle, nullptr);
        const int32_t bundleID = bundle->GetInstanceID();
        int32_t componentID = 0;
        GameObject* cube = LoadCubeWithRuntimeComponent(*bundle, componentID);
        ASSERT_NE(cube, nullptr);
        const int32_t cubeID = cube->GetInstanceID();

        bundle->m_IsUnloaded = true;
        AssetBundleUnloadOperation* unload = AssetBundleUnloadOperation::Unload(*bundle, unloadAll);
        EXPECT_EQ(unload->GetDebugName(), "Unloading AssetBundle: props");
        EXPECT_STREQ(unload->GetAssetBundleAbsolutePathPrefix().c_str(), "archive:/props/");
        EXPECT_FALSE(unload->CanPerformWhileObjectsLoading());
        EXPECT_NE(Object::IDToPointer(bundleID), nullptr) << "until the main thread integrates it";
        unload->WaitForCompletion();
        EXPECT_TRUE(unload->IsDone());
        EXPECT_FLOAT_EQ(unload->GetProgress(), 1.0f);
        EXPECT_EQ(Object::IDToPointer(bundleID), nullptr);
        EXPECT_TRUE(Listed().empty());
        EXPECT_FALSE(Mounted("props"));
        EXPECT_FALSE(Manager().IsStreamLoaded(BundleFilePath("props", "CAB-props").c_str()));
        EXPECT_EQ(Object::IDToPointer(cubeID) != nullptr, !unloadAll);
        EXPECT_EQ(Object::IDToPointer(componentID) != nullptr, !unloadAll);
        unload->Release();
        if (!unloadAll)
            DestroySingleObject(cube);
    }
    profiler->StartNewFrame();
    for (size_t i = 0; i < recorders.size(); ++i)
    {
        ASSERT_EQ(recorders[i]->GetCount(), 1u) << kMarkers[i];
        EXPECT_EQ(recorders[i]->GetSample(0).count, 2) << kMarkers[i] << ": once per unload";
        profiler->DisposeProfilerRecorder(recorders[i]);
    }
}
} // namespace
