#pragma once
// Shared by the tests of the read manager and its caches: files of known bytes, a record of
// completions, a handler whose closes can be made to fail, reads of one file from many threads at
// once, and a manager driven by hand on the test's thread.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

// `size` bytes of a pattern that differs at every offset of a kilobyte, starting at offset `from`.
inline std::string PatternBytes(size_t size, size_t from = 0)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((from + i) * 31 + 7);
    return bytes;
}

inline core::string EnginePath(const std::string& path)
{
    return core::string(path.c_str());
}

// The completions that commands attached to it reported, in order, from any thread.
class CompletionLog
{
public:
    struct Completion
    {
        const AsyncReadCommand* command;
        AsyncReadCommand::Status status;
        uint64_t thread;
    };

    void Attach(AsyncReadCommand& command)
    {
        command.callback = &Record;
        command.userData = this;
    }

    std::vector<Completion> Completions() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Completions;
    }

    std::vector<const AsyncReadCommand*> Order() const
    {
        std::vector<const AsyncReadCommand*> order;
        for (const Completion& completion : Completions())
            order.push_back(completion.command);
        return order;
    }

    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Completions.size();
    }

private:
    static void Record(AsyncReadCommand& command, AsyncReadCommand::Status status)
    {
        CompletionLog* log = static_cast<CompletionLog*>(command.userData);
        std::lock_guard<std::mutex> lock(log->m_Mutex);
        log->m_Completions.push_back({&command, status, CurrentThread::GetID()});
    }

    mutable std::mutex m_Mutex;
    std::vector<Completion> m_Completions;
};

// Claims the paths under "closing:/" and opens each as an empty file; records the paths it closed
// and fails closes while failCloses is set. Used on one thread at a time.
class CloseCountingHandler : public PrefixHandler
{
public:
    CloseCountingHandler() : PrefixHandler("Closing", "closing:/") {}

    bool Open(FileEntryData&, FilePermission, FileAutoBehavior) override { return true; }
    bool Close(FileEntryData& entry) override
    {
        if (failCloses)
            return false;
        closed.insert(entry.m_path);
        return true;
    }
    bool IsAbsoluteFilePath(core::string_ref path) override { return CanHandle(path); }

    std::set<std::string> closed;
    bool failCloses = false;
};

// The handler, mounted for the test's lifetime.
class MountedCloseCountingHandler : public CloseCountingHandler
{
public:
    MountedCloseCountingHandler() { GetFileSystem().MountHandler(this); }
    ~MountedCloseCountingHandler() { GetFileSystem().UnmountHandler(this); }
};

constexpr int kSharedFileReadsPerThread = 64;
constexpr uint64_t kSharedFileReadSize = 48;

// `threadCount` threads at once, each with kSharedFileReadsPerThread single reads of
// kSharedFileReadSize bytes of the file at `path` (`fileSize` bytes, some reads reach past its end)
// into buffers of its own. `request(command, i)` hands read i over; once a read has left "in
// progress", `check(command, buffer)` looks at it on its thread.
template <typename Request, typename Check>
void ReadSharedFileConcurrently(const core::string& path, size_t fileSize, int threadCount, Request request,
                                Check check)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                AsyncReadCommand commands[kSharedFileReadsPerThread];
                char buffers[kSharedFileReadsPerThread][kSharedFileReadSize];
                for (int i = 0; i < kSharedFileReadsPerThread; ++i)
                {
                    AsyncReadCommand& command = commands[i];
                    command.path = path;
                    command.buffer = buffers[i];
                    command.offset = uint64_t(t * kSharedFileReadsPerThread + i) * 97 % (fileSize - 8);
                    command.size = kSharedFileReadSize;
                    request(command, i);
                }
                for (int i = 0; i < kSharedFileReadsPerThread; ++i)
                {
                    while (commands[i].GetStatus() == AsyncReadCommand::kStatusInProgress)
                        std::this_thread::yield();
                    check(commands[i], buffers[i]);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
}

// A manager without its thread: each Step is one step of the reader, taken on the test's thread.
class ManualReadManagerTest : public FileSystemTest
{
protected:
    bool Step() { return manager.PumpRequests(normal, high); }
    void RunAll()
    {
        while (Step())
        {
        }
    }
    // A file of `size` pattern bytes in the test's folder.
    core::string MakeFile(const std::string& name, size_t size)
    {
        WriteRawFile(temp.Path(name), PatternBytes(size));
        return EnginePath(temp.Path(name));
    }

    LogCapture log;
    CompletionLog completions;
    AsyncReadManagerThreaded manager{kMemFile};
    AsyncReadManagerThreaded::CommandList normal{kMemFile};
    AsyncReadManagerThreaded::CommandList high{kMemFile};
};
