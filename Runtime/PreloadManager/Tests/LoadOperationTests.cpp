#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/LoadingClock.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Every reading of the clock moves it on by one millisecond: a budget of n milliseconds then
// awakens a handful of objects, whatever the machine's speed.
std::atomic<uint64_t> g_SteppingNow{0};

uint64_t SteppingNow()
{
    return g_SteppingNow.fetch_add(1000000u);
}

class LoadOperationTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        manager = OXLEN_NEW(PreloadManager, kMemManager)();
    }
    void TearDown() override
    {
        OXLEN_DELETE(manager, kMemManager);
        LoadingClock::SetNowFunction(nullptr);
        PersistentManagerTest::TearDown();
    }

    // A queued load of the objects; the test holds the creator's reference.
    LoadOperation* QueueLoad(std::initializer_list<int32_t> instanceIDs, bool keepOrder = true)
    {
        LoadOperation* operation = OXLEN_NEW(LoadOperation, kMemTempAlloc)(kMemTempAlloc);
        operation->SetDebugName("Loading test objects");
        operation->SetKeepListOrder(keepOrder);
        for (const int32_t id : instanceIDs)
            operation->GetPreloadList().push_back(id);
        manager->AddToQueue(operation);
        return operation;
    }
    void RunFramesUntilIdle()
    {
        while (manager->IsLoadingOrQueued())
        {
            manager->UpdatePreloading();
            Thread::Sleep(0.001);
        }
    }
    static int32_t IDOf(const std::string& path, long long fileID)
    {
        return Manager().GetInstanceIDFromPathAndFileID(path.c_str(), fileID);
    }

    PreloadManager* manager = nullptr;
};

TEST_F(LoadOperationTest, TheListedObjectsAreReadOnTheLoadingThreadAndAwokenOnTheMainThread)
{
    const int32_t gameObject = IDOf("main.assets", 1);
    const int32_t shared = IDOf("shared.assets", 1);
    LoadOperation* operation = QueueLoad({gameObject, shared}, false);
    EXPECT_EQ(operation->GetDebugName(), "Loading test objects");
    EXPECT_TRUE(operation->CanLoadObjects());
    RunFramesUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    GameObject* main = dynamic_cast<GameObject*>(Object::IDToPointer(gameObject));
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Main");
    EXPECT_NE(Object::IDToPointer(shared), nullptr) << "its component's game object";
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    operation->Release();
}

TEST_F(LoadOperationTest, AnEmptyListOnlyReportsItsEnd)
{
    LoadOperation* operation = QueueLoad({});
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
    RunFramesUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}

TEST_F(LoadOperationTest, ManyObjectsAwakenASliceAtATime)
{
    g_SteppingNow = 1000000000u;
    LoadingClock::SetNowFunction(&SteppingNow);
    // The scene fixture: 200 game objects with their transforms.
    dynamic_array<long long> fileIDs(kMemTempAlloc);
    Manager().GetAllFileIDs("scene.assets", fileIDs);
    ASSERT_EQ(fileIDs.size(), 400u);
    LoadOperation* operation = OXLEN_NEW(LoadOperation, kMemTempAlloc)(kMemTempAlloc);
    for (const long long fileID : fileIDs)
        operation->GetPreloadList().push_back(IDOf("scene.assets", fileID));
    const int32_t first = operation->GetPreloadList()[0];
    const int32_t last = operation->GetPreloadList()[399];
    manager->AddToQueue(operation);
    // Starts the thread without awakening anything.
    EXPECT_FALSE(manager->UpdatePreloadingSingleStep(PreloadManager::kUpdatePreloadingNone, 0));
    while (operation->GetProgress() < 1.0f)
        Thread::Sleep(0.001);
    EXPECT_EQ(Object::IDToPointer(first), nullptr);
    manager->UpdatePreloading();
    const size_t waiting = Manager().GetActivationQueueSize();
    EXPECT_GT(waiting, 380u) << "one frame's budget awakens only a few";
    EXPECT_LT(waiting, 400u);
    EXPECT_FALSE(operation->IsDone());
    RunFramesUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_NE(Object::IDToPointer(first), nullptr);
    EXPECT_NE(Object::IDToPointer(last), nullptr);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    operation->Release();
}

TEST_F(LoadOperationTest, UnknownFilesAndIdsLeaveAnEmptyResult)
{
    const int32_t missingFile = IDOf("missing.assets", 1);
    const int32_t missingObject = IDOf("shared.assets", 99);
    LogCapture log;
    log.Expect(LogType_Error, "missing.assets");
    LoadOperation* operation = QueueLoad({missingFile, missingObject, 0, -4, 987654});
    RunFramesUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(Object::IDToPointer(missingFile), nullptr);
    EXPECT_EQ(Object::IDToPointer(missingObject), nullptr);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    operation->Release();
}

// A file of the writer cut short, or its bytes overwritten with noise past the header.
std::string DamagedCopy(const std::string& path, bool truncate)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (truncate)
        bytes.resize(bytes.size() / 2);
    else
    {
        for (size_t i = 48; i < bytes.size(); ++i)
            bytes[i] = char(i * 37 + 11);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

TEST_F(LoadOperationTest, DamagedFilesAreReportedAndLeaveAnEmptyResult)
{
    const std::string text = "object 1 GameObject\n  m_Component: []\n  m_Layer: 0\n  m_Name: \"Damaged\"\n"
                             "  m_Tag: 0\n  m_IsActive: true\n";
    struct Damage
    {
        const char* file;
        bool truncate;
        const char* alsoReported;
    };
    const Damage damages[] = {
        {"cut.assets", true, nullptr},
        {"noise.assets", false, "it was created for another build target"},
    };
    for (const Damage& damage : damages)
    {
        const std::string path = DamagedCopy(WriteDataFile(damage.file, text), damage.truncate);
        const int32_t id = IDOf(path, 1);
        LogCapture log;
        log.Expect(LogType_Error, "Unknown error occurred while loading '" + path + "'.");
        if (damage.alsoReported != nullptr)
            log.Expect(LogType_Error, damage.alsoReported);
        LoadOperation* operation = QueueLoad({id});
        RunFramesUntilIdle();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << damage.file;
        EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
        operation->Release();
    }
}
} // namespace
