#pragma once
// Threads the runtime knows. A thread is attached by natrun_init (the thread that starts the
// runtime) or natrun_thread_attach, which registers it with the collector so that its stack is
// scanned; a thread that exits while attached is detached by its thread-key destructor. Each
// attached thread keeps its managed call stack, which stack traces are made from.
#include <cstdint>

#include "Platform/Natrun/NatrunObjects.h"

namespace natrun
{
constexpr int kMaxRecordedFrames = 256;

// Lives in uncollectable collector memory: the references it holds are traced.
struct ThreadState
{
    NatrunThread* managed;
    // The exception on its way from natrun_raise_exception to the invocation that catches it.
    NatrunException* inFlight;
    // Set while this thread holds the collector's lock through the runtime.
    int collectorLockDepth;
    bool registeredWithCollector;
    int depth;
    const NatrunMethod* frames[kMaxRecordedFrames];
};

// Null when the calling thread is not attached.
ThreadState* CurrentThreadState();
ThreadState* AttachCurrentThread();
// The calling thread's own state only.
void DetachCurrentThread();
void InitializeThreads();
// Detaches the calling thread; other threads that are still attached keep running unmanaged.
void ShutdownThreads();

// One managed frame on the calling thread, for the length of a call.
class FrameScope
{
public:
    FrameScope(ThreadState* thread, const NatrunMethod* method);
    ~FrameScope();
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    ThreadState* m_Thread;
};

// Marks the calling thread as holding the collector's lock (for the host's callbacks that run
// under it), so that the runtime refuses to run managed code there instead of deadlocking.
class CollectorLockScope
{
public:
    CollectorLockScope();
    ~CollectorLockScope();
    CollectorLockScope(const CollectorLockScope&) = delete;
    CollectorLockScope& operator=(const CollectorLockScope&) = delete;
};
bool CollectorLockHeldByCurrentThread();
} // namespace natrun
