#include "Runtime/Threads/CurrentThread.h"

#include <atomic>

namespace
{
std::atomic<OxlenClassic::Platkit_Thread_Id> s_MainThreadId{OxlenClassic::Platkit_Thread_GetCurrentThreadId()};
} // namespace

bool CurrentThread::IsMainThread()
{
    return OxlenClassic::Platkit_Thread_GetCurrentThreadId() == s_MainThreadId.load(std::memory_order_relaxed);
}

void CurrentThread::SetMainThread()
{
    s_MainThreadId.store(OxlenClassic::Platkit_Thread_GetCurrentThreadId(), std::memory_order_relaxed);
}
