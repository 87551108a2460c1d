#pragma once
// The file streamer reads whole files front to back in fixed-size pages through the asynchronous
// read manager, from a bounded pool of page buffers allocated once, and hands the pages to each
// file's owner through its callback as they arrive, in file order. Reading stops while every page
// is held and resumes as pages come back. Requests come from any thread; the scheduling and the
// callbacks run on the streamer's update job, one pass at a time.
#include <atomic>
#include <cstdint>

#include "Modules/ContentLoad/EasyAtomicQueue.h"
#include "Modules/ContentLoad/ThreadSafeJobUpdateSystem.h"
#include "Runtime/Allocator/MemLabel.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/AsyncReadCommand.h"
#include "Runtime/Threads/AtomicNode.h"

class AtomicStack;
class FileStreamerSystem;
class FileStreamerPage;

enum FileStreamEvent : int32_t
{
    kFileStreamEventNone = 0,
    // A page was read; the receiver owns one reference to it.
    kFileStreamEventPage = 1,
    // Every page has been delivered, or the file is empty.
    kFileStreamEventComplete = 2,
    // Cancelled before any page was issued.
    kFileStreamEventCancelled = 3,
    // The file does not exist, or a page could not be read completely (its bytes are still
    // delivered first).
    kFileStreamEventError = 4,
};

typedef void FileStreamCallback(FileStreamEvent event, void* userData, FileStreamerPage* page);

// A request for one file, owned by the caller and kept alive until its last event.
struct FileStreamerFile
{
    core::string path;
    uint64_t fileSize = 0;
    void* userData = nullptr;
    uint32_t issuedCount = 0;
    uint32_t completedCount = 0;
    // Whether a page read fewer bytes than it was issued for: the file ends with an error.
    bool readFailed = false;
    FileStreamCallback* callback = nullptr;
    // Set by the owner; honoured until the first page is issued.
    std::atomic<bool> cancel{false};
};

// One page buffer; it is its own node on the pool's stack.
class FileStreamerPage : public AtomicNode
{
public:
    FileStreamerPage(FileStreamerSystem& system, uint8_t* buffer, uint32_t capacity);
    FileStreamerPage(const FileStreamerPage&) = delete;
    FileStreamerPage& operator=(const FileStreamerPage&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release gives the page back to the pool. Any thread.
    void Release();

    uint64_t GetOffset() const { return m_Offset; }
    // The bytes the read delivered (0 when it failed).
    uint32_t GetBytesRead() const { return m_BytesRead; }
    uint64_t GetEnd() const { return m_Offset + m_BytesRead; }
    uint64_t GetFileSize() const { return m_FileSize; }
    void* GetUserData() const { return m_UserData; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    uint8_t* GetBuffer() { return m_Buffer; }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    friend class FileStreamerSystem;

    uint64_t m_Offset = 0;
    FileStreamerFile* m_File = nullptr;
    AsyncReadCommand m_Command;
    uint32_t m_BytesRead = 0;
    uint32_t m_ExpectedBytes = 0;
    void* m_UserData = nullptr;
    uint64_t m_FileSize = 0;
    uint8_t* m_Buffer;
    uint32_t m_Capacity;
    FileStreamerSystem& m_System;
    std::atomic<int32_t> m_RefCount{1};
};

class FileStreamerSystem
{
public:
    FileStreamerSystem(const MemLabelId& label, uint32_t pageCount, uint32_t pageSize);
    // Waits for the update job; every page must be back in the pool.
    ~FileStreamerSystem();
    FileStreamerSystem(const FileStreamerSystem&) = delete;
    FileStreamerSystem& operator=(const FileStreamerSystem&) = delete;

    // Any thread. Resets `file` and queues it.
    void ReadFileAsync(const core::string& path, FileStreamerFile& file, FileStreamCallback* callback, void* userData);
    // Any thread: `page` is free again.
    void ReturnPage(FileStreamerPage* page);
    // Any thread.
    void QueueUpdate() { m_Update.QueueUpdate(); }
    // Blocks until the update job is idle (tests, shutdown).
    void WaitForIdle() const { m_Update.WaitForIdle(); }

    uint32_t GetPageSize() const { return m_PageSize; }
    uint32_t GetPageCount() const { return m_PageCount; }
    // Pages in the pool right now.
    uint32_t GetFreePageCount() const { return m_FreePageCount.load(std::memory_order_acquire); }

private:
    static void UpdateSystemStatic(void* userData) { static_cast<FileStreamerSystem*>(userData)->UpdateSystem(); }
    static void ReadCompleteCallbackStatic(AsyncReadCommand& command, AsyncReadCommand::Status status);

    void AddPages(uint32_t count);
    void UpdateSystem();
    void IssueReads();
    void DeliverPages();
    // False when the current request was finished without a read.
    bool StartCurrentFile();
    FileStreamerPage* PopFreePage();

    MemLabelId m_Label;
    AtomicNodeFreeList m_FreeList;
    EasyAtomicQueue m_CompletionQueue;
    EasyAtomicQueue m_RequestQueue;
    AtomicStack* m_Pool;
    std::atomic<uint32_t> m_FreePageCount{0};
    FileStreamerFile* m_CurrentFile = nullptr;
    uint64_t m_ReadOffset = 0;
    uint32_t m_PageSize;
    uint32_t m_PageCount;
    ThreadSafeJobUpdateSystem m_Update;
};
