// The content-file front end over a back end that the tests play: ids, dependency checks, unload
// rules, budgets, time-sliced integration, content scenes, waits and what the asset collector keeps.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/ContentLoad/ContentLoadModule.h"
#include "Modules/ContentLoad/Tests/ContentLoadTestSupport.h"
#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/Tests/AssetGarbageCollectorTestSupport.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingExceptionPtr.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/DiagnosticSwitches.h"

namespace
{
class ContentLoadFrontendTest : public AssetGarbageCollectorTest
{
protected:
    void SetUp() override
    {
        AssetGarbageCollectorTest::SetUp();
        // Refusals are managed exceptions.
        ASSERT_TRUE(EnsureNatrunRunning());
        StartRecordingContentLoadSystem();
    }
    void TearDown() override
    {
        StopRecordingContentLoadSystem();
        AssetGarbageCollectorTest::TearDown();
    }

    // Budgets are never spent unless a test moves the clock.
    ManualLoadingClock clock;

    static ContentLoadFrontend& Frontend() { return *GetContentLoadFrontend(); }
    static RecordingContentLoadBackend& Backend() { return *RecordingContentLoadBackend::s_Last; }

    // A load of "path" with the dependency ids; its id, 0 with `error` set when refused.
    static ContentFileId Load(const std::vector<ContentFileId>& dependencies = {}, std::string* error = nullptr,
                              uint64_t namespaceId = 1)
    {
        ScriptingExceptionPtr exception;
        const ContentFileId id = Frontend().LoadContentFileAsync(namespaceId, core::string("Content\\file.content"),
                                                                 dependencies.data(), dependencies.size(), JobFence(),
                                                                 &exception);
        if (error != nullptr)
            *error = DescribeException(exception);
        return id;
    }
    static ContentFileId LoadScene(bool autoIntegrate, uint64_t namespaceId = 1)
    {
        ScriptingExceptionPtr exception;
        const ContentSceneParameters parameters{1, 0, autoIntegrate};
        const ContentFileId id =
            Frontend().LoadSceneAsync(namespaceId, core::string("Content/level.content"), core::string("Level"),
                                      parameters, nullptr, 0, JobFence(), &exception);
        EXPECT_FALSE(exception.IsSet());
        return id;
    }
    static ContentLoadFileContext& LastLoad() { return *Backend().loads.back(); }
    // The newest load gets `count` objects, all published, and ends.
    static void CompleteLast(size_t count, bool success, const Oxlen::Type* type = TypeOf<GCTestAsset>())
    {
        ProduceContentObjects(LastLoad(), type, count);
        PublishContentObjects(LastLoad(), 0, count);
        EndContentLoad(LastLoad(), success);
    }
    static std::string DescribeException(const ScriptingExceptionPtr& exception)
    {
        return DescribeManagedException(exception);
    }
    static std::vector<int32_t> ObjectsOf(ContentFileId id)
    {
        const dynamic_array<int32_t> ids = Frontend().ContentFile_GetObjects(id);
        return std::vector<int32_t>(ids.begin(), ids.end());
    }
};

TEST_F(ContentLoadFrontendTest, FileIdsStartAtTwoAndScenesShareTheCounter)
{
    EXPECT_EQ(Load(), 2u);
    EXPECT_EQ(Load(), 3u);
    EXPECT_EQ(LoadScene(false), 4u);
    EXPECT_EQ(Backend().loads.size(), 3u);
    EXPECT_STREQ(Backend().loads[0]->file->path.c_str(), "Content/file.content");
    EXPECT_TRUE(Frontend().ContentSceneFile_IsHandleValid(4));
    EXPECT_FALSE(Frontend().ContentSceneFile_IsHandleValid(2));
}

TEST_F(ContentLoadFrontendTest, RefusedDependencyListsCreateNothing)
{
    const ContentFileId loaded = Load();
    const struct
    {
        std::vector<ContentFileId> dependencies;
        std::string error;
    } cases[] = {
        {{0}, "System.ArgumentException: Uninitialized ContentFile dependency passed at index 0."},
        {{kContentFileIdPlaceholder, loaded, 0}, "System.ArgumentException: Uninitialized ContentFile dependency "
                                                 "passed at index 2."},
        {{loaded, 99}, "System.ArgumentException: A dependency was unavailable. ID: 99"},
        // Printed whole: a 32-bit format would show another number.
        {{(1ull << 40) + 5}, "System.ArgumentException: A dependency was unavailable. ID: 1099511627781"},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_EQ(Load(c.dependencies, &error), 0u);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(Backend().loads.size(), 1u);
    EXPECT_EQ(Frontend().ContentFile_IsHandleValid(loaded), true);
    EXPECT_EQ(Load(), loaded + 1);
}

TEST_F(ContentLoadFrontendTest, APlaceholderSlotHoldsNoFileAndAStillLoadingFileIsADependency)
{
    const ContentFileId first = Load();
    std::string error;
    const ContentFileId second = Load({kContentFileIdPlaceholder, first}, &error);
    EXPECT_EQ(error, "");
    const ContentLoadFile& file = *LastLoad().file;
    ASSERT_EQ(file.dependencies.size(), 2u);
    EXPECT_EQ(file.dependencies[0], nullptr);
    EXPECT_EQ(file.dependencies[1], Backend().loads[0]->file);
    EXPECT_EQ(Backend().loads[0]->file->dependentCount, 1);
    EXPECT_NE(second, 0u);
}

TEST_F(ContentLoadFrontendTest, AFileIsUnloadedOnlyOnceNoOtherFileDependsOnIt)
{
    const ContentFileId base = Load();
    CompleteLast(1, true);
    const ContentFileId dependent = Load({base});
    CompleteLast(1, true);
    Frontend().UpdatePreloading();

    ScriptingExceptionPtr exception;
    const JobFence refused = Frontend().ContentFile_UnloadAsync(base, &exception);
    EXPECT_EQ(DescribeException(exception), "System.InvalidOperationException: Cannot unload ContentFile because "
                                            "another ContentFile is referencing it");
    EXPECT_TRUE(IsFenceDone(refused));
    EXPECT_TRUE(Frontend().ContentFile_IsHandleValid(base));

    // The dependent's request releases the base at once, before its objects are gone.
    exception.Clear();
    const JobFence dependentUnload = Frontend().ContentFile_UnloadAsync(dependent, &exception);
    const JobFence baseUnload = Frontend().ContentFile_UnloadAsync(base, &exception);
    EXPECT_FALSE(exception.IsSet());
    EXPECT_TRUE(Frontend().WaitForJobCompletion(dependentUnload, 0));
    EXPECT_TRUE(Frontend().WaitForJobCompletion(baseUnload, 0));
}

TEST_F(ContentLoadFrontendTest, AnUnloadedHandleIsInvalidAtOnceWhileItsFenceWaitsForIntegration)
{
    const ContentFileId id = Load();
    ProduceContentObjects(LastLoad(), TypeOf<GCTestAsset>(), 3);
    const std::vector<int32_t> objects = ObjectsOf(id);
    ScriptingExceptionPtr exception;
    const JobFence unload = Frontend().ContentFile_UnloadAsync(id, &exception);
    EXPECT_FALSE(Frontend().ContentFile_IsHandleValid(id));
    // Still loading: the unload waits for the integration, however many frames pass.
    Frontend().UpdatePreloading();
    Frontend().UpdatePreloading();
    EXPECT_FALSE(IsFenceDone(unload));

    PublishContentObjects(LastLoad(), 0, 3);
    EndContentLoad(LastLoad(), true);
    // The waited-for fence's second part runs within the wait.
    EXPECT_TRUE(Frontend().WaitForJobCompletion(unload, 0));
    for (const int32_t object : objects)
        EXPECT_EQ(Object::IDToPointer(object), nullptr);
}

TEST_F(ContentLoadFrontendTest, AnUnloadLeavesObjectsThatScriptsDestroyedAlone)
{
    const ContentFileId id = Load();
    CompleteLast(2, true);
    Frontend().UpdatePreloading();
    const std::vector<int32_t> objects = ObjectsOf(id);
    DestroySingleObject(Object::IDToPointer(objects[0]));
    ScriptingExceptionPtr exception;
    EXPECT_TRUE(Frontend().WaitForJobCompletion(Frontend().ContentFile_UnloadAsync(id, &exception), 0));
    EXPECT_EQ(Object::IDToPointer(objects[1]), nullptr);
}

TEST_F(ContentLoadFrontendTest, TheBudgetFollowsTheLoadingPriority)
{
    const struct
    {
        int priority;
        int budgetMs;
    } cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {5, 4}, {7, 4}, {-1, 4}};
    EXPECT_EQ(Frontend().GetLoadingPriority(), kBelowNormalPriority);
    EXPECT_EQ(Frontend().GetIntegrationBudgetMs(), 4);
    for (const auto& c : cases)
    {
        Frontend().SetLoadingPriority(ThreadPriority(c.priority));
        EXPECT_EQ(Frontend().GetLoadingPriority(), c.priority);
        EXPECT_EQ(Frontend().GetIntegrationBudgetMs(), c.budgetMs) << c.priority;
    }
}

TEST_F(ContentLoadFrontendTest, ObjectsAwakeASliceAtATimeAndTheStatusChangesWithTheLast)
{
    const ContentFileId id = Load();
    ProduceContentObjects(LastLoad(), TypeOf<TestComponent>(), 10);
    for (const ObjectMetadata& metadata : LastLoad().file->result.objects)
        static_cast<TestComponent*>(metadata.object)->onAwake = [] { ManualLoadingClock::AdvanceMilliseconds(1); };
    const std::vector<int32_t> objects = ObjectsOf(id);
    Object* last = LastLoad().file->result.objects[9].object;
    // Not integrated yet: the ids exist, the objects are not registered.
    EXPECT_EQ(Frontend().ContentFile_GetObject(id, 1), objects[0]);
    EXPECT_EQ(Object::IDToPointer(objects[0]), nullptr);
    PublishContentObjects(LastLoad(), 0, 10);
    EndContentLoad(LastLoad(), true);

    std::vector<size_t> awakePerFrame;
    while (Frontend().ContentFile_GetLoadingStatus(id) == kContentLoadInProgress && awakePerFrame.size() < 10)
    {
        const size_t before = g_ComponentEvents.size();
        Frontend().UpdatePreloading();
        awakePerFrame.push_back(g_ComponentEvents.size() - before);
    }
    // Each frame stops once more than 4 ms have passed.
    EXPECT_EQ(awakePerFrame, (std::vector<size_t>{5, 5, 0}));
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(id), kContentLoadCompleted);
    EXPECT_EQ(Object::IDToPointer(objects[9]), last);
}

TEST_F(ContentLoadFrontendTest, FilesIntegrateInRequestOrderAndAFailedFileStillAwakensWhatItRead)
{
    const ContentFileId first = Load();
    ContentLoadFileContext& firstLoad = LastLoad();
    ProduceContentObjects(firstLoad, TypeOf<GCTestAsset>(), 2);
    const ContentFileId second = Load();
    CompleteLast(2, false);
    // The first file waits for more objects: the second, although done, waits behind it.
    Frontend().UpdatePreloading();
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(second), kContentLoadInProgress);

    // One object read, one never handed over: that one is not exposed.
    PublishContentObjects(firstLoad, 0, 1);
    EndContentLoad(firstLoad, true);
    Frontend().UpdatePreloading();
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(first), kContentLoadCompleted);
    EXPECT_EQ(Frontend().ContentFile_GetObject(first, 2), 0);
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(second), kContentLoadFailed);
    for (const int32_t object : ObjectsOf(second))
        EXPECT_NE(Object::IDToPointer(object), nullptr);
}

TEST_F(ContentLoadFrontendTest, CompletedFilesKeepTheirObjectsFromTheCollectorAndFailedOnesDoNot)
{
    const ContentFileId completed = Load();
    CompleteLast(2, true);
    const ContentFileId failed = Load();
    CompleteLast(2, false);
    Frontend().UpdatePreloading();
    Collect();
    for (const int32_t object : ObjectsOf(completed))
        EXPECT_TRUE(IsAlive(object));
    for (const int32_t object : ObjectsOf(failed))
        EXPECT_FALSE(IsAlive(object));
    // The failed file's unload finds its objects gone and completes all the same.
    ScriptingExceptionPtr exception;
    EXPECT_TRUE(Frontend().WaitForJobCompletion(Frontend().ContentFile_UnloadAsync(failed, &exception), 0));
}

TEST_F(ContentLoadFrontendTest, NamespacesListTheirFilesAndScenesApart)
{
    const ContentFileId a = Load({}, nullptr, 1);
    const ContentFileId b = Load({}, nullptr, 1);
    const ContentFileId scene = LoadScene(false, 2);
    const auto sorted = [](dynamic_array<ContentFileId> ids)
    {
        std::vector<ContentFileId> v(ids.begin(), ids.end());
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(Frontend().GetContentFiles(1)), (std::vector<ContentFileId>{a, b}));
    EXPECT_EQ(sorted(Frontend().GetSceneFiles(2)), (std::vector<ContentFileId>{scene}));
    EXPECT_TRUE(Frontend().GetContentFiles(2).empty());
    EXPECT_TRUE(Frontend().GetSceneFiles(3).empty());
}

TEST_F(ContentLoadFrontendTest, TheSceneManagerRefusesToUnloadAContentScene)
{
    const ContentFileId id = LoadScene(false);
    OxlenScene* scene = GetSceneManager().GetScene(Frontend().ContentSceneFile_GetScene(id));
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->GetName().c_str(), "Level");
    core::string message;
    EXPECT_FALSE(GetSceneManager().CanUnloadSceneThroughSceneManagerAPI(*scene, &message));
    EXPECT_STREQ(message.c_str(), "Cannot unload scene 'Level' through the SceneManager APIs because it was loaded "
                                  "through the ContentLoadManager. This scene should be unloaded with "
                                  "ContentSceneFile.UnloadAtEndOfFrame.");
    OxlenScene* other = GetSceneManager().CreateScene(CreateSceneParameters{0});
    EXPECT_TRUE(GetSceneManager().CanUnloadSceneThroughSceneManagerAPI(*other, &message));
    // Its file leaves with the scene, not as a plain content file.
    ScriptingExceptionPtr exception;
    Frontend().ContentFile_UnloadAsync(id, &exception);
    EXPECT_TRUE(exception.IsSet());
    EXPECT_TRUE(Frontend().ContentSceneFile_IsHandleValid(id));
}

TEST_F(ContentLoadFrontendTest, AContentSceneWaitsForItsRequestThenJoinsTheSceneManager)
{
    const ContentFileId id = LoadScene(false);
    // An asset awakes time-sliced; the component only when the scene is integrated.
    ContentLoadFileContext& load = LastLoad();
    ProduceContentObjects(load, TypeOf<TestComponent>(), 2);
    static_cast<TestComponent*>(load.file->result.objects[1].object)->label = "scene";
    MoveToSceneAwakeQueue(load, 1);
    PublishContentObjects(load, 0, 1);
    EndContentLoad(load, true);
    const int32_t sceneObject = ObjectsOf(id)[1];
    const int32_t handle = Frontend().ContentSceneFile_GetScene(id);
    EXPECT_EQ(Frontend().ContentSceneFile_GetStatus(id), kContentSceneInProgress);
    Frontend().UpdatePreloading();
    Frontend().UpdatePreloading();
    EXPECT_EQ(Frontend().ContentSceneFile_GetStatus(id), kContentSceneWaitingToIntegrate);
    EXPECT_EQ(Object::IDToPointer(sceneObject), nullptr);

    ScriptingExceptionPtr exception;
    Frontend().ContentSceneFile_IntegrateAtEndOfFrame(id, &exception);
    EXPECT_FALSE(exception.IsSet());
    EXPECT_EQ(Frontend().ContentSceneFile_GetStatus(id), kContentSceneIntegrateNextFrame);
    Frontend().ContentSceneFile_IntegrateAtEndOfFrame(id, &exception);
    EXPECT_EQ(DescribeException(exception),
              "System.InvalidOperationException: Cannot integrate scene {Content/level.content} because it is not in "
              "the WaitingToIntegrate state. State: IntegrateNextFrame");

    Frontend().UpdatePreloading();
    EXPECT_EQ(Frontend().ContentSceneFile_GetStatus(id), kContentSceneComplete);
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(id), kContentLoadCompleted);
    OxlenScene* scene = GetSceneManager().GetScene(handle);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadingState(), OxlenScene::kLoaded);
    EXPECT_NE(Object::IDToPointer(sceneObject), nullptr);
    EXPECT_NE(std::find(g_ComponentEvents.begin(), g_ComponentEvents.end(), "scene awake 3"), g_ComponentEvents.end());

    // Unloaded at the next step; the record leaves with the scene.
    GetSceneManager().CreateScene(CreateSceneParameters{0})->SetLoadingState(OxlenScene::kLoaded);
    EXPECT_TRUE(Frontend().ContentSceneFile_UnloadAtEndOfFrame(id));
    Frontend().UpdatePreloading();
    EXPECT_FALSE(Frontend().ContentFile_IsHandleValid(id));
    EXPECT_EQ(GetSceneManager().GetScene(handle), nullptr);
}

TEST_F(ContentLoadFrontendTest, AnAutoIntegratedSceneCompletesInTheStepThatReadIt)
{
    const ContentFileId id = LoadScene(true);
    CompleteLast(1, true);
    Frontend().UpdatePreloading();
    EXPECT_EQ(Frontend().ContentSceneFile_GetStatus(id), kContentSceneComplete);
}

TEST_F(ContentLoadFrontendTest, AFailedSceneIsReportedAndReleased)
{
    LogCapture log;
    log.Expect(LogType_Error, "Scene load Content/level.content failed");
    const ContentFileId id = LoadScene(false);
    CompleteLast(1, false, TypeOf<TestComponent>());
    const int32_t handle = Frontend().ContentSceneFile_GetScene(id);
    EXPECT_TRUE(Frontend().ContentSceneFile_WaitForCompletion(id, 0));
    EXPECT_EQ(Frontend().ContentSceneFile_GetStatus(id), kContentSceneFailed);
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(id), kContentLoadFailed);
    EXPECT_TRUE(Frontend().ContentSceneFile_UnloadAtEndOfFrame(id));
    EXPECT_FALSE(Frontend().ContentFile_IsHandleValid(id));
    EXPECT_EQ(GetSceneManager().GetScene(handle), nullptr);
}

TEST_F(ContentLoadFrontendTest, AWaitEndsWhenTheBackEndFailsTheFileFromAnotherThread)
{
    const ContentFileId id = Load();
    ContentLoadFileContext& load = LastLoad();
    ProduceContentObjects(load, TypeOf<GCTestAsset>(), 1);
    std::thread backend(
        [&]
        {
            PublishContentObjects(load, 0, 1);
            EndContentLoad(load, false);
        });
    EXPECT_TRUE(Frontend().WaitForLoadCompletion(id, 0));
    backend.join();
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(id), kContentLoadFailed);
}

TEST_F(ContentLoadFrontendTest, AWaitForAnUnknownFileEndsAtOnceAndOneForAStuckFileTimesOut)
{
    EXPECT_TRUE(Frontend().WaitForLoadCompletion(12345, 0));
    // The timeout runs on the real clock.
    LoadingClock::SetNowFunction(nullptr);
    const ContentFileId id = Load();
    EXPECT_FALSE(Frontend().WaitForLoadCompletion(id, 1));
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(id), kContentLoadInProgress);
}

TEST_F(ContentLoadFrontendTest, AWaitFromAnObjectsAwakeDoesNotIntegrateAgain)
{
    LogCapture log;
    log.Expect(LogType_Error, "Cannot wait for a ContentFile while content is being integrated.");
    const ContentFileId first = Load();
    ContentLoadFileContext& load = LastLoad();
    const ContentFileId second = Load();
    CompleteLast(1, true);
    ProduceContentObjects(load, TypeOf<TestComponent>(), 1);
    bool waited = true;
    static_cast<TestComponent*>(load.file->result.objects[0].object)->onAwake = [&]
    { waited = Frontend().WaitForLoadCompletion(second, 0); };
    PublishContentObjects(load, 0, 1);
    EndContentLoad(load, true);
    Frontend().UpdatePreloading();
    EXPECT_FALSE(waited);
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(first), kContentLoadCompleted);
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(second), kContentLoadCompleted);
}

TEST_F(ContentLoadFrontendTest, QuitFinishesEveryPendingLoadScenesIncluded)
{
    const ContentFileId file = Load();
    CompleteLast(1, true);
    const ContentFileId scene = LoadScene(false);
    CompleteLast(1, true);
    Frontend().WaitForAllOperations();
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(file), kContentLoadCompleted);
    EXPECT_EQ(Frontend().ContentSceneFile_GetStatus(scene), kContentSceneComplete);
}

TEST_F(ContentLoadFrontendTest, TheDiagnosticSwitchPrintsOneLinePerEvent)
{
    gDiagContentFileDebug.SetValue(true);
    LogCapture log;
    const ContentFileId id = Load({kContentFileIdPlaceholder});
    CompleteLast(1, false);
    Frontend().UpdatePreloading();
    ScriptingExceptionPtr exception;
    Frontend().ContentFile_UnloadAsync(id, &exception);
    gDiagContentFileDebug.SetValue(false);
    // Console lines.
    EXPECT_EQ(log.Texts(LogType_Debug),
              (std::vector<std::string>{"CF 2: Load Initiated Content/file.content. Dependencies: 1, \n",
                                        "CF 2: Integrate complete. Status: Failed(2)\n", "CF 2: UnloadAsync Begin\n"}));
}

TEST_F(ContentLoadFrontendTest, TheModuleFillsAndClearsItsPlayerLoopStep)
{
    InitializeContentLoadModule();
    ASSERT_NE(gPlayerLoopCallbacks.EarlyUpdate.UpdateContentLoading, nullptr);
    const ContentFileId id = Load();
    CompleteLast(1, true);
    gPlayerLoopCallbacks.EarlyUpdate.UpdateContentLoading();
    EXPECT_EQ(Frontend().ContentFile_GetLoadingStatus(id), kContentLoadCompleted);
    CleanupContentLoadModule();
    EXPECT_EQ(gPlayerLoopCallbacks.EarlyUpdate.UpdateContentLoading, nullptr);
}
} // namespace
