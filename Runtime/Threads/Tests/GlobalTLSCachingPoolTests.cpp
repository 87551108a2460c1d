#include <atomic>
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/GlobalTLSCachingPoolBase.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
using std::chrono::seconds;

class CountingPool : public GlobalTLSCachingPoolBase
{
public:
    std::atomic<int> cleanups{0};
    std::atomic<uint64_t> thread{0};

protected:
    void ThreadCleanupImpl() override
    {
        cleanups.fetch_add(1);
        thread.store(CurrentThread::GetID());
    }
};

void* RecordThreadId(void* result)
{
    static_cast<std::atomic<uint64_t>*>(result)->store(CurrentThread::GetID());
    return nullptr;
}

// The registry lives from the runtime initialisation to the runtime clean-up.
class GlobalTLSCachingPoolTest : public testing::Test
{
protected:
    void SetUp() override { RegisterRuntimeInitializeAndCleanup::ExecuteInitializations(); }
    void TearDown() override { RegisterRuntimeInitializeAndCleanup::ExecuteCleanup(); }

    // Runs an engine thread to its end; returns its id.
    uint64_t RunEngineThread()
    {
        std::atomic<uint64_t> id{0};
        RunWithDeadline(seconds(30),
                        [&]
                        {
                            Thread thread;
                            ASSERT_TRUE(thread.Run(&RecordThreadId, &id, 0));
                            thread.WaitForExit(false);
                        });
        return id.load();
    }
};

TEST_F(GlobalTLSCachingPoolTest, EndingEngineThreadCleansUpEveryRegisteredPool)
{
    CountingPool first;
    CountingPool second;
    GlobalTLSCachingPoolBase::AddPool(&first);
    GlobalTLSCachingPoolBase::AddPool(&second);
    GlobalTLSCachingPoolBase::AddPool(&second);
    const uint64_t id = RunEngineThread();
    EXPECT_EQ(first.cleanups.load(), 1);
    EXPECT_EQ(second.cleanups.load(), 1);
    EXPECT_EQ(first.thread.load(), id);
    EXPECT_EQ(second.thread.load(), id);
    GlobalTLSCachingPoolBase::RemovePool(&first);
    GlobalTLSCachingPoolBase::RemovePool(&second);
}

TEST_F(GlobalTLSCachingPoolTest, RemovedPoolIsNotCleanedUp)
{
    CountingPool kept;
    CountingPool removed;
    GlobalTLSCachingPoolBase::AddPool(&kept);
    GlobalTLSCachingPoolBase::AddPool(&removed);
    GlobalTLSCachingPoolBase::RemovePool(&removed);
    RunEngineThread();
    EXPECT_EQ(kept.cleanups.load(), 1);
    EXPECT_EQ(removed.cleanups.load(), 0);
    GlobalTLSCachingPoolBase::RemovePool(&kept);
}

// The clean-up releases the calling thread's caches first; afterwards nothing is registered.
TEST_F(GlobalTLSCachingPoolTest, RuntimeCleanupReleasesTheCallingThreadsCachesAndEndsTheRegistry)
{
    CountingPool pool;
    GlobalTLSCachingPoolBase::AddPool(&pool);
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    EXPECT_EQ(pool.cleanups.load(), 1);
    EXPECT_EQ(pool.thread.load(), CurrentThread::GetID());

    GlobalTLSCachingPoolBase::AddPool(&pool);
    GlobalTLSCachingPoolBase::ThreadCleanup();
    RunEngineThread();
    GlobalTLSCachingPoolBase::RemovePool(&pool);
    EXPECT_EQ(pool.cleanups.load(), 1);
}
} // namespace
