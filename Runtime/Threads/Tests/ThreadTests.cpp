#include <atomic>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Allocator/BlockDoublingLinearAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Thread.h"

namespace
{
using std::chrono::milliseconds;
using std::chrono::seconds;

// Polls `condition` for up to 10 seconds.
template <typename TCondition>
bool Eventually(TCondition condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
}

void* ReturnUserData(void* userData)
{
    return userData;
}

void* SetFlag(void* userData)
{
    static_cast<std::atomic<bool>*>(userData)->store(true);
    return nullptr;
}

// Runs until its own thread (the user data) is asked to quit.
void* PollQuitFlag(void* self)
{
    while (!static_cast<Thread*>(self)->IsQuitSignaled())
        Thread::Sleep(0.001);
    return nullptr;
}

TEST(Thread, NewThreadHasTheDefaults)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
    EXPECT_EQ(thread.GetTempAllocatorSize(), 65536u);
    EXPECT_TRUE(thread.GetName().empty());
    EXPECT_EQ(thread.GetName().get_memory_label().identifier, kMemThreadId);
}

TEST(Thread, RunsTheBodyWithItsUserDataAndStopsRunningAfterIt)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        std::atomic<bool> ran{false};
                        Thread thread;
                        ASSERT_TRUE(thread.Run(&SetFlag, &ran, 0));
                        EXPECT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
                        thread.WaitForExit(false);
                        EXPECT_TRUE(ran.load());
                        EXPECT_FALSE(thread.IsRunning());
                    });
}

TEST(Thread, WaitForExitWithQuitStopsABodyThatPollsTheFlag)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        Thread thread;
                        ASSERT_TRUE(thread.Run(PollQuitFlag, &thread, 0));
                        EXPECT_TRUE(thread.IsRunning());
                        thread.WaitForExit(true);
                        EXPECT_FALSE(thread.IsRunning());
                        EXPECT_TRUE(thread.IsQuitSignaled());
                    });
}

TEST(Thread, WaitForExitWithoutQuitWaitsForTheBodyToReturn)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        std::atomic<bool> finished{false};
                        Thread thread;
                        ASSERT_TRUE(thread.Run(
                            [](void* flag) -> void*
                            {
                                Thread::Sleep(0.05);
                                static_cast<std::atomic<bool>*>(flag)->store(true);
                                return nullptr;
                            },
                            &finished, 0));
                        thread.WaitForExit(false);
                        EXPECT_TRUE(finished.load());
                        EXPECT_FALSE(thread.IsQuitSignaled());
                    });
}

TEST(Thread, RunClearsAnEarlierQuitRequest)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        Thread thread;
                        thread.SignalQuit();
                        EXPECT_TRUE(thread.IsQuitSignaled());
                        ASSERT_TRUE(thread.Run(&ReturnUserData, nullptr, 0));
                        EXPECT_FALSE(thread.IsQuitSignaled());
                        thread.WaitForExit(false);
                    });
}

TEST(Thread, WaitForExitOnAThreadNeverStartedDoesNothing)
{
    Thread thread;
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, BodyRunsWithTheRequestedStackSize)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        std::atomic<size_t> stackSize{0};
                        Thread thread;
                        ASSERT_TRUE(thread.Run(
                            [](void* result) -> void*
                            {
                                pthread_attr_t attributes;
                                size_t size = 0;
                                pthread_getattr_np(pthread_self(), &attributes);
                                pthread_attr_getstacksize(&attributes, &size);
                                pthread_attr_destroy(&attributes);
                                static_cast<std::atomic<size_t>*>(result)->store(size);
                                return nullptr;
                            },
                            &stackSize, 1024 * 1024));
                        thread.WaitForExit(false);
                        EXPECT_EQ(stackSize.load(), 1024u * 1024u);
                    });
}

TEST(Thread, ThreadThatCannotBeCreatedIsReportedAndNotRunning)
{
    LogCapture log;
    log.Expect(LogType_Error, "Error creating thread 'Enormous': ");
    Thread thread;
    thread.SetName("Enormous");
    // More stack than the address space holds.
    EXPECT_FALSE(thread.Run(&ReturnUserData, nullptr, size_t(1) << 50));
    EXPECT_FALSE(thread.IsRunning());
    thread.WaitForExit(true);
}

TEST(Thread, SystemNameIsTheThreadNameCutToFifteenCharacters)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        char name[32] = {};
                        Thread thread;
                        thread.SetName("Loading.PreloadManager");
                        ASSERT_TRUE(thread.Run(
                            [](void* result) -> void*
                            {
                                pthread_getname_np(pthread_self(), static_cast<char*>(result), 32);
                                return nullptr;
                            },
                            name, 0));
                        thread.WaitForExit(false);
                        EXPECT_STREQ(name, "Loading.Preload");
                    });
}

// Only the self-join error is expected: the capture fails the test on any other error, such as
// the one a join of the thread's own handle would report.
TEST(Thread, JoiningItselfIsReportedAndTheOwnerCanStillJoin)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        LogCapture log;
                        log.Expect(LogType_Error, "***Thread 'SelfJoiner' tried to join itself!***");
                        std::atomic<bool> stillRunning{false};
                        Thread thread;
                        thread.SetName("SelfJoiner");
                        struct Context
                        {
                            Thread* thread;
                            std::atomic<bool>* stillRunning;
                        } context = {&thread, &stillRunning};
                        ASSERT_TRUE(thread.Run(
                            [](void* argument) -> void*
                            {
                                Context* self = static_cast<Context*>(argument);
                                self->thread->WaitForExit(false);
                                self->stillRunning->store(self->thread->IsRunning());
                                return nullptr;
                            },
                            &context, 0));
                        thread.WaitForExit(false);
                        EXPECT_TRUE(stillRunning.load());
                        EXPECT_FALSE(thread.IsRunning());
                    });
}

TEST(Thread, PriorityOfAThreadNotRunningIsOnlyStored)
{
    Thread thread;
    thread.SetPriority(kHighestPriority);
    EXPECT_EQ(thread.GetPriority(), kHighestPriority);
    thread.SetPriority(kHighestPriority);
    EXPECT_EQ(thread.GetPriority(), kHighestPriority);
}

TEST(Thread, PosixPriorityTable)
{
    struct Case
    {
        int priority;
        int posix;
    };
    const Case cases[] = {{0, 15}, {1, 20}, {2, 25}, {3, 25}, {4, 35}, {5, 45}, {-1, 25}, {6, 25}};
    for (const Case& c : cases)
        EXPECT_EQ(PlatformThread::GetPosixPriority(static_cast<ThreadPriority>(c.priority)), c.posix) << c.priority;

    const Case reverse[] = {{0, 15}, {1, 20}, {2, 25}, {4, 35}, {5, 45}};
    for (const Case& c : reverse)
    {
        ThreadPriority priority = kNormalPriority;
        EXPECT_TRUE(PlatformThread::GetThreadPriorityFromPosix(c.posix, priority)) << c.posix;
        EXPECT_EQ(priority, c.priority);
    }
    ThreadPriority unchanged = kHighPriority;
    EXPECT_FALSE(PlatformThread::GetThreadPriorityFromPosix(30, unchanged));
    EXPECT_FALSE(PlatformThread::GetThreadPriorityFromPosix(0, unchanged));
    EXPECT_EQ(unchanged, kHighPriority);
}

struct Scheduling
{
    std::atomic<int> policy{-1};
    std::atomic<int> priority{-1};
};

void* RecordScheduling(void* argument)
{
    Scheduling* scheduling = static_cast<Scheduling*>(argument);
    int policy;
    sched_param parameters;
    pthread_getschedparam(pthread_self(), &policy, &parameters);
    scheduling->policy.store(policy);
    scheduling->priority.store(parameters.sched_priority);
    return nullptr;
}

// Normal and lower priorities stay time-shared: on Linux any round-robin priority would
// outrank every ordinary thread.
TEST(Thread, NormalAndLowerPrioritiesAreTimeShared)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        for (ThreadPriority priority : {kLowestPriority, kBelowNormalPriority, kNormalPriority})
                        {
                            Scheduling scheduling;
                            Thread thread;
                            thread.SetPriority(priority);
                            ASSERT_TRUE(thread.Run(&RecordScheduling, &scheduling, 0));
                            thread.WaitForExit(false);
                            EXPECT_EQ(scheduling.policy.load(), SCHED_OTHER) << priority;
                            EXPECT_EQ(thread.GetPriority(), priority);
                        }
                    });
}

// With privileges the thread is round-robin at its table priority; without, it still runs.
TEST(Thread, HighestPriorityThreadRunsWhetherOrNotRoundRobinIsAllowed)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        for (size_t stackSize : {size_t(0), size_t(512 * 1024)})
                        {
                            Scheduling scheduling;
                            Thread thread;
                            thread.SetPriority(kHighestPriority);
                            ASSERT_TRUE(thread.Run(&RecordScheduling, &scheduling, stackSize));
                            thread.WaitForExit(false);
                            if (scheduling.policy.load() == SCHED_RR)
                                EXPECT_EQ(scheduling.priority.load(), 45);
                            else
                                EXPECT_EQ(scheduling.policy.load(), SCHED_OTHER);
                            EXPECT_EQ(thread.GetPriority(), kHighestPriority);
                        }
                    });
}

// Drops every privilege to raise scheduling, then asks for round-robin priorities at creation and
// on a running thread: both are refused by the system and the threads keep running time-shared.
void RunPrioritiesWithoutPrivileges()
{
    const rlimit noRealtime = {0, 0};
    setrlimit(RLIMIT_RTPRIO, &noRealtime);
    if (geteuid() == 0 && setuid(65534) != 0)
        _exit(3);

    Scheduling created;
    Thread high;
    high.SetPriority(kHighestPriority);
    if (!high.Run(&RecordScheduling, &created, 0))
        _exit(4);
    high.WaitForExit(false);
    if (created.policy.load() != SCHED_OTHER)
        _exit(5);

    Thread raised;
    if (!raised.Run(PollQuitFlag, &raised, 0))
        _exit(6);
    raised.SetPriority(kHighPriority);
    if (!raised.IsRunning())
        _exit(7);
    raised.WaitForExit(true);
    _exit(0);
}

TEST(ThreadDeathTest, RoundRobinRefusedWithoutPrivilegesFallsBackToTimeSharing)
{
    EXPECT_EXIT(RunPrioritiesWithoutPrivileges(), testing::ExitedWithCode(0), "");
}

// Asks a short-lived child, so that this process keeps its limits.
bool MaySetRealtimeLimit(rlim_t value)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const rlimit limit = {value, value};
        _exit(setrlimit(RLIMIT_RTPRIO, &limit) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Unprivileged with a real-time limit of 40: priority 4 (round-robin 35) is granted, priority 5
// (45) is refused, and the thread's priority follows what the system kept.
void RunRefusedRaiseUnderARealtimeLimit()
{
    const rlimit limit = {40, 40};
    if (setrlimit(RLIMIT_RTPRIO, &limit) != 0 || setuid(65534) != 0)
        _exit(3);

    Thread thread;
    thread.SetPriority(kHighPriority);
    if (!thread.Run(PollQuitFlag, &thread, 0))
        _exit(4);
    thread.SetPriority(kHighestPriority);
    const bool followed = thread.GetPriority() == kHighPriority;
    const bool running = thread.IsRunning();
    thread.WaitForExit(true);
    _exit(followed && running ? 0 : 5);
}

TEST(ThreadDeathTest, RefusedRaiseKeepsThePriorityTheSystemKept)
{
    if (geteuid() != 0 || !MaySetRealtimeLimit(40))
        GTEST_SKIP() << "needs root allowed to set a real-time limit of 40";
    EXPECT_EXIT(RunRefusedRaiseUnderARealtimeLimit(), testing::ExitedWithCode(0), "");
}

TEST(Thread, SetPriorityOnARunningThreadAppliesIt)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        Thread thread;
                        ASSERT_TRUE(thread.Run(PollQuitFlag, &thread, 0));
                        thread.SetPriority(kHighestPriority);
                        EXPECT_EQ(thread.GetPriority(), kHighestPriority);
                        thread.SetPriority(kNormalPriority);
                        EXPECT_EQ(thread.GetPriority(), kNormalPriority);
                        thread.WaitForExit(true);
                    });
}

TEST(Thread, BlockingProcessingThreadsHoldsStartUpUntilReleased)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        std::atomic<bool> reached{false};
                        Thread thread;
                        Thread::BlockProcessingThreads(true);
                        ASSERT_TRUE(thread.Run(&SetFlag, &reached, 0));
                        std::this_thread::sleep_for(milliseconds(100));
                        EXPECT_FALSE(reached.load());
                        Thread::BlockProcessingThreads(false);
                        EXPECT_TRUE(Eventually([&] { return reached.load(); }));
                        thread.WaitForExit(false);
                    });
}

TEST(Thread, BlockingProcessingThreadsHoldsCleanUpUntilReleased)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        struct Context
                        {
                            std::atomic<bool> started{false};
                            std::atomic<bool> release{false};
                            std::atomic<bool> returning{false};
                        } context;
                        Thread thread;
                        ASSERT_TRUE(thread.Run(
                            [](void* argument) -> void*
                            {
                                Context* self = static_cast<Context*>(argument);
                                self->started.store(true);
                                while (!self->release.load())
                                    Thread::Sleep(0.001);
                                self->returning.store(true);
                                return nullptr;
                            },
                            &context, 0));
                        ASSERT_TRUE(Eventually([&] { return context.started.load(); }));
                        Thread::BlockProcessingThreads(true);
                        context.release.store(true);
                        ASSERT_TRUE(Eventually([&] { return context.returning.load(); }));
                        std::this_thread::sleep_for(milliseconds(50));
                        EXPECT_TRUE(thread.IsRunning());
                        Thread::BlockProcessingThreads(false);
                        thread.WaitForExit(false);
                        EXPECT_FALSE(thread.IsRunning());
                    });
}

// The wrapper's clean-up releases what the body's thread-local allocators hold.
TEST(Thread, EndingThreadReleasesItsBlockDoublingAllocator)
{
    RunWithDeadline(seconds(30),
                    []
                    {
                        MemoryManager* manager = MemoryManager::InitializeMemoryLazily();
                        const size_t before = manager->GetAllocCount(kMemUtility);
                        std::atomic<size_t> during{0};
                        Thread thread;
                        ASSERT_TRUE(thread.Run(
                            [](void* result) -> void*
                            {
                                void* block = BlockDoublingLinearAllocator::GetOrCreate().Allocate(64, 64);
                                static_cast<std::atomic<size_t>*>(result)->store(
                                    block != nullptr ? GetMemoryManagerPtr()->GetAllocCount(kMemUtility) : 0);
                                return nullptr;
                            },
                            &during, 0));
                        thread.WaitForExit(false);
                        EXPECT_GT(during.load(), before);
                        EXPECT_EQ(manager->GetAllocCount(kMemUtility), before);
                    });
}

TEST(CurrentThread, IdIsTheNativeHandleAndOnlyTheLoadingThreadIsMain)
{
    EXPECT_EQ(CurrentThread::GetID(), static_cast<uint64_t>(pthread_self()));
    EXPECT_TRUE(CurrentThread::EqualsID(static_cast<uint64_t>(pthread_self())));
    EXPECT_TRUE(CurrentThread::EqualsIDForAssert(static_cast<uint64_t>(pthread_self())));
    EXPECT_TRUE(CurrentThread::IsMainThread());
    EXPECT_TRUE(CurrentThreadIsMainThread());
    RunWithDeadline(seconds(30),
                    []
                    {
                        std::atomic<bool> main{true};
                        Thread thread;
                        ASSERT_TRUE(thread.Run(
                            [](void* result) -> void*
                            {
                                static_cast<std::atomic<bool>*>(result)->store(CurrentThread::IsMainThread() ||
                                                                               CurrentThreadIsMainThread());
                                return nullptr;
                            },
                            &main, 0));
                        thread.WaitForExit(false);
                        EXPECT_FALSE(main.load());
                    });
}
} // namespace
