#include "Runtime/File/AsyncReadManagerManaged.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Jobs/MultiDependencyJob.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ConcurrentFreeList.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef ConcurrentFreeList<AsyncReadManagerManaged::ManagedReadCommand> ReadCommandPool;
typedef ConcurrentFreeList<AsyncReadManagerManaged::ManagedFileCommand> FileCommandPool;

constexpr int kInitialPoolRecords = 32;

std::atomic<ReadCommandPool*> s_ManagedReadCommandPool{nullptr};
std::atomic<FileCommandPool*> s_ManagedFileCommandPool{nullptr};

// Made on first use by whichever thread asks first; a thread that loses the race frees its own.
template <typename Pool>
Pool& GetPool(std::atomic<Pool*>& slot, const char* rootName)
{
    Pool* pool = slot.load(std::memory_order_acquire);
    if (pool != nullptr)
        return *pool;
    Pool* made = OXLEN_NEW_AUTOLABEL(Pool, kMemFile, "AsyncReadManager", rootName, kInitialPoolRecords, kMemFile);
    if (slot.compare_exchange_strong(pool, made, std::memory_order_acq_rel))
        return *made;
    OXLEN_DELETE(made, kMemFile);
    return *pool;
}

template <typename Pool>
void DestroyPool(std::atomic<Pool*>& slot)
{
    Pool* pool = slot.exchange(nullptr, std::memory_order_acq_rel);
    OXLEN_DELETE(pool, kMemFile);
}

RegisterRuntimeInitializeAndCleanup s_InitShutdownCallbacks(nullptr,
                                                            &AsyncReadManagerManaged::ShutdownAsyncManagerManagedAPI);

template <typename Handle>
bool IsCurrent(const Handle& handle)
{
    return handle.command != nullptr && handle.command->version.load(std::memory_order_acquire) == handle.version;
}

// The dependency of a request that must also wait for its file to open.
JobFence WithOpenFence(const JobFence& dependency, const JobFence& openFence)
{
    if (IsFenceDone(openFence))
        return dependency;
    const JobFence fences[2] = {dependency, openFence};
    JobFence combined;
    ScheduleMultiDependencyJob(combined, fences, 2, kMemTempJobAlloc);
    return combined;
}

// A list the record can use: a negative count or missing commands make the request fail instead.
bool IsUsableList(const ReadCommand* commands, int64_t count)
{
    return count >= 0 && count <= INT32_MAX && (commands != nullptr || count == 0);
}
} // namespace

std::atomic<uint64_t> AsyncReadManagerManaged::m_NextFileHandleID{0};

AsyncReadManagerManaged::ManagedReadCommand::ManagedReadCommand() : readCommandsCopy(kMemFile) {}

AsyncReadManagerManaged::ManagedFileCommand::ManagedFileCommand()
    : openCommand(AsyncReadCommand::kReadFile), closeCommand(AsyncReadCommand::kReadFile)
{
}

void AsyncReadManagerManaged::ManagedFileCommand::Reset()
{
    openFence = JobFence();
    closeFence = JobFence();
    openCommand.Reset(AsyncReadCommand::kReadFile);
    closeCommand.Reset(AsyncReadCommand::kReadFile);
    fileStatus.store(kFileStatusClosed, std::memory_order_release);
}

AsyncReadManagerManaged::ManagedReadCommand* AsyncReadManagerManaged::AllocManagedCommand()
{
    ManagedReadCommand* record = GetPool(s_ManagedReadCommandPool, "ReadHandle Pool").Allocate();
    record->readCommandsCopy.clear_dealloc();
    record->readCommandArray = ReadCommandArray{nullptr, 0};
    record->completionFence = JobFence();
    record->command.Reset(AsyncReadCommand::kReadFile);
    record->command.callback = &ReadCompleteCallback;
    record->command.userData = record;
    return record;
}

// The caller has moved the version on already, so that no old handle reaches the record any more.
void AsyncReadManagerManaged::GiveBack(ManagedReadCommand* record)
{
    record->readCommandsCopy.clear_dealloc();
    record->readCommandArray = ReadCommandArray{nullptr, 0};
    record->completionFence = JobFence();
    record->command.Reset(AsyncReadCommand::kReadFile);
    GetPool(s_ManagedReadCommandPool, "ReadHandle Pool").Deallocate(record);
}

AsyncReadManagerManaged::ReadHandle AsyncReadManagerManaged::Submit(ManagedReadCommand* record)
{
    record->completionFence = CreateManualJobFence();
    // Read before the request: the record may complete and be released at once.
    const ReadHandle handle{record, record->version.load(std::memory_order_acquire)};
    AsyncReadRequest(&record->command);
    return handle;
}

// Copies the caller's commands into the record; an unusable list turns the request into one that
// fails without reading.
static void CopyReadCommands(AsyncReadManagerManaged::ManagedReadCommand& record, const ReadCommand* commands,
                             int64_t count)
{
    if (!IsUsableList(commands, count))
    {
        record.command.commandType = AsyncReadCommand::kNoCommand;
        return;
    }
    record.readCommandsCopy.resize_uninitialized(size_t(count));
    if (count > 0)
        std::memcpy(record.readCommandsCopy.data(), commands, size_t(count) * sizeof(ReadCommand));
    record.readCommandArray = ReadCommandArray{record.readCommandsCopy.data(), int32_t(count)};
    record.command.readCommands = &record.readCommandArray;
}

AsyncReadManagerManaged::ReadHandle AsyncReadManagerManaged::Read(const core::string& path, const ReadCommand* commands,
                                                                  uint32_t count, const core::string& assetName,
                                                                  int typeId, AssetSubsystem subsystem)
{
    ManagedReadCommand* record = AllocManagedCommand();
    CopyReadCommands(*record, commands, count);
    record->command.path = path;
    record->command.assetContext.assetName = assetName;
    record->command.assetContext.assetTypeId = typeId;
    record->command.assetContext.subsystem = subsystem;
    return Submit(record);
}

// A read through a file handle: the handle's id, or, for a handle no longer valid, no command at
// all, which fails.
static void UseFile(AsyncReadCommand& command, AsyncReadManagerManaged::ManagedFileHandle file, bool valid)
{
    command.assetContext.subsystem = kAssetSubsystemScripts;
    if (valid)
        command.fileHandleId = file.command->openCommand.fileHandleId;
    else
        command.commandType = AsyncReadCommand::kNoCommand;
}

AsyncReadManagerManaged::ReadHandle AsyncReadManagerManaged::ReadWithHandles_NativePtr(ManagedFileHandle file,
                                                                                       ReadCommandArray* commands,
                                                                                       JobFence dependency)
{
    ManagedReadCommand* record = AllocManagedCommand();
    const bool valid = IsCurrent(file);
    UseFile(record->command, file, valid);
    if (commands == nullptr || !IsUsableList(commands->readCommands, commands->commandCount))
        record->command.commandType = AsyncReadCommand::kNoCommand;
    else
    {
        // Kept for the error text of GetBytesReadForCommand, so that it never reads the caller's array.
        record->readCommandArray.commandCount = commands->commandCount;
        record->command.readCommands = commands;
    }
    record->command.dependency = valid ? WithOpenFence(dependency, file.command->openFence) : dependency;
    return Submit(record);
}

AsyncReadManagerManaged::ReadHandle
AsyncReadManagerManaged::ReadWithHandles_NativeCopy(ManagedFileHandle file, const ReadCommandArray* commands)
{
    ManagedReadCommand* record = AllocManagedCommand();
    const bool valid = IsCurrent(file);
    UseFile(record->command, file, valid);
    if (commands == nullptr)
        record->command.commandType = AsyncReadCommand::kNoCommand;
    else
        CopyReadCommands(*record, commands->readCommands, commands->commandCount);
    if (valid)
        record->command.dependency = file.command->openFence;
    return Submit(record);
}

AsyncReadManagerManaged::ReadHandle AsyncReadManagerManaged::GetFileInfo(const core::string& path,
                                                                         FileInfoResult* result)
{
    ManagedReadCommand* record = AllocManagedCommand();
    if (result != nullptr)
        *result = FileInfoResult{0, kFileStateAbsent};
    record->command.commandType = AsyncReadCommand::kFileInfo;
    record->command.fileInfoResult = result;
    record->command.path = path;
    record->command.assetContext.subsystem = kAssetSubsystemFileInfo;
    return Submit(record);
}

void AsyncReadManagerManaged::ReadCompleteCallback(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    ManagedReadCommand* record = static_cast<ManagedReadCommand*>(command.userData);
    // Status first: whoever sees the fence done reads the final results.
    command.status.store(status, std::memory_order_release);
    JobFence fence = record->completionFence;
    CompleteManualJobFence(fence);
}

AsyncReadManagerManaged::ManagedFileHandle AsyncReadManagerManaged::ScheduleOpenRequest(const core::string& path)
{
    uint64_t id = m_NextFileHandleID.fetch_add(1, std::memory_order_relaxed) + 1;
    while (id == 0)
        id = m_NextFileHandleID.fetch_add(1, std::memory_order_relaxed) + 1;

    ManagedFileCommand* record = GetPool(s_ManagedFileCommandPool, "FileCommand Pool").Allocate();
    record->Reset();
    AsyncReadCommand& open = record->openCommand;
    open.userData = record;
    open.path = path;
    open.fileHandleId = id;
    open.commandType = AsyncReadCommand::kOpenUncachedHandle;
    open.priority = AsyncReadCommand::kPriorityHigh;
    open.callback = &OpenCompleteCallback;
    record->fileStatus.store(kFileStatusPending, std::memory_order_release);
    record->openFence = CreateManualJobFence();
    const ManagedFileHandle handle{record, record->version.load(std::memory_order_acquire)};
    AsyncReadRequest(&open);
    return handle;
}

void AsyncReadManagerManaged::OpenCompleteCallback(AsyncReadCommand& command, AsyncReadCommand::Status status)
{
    ManagedFileCommand* record = static_cast<ManagedFileCommand*>(command.userData);
    record->fileStatus.store(status == AsyncReadCommand::kStatusComplete ? kFileStatusOpen : kFileStatusOpenFailed,
                             std::memory_order_release);
    JobFence fence = record->openFence;
    CompleteManualJobFence(fence);
}

JobFence AsyncReadManagerManaged::ScheduleCloseRequest(ManagedFileHandle file, JobFence dependency)
{
    ManagedFileCommand* record = file.command;
    // The version moves on first, so that of two closes racing for one handle only one goes ahead.
    uint32_t expected = file.version;
    if (record == nullptr || !record->version.compare_exchange_strong(expected, file.version + 1))
        return JobFence();

    AsyncReadCommand& close = record->closeCommand;
    close.Reset(AsyncReadCommand::kCloseUncachedHandle);
    close.userData = record;
    close.fileHandleId = record->openCommand.fileHandleId;
    close.priority = AsyncReadCommand::kPriorityNormal;
    close.callback = &CloseCompleteCallback;
    close.dependency = WithOpenFence(dependency, record->openFence);
    record->closeFence = CreateManualJobFence();
    const JobFence closeFence = record->closeFence;
    AsyncReadRequest(&close);
    return closeFence;
}

void AsyncReadManagerManaged::CloseCompleteCallback(AsyncReadCommand& command, AsyncReadCommand::Status)
{
    ManagedFileCommand* record = static_cast<ManagedFileCommand*>(command.userData);
    JobFence fence = record->closeFence;
    CompleteManualJobFence(fence);
    record->Reset();
    GetPool(s_ManagedFileCommandPool, "FileCommand Pool").Deallocate(record);
}

JobFence AsyncReadManagerManaged::ScheduleCloseCachedFileRequest(const core::string& path, JobFence dependency)
{
    ManagedReadCommand* record = AllocManagedCommand();
    record->command.path = path;
    record->command.commandType = AsyncReadCommand::kCloseCachedFile;
    record->command.priority = AsyncReadCommand::kPriorityNormal;
    record->command.callback = &CloseCachedFileCompleteCallback;
    record->command.dependency = dependency;
    record->completionFence = CreateManualJobFence();
    const JobFence fence = record->completionFence;
    AsyncReadRequest(&record->command);
    return fence;
}

void AsyncReadManagerManaged::CloseCachedFileCompleteCallback(AsyncReadCommand& command,
                                                              AsyncReadCommand::Status status)
{
    ManagedReadCommand* record = static_cast<ManagedReadCommand*>(command.userData);
    command.status.store(status, std::memory_order_release);
    JobFence fence = record->completionFence;
    CompleteManualJobFence(fence);
    record->version.fetch_add(1, std::memory_order_acq_rel);
    GiveBack(record);
}

AsyncReadCommand::Status AsyncReadManagerManaged::GetReadStatus(ReadHandle handle)
{
    return IsCurrent(handle) ? handle.command->command.GetStatus() : AsyncReadCommand::kStatusNotRequested;
}

uint64_t AsyncReadManagerManaged::GetReadCount(ReadHandle handle)
{
    return IsCurrent(handle) ? handle.command->command.bytesReadPerRead.size() : 0;
}

uint64_t AsyncReadManagerManaged::GetBytesRead(ReadHandle handle)
{
    return IsCurrent(handle) ? handle.command->command.bytesRead : 0;
}

uint64_t AsyncReadManagerManaged::GetBytesReadForCommand(ReadHandle handle, uint32_t index)
{
    if (!IsCurrent(handle))
        return 0;
    const AsyncReadCommand& command = handle.command->command;
    if (index < command.bytesReadPerRead.size())
        return command.bytesReadPerRead[index];
    ErrorStringMsg("Cannot get bytes read for read command at index %d. Only %d read commands were submitted.",
                   int(index), int(handle.command->readCommandArray.commandCount));
    return 0;
}

const uint64_t* AsyncReadManagerManaged::GetBytesReadArray(ReadHandle handle)
{
    return IsCurrent(handle) ? handle.command->command.bytesReadPerRead.data() : nullptr;
}

JobFence AsyncReadManagerManaged::GetJobHandle(ReadHandle handle)
{
    return IsCurrent(handle) ? handle.command->completionFence : JobFence();
}

bool AsyncReadManagerManaged::IsReadHandleValid(ReadHandle handle)
{
    return IsCurrent(handle);
}

void AsyncReadManagerManaged::CancelReadRequest(ReadHandle handle)
{
    if (IsCurrent(handle))
        handle.command->command.cancelRequested.store(true, std::memory_order_release);
}

bool AsyncReadManagerManaged::IsReadComplete(ReadHandle handle)
{
    return IsCurrent(handle) && IsFenceDone(handle.command->completionFence);
}

bool AsyncReadManagerManaged::ReleaseReadHandle(ReadHandle handle)
{
    // A read still queued or running belongs to the reader; recycling it would hand its record to
    // the next request while the reader writes into it.
    if (!IsReadComplete(handle))
        return false;
    // Of two releases racing for one handle only the one that moves the version on goes ahead.
    uint32_t expected = handle.version;
    if (!handle.command->version.compare_exchange_strong(expected, handle.version + 1))
        return false;
    GiveBack(handle.command);
    return true;
}

bool AsyncReadManagerManaged::IsFileHandleValid(ManagedFileHandle handle)
{
    return IsCurrent(handle);
}

AsyncReadManagerManaged::FileStatus AsyncReadManagerManaged::GetFileStatusFromManagedHandle(ManagedFileHandle handle)
{
    return IsCurrent(handle) ? FileStatus(handle.command->fileStatus.load(std::memory_order_acquire))
                             : kFileStatusClosed;
}

JobFence AsyncReadManagerManaged::GetJobFenceFromManagedHandle(ManagedFileHandle handle)
{
    return IsCurrent(handle) ? handle.command->openFence : JobFence();
}

void AsyncReadManagerManaged::ShutdownAsyncManagerManagedAPI(void*)
{
    DestroyPool(s_ManagedReadCommandPool);
    DestroyPool(s_ManagedFileCommandPool);
}
