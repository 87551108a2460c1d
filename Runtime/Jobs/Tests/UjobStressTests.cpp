#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Jobs/Internal/UjobControl.h"
#include "Runtime/Jobs/Tests/UjobTestSupport.h"
#include "Runtime/Threads/Thread.h"

namespace
{
using std::chrono::milliseconds;

// One node of a dependency graph: it runs once, after all of its dependencies.
struct Node
{
    std::atomic<int> runs{0};
    std::atomic<int> orderFaults{0};
    std::vector<Node*> before;
};

void RunNode(void* userData)
{
    Node* node = static_cast<Node*>(userData);
    for (Node* dependency : node->before)
    {
        if (dependency->runs.load() != 1)
            node->orderFaults.fetch_add(1);
    }
    node->runs.fetch_add(1);
}

// Builds random chains and fans with a fixed seed, schedules them with their dependencies and
// returns the handles of the last nodes. `nodes` receives every node for the final check.
void ScheduleGraphs(ujob_control_t* control, uint32_t seed, int graphs, std::vector<std::unique_ptr<Node>>& nodes)
{
    std::mt19937 random(seed);
    std::vector<ujob_handle_t> ends;
    for (int graph = 0; graph < graphs; ++graph)
    {
        if (random() % 2 == 0)
        {
            // A chain: each node after the one before.
            const int length = 1 + random() % 30;
            ujob_handle_t previous = 0;
            Node* previousNode = nullptr;
            for (int i = 0; i < length; ++i)
            {
                nodes.push_back(std::make_unique<Node>());
                Node* node = nodes.back().get();
                if (previousNode != nullptr)
                    node->before.push_back(previousNode);
                previous = ujob_schedule_single(control, &RunNode, node, &previous, previous != 0 ? 1 : 0);
                previousNode = node;
            }
            ends.push_back(previous);
        }
        else
        {
            // A fan: a root, many nodes after it, a combined handle over them and a last node.
            nodes.push_back(std::make_unique<Node>());
            Node* root = nodes.back().get();
            const ujob_handle_t rootHandle = ujob_schedule_single(control, &RunNode, root, nullptr, 0);
            const int width = 1 + random() % 40;
            std::vector<ujob_handle_t> middle;
            std::vector<Node*> middleNodes;
            for (int i = 0; i < width; ++i)
            {
                nodes.push_back(std::make_unique<Node>());
                Node* node = nodes.back().get();
                node->before.push_back(root);
                middle.push_back(ujob_schedule_single(control, &RunNode, node, &rootHandle, 1));
                middleNodes.push_back(node);
            }
            const ujob_handle_t combined = ujob_combine_dependencies(control, middle.data(), width);
            nodes.push_back(std::make_unique<Node>());
            Node* last = nodes.back().get();
            last->before = middleNodes;
            ends.push_back(ujob_schedule_single(control, &RunNode, last, &combined, 1));
        }
    }
    for (ujob_handle_t end : ends)
        ujob_wait_for(control, end, 1);
}

void ExpectEachRanOnceInOrder(const std::vector<std::unique_ptr<Node>>& nodes)
{
    for (const std::unique_ptr<Node>& node : nodes)
    {
        ASSERT_EQ(node->runs.load(), 1);
        ASSERT_EQ(node->orderFaults.load(), 0);
    }
}

class UjobStress : public testing::TestWithParam<int>
{
};

// The main thread and six outside threads (on spare lanes) schedule at once.
TEST_P(UjobStress, ManyThreadsScheduleChainsAndFans)
{
    const int workers = GetParam();
    WithDeadline(
        [workers]
        {
            ScopedUjob core(workers);
            constexpr int kOutsideThreads = 6;
            std::vector<std::vector<std::unique_ptr<Node>>> nodes(kOutsideThreads + 1);
            std::vector<std::thread> threads;
            for (int t = 0; t < kOutsideThreads; ++t)
                threads.emplace_back([&, t] { ScheduleGraphs(core, 500 + t, 60, nodes[t]); });
            ScheduleGraphs(core, 499, 60, nodes[kOutsideThreads]);
            for (std::thread& thread : threads)
                thread.join();
            ujob_wait_all(core, 1);
            EXPECT_EQ(ujob_get_active_job_count(core), 0);
            for (const auto& perThread : nodes)
                ExpectEachRanOnceInOrder(perThread);
        });
}

INSTANTIATE_TEST_SUITE_P(Workers, UjobStress, testing::Values(0, 1, 3, 8));

// Both workers are held, so with more jobs outstanding than there are records the scheduling
// thread must run jobs itself to free records.
TEST(UjobPool, ExhaustedPoolIsRelievedByRunningJobs)
{
    WithDeadline(
        []
        {
            ScopedUjob core(2);
            Blocker blockers[2];
            for (Blocker& blocker : blockers)
            {
                ujob_schedule_single(core, &Block, &blocker, nullptr, 0);
                ASSERT_TRUE(Eventually([&] { return blocker.started.load(); }));
            }
            std::atomic<int> counter{0};
            constexpr int kJobs = 3 * kUjobMaxJobs;
            for (int i = 0; i < kJobs; ++i)
                ujob_schedule_single(core, &CountJob, &counter, nullptr, 0);
            EXPECT_GE(counter.load(), kJobs - static_cast<int>(kUjobMaxJobs));
            for (Blocker& blocker : blockers)
                blocker.release.store(true);
            ujob_wait_all(core, 1);
            EXPECT_EQ(counter.load(), kJobs);
        });
}

void CountSlowly(void* counter)
{
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

TEST(UjobShutdown, FinishesPendingJobsBeforeStopping)
{
    WithDeadline(
        []
        {
            ujob_control_t* control = ujob_init("Job", 3, 65536, kNormalPriority, &UjobTestAllocate);
            std::atomic<int> counter{0};
            ujob_handle_t previous = 0;
            // Independent jobs and a chain between them.
            for (int i = 0; i < 2000; ++i)
            {
                ujob_schedule_single(control, &CountSlowly, &counter, nullptr, 0);
                if (i % 10 == 0)
                    previous = ujob_schedule_single(control, &CountSlowly, &counter, &previous, previous ? 1 : 0);
            }
            ujob_shutdown(control, &UjobTestFree, 0);
            EXPECT_EQ(counter.load(), 2200);
        });
}

// With no worker, a long chain released at once runs in one loop on the releasing thread, not in
// nested calls: it fits the small stack of this thread.
struct ChainRun
{
    int length;
    std::atomic<int> next{0};
    std::atomic<int> faults{0};
};

struct ChainLink
{
    ChainRun* run;
    int position;
};

void RunLink(void* userData)
{
    ChainLink* link = static_cast<ChainLink*>(userData);
    if (link->run->next.exchange(link->position + 1) != link->position)
        link->run->faults.fetch_add(1);
}

void* RunReleasedChain(void* userData)
{
    ChainRun* run = static_cast<ChainRun*>(userData);
    ScopedUjob core(0);
    std::vector<ChainLink> links(run->length);
    const ujob_handle_t fence = ujob_allocate_sync_job(core);
    ujob_handle_t previous = fence;
    for (int i = 0; i < run->length; ++i)
    {
        links[i] = ChainLink{run, i};
        previous = ujob_schedule_single(core, &RunLink, &links[i], &previous, 1);
    }
    ujob_schedule_job(core, fence);
    return nullptr;
}

TEST(UjobNoWorkers, ReleasedChainRunsInOrderWithoutNesting)
{
    WithDeadline(
        []
        {
            ChainRun run;
            run.length = 4000;
            Thread thread;
            ASSERT_TRUE(thread.Run(&RunReleasedChain, &run, 128 * 1024));
            thread.WaitForExit(false);
            EXPECT_EQ(run.next.load(), run.length);
            EXPECT_EQ(run.faults.load(), 0);
        });
}
} // namespace
