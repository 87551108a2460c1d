#pragma once
// Asynchronous files, emulated over synchronous ones: every queued operation produces a
// callback result, and the caller performs the work by calling that callback on a thread of
// its choice. Each callback performs exactly one pending step (opens and closes first, then
// high-priority reads, then normal ones), and its outcome arrives as a further result.
// Any thread may call these functions and run callbacks.
#include <cstddef>
#include <cstdint>

#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
struct Platkit_FileIO_EventQueue;
struct Platkit_FileIO_AsyncFile;

enum class Platkit_FileIO_Priority : int32_t
{
    Normal = 0,
    High = 1,
};

struct Platkit_FileIO_ReadRequest
{
    uint64_t offset;
    void* buffer;
    uint64_t size;
};

static_assert(sizeof(Platkit_FileIO_ReadRequest) == 24);

enum class Platkit_FileIO_EventQueue_ResultType : uint32_t
{
    // userdata is the event queue; result is the Platkit_FileIO_EventQueue_Callback to call with it.
    Callback = 1,
    // result is the file size.
    FileOpened = 2,
    // result is the number of bytes read.
    ReadDone = 3,
    FileClosed = 4,
};

struct Platkit_FileIO_EventQueue_Result
{
    Platkit_FileIO_EventQueue_ResultType type;
    uint64_t userdata;
    Platkit_ErrorState errorState;
    uint64_t result;
};

static_assert(sizeof(Platkit_FileIO_EventQueue_Result) == 72);
static_assert(offsetof(Platkit_FileIO_EventQueue_Result, userdata) == 8);
static_assert(offsetof(Platkit_FileIO_EventQueue_Result, errorState) == 16);
static_assert(offsetof(Platkit_FileIO_EventQueue_Result, result) == 64);

using Platkit_FileIO_EventQueue_Callback = void (*)(uint64_t userdata);

Platkit_FileIO_EventQueue* Platkit_FileIO_EventQueue_Create();
// Every file should be closed (its FileClosed result dequeued) first; pending work is dropped.
void Platkit_FileIO_EventQueue_Free(Platkit_FileIO_EventQueue* eq);
// Copies up to `count` results in the order they were produced, waiting up to `timeoutInMilliseconds`
// for the first one; returns how many were copied (0 for a missing queue, array or count, and
// once the queue is shut down).
uint64_t Platkit_FileIO_EventQueue_Dequeue(Platkit_FileIO_EventQueue* eq, Platkit_FileIO_EventQueue_Result results[],
                                           uint64_t count, uint32_t timeoutInMilliseconds);
// Makes Dequeue return at once from now on and wakes up to `threadCount` threads waiting in it.
void Platkit_FileIO_EventQueue_Shutdown(Platkit_FileIO_EventQueue* eq, uint32_t threadCount);

// Queues the opening of `pathname` for reading; the FileOpened result carries `userdata`.
// Null for a missing queue or path.
Platkit_FileIO_AsyncFile* Platkit_FileIO_AsyncOpen(Platkit_FileIO_EventQueue* eq, const char* pathname,
                                                   uint64_t userdata, Platkit_FileIO_Priority priority);
// Queues one read per request; each ReadDone result carries `userdata`. A priority other than
// Normal and High fails every request at once (ReadDone with InvalidArgument).
void Platkit_FileIO_AsyncRead(Platkit_FileIO_AsyncFile* file, Platkit_FileIO_ReadRequest requests[], uint64_t count,
                              uint64_t userdata, Platkit_FileIO_Priority priority);
// Closes the file once its pending reads are done; the FileClosed result carries the file's
// userdata. A second close does nothing.
void Platkit_FileIO_AsyncClose(Platkit_FileIO_AsyncFile* file);
} // namespace OxlenClassic
