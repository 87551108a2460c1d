#pragma once
// The POSIX back end of Thread: the native handle and the scheduling state.
//
// Priorities on Linux: any round-robin priority outranks every time-sharing thread, so only the
// priorities above normal ask for round-robin scheduling; normal and lower ones stay in the
// time-sharing policy. An unprivileged process may be refused round-robin scheduling (EPERM):
// the thread then runs time-shared at the priority it already has.
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ThreadPriority.h"

class Thread;

class PlatformThread
{
public:
    PlatformThread() = default;
    PlatformThread(const PlatformThread&) = delete;
    PlatformThread& operator=(const PlatformThread&) = delete;

    // Starts `thread` at Thread::RunThreadWrapper. A stack size of 0 takes the system's default.
    // False, with an error logged, when the system refuses to create the thread.
    bool Create(Thread* thread, size_t stackSize, int processor);
    // Applies the thread's priority; when the system settles on another value, the Thread's
    // priority follows it.
    void UpdatePriority(Thread* thread);
    // Waits for the thread to end. Nothing to do when it was never started. A failed join is
    // logged and keeps the handle, so that the owner can still join the thread later.
    bool Join(const Thread* thread);

    // Runs first on the new thread.
    static void Enter(const Thread* thread);

    bool IsStarted() const { return m_Thread != 0; }
    // The POSIX handle as an id, as GetCurrentThreadID() gives it on the thread; 0 when not started.
    uint64_t GetThreadID() const { return m_Thread; }

    // The calling thread's POSIX handle as an id.
    static uint64_t GetCurrentThreadID();
    static void Yield();

    // The POSIX priority of a ThreadPriority (15, 20, 25, 25, 35, 45; 25 outside 0..5).
    static int GetPosixPriority(ThreadPriority priority);
    // The ThreadPriority of a POSIX priority of that table; false for any other value.
    static bool GetThreadPriorityFromPosix(int posixPriority, ThreadPriority& priority);

private:
    // pthread_t; 0 when not started.
    uintptr_t m_Thread = 0;
    // The scheduling priority the system reports for the thread.
    int32_t m_Priority = 0;
    // Affinity processor index; -1 for none.
    int32_t m_Processor = -1;
};
