#pragma once
// The native side of the scripts' low-level asynchronous reads: requests that read byte ranges into
// memory the script owns, optionally through a file handle the script opened first, each followed
// through a small handle {pooled record, version}. Requests and queries may come from any thread.
//
// A handle is valid while its record's version equals the handle's; releasing a read or closing a
// file moves the version on, so every copy of the old handle goes invalid at once. Every operation
// here checks the version before touching the record: a handle released or closed twice, a query
// on a released handle and a release before the read completed leave recycled records alone.
// Records are never freed before shutdown, so an old handle always points at readable memory.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Utilities/DynamicArray.h"

class AsyncReadManagerManaged
{
public:
    // One read request while a script holds its handle.
    struct ManagedReadCommand : AtomicNode
    {
        ManagedReadCommand();

        std::atomic<uint32_t> version{0};
        AsyncReadCommand command;
        // The record's own copy of the caller's commands, when copied.
        dynamic_array<ReadCommand> readCommandsCopy;
        ReadCommandArray readCommandArray{nullptr, 0};
        JobFence completionFence;
    };

    enum FileStatus : int32_t
    {
        kFileStatusClosed = 0,
        kFileStatusPending = 1,
        kFileStatusOpen = 2,
        kFileStatusOpenFailed = 3,
    };

    // One opened file handle.
    struct ManagedFileCommand : AtomicNode
    {
        ManagedFileCommand();
        void Reset();

        std::atomic<uint32_t> version{0};
        AsyncReadCommand openCommand;
        AsyncReadCommand closeCommand;
        std::atomic<int32_t> fileStatus{kFileStatusClosed};
        JobFence openFence;
        JobFence closeFence;
    };

    // The values scripts hold, by this layout.
    struct ReadHandle
    {
        ManagedReadCommand* command;
        uint32_t version;
    };
    struct ManagedFileHandle
    {
        ManagedFileCommand* command;
        uint32_t version;
    };

    static ReadHandle Read(const core::string& path, const ReadCommand* commands, uint32_t count,
                           const core::string& assetName, int typeId, AssetSubsystem subsystem);
    // The caller keeps the array and its commands alive until the read completes. An invalid file
    // handle gives a request that fails (status 2) without reading.
    static ReadHandle ReadWithHandles_NativePtr(ManagedFileHandle file, ReadCommandArray* commands,
                                                JobFence dependency);
    static ReadHandle ReadWithHandles_NativeCopy(ManagedFileHandle file, const ReadCommandArray* commands);
    static ReadHandle GetFileInfo(const core::string& path, FileInfoResult* result);

    static ManagedFileHandle ScheduleOpenRequest(const core::string& path);
    // An empty fence, doing nothing, for an invalid handle.
    static JobFence ScheduleCloseRequest(ManagedFileHandle file, JobFence dependency);
    static JobFence ScheduleCloseCachedFileRequest(const core::string& path, JobFence dependency);

    // The queries answer "not requested", 0, null or an empty fence for an invalid handle.
    static AsyncReadCommand::Status GetReadStatus(ReadHandle handle);
    static uint64_t GetReadCount(ReadHandle handle);
    static uint64_t GetBytesRead(ReadHandle handle);
    static uint64_t GetBytesReadForCommand(ReadHandle handle, uint32_t index);
    static const uint64_t* GetBytesReadArray(ReadHandle handle);
    static JobFence GetJobHandle(ReadHandle handle);
    static bool IsReadHandleValid(ReadHandle handle);
    static void CancelReadRequest(ReadHandle handle);
    // Whether the read has finished (its fence is done): only then may it be released.
    static bool IsReadComplete(ReadHandle handle);
    // False, changing nothing, for an invalid handle or a read that has not completed.
    static bool ReleaseReadHandle(ReadHandle handle);

    static bool IsFileHandleValid(ManagedFileHandle handle);
    static FileStatus GetFileStatusFromManagedHandle(ManagedFileHandle handle);
    static JobFence GetJobFenceFromManagedHandle(ManagedFileHandle handle);

    // Frees the pooled records; the engine's clean-up runs it.
    static void ShutdownAsyncManagerManagedAPI(void* = nullptr);

private:
    static ManagedReadCommand* AllocManagedCommand();
    static void GiveBack(ManagedReadCommand* record);
    static ReadHandle Submit(ManagedReadCommand* record);
    static void ReadCompleteCallback(AsyncReadCommand& command, AsyncReadCommand::Status status);
    static void OpenCompleteCallback(AsyncReadCommand& command, AsyncReadCommand::Status status);
    static void CloseCompleteCallback(AsyncReadCommand& command, AsyncReadCommand::Status status);
    static void CloseCachedFileCompleteCallback(AsyncReadCommand& command, AsyncReadCommand::Status status);

    static std::atomic<uint64_t> m_NextFileHandleID;
};

static_assert(sizeof(AsyncReadManagerManaged::ReadHandle) == 16);
static_assert(sizeof(AsyncReadManagerManaged::ManagedFileHandle) == 16);
static_assert(sizeof(JobFence) == 16);
