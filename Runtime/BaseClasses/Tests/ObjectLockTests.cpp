#include <unistd.h>

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ObjectDestruction.h"
#include "Runtime/BaseClasses/ObjectLock.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
class ObjectLockTest : public BaseClassesTest
{
};

TEST(ObjectLock, WriteRequestsNestAndNeedAsManyReleases)
{
    SetObjectLockForWrite();
    SetObjectLockForWrite();
    // Reading while writing is part of writing.
    SetObjectLockForRead();
    EXPECT_TRUE(IsObjectLockHeldForWriting());
    ReleaseObjectLock();
    ReleaseObjectLock();
    EXPECT_TRUE(IsObjectLockHeldForWriting());
    ReleaseObjectLock();
    EXPECT_FALSE(IsObjectLockHeldForWriting());
}

TEST(ObjectLock, AReleaseWithoutARequestIsAnError)
{
    LogCapture log;
    log.Expect(LogType_Error, "The object lock is released more often than it was taken.");
    ReleaseObjectLock();
    // The lock is still usable afterwards.
    SetObjectLockForWrite();
    EXPECT_TRUE(IsObjectLockHeldForWriting());
    ReleaseObjectLock();
}

TEST(ObjectLockDeathTest, AskingForWritingWhileReadingStopsTheProcess)
{
    EXPECT_DEATH(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO); // the log goes to the console
            SetObjectLockForRead();
            SetObjectLockForWrite();
        },
        "object lock does not support promotion from readlock to writelock");
}

// Workers create, look up and unload objects at once, each through the registry's lock. Every
// lookup that finds an object reads it under the read lock, which keeps it from being unloaded.
class ObjectLockStress
{
public:
    static constexpr int kWorkers = 4;
    static constexpr int kIterations = 400;
    static constexpr int kSlots = 64;

    ObjectLockStress()
    {
        for (std::atomic<int32_t>& slot : m_Published)
            slot.store(0);
    }

    void Run()
    {
        Thread threads[kWorkers];
        for (int i = 0; i < kWorkers; ++i)
        {
            m_Workers[i] = {this, i};
            threads[i].SetName("Test.ObjectLock");
            ASSERT_TRUE(threads[i].Run(&Work, &m_Workers[i], 0));
        }
        for (Thread& thread : threads)
            thread.WaitForExit(false);
    }

    std::atomic<int> mismatches{0};
    std::atomic<int> found{0};

private:
    struct Worker
    {
        ObjectLockStress* stress;
        int index;
    };

    static void* Work(void* data)
    {
        Worker* worker = static_cast<Worker*>(data);
        worker->stress->Loop(worker->index);
        return nullptr;
    }

    void Loop(int index)
    {
        std::vector<Object*> own;
        uint32_t random = 0x9E3779B9u * uint32_t(index + 1);
        for (int i = 0; i < kIterations; ++i)
        {
            Object* object = BaseClassesTest::Make(TypeOf<TestBox>());
            own.push_back(object);
            m_Published[(index * kIterations + i) % kSlots].store(object->GetInstanceID());

            random = random * 1664525u + 1013904223u;
            LookUp(m_Published[random % kSlots].load());
            if (i % 16 == 0)
                CountBoxes();
            // Every second iteration unloads this worker's oldest object.
            if (i % 2 == 1)
            {
                UnloadObject(own.front());
                own.erase(own.begin());
            }
        }
        for (Object* object : own)
            UnloadObject(object);
    }

    void LookUp(int32_t instanceID)
    {
        if (instanceID == 0)
            return;
        AutoObjectLockForRead lock;
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            return;
        found.fetch_add(1);
        if (object->GetInstanceID() != instanceID || object->GetType() != TypeOf<TestBox>())
            mismatches.fetch_add(1);
    }

    void CountBoxes()
    {
        dynamic_array<Object*> boxes(kMemTempAlloc);
        AutoObjectLockForRead lock;
        Object::FindObjectsOfType(TypeOf<TestBox>(), boxes, false);
        for (Object* box : boxes)
        {
            if (Object::IDToPointer(box->GetInstanceID()) != box)
                mismatches.fetch_add(1);
        }
    }

    std::atomic<int32_t> m_Published[kSlots];
    Worker m_Workers[kWorkers];
};

TEST_F(ObjectLockTest, ConcurrentCreationLookupAndUnloadingKeepTheRegistryConsistent)
{
    ObjectLockStress stress;
    stress.Run();
    EXPECT_EQ(stress.mismatches.load(), 0);
    EXPECT_GT(stress.found.load(), 0);
    EXPECT_EQ(RegisteredCount(), 0u);
}
} // namespace
