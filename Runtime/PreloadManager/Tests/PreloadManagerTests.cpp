#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/Tests/PreloadManagerTestSupport.h"

namespace
{
struct WaitingCoroutine
{
    int continues = 0;
    int cleanups = 0;
};

int32_t ContinueWaitingCoroutine(Object*, void* userData)
{
    ++static_cast<WaitingCoroutine*>(userData)->continues;
    return 0;
}

void CleanupWaitingCoroutine(void* userData)
{
    ++static_cast<WaitingCoroutine*>(userData)->cleanups;
}

std::vector<bool> g_SuspendPoints;

void RecordSuspendPoint(bool loading)
{
    g_SuspendPoints.push_back(loading);
}

class PreloadManagerTest : public CoreClassesTest
{
protected:
    void SetUp() override
    {
        CoreClassesTest::SetUp();
        manager = OXLEN_NEW(PreloadManager, kMemManager)();
        g_SuspendPoints.clear();
        GlobalCallbacks::Get().suspendPointHook.Register(&RecordSuspendPoint);
    }
    void TearDown() override
    {
        OXLEN_DELETE(manager, kMemManager);
        GlobalCallbacks::Get().suspendPointHook.Unregister(&RecordSuspendPoint);
        for (RecordedOperation* operation : m_Created)
            operation->Release();
        EXPECT_EQ(RecordedOperation::live, 0);
        CoreClassesTest::TearDown();
    }

    // A new operation that the test holds until the end.
    RecordedOperation* Operation(const char* name)
    {
        RecordedOperation* operation = NewRecordedOperation(log, name);
        m_Created.push_back(operation);
        return operation;
    }
    RecordedOperation* Queued(const char* name, int priority = 0)
    {
        RecordedOperation* operation = Operation(name);
        operation->SetPriority(priority);
        manager->AddToQueue(operation);
        return operation;
    }
    // Starts the loading thread and waits until it performed the operations; their activation is
    // held back meanwhile, so that none is integrated before the test's own frame.
    void PerformWithoutIntegrating(const std::vector<RecordedOperation*>& operations)
    {
        for (RecordedOperation* operation : operations)
            operation->allowSceneActivation = false;
        manager->UpdatePreloading();
        for (RecordedOperation* operation : operations)
            operation->WaitUntilPerformed();
        for (RecordedOperation* operation : operations)
            operation->allowSceneActivation = true;
        log.Clear();
        g_SuspendPoints.clear();
    }
    // Frames until nothing is queued any more.
    void RunFramesUntilIdle()
    {
        while (manager->IsLoadingOrQueued())
        {
            manager->UpdatePreloading();
            Thread::Sleep(0.001);
        }
    }

    FakeLoadingClock clock;
    OperationLog log;
    PreloadManager* manager = nullptr;

private:
    std::vector<RecordedOperation*> m_Created;
};

TEST_F(PreloadManagerTest, TheHighestPriorityIsPerformedFirstAndEqualPrioritiesInQueueOrder)
{
    Queued("low", 0);
    Queued("first", 5);
    Queued("second", 5);
    RunFramesUntilIdle();
    EXPECT_EQ(log.Events("perform"), "perform first perform second perform low");
    EXPECT_EQ(log.Events("integrate"), "integrate first integrate second integrate low");
}

TEST_F(PreloadManagerTest, NothingStartsTheLoadingThreadBeforeTheFirstUpdate)
{
    RecordedOperation* operation = Queued("a");
    EXPECT_FALSE(manager->IsLoadingThreadRunning());
    EXPECT_TRUE(manager->IsLoadingOrQueued());
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
    PerformWithoutIntegrating({operation});
    EXPECT_TRUE(manager->IsLoadingThreadRunning());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone()) << "performed is not done";
    manager->UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(manager->IsLoadingOrQueued());
}

TEST_F(PreloadManagerTest, TheBudgetFollowsTheLoadingThreadsPriority)
{
    const int priorities[] = {0, 1, 2, 3, 4, 5, 7, -1};
    const int budgets[] = {2, 4, 10, 4, 50, 4, 4, 4};
    for (size_t i = 0; i < sizeof(priorities) / sizeof(priorities[0]); ++i)
        EXPECT_EQ(PreloadManager::GetIntegrationBudgetMs(priorities[i]), budgets[i]) << "priority " << priorities[i];
}

TEST_F(PreloadManagerTest, AFrameIntegratesWhileItsBudgetLastsAndHandsEachStepWhatIsLeft)
{
    // Priority 2: 10 ms. Each integration takes 3 ms of the fake clock.
    manager->SetThreadPriority(kNormalPriority);
    std::vector<RecordedOperation*> operations;
    for (const char* name : {"a", "b", "c", "d", "e"})
    {
        RecordedOperation* operation = Queued(name);
        operation->integrationCostMs = 3;
        operation->logSlices = true;
        operations.push_back(operation);
    }
    PerformWithoutIntegrating(operations);
    manager->UpdatePreloading();
    EXPECT_EQ(log.Events(), "slice a 10 integrate a slice b 7 integrate b slice c 4 integrate c slice d 1 integrate d");
    EXPECT_FALSE(operations[4]->IsDone());
    log.Clear();
    manager->SetThreadPriority(kLowestPriority);
    manager->UpdatePreloading();
    EXPECT_EQ(log.Events(), "slice e 2 integrate e");
    EXPECT_EQ(g_SuspendPoints, (std::vector<bool>{false, false}));
}

TEST_F(PreloadManagerTest, HeldBackSceneActivationBlocksEveryLaterOperationUntilAllowed)
{
    RecordedOperation* scene = Queued("scene");
    scene->allowSceneActivation = false;
    RecordedOperation* later = Queued("later");
    manager->UpdatePreloading();
    scene->WaitUntilPerformed();
    later->WaitUntilPerformed();
    for (int frame = 0; frame < 3; ++frame)
        manager->UpdatePreloading();
    EXPECT_FALSE(scene->IsDone());
    EXPECT_FALSE(later->IsDone()) << "performed, but behind the held-back head";
    EXPECT_TRUE(manager->IsLoadingOrQueued());
    EXPECT_EQ(log.Events("integrate"), "");
    scene->SetAllowSceneActivation(true);
    manager->UpdatePreloading();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_TRUE(later->IsDone());
    EXPECT_EQ(log.Events("integrate"), "integrate scene integrate later");
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteNextFrameIntegratesEverythingInThatFrame)
{
    RecordedOperation* held = Queued("held");
    held->allowSceneActivation = false;
    RecordedOperation* sync = Queued("sync");
    sync->mustCompleteNextFrame = true;
    RecordedOperation* after = Queued("after");
    manager->UpdatePreloading();
    EXPECT_TRUE(held->IsDone()) << "the blocking wait integrates held-back activation";
    EXPECT_TRUE(sync->IsDone());
    EXPECT_TRUE(after->IsDone());
    EXPECT_FALSE(manager->IsLoadingOrQueued());
    EXPECT_EQ(manager->GetThreadPriority(), kBelowNormalPriority) << "raised only while waiting";
    EXPECT_EQ(log.Events("integrate"), "integrate held integrate sync integrate after");
}

TEST_F(PreloadManagerTest, AnOperationThatCannotPerformWhileObjectsLoadWaitsForTheirIntegration)
{
    RecordedOperation* loading = Queued("objects");
    loading->loadsObjects = true;
    loading->allowSceneActivation = false;
    RecordedOperation* unload = Queued("unload");
    unload->performsWhileObjectsLoad = false;
    manager->UpdatePreloading();
    loading->WaitUntilPerformed();
    for (int frame = 0; frame < 3; ++frame)
    {
        manager->UpdatePreloading();
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(unload->GetState(), PreloadManagerOperation::kQueuedOrPerforming);
    loading->SetAllowSceneActivation(true);
    RunFramesUntilIdle();
    EXPECT_EQ(log.Events(), "perform objects integrate objects perform unload integrate unload");
}

TEST_F(PreloadManagerTest, AnOperationWithoutParallelExecutionHoldsTheLoadingThreadUntilIntegrated)
{
    RecordedOperation* exclusive = Queued("exclusive");
    exclusive->parallel = false;
    exclusive->allowSceneActivation = false;
    Queued("next");
    manager->UpdatePreloading();
    exclusive->WaitUntilPerformed();
    for (int frame = 0; frame < 3; ++frame)
    {
        manager->UpdatePreloading();
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(log.Events("perform"), "perform exclusive");
    exclusive->SetAllowSceneActivation(true);
    RunFramesUntilIdle();
    EXPECT_EQ(log.Events(), "perform exclusive integrate exclusive perform next integrate next");
}

TEST_F(PreloadManagerTest, StopEndsAThreadWaitingForAHeldBackIntegrationAndCleansUpWhatIsStillQueued)
{
    RecordedOperation* exclusive = Queued("exclusive");
    exclusive->parallel = false;
    exclusive->allowSceneActivation = false;
    RecordedOperation* queued = Queued("queued");
    GameObject* owner = MakeGameObject("Owner", true);
    WaitingCoroutine coroutine;
    queued->SetCoroutineCallback(&ContinueWaitingCoroutine, owner, &coroutine, &CleanupWaitingCoroutine);
    manager->UpdatePreloading();
    exclusive->WaitUntilPerformed();
    manager->Stop();
    EXPECT_FALSE(manager->IsLoadingThreadRunning());
    EXPECT_FALSE(manager->IsLoadingOrQueued());
    EXPECT_TRUE(exclusive->IsDone());
    EXPECT_FALSE(queued->IsDone());
    EXPECT_EQ(log.Events(), "perform exclusive integrate exclusive");
    EXPECT_EQ(coroutine.continues, 0);
    EXPECT_EQ(coroutine.cleanups, 1);
    EXPECT_EQ(queued->GetRefCount(), 1) << "the queue let go of it";
}

TEST_F(PreloadManagerTest, AStoppedManagerStartsItsThreadAgainForNewWork)
{
    manager->Stop();
    RecordedOperation* operation = Queued("again");
    RunFramesUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    manager->Stop();
    manager->Stop();
    EXPECT_FALSE(manager->IsLoadingThreadRunning());
}

TEST_F(PreloadManagerTest, CompletionReportsTheTimingsAndContinuesTheWaitingCoroutine)
{
    RecordedOperation* operation = Queued("timed");
    operation->integrationCostMs = 2;
    GameObject* owner = MakeGameObject("Owner", true);
    WaitingCoroutine coroutine;
    operation->SetCoroutineCallback(&ContinueWaitingCoroutine, owner, &coroutine, &CleanupWaitingCoroutine);
    PerformWithoutIntegrating({operation});
    EXPECT_EQ(coroutine.continues, 0);
    FakeLoadingClock::AdvanceMilliseconds(5);
    manager->UpdatePreloading();
    // Performing took no time of the fake clock; integrating 2 ms, 7 ms since the perform began.
    EXPECT_EQ(operation->timings, (std::vector<float>{0.0f, 2.0f, 0.0f, 7.0f}));
    EXPECT_EQ(coroutine.continues, 1);
    EXPECT_EQ(coroutine.cleanups, 1);
    EXPECT_EQ(operation->GetRefCount(), 1) << "only the creator's reference is left";
}
} // namespace
