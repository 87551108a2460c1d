#pragma once
// Shared by the scheduler core's tests: the allocator callbacks the engine passes (label
// kMemJobScheduler), a core that shuts itself down, and small job bodies.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "External/platkit/Tests/TestDeadline.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/ujob.h"

inline void* UjobTestAllocate(size_t size, size_t alignment)
{
    return malloc_internal(size, alignment, kMemJobScheduler, kAllocateOptionNone, __FILE__, __LINE__);
}

inline void UjobTestFree(void* pointer)
{
    free_alloc_internal(pointer, kMemJobScheduler, __FILE__, __LINE__);
}

// A job that records the thread it ran on.
struct ThreadRecord
{
    std::atomic<int> runs{0};
    std::atomic<std::thread::id> thread{};
};

inline void RecordThread(void* userData)
{
    ThreadRecord* record = static_cast<ThreadRecord*>(userData);
    record->thread.store(std::this_thread::get_id());
    record->runs.fetch_add(1);
}

// A core for one test, started and shut down on the calling thread (which owns lane 0).
class ScopedUjob
{
public:
    explicit ScopedUjob(int workers, const char* name = "Job")
        : control(ujob_init(name, workers, 65536, kNormalPriority, &UjobTestAllocate))
    {
    }
    ~ScopedUjob() { ujob_shutdown(control, &UjobTestFree, 1); }
    ScopedUjob(const ScopedUjob&) = delete;
    ScopedUjob& operator=(const ScopedUjob&) = delete;

    operator ujob_control_t*() const { return control; }

    ujob_control_t* const control;
};

// Every test body runs on a thread of its own under a deadline: a deadlock fails the program.
inline void WithDeadline(const std::function<void()>& body)
{
    RunWithDeadline(std::chrono::seconds(60), body);
}

inline void CountJob(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

// Holds the worker that runs it until released.
struct Blocker
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
};

inline void Block(void* userData)
{
    Blocker* blocker = static_cast<Blocker*>(userData);
    blocker->started.store(true);
    while (!blocker->release.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Polls `condition` for up to 10 seconds.
template <typename Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
