// The read manager on its own thread: where callbacks run, commands that wait for a dependency, the
// status as completion signal under concurrent use, and the engine's instance.
#include <pthread.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/File/Tests/AsyncReadTestSupport.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

namespace
{
typedef AsyncReadCommand Command;

// Two job workers and a manager whose thread runs, for each test.
class AsyncReadThreadTest : public jobtest::JobSystemTest
{
protected:
    static void SetUpTestSuite() { FileSystem::Start(); }
    static void TearDownTestSuite() { FileSystem::Shutdown(); }
    void SetUp() override
    {
        StartJobSystem(2, 1);
        manager.emplace(kMemFile);
        ASSERT_TRUE(manager->LaunchThread());
    }
    // The manager stops before the job system.
    void TearDown() override
    {
        manager.reset();
        JobSystemTest::TearDown();
    }
    Command& Prepare(Command& command, const char* name)
    {
        WriteRawFile(temp.Path(name), PatternBytes(64));
        command.path = EnginePath(temp.Path(name));
        return command;
    }
    // `waiting` depends on `fence` and `other` does not; both report to the completion log.
    void PrepareWaiting(Command& waiting, Command& other, const JobFence& fence)
    {
        Prepare(waiting, "waiting").dependency = fence;
        Prepare(other, "other");
        completions.Attach(waiting);
        completions.Attach(other);
    }
    static bool Completed(const Command& command)
    {
        return jobtest::WaitUntil([&] { return command.GetStatus() != Command::kStatusInProgress; });
    }

    TemporaryDirectory temp;
    CompletionLog completions;
    std::optional<AsyncReadManagerThreaded> manager;
};

void RecordThreadName(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    pthread_getname_np(pthread_self(), static_cast<char*>(command.userData), 32);
    command.status.store(status, std::memory_order_release);
}

TEST_F(AsyncReadThreadTest, CallbacksRunOnTheReaderThread)
{
    char threadName[32] = {};
    Command command(Command::kFileInfo);
    Prepare(command, "named");
    command.callback = &RecordThreadName;
    command.userData = threadName;
    manager->Request(&command);
    ASSERT_TRUE(Completed(command));
    EXPECT_EQ(command.GetStatus(), Command::kStatusComplete);
    // The system name is the thread name cut to fifteen characters.
    EXPECT_STREQ(threadName, "Loading.AsyncRe");
}

TEST_F(AsyncReadThreadTest, ACommandWaitsForItsDependency)
{
    JobFence fence = CreateManualJobFence();
    Command waiting(Command::kFileInfo), later(Command::kFileInfo);
    PrepareWaiting(waiting, later, fence);
    manager->Request(&waiting);
    manager->Request(&later);
    ASSERT_TRUE(jobtest::WaitUntil([&] { return completions.Count() == 1; }));
    EXPECT_EQ(completions.Order(), std::vector<const Command*>{&later});
    EXPECT_EQ(waiting.GetStatus(), Command::kStatusInProgress);

    ASSERT_TRUE(CompleteManualJobFence(fence));
    ASSERT_TRUE(jobtest::WaitUntil([&] { return completions.Count() == 2; }));
    const std::vector<CompletionLog::Completion> done = completions.Completions();
    EXPECT_EQ(done[1].command, &waiting);
    EXPECT_EQ(done[1].status, Command::kStatusComplete);
    EXPECT_EQ(done[1].thread, done[0].thread);
    EXPECT_NE(done[1].thread, CurrentThread::GetID());
}

TEST_F(AsyncReadThreadTest, ASetAsideCommandReturnsBehindTheCommandsThatCameMeanwhile)
{
    AsyncReadManagerThreaded manual(kMemFile);
    AsyncReadManagerThreaded::CommandList normal(kMemFile), high(kMemFile);
    JobFence fence = CreateManualJobFence();
    Command waiting(Command::kFileInfo), meanwhile(Command::kFileInfo);
    PrepareWaiting(waiting, meanwhile, fence);
    manual.Request(&waiting);
    ASSERT_TRUE(manual.PumpRequests(normal, high));
    EXPECT_EQ(completions.Count(), 0u);
    manual.Request(&meanwhile);
    ASSERT_TRUE(CompleteManualJobFence(fence));
    ASSERT_TRUE(jobtest::WaitUntil(
        [&]
        {
            manual.PumpRequests(normal, high);
            return completions.Count() == 2;
        }));
    EXPECT_EQ(completions.Order(), (std::vector<const Command*>{&meanwhile, &waiting}));
}

TEST_F(AsyncReadThreadTest, ACanceledCommandDoesNotWaitForItsDependency)
{
    JobFence fence = CreateManualJobFence();
    Command command(Command::kFileInfo);
    Prepare(command, "canceled").dependency = fence;
    command.cancelRequested = true;
    manager->Request(&command);
    ASSERT_TRUE(Completed(command));
    EXPECT_EQ(command.GetStatus(), Command::kStatusCanceled);
    EXPECT_FALSE(command.fileExists);
    CompleteManualJobFence(fence);
}

TEST_F(AsyncReadThreadTest, StoppingPerformsTheCommandsWhoseDependencyHasCompleted)
{
    JobFence fence = CreateManualJobFence();
    Command waiting(Command::kFileInfo), other(Command::kFileInfo);
    Prepare(waiting, "waiting").dependency = fence;
    Prepare(other, "other");
    manager->Request(&waiting);
    manager->Request(&other);
    // The earlier command has been set aside by now.
    ASSERT_TRUE(Completed(other));
    ASSERT_TRUE(CompleteManualJobFence(fence));
    manager.reset();
    EXPECT_EQ(waiting.GetStatus(), Command::kStatusComplete);
    EXPECT_TRUE(waiting.fileExists);
}

// Many threads request reads without callbacks, and read synchronously, at once; each result must be
// whole once its status has left "in progress".
TEST_F(AsyncReadThreadTest, TheStatusIsPublishedAfterTheResults)
{
    constexpr size_t kFileSize = 4096;
    WriteRawFile(temp.Path("shared"), PatternBytes(kFileSize));
    ReadSharedFileConcurrently(
        EnginePath(temp.Path("shared")), kFileSize, 4,
        [&](Command& command, int i)
        {
            command.priority = Command::Priority(i % 2);
            if (i % 8 == 7)
                manager->SyncRequest(&command);
            else
                manager->Request(&command);
        },
        [](const Command& command, const char* buffer)
        {
            const uint64_t expected = std::min<uint64_t>(kSharedFileReadSize, kFileSize - command.offset);
            EXPECT_EQ(command.GetStatus(),
                      expected == kSharedFileReadSize ? Command::kStatusComplete : Command::kStatusTruncated);
            EXPECT_EQ(command.bytesRead, expected);
            EXPECT_EQ(std::string(buffer, expected), PatternBytes(expected, command.offset));
        });
}

class EngineAsyncReadManagerTest : public FileSystemTest
{
protected:
    LogCapture log;
};

TEST_F(EngineAsyncReadManagerTest, ServesRequestsFromStartToCleanup)
{
    InitializeAsyncReadManager();
    ASSERT_NE(gAsyncReadManager, nullptr);
    WriteRawFile(temp.Path("engine"), PatternBytes(32));
    char asyncBuffer[32], syncBuffer[32];
    Command async, sync;
    for (Command* command : {&async, &sync})
    {
        command->path = EnginePath(temp.Path("engine"));
        command->size = 32;
    }
    async.buffer = asyncBuffer;
    sync.buffer = syncBuffer;
    AsyncReadRequest(&async);
    SyncReadRequest(&sync);
    EXPECT_EQ(sync.GetStatus(), Command::kStatusComplete);
    ASSERT_TRUE(jobtest::WaitUntil([&] { return async.GetStatus() != Command::kStatusInProgress; }));
    EXPECT_EQ(async.GetStatus(), Command::kStatusComplete);
    EXPECT_EQ(std::string(asyncBuffer, 32), PatternBytes(32));

    // Each cache held the file open.
    const uint64_t closes = FileAccessor::ms_Stats.successfulCloses;
    AsyncReadForceCloseAllFiles();
    EXPECT_EQ(FileAccessor::ms_Stats.successfulCloses - closes, 2u);
    CleanupAsyncReadManager();
    EXPECT_EQ(gAsyncReadManager, nullptr);
    // Nothing to close any more.
    AsyncReadForceCloseFile(EnginePath(temp.Path("engine")));
}
} // namespace
