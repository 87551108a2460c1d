#pragma once
// Questions and requests about the calling thread.
#include "External/platkit/Platkit_Thread.h"

namespace CurrentThread
{
// Gives the processor to another ready thread.
inline void Yield()
{
    OxlenClassic::Platkit_Thread_YieldExecution();
}

// The main thread is the thread that ran this unit's static initialisation, until engine start
// records the thread that starts the engine.
bool IsMainThread();
void SetMainThread();
} // namespace CurrentThread
