#pragma once
// Questions and requests about the calling thread.
#include <cstdint>

#include "External/platkit/Platkit_Thread.h"

namespace CurrentThread
{
// The calling thread's native handle as an id.
uint64_t GetID();
inline bool EqualsID(uint64_t id)
{
    return GetID() == id;
}
// The same comparison, for assertions.
inline bool EqualsIDForAssert(uint64_t id)
{
    return EqualsID(id);
}

// The main thread is the thread that ran the threads unit's static initialisation, until engine
// start records the thread that starts the engine (SetMainThread).
bool IsMainThread();
void SetMainThread();

// Gives the processor to another ready thread.
inline void Yield()
{
    OxlenClassic::Platkit_Thread_YieldExecution();
}

void SleepForSeconds(double seconds);
} // namespace CurrentThread

inline bool CurrentThreadIsMainThread()
{
    return CurrentThread::IsMainThread();
}
