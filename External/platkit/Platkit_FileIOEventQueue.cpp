// The asynchronous file emulation. A file record holds one reference for its caller, one for
// its pending open and one per pending read; when the last one goes after AsyncClose, the
// record is queued again as a close (opens and closes share a queue, told apart by whether the
// open completed).
#include "External/platkit/Platkit_FileIOEventQueue.h"

#include <atomic>
#include <cstring>
#include <new>

#include "External/platkit/Platkit_ErrorStateReport.h"
#include "External/platkit/Platkit_FileIO.h"
#include "External/platkit/Platkit_InternalMemory.h"
#include "External/platkit/Platkit_IntrusiveQueue.h"
#include "External/platkit/Platkit_Semaphore.h"

namespace OxlenClassic
{
struct Platkit_FileIO_EventQueue
{
    Platkit_IntrusiveQueue results;
    Platkit_IntrusiveQueue opens;
    Platkit_IntrusiveQueue highReads;
    Platkit_IntrusiveQueue normalReads;
    // One signal per result in `results`, plus those Shutdown sends.
    Platkit_SystemSemaphore_Handle available;
    std::atomic<bool> shutdown{false};
};

struct Platkit_FileIO_AsyncFile
{
    // Links the record into the open queue, for its open and later for its close.
    Platkit_IntrusiveQueue_Node node;
    Platkit_FileIO_EventQueue* queue;
    uint64_t userdata;
    // Written by the open step before openComplete is set.
    Platkit_FileIO_SyncFile descriptor;
    uint64_t fileSize;
    std::atomic<bool> openComplete;
    std::atomic<bool> closing;
    std::atomic<int32_t> references;
    char* pathname;
};

namespace
{
struct ResultNode
{
    Platkit_IntrusiveQueue_Node node;
    Platkit_FileIO_EventQueue_Result result;
};

struct ReadNode
{
    Platkit_IntrusiveQueue_Node node;
    Platkit_FileIO_AsyncFile* file;
    Platkit_FileIO_ReadRequest request;
    uint64_t userdata;
};

template <typename T>
T* FromNode(Platkit_IntrusiveQueue_Node* node)
{
    static_assert(offsetof(T, node) == 0);
    return reinterpret_cast<T*>(node);
}

template <typename T>
T* Allocate()
{
    return new (Platkit_Internal_Memory_Allocate(sizeof(T))) T{};
}

template <typename T>
void Free(T* object)
{
    object->~T();
    Platkit_Internal_Memory_Free(object);
}

void PushResult(Platkit_FileIO_EventQueue* queue, Platkit_FileIO_EventQueue_ResultType type, uint64_t userdata,
                const Platkit_ErrorState& errorState, uint64_t value)
{
    ResultNode* node = Allocate<ResultNode>();
    node->result = Platkit_FileIO_EventQueue_Result{type, userdata, errorState, value};
    queue->results.Push(&node->node);
    Platkit_SystemSemaphore_Release(queue->available, 1);
}

void Pump(uint64_t userdata);

// Asks the caller, through a callback result, to perform one more step.
void RequestPump(Platkit_FileIO_EventQueue* queue)
{
    PushResult(queue, Platkit_FileIO_EventQueue_ResultType::Callback, reinterpret_cast<uintptr_t>(queue),
               Platkit_ErrorState{}, reinterpret_cast<uintptr_t>(&Pump));
}

Platkit_IntrusiveQueue& ReadQueue(Platkit_FileIO_EventQueue* queue, Platkit_FileIO_Priority priority)
{
    return priority == Platkit_FileIO_Priority::High ? queue->highReads : queue->normalReads;
}

void FreeFile(Platkit_FileIO_AsyncFile* file)
{
    Platkit_Internal_Memory_Free(file->pathname);
    Free(file);
}

// The pending open holds a reference until the open is complete, so the last one always
// leaves an opened file (or one whose open failed) to close.
void ReleaseFile(Platkit_FileIO_AsyncFile* file)
{
    if (file->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Platkit_FileIO_EventQueue* queue = file->queue;
    queue->opens.Push(&file->node);
    RequestPump(queue);
}

void OpenStep(Platkit_FileIO_AsyncFile* file)
{
    Platkit_ErrorState errorState = {};
    file->descriptor = Platkit_FileIO_SyncOpen(file->pathname, Platkit_FileIO_OpenFlags_Read, &errorState);
    file->fileSize = Platkit_FileIO_SyncGetFileSize(file->descriptor, &errorState);
    file->openComplete.store(true, std::memory_order_release);
    PushResult(file->queue, Platkit_FileIO_EventQueue_ResultType::FileOpened, file->userdata, errorState,
               file->fileSize);
    ReleaseFile(file);
}

void CloseStep(Platkit_FileIO_AsyncFile* file)
{
    Platkit_ErrorState errorState = {};
    if (file->descriptor == Platkit_FileIO_SyncFile_Invalid)
        Platkit_ErrorState_RaiseInvalidArgument(&errorState);
    else
        Platkit_FileIO_SyncClose(file->descriptor, &errorState);
    PushResult(file->queue, Platkit_FileIO_EventQueue_ResultType::FileClosed, file->userdata, errorState, 0);
    FreeFile(file);
}

void ReadStep(Platkit_FileIO_EventQueue* queue, Platkit_IntrusiveQueue& readQueue, ReadNode* read)
{
    Platkit_FileIO_AsyncFile* file = read->file;
    if (!file->openComplete.load(std::memory_order_acquire))
    {
        // The open is still running on another thread: try again after it.
        readQueue.Push(&read->node);
        RequestPump(queue);
        return;
    }
    Platkit_ErrorState errorState = {};
    uint64_t bytesRead = 0;
    if (file->descriptor == Platkit_FileIO_SyncFile_Invalid)
        Platkit_ErrorState_RaiseInvalidArgument(&errorState);
    else
        bytesRead = Platkit_FileIO_SyncRead(file->descriptor, read->request.offset, read->request.buffer,
                                            read->request.size, &errorState);
    PushResult(queue, Platkit_FileIO_EventQueue_ResultType::ReadDone, read->userdata, errorState, bytesRead);
    Free(read);
    ReleaseFile(file);
}

void Pump(uint64_t userdata)
{
    Platkit_FileIO_EventQueue* queue = reinterpret_cast<Platkit_FileIO_EventQueue*>(static_cast<uintptr_t>(userdata));
    if (Platkit_IntrusiveQueue_Node* node = queue->opens.Pop())
    {
        Platkit_FileIO_AsyncFile* file = FromNode<Platkit_FileIO_AsyncFile>(node);
        if (file->openComplete.load(std::memory_order_acquire))
            CloseStep(file);
        else
            OpenStep(file);
        return;
    }
    for (Platkit_IntrusiveQueue* readQueue : {&queue->highReads, &queue->normalReads})
    {
        if (Platkit_IntrusiveQueue_Node* node = readQueue->Pop())
        {
            ReadStep(queue, *readQueue, FromNode<ReadNode>(node));
            return;
        }
    }
}

// Closes and frees a file while its queue is being freed: no results are produced any more.
void DiscardFile(Platkit_FileIO_AsyncFile* file)
{
    if (file->descriptor != Platkit_FileIO_SyncFile_Invalid)
    {
        Platkit_ErrorState ignored = {};
        Platkit_FileIO_SyncClose(file->descriptor, &ignored);
    }
    FreeFile(file);
}

void DiscardReference(Platkit_FileIO_AsyncFile* file)
{
    if (file->references.fetch_sub(1) == 1)
        DiscardFile(file);
}
} // namespace

Platkit_FileIO_EventQueue* Platkit_FileIO_EventQueue_Create()
{
    Platkit_FileIO_EventQueue* queue = Allocate<Platkit_FileIO_EventQueue>();
    queue->available = Platkit_SystemSemaphore_Create();
    return queue;
}

void Platkit_FileIO_EventQueue_Free(Platkit_FileIO_EventQueue* eq)
{
    if (eq == nullptr)
        return;
    while (Platkit_IntrusiveQueue_Node* node = eq->results.Pop())
        Free(FromNode<ResultNode>(node));
    for (Platkit_IntrusiveQueue* readQueue : {&eq->highReads, &eq->normalReads})
    {
        while (Platkit_IntrusiveQueue_Node* node = readQueue->Pop())
        {
            ReadNode* read = FromNode<ReadNode>(node);
            DiscardReference(read->file);
            Free(read);
        }
    }
    while (Platkit_IntrusiveQueue_Node* node = eq->opens.Pop())
    {
        Platkit_FileIO_AsyncFile* file = FromNode<Platkit_FileIO_AsyncFile>(node);
        // A pending close holds no reference; a pending open holds one.
        if (file->references.load() == 0)
            DiscardFile(file);
        else
            DiscardReference(file);
    }
    Platkit_SystemSemaphore_Free(eq->available);
    Free(eq);
}

uint64_t Platkit_FileIO_EventQueue_Dequeue(Platkit_FileIO_EventQueue* eq, Platkit_FileIO_EventQueue_Result results[],
                                           uint64_t count, uint32_t timeoutInMilliseconds)
{
    if (eq == nullptr || results == nullptr || count == 0)
        return 0;
    uint64_t dequeued = 0;
    while (dequeued < count)
    {
        const bool signalled = dequeued == 0
                                   ? Platkit_SystemSemaphore_TryTimedAcquire(eq->available, timeoutInMilliseconds)
                                   : Platkit_SystemSemaphore_TryAcquire(eq->available);
        if (!signalled || eq->shutdown.load(std::memory_order_acquire))
            break;
        // Every signal but Shutdown's stands for a pushed result.
        Platkit_IntrusiveQueue_Node* node = eq->results.Pop();
        if (node == nullptr)
            break;
        ResultNode* result = FromNode<ResultNode>(node);
        memcpy(&results[dequeued], &result->result, sizeof(Platkit_FileIO_EventQueue_Result));
        Free(result);
        ++dequeued;
    }
    return dequeued;
}

void Platkit_FileIO_EventQueue_Shutdown(Platkit_FileIO_EventQueue* eq, uint32_t threadCount)
{
    if (eq == nullptr)
        return;
    eq->shutdown.store(true, std::memory_order_release);
    Platkit_SystemSemaphore_Release(eq->available, threadCount);
}

Platkit_FileIO_AsyncFile* Platkit_FileIO_AsyncOpen(Platkit_FileIO_EventQueue* eq, const char* pathname,
                                                   uint64_t userdata, Platkit_FileIO_Priority)
{
    if (eq == nullptr || pathname == nullptr)
        return nullptr;
    Platkit_FileIO_AsyncFile* file = Allocate<Platkit_FileIO_AsyncFile>();
    const size_t pathSize = strlen(pathname) + 1;
    file->pathname = static_cast<char*>(Platkit_Internal_Memory_Allocate(pathSize));
    memcpy(file->pathname, pathname, pathSize);
    file->queue = eq;
    file->userdata = userdata;
    file->descriptor = Platkit_FileIO_SyncFile_Invalid;
    // The caller's reference and the pending open's.
    file->references.store(2);
    eq->opens.Push(&file->node);
    RequestPump(eq);
    return file;
}

void Platkit_FileIO_AsyncRead(Platkit_FileIO_AsyncFile* file, Platkit_FileIO_ReadRequest requests[], uint64_t count,
                              uint64_t userdata, Platkit_FileIO_Priority priority)
{
    if (file == nullptr || requests == nullptr || count == 0)
        return;
    Platkit_FileIO_EventQueue* queue = file->queue;
    if (priority != Platkit_FileIO_Priority::Normal && priority != Platkit_FileIO_Priority::High)
    {
        // Such a read could never be performed: fail it rather than leave its caller waiting.
        Platkit_ErrorState errorState = {};
        Platkit_ErrorState_RaiseInvalidArgument(&errorState);
        for (uint64_t i = 0; i < count; ++i)
            PushResult(queue, Platkit_FileIO_EventQueue_ResultType::ReadDone, userdata, errorState, 0);
        return;
    }
    Platkit_IntrusiveQueue& readQueue = ReadQueue(queue, priority);
    for (uint64_t i = 0; i < count; ++i)
    {
        ReadNode* read = Allocate<ReadNode>();
        read->file = file;
        read->request = requests[i];
        read->userdata = userdata;
        file->references.fetch_add(1, std::memory_order_relaxed);
        readQueue.Push(&read->node);
        RequestPump(queue);
    }
}

void Platkit_FileIO_AsyncClose(Platkit_FileIO_AsyncFile* file)
{
    if (file == nullptr || file->closing.exchange(true))
        return;
    ReleaseFile(file);
}
} // namespace OxlenClassic
