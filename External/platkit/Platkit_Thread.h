#pragma once
// Identity of the calling thread and processor yield.
#include <cstdint>

namespace OxlenClassic
{
// The system thread handle as an integer.
using Platkit_Thread_Id = intptr_t;

Platkit_Thread_Id Platkit_Thread_GetCurrentThreadId();
void Platkit_Thread_YieldExecution();
bool Platkit_Thread_SupportsThreads();
} // namespace OxlenClassic
