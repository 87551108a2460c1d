#pragma once
// An engine thread. Every thread the engine starts is a Thread and begins in RunThreadWrapper,
// which gives it its temporary allocator, its system name and its profiler registration before
// the body runs, and tears them down after it returns.
//
//     Thread thread;
//     thread.SetName("Loading.AsyncRead");
//     if (!thread.Run(&Body, this, 0))
//         return false;
//     ...
//     thread.WaitForExit(true); // Body polls IsQuitSignaled()
//
// Threads are not detached and nothing joins them automatically: the owner calls WaitForExit
// before destroying the Thread.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Posix/PlatformThread.h"
#include "Runtime/Threads/ThreadPriority.h"

class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);

    Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `entry(userData)` on a new thread (stack size 0: the system's default). False, with an
    // error logged, when the system cannot create the thread; the Thread is then not running.
    bool Run(EntryFunction entry, void* userData, size_t stackSize, int processor = -1);
    // With `quit` asks the body to stop; then waits until the thread has ended.
    void WaitForExit(bool quit);
    void SignalQuit() { m_QuitRequested.store(true); }

    // The native handle as an id, as CurrentThread::GetID() gives it on the thread itself; 0 when not
    // started.
    uint64_t GetThreadId() const { return m_Thread.GetThreadID(); }

    // True from Run until the body has returned.
    bool IsRunning() const { return m_Running.load(); }
    // Polled by bodies that run until asked to stop.
    bool IsQuitSignaled() const { return m_QuitRequested.load(); }

    // Applied at once to a running thread; the system may settle on another value (GetPriority
    // tells).
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    // Set by the owner before Run.
    void SetName(const char* name) { m_Name.assign(name); }
    const core::string& GetName() const { return m_Name; }
    void SetTempAllocatorSize(uint64_t size) { m_TempAllocatorSize = size; }
    uint64_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    static void Sleep(double seconds);
    // One processor pause: the hint for spin loops.
    static void YieldProcessor() { __builtin_ia32_pause(); }

    // True holds every thread's start-up and exit work (their set-up before the body and their
    // clean-up after it) until released with false. Not from inside that work.
    static void BlockProcessingThreads(bool block);

    // The native entry of every engine thread; returns the body's result.
    static void* RunThreadWrapper(void* thread);

    // The thread that loaded the engine, until engine start records the thread that starts it.
    static std::atomic<uint64_t> mainThreadId;

private:
    friend class PlatformThread;

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    ThreadPriority m_Priority = kNormalPriority;
    uint64_t m_TempAllocatorSize = 65536;
    core::string m_Name;
};
