#pragma once
// One request to the asynchronous read manager: which file, where the bytes go, which byte ranges,
// how urgent, and how completion is reported. The caller owns the command and keeps it alive and
// unchanged (apart from the cancel flag) from the request until completion has been reported: the
// callback is called, or, without one, the status leaves "in progress".
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AssetContext.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemTypes.h"

// One read of a batch. Script code passes arrays of it by this layout.
struct ReadCommand
{
    void* buffer;
    uint64_t offset;
    uint64_t size;
};

static_assert(sizeof(ReadCommand) == 24);
static_assert(offsetof(ReadCommand, offset) == 8 && offsetof(ReadCommand, size) == 16);

struct ReadCommandArray
{
    ReadCommand* readCommands;
    // A negative count fails the command.
    int32_t commandCount;
};

enum FileState : int32_t
{
    kFileStateAbsent = 0,
    kFileStateExists = 1,
};

struct FileInfoResult
{
    int64_t fileSize;
    FileState fileState;
};

struct AsyncReadCommand
{
    enum Status : int32_t
    {
        // Every read delivered exactly its size.
        kStatusComplete = 0,
        kStatusInProgress = 1,
        // The file did not open, a read delivered nothing or more than asked, or no such command.
        kStatusFailed = 2,
        kStatusNotRequested = 3,
        // No read failed and at least one delivered fewer bytes than asked.
        kStatusTruncated = 4,
        kStatusCanceled = 5,
    };

    enum CommandType : int32_t
    {
        kReadFile = 0,
        kFileInfo = 1,
        kNoCommand = 2,
        kCancel = 3,
        kOpenUncachedHandle = 4,
        kCloseUncachedHandle = 5,
        kCloseCachedFile = 6,
    };

    enum Priority : int32_t
    {
        kPriorityNormal = 0,
        // Any value but 0 is high.
        kPriorityHigh = 1,
    };

    typedef void (*Callback)(AsyncReadCommand& command, Status status);

    explicit AsyncReadCommand(CommandType type = kReadFile);
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    void Reset(CommandType type);

    // For owners without a callback: once this leaves "in progress" every result field is visible.
    Status GetStatus() const { return status.load(std::memory_order_acquire); }

    core::string path;
    std::atomic<Status> status;
    CommandType commandType;
    Priority priority;
    FileReadFlags readFlags;
    // Called on the thread that performed the command, which then leaves the status field alone.
    Callback callback;
    void* userData;
    FileInfoResult* fileInfoResult;
    uint64_t fileSize;
    bool fileExists;
    std::atomic<bool> cancelRequested;
    // A single read; ignored for reading when readCommands is set.
    void* buffer;
    uint64_t size;
    VFS::FileSize offset;
    // Summed over all reads and requests until a reset.
    uint64_t bytesRead;
    ReadCommandArray* readCommands;
    dynamic_array<uint64_t> bytesReadPerRead;
    // 0: by path; otherwise the id of an uncached handle.
    uint64_t fileHandleId;
    // The command is not performed before this fence is done.
    JobFence dependency;
    AssetContext assetContext;
};
