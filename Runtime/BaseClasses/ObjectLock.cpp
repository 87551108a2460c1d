#include "Runtime/BaseClasses/ObjectLock.h"

#include <atomic>
#include <cstdint>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace
{
ReadWriteLock s_ObjectLock;
// Requests of the calling thread not yet released.
ThreadSpecificValue<int> s_RecursionCount;
// The thread that holds the lock for writing, 0 for none. Per thread, not one flag: a thread that
// only reads must never take another thread's write for its own.
std::atomic<uint64_t> s_WriterThread{0};
} // namespace

bool IsObjectLockHeldForWriting()
{
    return s_WriterThread.load(std::memory_order_relaxed) == CurrentThread::GetID();
}

void SetObjectLockForWrite()
{
    const int count = s_RecursionCount;
    if (count == 0)
    {
        s_ObjectLock.WriteLock();
        s_WriterThread.store(CurrentThread::GetID(), std::memory_order_relaxed);
    }
    else if (!IsObjectLockHeldForWriting())
    {
        FatalErrorString("object lock does not support promotion from readlock to writelock");
        return;
    }
    s_RecursionCount = count + 1;
}

void SetObjectLockForRead()
{
    const int count = s_RecursionCount;
    if (count == 0)
        s_ObjectLock.ReadLock();
    s_RecursionCount = count + 1;
}

void ReleaseObjectLock()
{
    const int count = s_RecursionCount;
    if (count == 0)
    {
        ErrorString("The object lock is released more often than it was taken.");
        return;
    }
    s_RecursionCount = count - 1;
    if (count > 1)
        return;
    if (IsObjectLockHeldForWriting())
    {
        s_WriterThread.store(0, std::memory_order_relaxed);
        s_ObjectLock.WriteUnlock();
    }
    else
    {
        s_ObjectLock.ReadUnlock();
    }
}
