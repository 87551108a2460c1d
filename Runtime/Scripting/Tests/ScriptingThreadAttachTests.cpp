#include <future>
#include <thread>
#include <vector>

#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/Tests/NatrunTestSupport.h"
#include "Runtime/Threads/CurrentThread.h"

namespace
{
std::vector<uint64_t> ForcedThreads()
{
    const dynamic_array<uint64_t> ids = ForcedScopedThreadAttach::GetAttachedThreadIDs();
    return std::vector<uint64_t>(ids.begin(), ids.end());
}

TEST_F(NatrunTest, OnTheMainThreadNeitherScopeAttachesOrCounts)
{
    ASSERT_TRUE(CurrentThread::IsMainThread());
    {
        ScopedThreadAttach scoped(scripting_domain_get());
        ForcedScopedThreadAttach forced(scripting_domain_get());
        EXPECT_TRUE(ForcedThreads().empty());
    }
    EXPECT_TRUE(scripting_thread_is_attached());
}

TEST_F(NatrunTest, AScopedAttachLeavesTheWorkerAttachedForGood)
{
    std::thread(
        []
        {
            EXPECT_FALSE(scripting_thread_is_attached());
            for (int i = 0; i < 2; ++i)
            {
                ScopedThreadAttach attach(scripting_domain_get());
                EXPECT_TRUE(scripting_thread_is_attached());
            }
            EXPECT_TRUE(scripting_thread_is_attached());
        })
        .join();
}

TEST_F(NatrunTest, AForcedAttachDetachesWhenItsOutermostUseEnds)
{
    std::thread(
        []
        {
            {
                ForcedScopedThreadAttach outer(scripting_domain_get());
                EXPECT_TRUE(scripting_thread_is_attached());
                EXPECT_EQ(ForcedThreads(), std::vector<uint64_t>{CurrentThread::GetID()});
                {
                    // Finds the thread attached: it neither counts nor detaches.
                    ForcedScopedThreadAttach inner(scripting_domain_get());
                    EXPECT_NE(scripting_string_new("managed work"), nullptr);
                }
                EXPECT_TRUE(scripting_thread_is_attached());
            }
            EXPECT_FALSE(scripting_thread_is_attached());
            EXPECT_TRUE(ForcedThreads().empty());
        })
        .join();
}

TEST_F(NatrunTest, RecordsKeepTheirOrderWhenAnEarlierOneGoes)
{
    struct Worker
    {
        std::promise<uint64_t> attached;
        std::promise<void> release;
        std::thread thread;
    };
    Worker workers[3];
    std::vector<uint64_t> ids;
    for (Worker& worker : workers)
    {
        worker.thread = std::thread(
            [&worker]
            {
                ForcedScopedThreadAttach attach(scripting_domain_get());
                worker.attached.set_value(CurrentThread::GetID());
                worker.release.get_future().wait();
            });
        ids.push_back(worker.attached.get_future().get());
    }
    EXPECT_EQ(ForcedThreads(), ids);
    workers[0].release.set_value();
    workers[0].thread.join();
    EXPECT_EQ(ForcedThreads(), (std::vector<uint64_t>{ids[1], ids[2]}));
    for (int i = 1; i < 3; ++i)
    {
        workers[i].release.set_value();
        workers[i].thread.join();
    }
    EXPECT_TRUE(ForcedThreads().empty());
}
} // namespace
