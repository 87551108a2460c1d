#pragma once
// Performs file reads and a few file commands for the loading code on one thread, "Loading.AsyncRead",
// one command at a time: the high-priority list before the normal one, each in arrival order. Request
// queues a command from any thread; SyncRequest performs a single read on the caller's thread through
// a cache of its own. Without LaunchThread the reader's steps can be driven by hand (PumpRequests).
//
// Locks: the queue mutex guards only the incoming queue; the read-cache mutex is held for the whole of
// each command's reads, so forced closes wait for the read in progress; synchronous reads serialise on
// the synchronous-cache mutex. The lists, the uncached handles and the dependency jobs belong to the
// thread that pumps. Callbacks of queued commands run on that thread outside the read-cache mutex;
// those of synchronous reads on the caller's thread with the synchronous-cache mutex held. The
// metrics' mutex is taken inside any of these.
#include <cstdint>

#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/DynamicArray.h"

class AsyncReadManagerMetrics;

class AsyncReadManagerThreaded
{
public:
    typedef dynamic_array<AsyncReadCommand*> CommandList;

    explicit AsyncReadManagerThreaded(MemLabelId label);
    // Performs what is still queued, waits for the commands set aside for a dependency and performs
    // them too, then stops the thread and closes every file.
    ~AsyncReadManagerThreaded();
    AsyncReadManagerThreaded(const AsyncReadManagerThreaded&) = delete;
    AsyncReadManagerThreaded& operator=(const AsyncReadManagerThreaded&) = delete;

    // Any thread; returns at once with the command's status "in progress".
    void Request(AsyncReadCommand* command);
    // Any thread; returns once the result has been delivered. Only the single-read fields are used.
    void SyncRequest(AsyncReadCommand* command);
    // Any thread; each cache is closed under its own mutex.
    void ForceCloseFile(const core::string& path);
    void ForceCloseAllFiles();

    // Before LaunchThread: every read from then on is reported to the metrics. Starts their
    // collection when the boot option "enable-file-read-metrics" is set.
    void InitializeMetrics(AsyncReadManagerMetrics& metrics);
    // False, with an error logged, when the thread could not start.
    bool LaunchThread();
    // One step of the reader: sorts the newly queued commands into the lists and handles the first
    // command of the high list, else of the normal list. False when there was nothing to do.
    bool PumpRequests(CommandList& normal, CommandList& high);

private:
    static void* StaticThreadEntry(void* manager);
    // The job that returns a set-aside command to the queue once its dependency is done.
    static void SignalRequestSemaphoreStatic(void* requeue);

    void ThreadEntry();
    void GetIncomingRequests(CommandList& normal, CommandList& high);
    void SetAsideUntilDependencyDone(AsyncReadCommand* command);
    void SignalRequestSemaphore(AsyncReadCommand* command);
    // Waits for the jobs that return set-aside commands; false when none was left.
    bool CompleteRequeueJobs();

    AsyncReadCommand::Status Perform(AsyncReadCommand& command);
    AsyncReadCommand::Status PerformRead(AsyncReadCommand& command);
    AsyncReadCommand::Status PerformFileInfo(AsyncReadCommand& command);
    // Read `index` of the command, reported to the metrics; `delivered` receives the bytes read.
    AsyncReadCommand::Status ReadAndReport(File* file, AsyncReadCommand& command, const ReadCommand& read, int index,
                                           uint64_t& delivered);
    File* OpenUncachedFileHandle(uint64_t id, const core::string& path);
    bool CloseUncachedFileHandle(uint64_t id);
    void CloseAllUncachedFileHandles();

    MemLabelId m_Label;
    CommandList m_IncomingQueue;
    Mutex m_QueueMutex;
    Thread m_Thread;
    Semaphore m_RequestSemaphore;
    OpenFileCache m_ReadCache;
    Mutex m_ReadCacheMutex;
    OpenFileCache m_SyncCache;
    Mutex m_SyncCacheMutex;
    core::hash_map<uint64_t, File*> m_UncachedHandles;
    // The fences of the jobs that will return set-aside commands; done ones are dropped as new ones
    // come.
    dynamic_array<JobFence> m_RequeueJobs;
    AsyncReadManagerMetrics* m_Metrics;
    bool m_ThreadRunning;
};
