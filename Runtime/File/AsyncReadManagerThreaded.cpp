#include "Runtime/File/AsyncReadManagerThreaded.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManagerMetrics.h"
#include "Runtime/File/AsyncReadSamples.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigParameter.h"
#include "Runtime/Profiler/ProfilerSampling.h"
#include "Runtime/Utilities/FileCounters.h"

namespace
{
typedef AsyncReadCommand::Status Status;

BootConfig::Parameter<bool> s_EnableAsyncReadManagerMetrics("enable-file-read-metrics", false);

constexpr uint8_t kFlowRequested = 0;
constexpr uint8_t kFlowPerformed = 3;

// The bytes-read counter of each subsystem.
constexpr FileCounters::ReadArea kReadAreaOfSubsystem[kAssetSubsystemCount] = {
    FileCounters::kOtherReads,    FileCounters::kTextureReads,  FileCounters::kVirtualTextureReads,
    FileCounters::kMeshReads,     FileCounters::kAudioReads,    FileCounters::kScriptingReads,
    FileCounters::kEntitiesReads, FileCounters::kEntitiesReads, FileCounters::kOtherReads,
    FileCounters::kOtherReads};

void CountBytesRead(AssetSubsystem subsystem, uint64_t size)
{
    const bool known = subsystem >= kAssetSubsystemOther && subsystem < kAssetSubsystemCount;
    FileCounters::AddAreaBytesRead(known ? kReadAreaOfSubsystem[subsystem] : FileCounters::kOtherReads, size);
}

// One read into its destination; `delivered` receives the bytes read. Without an open file, or
// without a destination for a non-empty read, nothing is read (nor stored) and the read fails.
Status ReadOne(File* file, const AsyncReadCommand& command, const ReadCommand& read, uint64_t& delivered)
{
    if (file == nullptr || !file->IsValid() || (read.buffer == nullptr && read.size != 0))
        return AsyncReadCommand::kStatusFailed;
    CountBytesRead(command.assetContext.subsystem, read.size);
    delivered = file->Read(read.offset, read.buffer, read.size, command.readFlags);
    if (delivered == read.size)
        return AsyncReadCommand::kStatusComplete;
    return delivered > 0 && delivered < read.size ? AsyncReadCommand::kStatusTruncated
                                                  : AsyncReadCommand::kStatusFailed;
}

// The reads the metrics record for a command: one per read of a batch, else one.
int32_t CountReads(const AsyncReadCommand& command)
{
    if (command.commandType != AsyncReadCommand::kReadFile && command.commandType != AsyncReadCommand::kFileInfo)
        return 0;
    return command.readCommands != nullptr ? command.readCommands->commandCount : 1;
}

// A failed read outweighs a truncated one, which outweighs success.
Status Combine(Status status, Status read)
{
    if (read == AsyncReadCommand::kStatusFailed ||
        (read == AsyncReadCommand::kStatusTruncated && status == AsyncReadCommand::kStatusComplete))
        return read;
    return status;
}

// The status is the completion signal of a command without a callback: it is stored after every
// result, with release ordering.
void Deliver(AsyncReadCommand& command, Status status)
{
    if (command.callback != nullptr)
        command.callback(command, status);
    else
        command.status.store(status, std::memory_order_release);
}

struct Requeue
{
    AsyncReadManagerThreaded* manager;
    AsyncReadCommand* command;
};
} // namespace

AsyncReadManagerThreaded::AsyncReadManagerThreaded(MemLabelId label)
    : m_Label(SetCurrentMemoryOwner(label)), m_IncomingQueue(m_Label), m_UncachedHandles(m_Label),
      m_RequeueJobs(m_Label), m_Metrics(nullptr), m_ThreadRunning(false)
{
    m_IncomingQueue.reserve(16);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    if (m_ThreadRunning)
    {
        m_Thread.SignalQuit();
        m_RequestSemaphore.Signal(1);
        m_Thread.WaitForExit(false);
        m_ThreadRunning = false;
    }
    // Driven by hand, nobody performs set-aside commands any more, but their jobs still use this
    // manager.
    CompleteRequeueJobs();
    CloseAllUncachedFileHandles();
}

void AsyncReadManagerThreaded::InitializeMetrics(AsyncReadManagerMetrics& metrics)
{
    m_Metrics = &metrics;
    if (s_EnableAsyncReadManagerMetrics)
        metrics.StartCollecting();
}

bool AsyncReadManagerThreaded::LaunchThread()
{
    m_Thread.SetName("Loading.AsyncRead");
    m_ThreadRunning = m_Thread.Run(&StaticThreadEntry, this, 0);
    return m_ThreadRunning;
}

void AsyncReadManagerThreaded::Request(AsyncReadCommand* command)
{
    ProfilerMarkerScope sample(gAsyncReadManagerBeginRequest);
    uint32_t& flowId = command->assetContext.profilerFlowId;
    if (flowId == 0)
        flowId = profiler_flow_create();
    if (flowId != 0)
        profiler_flow_event(flowId, kFlowRequested);
    command->status.store(AsyncReadCommand::kStatusInProgress, std::memory_order_relaxed);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_IncomingQueue.push_back(command);
        if (m_Metrics != nullptr)
        {
            for (int32_t i = 0, count = CountReads(*command); i < count; ++i)
                m_Metrics->AddRequest(command, kFileReadTypeAsync, i);
        }
    }
    m_RequestSemaphore.Signal(1);
}

void AsyncReadManagerThreaded::SyncRequest(AsyncReadCommand* command)
{
    ReadSample sample(gAsyncReadManagerThreadedSyncRequest, *command);
    Mutex::AutoLock lock(m_SyncCacheMutex);
    File* file = m_SyncCache.OpenCached(command->path);
    const ReadCommand read = {command->buffer, command->offset, command->size};
    const Status status = ReadAndReport(file, *command, read, 0, command->bytesRead);
    Deliver(*command, status);
}

void AsyncReadManagerThreaded::ForceCloseFile(const core::string& path)
{
    {
        Mutex::AutoLock lock(m_ReadCacheMutex);
        m_ReadCache.ForceClose(path);
    }
    Mutex::AutoLock lock(m_SyncCacheMutex);
    m_SyncCache.ForceClose(path);
}

void AsyncReadManagerThreaded::ForceCloseAllFiles()
{
    {
        Mutex::AutoLock lock(m_ReadCacheMutex);
        m_ReadCache.ForceCloseAll();
    }
    Mutex::AutoLock lock(m_SyncCacheMutex);
    m_SyncCache.ForceCloseAll();
}

void* AsyncReadManagerThreaded::StaticThreadEntry(void* manager)
{
    static_cast<AsyncReadManagerThreaded*>(manager)->ThreadEntry();
    return nullptr;
}

// The thread wrapper has registered this thread with the profiler as "Loading" / "AsyncRead".
void AsyncReadManagerThreaded::ThreadEntry()
{
    CommandList normal(m_Label);
    CommandList high(m_Label);
    normal.reserve(16);
    high.reserve(16);
    while (!m_Thread.IsQuitSignaled())
    {
        m_RequestSemaphore.WaitForSignal(-1);
        while (PumpRequests(normal, high))
        {
        }
    }
    // The quit request may come before this thread has looked at the queue: what is queued is still
    // performed. Set-aside commands come back through jobs that use this manager: they are waited
    // for and performed before the manager may go.
    do
    {
        while (PumpRequests(normal, high))
        {
        }
    } while (CompleteRequeueJobs());
}

bool AsyncReadManagerThreaded::PumpRequests(CommandList& normal, CommandList& high)
{
    GetIncomingRequests(normal, high);
    CommandList& list = high.empty() ? normal : high;
    if (list.empty())
        return false;
    AsyncReadCommand* command = list.front();
    list.erase(list.begin());
    if (command->cancelRequested.load(std::memory_order_acquire))
        command->commandType = AsyncReadCommand::kCancel;
    if (command->commandType != AsyncReadCommand::kCancel && !IsFenceDone(command->dependency))
    {
        SetAsideUntilDependencyDone(command);
        return true;
    }
    const Status status = Perform(*command);
    Deliver(*command, status);
    return true;
}

void AsyncReadManagerThreaded::GetIncomingRequests(CommandList& normal, CommandList& high)
{
    dynamic_array<AsyncReadCommand*> incoming(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_IncomingQueue.empty())
            return;
        incoming.reserve(16);
        incoming.assign_range(m_IncomingQueue.begin(), m_IncomingQueue.end());
        m_IncomingQueue.clear();
    }
    for (AsyncReadCommand* command : incoming)
        (command->priority != AsyncReadCommand::kPriorityNormal ? high : normal).push_back(command);
}

void AsyncReadManagerThreaded::SetAsideUntilDependencyDone(AsyncReadCommand* command)
{
    for (size_t i = m_RequeueJobs.size(); i-- > 0;)
    {
        if (IsFenceDone(m_RequeueJobs[i]))
            m_RequeueJobs.erase_swap_back(m_RequeueJobs.begin() + i);
    }
    Requeue* requeue = OXLEN_NEW(Requeue, m_Label){this, command};
    JobFence fence;
    ScheduleJobDependsInternal(fence, &SignalRequestSemaphoreStatic, requeue, command->dependency, kNormalJobPriority);
    m_RequeueJobs.push_back(fence);
}

void AsyncReadManagerThreaded::SignalRequestSemaphoreStatic(void* data)
{
    Requeue* record = static_cast<Requeue*>(data);
    const Requeue requeue = *record;
    OXLEN_DELETE(record, requeue.manager->m_Label);
    requeue.manager->SignalRequestSemaphore(requeue.command);
}

void AsyncReadManagerThreaded::SignalRequestSemaphore(AsyncReadCommand* command)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_IncomingQueue.push_back(command);
    }
    m_RequestSemaphore.Signal(1);
}

bool AsyncReadManagerThreaded::CompleteRequeueJobs()
{
    if (m_RequeueJobs.empty())
        return false;
    for (JobFence& fence : m_RequeueJobs)
    {
        if (!IsFenceDone(fence))
            CompleteFenceInternal(fence);
    }
    m_RequeueJobs.clear();
    return true;
}

Status AsyncReadManagerThreaded::Perform(AsyncReadCommand& command)
{
    if (command.commandType == AsyncReadCommand::kCancel)
    {
        if (m_Metrics != nullptr)
            m_Metrics->UpdateRequestOnCancel(&command);
        return AsyncReadCommand::kStatusCanceled;
    }
    if (command.assetContext.profilerFlowId != 0)
        profiler_flow_event(command.assetContext.profilerFlowId, kFlowPerformed);
    switch (command.commandType)
    {
        case AsyncReadCommand::kReadFile:
            return PerformRead(command);
        case AsyncReadCommand::kFileInfo:
            return PerformFileInfo(command);
        case AsyncReadCommand::kOpenUncachedHandle:
            return OpenUncachedFileHandle(command.fileHandleId, command.path) != nullptr
                       ? AsyncReadCommand::kStatusComplete
                       : AsyncReadCommand::kStatusFailed;
        case AsyncReadCommand::kCloseUncachedHandle:
            return CloseUncachedFileHandle(command.fileHandleId) ? AsyncReadCommand::kStatusComplete
                                                                 : AsyncReadCommand::kStatusFailed;
        case AsyncReadCommand::kCloseCachedFile:
        {
            MetadataSample sample(gAsyncReadManagerCloseFile, {MetadataSample::String(command.path.c_str())});
            ForceCloseFile(command.path);
            return AsyncReadCommand::kStatusComplete;
        }
        default:
            return AsyncReadCommand::kStatusFailed;
    }
}

Status AsyncReadManagerThreaded::PerformRead(AsyncReadCommand& command)
{
    ReadSample sample(gAsyncReadManagerReadFile, command);
    const ReadCommand single = {command.buffer, command.offset, command.size};
    const ReadCommand* reads = &single;
    int32_t count = 1;
    if (const ReadCommandArray* batch = command.readCommands)
    {
        // Script code hands these over: a count below 0, or entries without an array, are refused
        // before anything is opened.
        if (batch->commandCount < 0 || (batch->commandCount > 0 && batch->readCommands == nullptr))
        {
            command.bytesReadPerRead.clear();
            return AsyncReadCommand::kStatusFailed;
        }
        reads = batch->readCommands;
        count = batch->commandCount;
    }

    Mutex::AutoLock lock(m_ReadCacheMutex);
    File* file = nullptr;
    if (command.fileHandleId != 0)
    {
        auto found = m_UncachedHandles.find(command.fileHandleId);
        file = found != m_UncachedHandles.end() ? found->second : nullptr;
    }
    else
    {
        file = m_ReadCache.OpenCached(command.path);
    }
    command.bytesReadPerRead.resize_initialized(size_t(count), 0);
    Status status = AsyncReadCommand::kStatusComplete;
    for (int32_t i = 0; i < count; ++i)
    {
        uint64_t delivered = 0;
        status = Combine(status, ReadAndReport(file, command, reads[i], i, delivered));
        command.bytesRead += delivered;
        command.bytesReadPerRead[size_t(i)] = delivered;
    }
    return status;
}

Status AsyncReadManagerThreaded::PerformFileInfo(AsyncReadCommand& command)
{
    MetadataSample sample(gAsyncReadManagerFileInfo, {MetadataSample::String(command.path.c_str())});
    if (m_Metrics != nullptr)
        m_Metrics->UpdateRequestOnRead(&command, 0);
    const bool exists = IsFileCreated(command.path);
    command.fileExists = exists;
    command.fileSize = exists ? GetFileLength(command.path) : 0;
    if (command.fileInfoResult != nullptr)
        *command.fileInfoResult = {int64_t(command.fileSize), exists ? kFileStateExists : kFileStateAbsent};
    if (m_Metrics != nullptr)
        m_Metrics->UpdateRequestOnCompletion(&command, AsyncReadCommand::kStatusComplete, 0);
    return AsyncReadCommand::kStatusComplete;
}

// A read whose file did not open is reported as failed as well, synchronous ones included: its
// record would otherwise stay "in queue" for good.
Status AsyncReadManagerThreaded::ReadAndReport(File* file, AsyncReadCommand& command, const ReadCommand& read, int index,
                                               uint64_t& delivered)
{
    if (m_Metrics != nullptr && file != nullptr && file->IsValid())
        m_Metrics->UpdateRequestOnRead(&command, index);
    const Status status = ReadOne(file, command, read, delivered);
    if (m_Metrics != nullptr)
        m_Metrics->UpdateRequestOnCompletion(&command, status, index);
    return status;
}

File* AsyncReadManagerThreaded::OpenUncachedFileHandle(uint64_t id, const core::string& path)
{
    MetadataSample sample(gAsyncReadManagerOpenFile,
                          {MetadataSample::String(path.c_str()), MetadataSample::UInt64(id)});
    // An id in use keeps its file: replacing it would leak the open one.
    if (m_UncachedHandles.find(id) != m_UncachedHandles.end())
        return nullptr;
    File* file = OXLEN_NEW(File, m_Label)();
    if (!file->Open(path, kReadPermission, kSilentReturnOnOpenFail))
    {
        ErrorStringMsg("Could not open file %s for read", path.c_str());
        OXLEN_DELETE(file, m_Label);
        return nullptr;
    }
    m_UncachedHandles.insert(id, file);
    return file;
}

bool AsyncReadManagerThreaded::CloseUncachedFileHandle(uint64_t id)
{
    MetadataSample sample(gAsyncReadManagerCloseHandle, {MetadataSample::UInt64(id)});
    auto found = m_UncachedHandles.find(id);
    if (found == m_UncachedHandles.end() || found->second == nullptr)
        return true;
    if (!found->second->Close())
    {
        ErrorStringMsg("Could not close file at file handle id %u", unsigned(id));
        return false;
    }
    OXLEN_DELETE(found->second, m_Label);
    m_UncachedHandles.erase(found);
    return true;
}

void AsyncReadManagerThreaded::CloseAllUncachedFileHandles()
{
    for (auto& entry : m_UncachedHandles)
    {
        if (entry.second != nullptr && !entry.second->Close())
            ErrorStringMsg("Could not close file at file handle id %u", unsigned(entry.first));
        OXLEN_DELETE(entry.second, m_Label);
    }
    m_UncachedHandles.clear();
}
