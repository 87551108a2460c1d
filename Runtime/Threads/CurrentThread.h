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
} // namespace CurrentThread
