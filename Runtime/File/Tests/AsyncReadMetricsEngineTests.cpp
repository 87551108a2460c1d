// The engine's read manager with its metrics: the boot option, synchronous and queued reads, the
// order of clean-up, and records kept while several threads read and query at once.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/File/Tests/AsyncReadTestSupport.h"
#include "Runtime/Misc/BootConfig.h"

namespace
{
typedef AsyncReadCommand Command;

constexpr char kMetricsOption[] = "enable-file-read-metrics";

class AsyncReadMetricsEngineTest : public FileSystemTest
{
protected:
    ~AsyncReadMetricsEngineTest() override { BootConfig::GetGlobalConfig().RemoveAll(); }

    // The engine's manager, collecting from the start.
    void StartCollectingEngine()
    {
        BootConfig::GetGlobalConfig().Set(kMetricsOption, "1");
        InitializeAsyncReadManager();
    }
    void PrepareEngineRead(Command& command, const char* name, char* buffer, uint64_t size)
    {
        WriteRawFile(temp.Path(name), PatternBytes(size));
        command.path = EnginePath(temp.Path(name));
        command.buffer = buffer;
        command.size = size;
    }
    static void WaitForCompletion(const Command& command)
    {
        while (command.GetStatus() == Command::kStatusInProgress)
            std::this_thread::yield();
    }

    LogCapture log;
};

TEST_F(AsyncReadMetricsEngineTest, TheBootOptionStartsCollection)
{
    const struct
    {
        const char* value;
        bool collecting;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
        if (c.value != nullptr)
            BootConfig::GetGlobalConfig().Set(kMetricsOption, c.value);
        InitializeAsyncReadManager();
        ASSERT_NE(GetAsyncReadManagerMetrics(), nullptr);
        EXPECT_EQ(GetAsyncReadManagerMetrics()->IsCollecting(), c.collecting);
        CleanupAsyncReadManager();
        EXPECT_EQ(GetAsyncReadManagerMetrics(), nullptr);
    }
}

TEST_F(AsyncReadMetricsEngineTest, QueuedAndSynchronousReadsAreRecordedWithTheirType)
{
    StartCollectingEngine();
    const std::string missing = temp.Path("missing");
    log.Expect(LogType_Error, "Could not open file " + missing + " for read");
    char queuedBuffer[64], syncBuffer[32], missingBuffer[8];
    Command queued, sync, absent;
    PrepareEngineRead(queued, "queued", queuedBuffer, sizeof(queuedBuffer));
    PrepareEngineRead(sync, "sync", syncBuffer, sizeof(syncBuffer));
    absent.path = EnginePath(missing);
    absent.buffer = missingBuffer;
    absent.size = sizeof(missingBuffer);
    AsyncReadRequest(&queued);
    SyncReadRequest(&sync);
    // A synchronous read whose file does not open ends as failed, not in queue.
    SyncReadRequest(&absent);
    WaitForCompletion(queued);

    const AsyncReadManagerMetrics::Records records = GetAsyncReadManagerMetrics()->GetMetrics(false);
    ASSERT_EQ(records.size(), 3u);
    const struct
    {
        FileReadType type;
        ProcessingState state;
        uint64_t bytesRead;
    } expected[] = {{kFileReadTypeAsync, kProcessingStateCompleted, 64},
                    {kFileReadTypeSync, kProcessingStateCompleted, 32},
                    {kFileReadTypeSync, kProcessingStateFailed, 0}};
    for (size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].readType, expected[i].type);
        EXPECT_EQ(records[i].state, expected[i].state);
        EXPECT_EQ(records[i].currentBytesRead, expected[i].bytesRead);
    }
    CleanupAsyncReadManager();
}

// What the commands performed while the manager stops saw of the metrics.
struct StoppingProbe
{
    std::atomic<bool> stopping{false};
    bool sawMetrics = false;
    ProcessingState recordedState = kProcessingStateNone;
};

void HoldReaderUntilStopping(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    const StoppingProbe* probe = static_cast<const StoppingProbe*>(command.userData);
    while (!probe->stopping.load())
        std::this_thread::yield();
    command.status.store(status, std::memory_order_release);
}

void ProbeMetricsWhileStopping(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    StoppingProbe* probe = static_cast<StoppingProbe*>(command.userData);
    AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics();
    probe->sawMetrics = metrics != nullptr;
    if (metrics != nullptr)
        probe->recordedState = metrics->GetMetrics(false).back().state;
    command.status.store(status, std::memory_order_release);
}

TEST_F(AsyncReadMetricsEngineTest, CommandsPerformedWhileStoppingAreStillRecorded)
{
    StartCollectingEngine();
    StoppingProbe probe;
    char firstBuffer[16], lastBuffer[16];
    Command first, last;
    PrepareEngineRead(first, "first", firstBuffer, sizeof(firstBuffer));
    PrepareEngineRead(last, "last", lastBuffer, sizeof(lastBuffer));
    first.callback = &HoldReaderUntilStopping;
    last.callback = &ProbeMetricsWhileStopping;
    first.userData = last.userData = &probe;
    AsyncReadRequest(&first);
    AsyncReadRequest(&last);
    probe.stopping = true;
    CleanupAsyncReadManager();
    EXPECT_TRUE(probe.sawMetrics);
    EXPECT_EQ(probe.recordedState, kProcessingStateCompleted);
    EXPECT_EQ(GetAsyncReadManagerMetrics(), nullptr);
}

// Threads read at once, queued and synchronously, while another thread queries: each read is
// recorded once, completed, with every byte it received.
TEST_F(AsyncReadMetricsEngineTest, ConcurrentReadsAreEachRecordedOnce)
{
    constexpr size_t kFileSize = 4096;
    constexpr int kThreads = 4;
    StartCollectingEngine();
    AsyncReadManagerMetrics* metrics = GetAsyncReadManagerMetrics();
    WriteRawFile(temp.Path("shared"), PatternBytes(kFileSize));
    std::atomic<bool> reading{true};
    std::thread queries(
        [&]
        {
            while (reading)
            {
                metrics->GetCurrentSummaryMetrics(false);
                metrics->GetMetrics(false);
            }
        });
    ReadSharedFileConcurrently(
        EnginePath(temp.Path("shared")), kFileSize, kThreads,
        [](Command& command, int i)
        {
            if (i % 4 == 3)
                SyncReadRequest(&command);
            else
                AsyncReadRequest(&command);
        },
        [](const Command&, const char*) {});
    reading = false;
    queries.join();

    const AsyncReadManagerMetrics::Records records = metrics->GetMetrics(true);
    EXPECT_EQ(records.size(), size_t(kThreads * kSharedFileReadsPerThread));
    for (const AsyncReadManagerRequestMetric& record : records)
    {
        EXPECT_EQ(record.state, kProcessingStateCompleted);
        EXPECT_EQ(record.currentBytesRead, std::min<uint64_t>(kSharedFileReadSize, kFileSize - record.offsetBytes));
    }
    EXPECT_TRUE(metrics->GetMetrics(false).empty());
    EXPECT_EQ(metrics->GetTotalSizeNonASRMReadsBytes(false), 0u);
    CleanupAsyncReadManager();
}
} // namespace
