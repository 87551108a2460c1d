#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "External/platkit/Platkit_FileIO.h"
#include "External/platkit/Platkit_FileIOEventQueue.h"
#include "External/platkit/Tests/TemporaryDirectory.h"
#include "External/platkit/Tests/TestDeadline.h"

using namespace OxlenClassic;
using ResultType = Platkit_FileIO_EventQueue_ResultType;

namespace
{
constexpr auto kNormal = Platkit_FileIO_Priority::Normal;
constexpr auto kHigh = Platkit_FileIO_Priority::High;

void RunCallback(const Platkit_FileIO_EventQueue_Result& result)
{
    ASSERT_EQ(result.type, ResultType::Callback);
    reinterpret_cast<Platkit_FileIO_EventQueue_Callback>(static_cast<uintptr_t>(result.result))(result.userdata);
}

class FileIOEventQueue : public testing::Test
{
protected:
    FileIOEventQueue() : m_Queue(Platkit_FileIO_EventQueue_Create()) {}
    ~FileIOEventQueue() override { Platkit_FileIO_EventQueue_Free(m_Queue); }

    std::string MakeFile(const char* name, const std::string& content)
    {
        const std::string path = m_Directory.File(name);
        Platkit_ErrorState errorState = {};
        const Platkit_FileIO_SyncFile file = Platkit_FileIO_SyncOpen(
            path.c_str(), Platkit_FileIO_OpenFlags_Write | Platkit_FileIO_OpenFlags_CreateNew, &errorState);
        Platkit_FileIO_SyncWrite(file, 0, content.data(), content.size(), &errorState);
        Platkit_FileIO_SyncClose(file, &errorState);
        EXPECT_EQ(errorState.code, Platkit_ErrorCode::Success);
        return path;
    }

    // Dequeues one result, waiting at most five seconds.
    Platkit_FileIO_EventQueue_Result Next()
    {
        Platkit_FileIO_EventQueue_Result result = {};
        EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, &result, 1, 5000), 1u);
        return result;
    }

    // Runs callbacks until `count` other results came out, and returns those in order.
    std::vector<Platkit_FileIO_EventQueue_Result> Collect(size_t count)
    {
        std::vector<Platkit_FileIO_EventQueue_Result> results;
        while (results.size() < count && !HasFailure())
        {
            const Platkit_FileIO_EventQueue_Result result = Next();
            if (result.type == ResultType::Callback)
                RunCallback(result);
            else
                results.push_back(result);
        }
        return results;
    }

    TemporaryDirectory m_Directory;
    Platkit_FileIO_EventQueue* m_Queue;
};

TEST_F(FileIOEventQueue, ReadQueuedBeforeTheOpenCompletesWaitsForIt)
{
    const std::string path = MakeFile("data", "0123456789");
    Platkit_FileIO_AsyncFile* file = Platkit_FileIO_AsyncOpen(m_Queue, path.c_str(), 100, kNormal);
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    Platkit_FileIO_ReadRequest request = {3, buffer, 4};
    Platkit_FileIO_AsyncRead(file, &request, 1, 200, kNormal);

    // One callback per queued operation, and no work done until they run.
    const Platkit_FileIO_EventQueue_Result first = Next();
    const Platkit_FileIO_EventQueue_Result second = Next();
    EXPECT_EQ(first.type, ResultType::Callback);
    EXPECT_EQ(second.type, ResultType::Callback);
    EXPECT_EQ(first.userdata, reinterpret_cast<uintptr_t>(m_Queue));
    Platkit_FileIO_EventQueue_Result none;
    EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, &none, 1, 0), 0u);

    RunCallback(first);
    RunCallback(second);
    Platkit_FileIO_EventQueue_Result results[3] = {};
    ASSERT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, results, 3, 1000), 2u);
    EXPECT_EQ(results[0].type, ResultType::FileOpened);
    EXPECT_EQ(results[0].userdata, 100u);
    EXPECT_EQ(results[0].result, 10u);
    EXPECT_EQ(results[0].errorState.code, Platkit_ErrorCode::Success);
    EXPECT_EQ(results[1].type, ResultType::ReadDone);
    EXPECT_EQ(results[1].userdata, 200u);
    EXPECT_EQ(results[1].result, 4u);
    EXPECT_EQ(results[1].errorState.code, Platkit_ErrorCode::Success);
    EXPECT_STREQ(buffer, "3456");

    Platkit_FileIO_AsyncClose(file);
    const std::vector<Platkit_FileIO_EventQueue_Result> closed = Collect(1);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].type, ResultType::FileClosed);
    EXPECT_EQ(closed[0].userdata, 100u);
    EXPECT_EQ(closed[0].errorState.code, Platkit_ErrorCode::Success);
}

TEST_F(FileIOEventQueue, CloseWaitsForPendingReads)
{
    const std::string path = MakeFile("data", "abcdef");
    Platkit_FileIO_AsyncFile* file = Platkit_FileIO_AsyncOpen(m_Queue, path.c_str(), 1, kNormal);
    char buffers[2][4] = {};
    Platkit_FileIO_ReadRequest requests[2] = {{0, buffers[0], 3}, {4, buffers[1], 3}};
    Platkit_FileIO_AsyncRead(file, requests, 2, 2, kNormal);
    Platkit_FileIO_AsyncClose(file);
    Platkit_FileIO_AsyncClose(file);

    const std::vector<Platkit_FileIO_EventQueue_Result> results = Collect(4);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].type, ResultType::FileOpened);
    EXPECT_EQ(results[1].type, ResultType::ReadDone);
    EXPECT_EQ(results[1].result, 3u);
    EXPECT_EQ(results[2].type, ResultType::ReadDone);
    EXPECT_EQ(results[2].result, 2u) << "the second read ends at the end of the file";
    EXPECT_EQ(results[3].type, ResultType::FileClosed);
    EXPECT_STREQ(buffers[0], "abc");
    EXPECT_STREQ(buffers[1], "ef");
    Platkit_FileIO_EventQueue_Result none;
    EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, &none, 1, 0), 0u);
}

TEST_F(FileIOEventQueue, HighPriorityReadsGoFirst)
{
    const std::string path = MakeFile("data", "xy");
    Platkit_FileIO_AsyncFile* file = Platkit_FileIO_AsyncOpen(m_Queue, path.c_str(), 0, kNormal);
    ASSERT_EQ(Collect(1)[0].type, ResultType::FileOpened);

    char buffer[4];
    Platkit_FileIO_ReadRequest request = {0, buffer, 1};
    Platkit_FileIO_AsyncRead(file, &request, 1, 1, kNormal);
    Platkit_FileIO_AsyncRead(file, &request, 1, 2, kHigh);
    Platkit_FileIO_AsyncRead(file, &request, 1, 3, kNormal);
    const std::vector<Platkit_FileIO_EventQueue_Result> results = Collect(3);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].userdata, 2u);
    EXPECT_EQ(results[1].userdata, 1u);
    EXPECT_EQ(results[2].userdata, 3u);
    Platkit_FileIO_AsyncClose(file);
    EXPECT_EQ(Collect(1)[0].type, ResultType::FileClosed);
}

TEST_F(FileIOEventQueue, FailedOpenFailsItsReadsAndClose)
{
    Platkit_FileIO_AsyncFile* file = Platkit_FileIO_AsyncOpen(m_Queue, m_Directory.File("missing").c_str(), 5, kHigh);
    char buffer[4];
    Platkit_FileIO_ReadRequest request = {0, buffer, 4};
    Platkit_FileIO_AsyncRead(file, &request, 1, 6, kHigh);
    Platkit_FileIO_AsyncClose(file);

    const std::vector<Platkit_FileIO_EventQueue_Result> results = Collect(3);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].type, ResultType::FileOpened);
    EXPECT_EQ(results[0].errorState.code, Platkit_ErrorCode::InvalidPathname);
    EXPECT_EQ(results[0].result, 0u);
    EXPECT_EQ(results[1].type, ResultType::ReadDone);
    EXPECT_EQ(results[1].errorState.code, Platkit_ErrorCode::InvalidArgument);
    EXPECT_EQ(results[2].type, ResultType::FileClosed);
    EXPECT_EQ(results[2].userdata, 5u);
    EXPECT_EQ(results[2].errorState.code, Platkit_ErrorCode::InvalidArgument);
}

TEST_F(FileIOEventQueue, ReadWithUnknownPriorityFailsAtOnce)
{
    const std::string path = MakeFile("data", "abc");
    Platkit_FileIO_AsyncFile* file = Platkit_FileIO_AsyncOpen(m_Queue, path.c_str(), 0, kNormal);
    ASSERT_EQ(Collect(1)[0].type, ResultType::FileOpened);
    char buffer[4];
    Platkit_FileIO_ReadRequest requests[2] = {{0, buffer, 1}, {1, buffer, 1}};
    Platkit_FileIO_AsyncRead(file, requests, 2, 9, static_cast<Platkit_FileIO_Priority>(2));

    Platkit_FileIO_EventQueue_Result results[3];
    ASSERT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, results, 3, 1000), 2u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(results[i].type, ResultType::ReadDone);
        EXPECT_EQ(results[i].userdata, 9u);
        EXPECT_EQ(results[i].errorState.code, Platkit_ErrorCode::InvalidArgument);
    }
    Platkit_FileIO_AsyncClose(file);
    EXPECT_EQ(Collect(1)[0].type, ResultType::FileClosed);
}

TEST_F(FileIOEventQueue, MissingArgumentsDoNothing)
{
    Platkit_FileIO_EventQueue_Result result;
    EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(nullptr, &result, 1, 0), 0u);
    EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, nullptr, 1, 0), 0u);
    EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, &result, 0, 0), 0u);
    EXPECT_EQ(Platkit_FileIO_AsyncOpen(nullptr, "x", 0, kNormal), nullptr);
    EXPECT_EQ(Platkit_FileIO_AsyncOpen(m_Queue, nullptr, 0, kNormal), nullptr);
    Platkit_FileIO_ReadRequest request = {};
    Platkit_FileIO_AsyncRead(nullptr, &request, 1, 0, kNormal);
    Platkit_FileIO_AsyncClose(nullptr);
    Platkit_FileIO_EventQueue_Shutdown(nullptr, 1);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, &result, 1, 0), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(FileIOEventQueue, ShutdownReleasesWaitingThreads)
{
    RunWithDeadline(std::chrono::seconds(30),
                    [&]
                    {
                        std::atomic<int> returned{0};
                        std::vector<std::thread> waiters;
                        for (int i = 0; i < 2; ++i)
                            waiters.emplace_back(
                                [&]
                                {
                                    Platkit_FileIO_EventQueue_Result result;
                                    EXPECT_EQ(Platkit_FileIO_EventQueue_Dequeue(m_Queue, &result, 1, 20000), 0u);
                                    returned.fetch_add(1);
                                });
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                        Platkit_FileIO_EventQueue_Shutdown(m_Queue, 2);
                        for (std::thread& waiter : waiters)
                            waiter.join();
                        EXPECT_EQ(returned.load(), 2);
                    });
}

TEST_F(FileIOEventQueue, WorkerThreadsRunCallbacksConcurrently)
{
    constexpr int kFiles = 5;
    constexpr int kReadsPerFile = 37;
    std::vector<Platkit_FileIO_AsyncFile*> files;
    std::vector<std::vector<char>> buffers(kFiles * kReadsPerFile, std::vector<char>(2, 0));
    for (int f = 0; f < kFiles; ++f)
    {
        std::string content;
        for (int r = 0; r < kReadsPerFile; ++r)
            content += static_cast<char>('a' + (f + r) % 26);
        const std::string name = "file" + std::to_string(f);
        files.push_back(Platkit_FileIO_AsyncOpen(m_Queue, MakeFile(name.c_str(), content).c_str(), f, kNormal));
        for (int r = 0; r < kReadsPerFile; ++r)
        {
            Platkit_FileIO_ReadRequest request = {static_cast<uint64_t>(r), buffers[f * kReadsPerFile + r].data(), 1};
            Platkit_FileIO_AsyncRead(files.back(), &request, 1, static_cast<uint64_t>(f * kReadsPerFile + r),
                                     r % 3 == 0 ? kHigh : kNormal);
        }
        Platkit_FileIO_AsyncClose(files.back());
    }

    std::vector<std::atomic<int>> readsDone(kFiles * kReadsPerFile);
    std::atomic<int> closed{0};
    RunWithDeadline(std::chrono::seconds(60),
                    [&]
                    {
                        std::vector<std::thread> workers;
                        for (int w = 0; w < 3; ++w)
                            workers.emplace_back(
                                [&]
                                {
                                    Platkit_FileIO_EventQueue_Result results[4];
                                    while (closed.load() < kFiles)
                                    {
                                        const uint64_t count =
                                            Platkit_FileIO_EventQueue_Dequeue(m_Queue, results, 4, 10);
                                        for (uint64_t i = 0; i < count; ++i)
                                        {
                                            if (results[i].type == ResultType::Callback)
                                                RunCallback(results[i]);
                                            else if (results[i].type == ResultType::ReadDone)
                                                readsDone[results[i].userdata].fetch_add(1);
                                            else if (results[i].type == ResultType::FileClosed)
                                                closed.fetch_add(1);
                                        }
                                    }
                                });
                        for (std::thread& worker : workers)
                            worker.join();
                    });
    for (int i = 0; i < kFiles * kReadsPerFile; ++i)
    {
        EXPECT_EQ(readsDone[i].load(), 1) << "read " << i;
        EXPECT_EQ(buffers[i][0], static_cast<char>('a' + (i / kReadsPerFile + i % kReadsPerFile) % 26));
    }
}
} // namespace
