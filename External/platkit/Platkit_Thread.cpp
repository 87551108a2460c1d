#include "External/platkit/Platkit_Thread.h"

#include <pthread.h>
#include <sched.h>

namespace OxlenClassic
{
Platkit_Thread_Id Platkit_Thread_GetCurrentThreadId()
{
    return static_cast<Platkit_Thread_Id>(pthread_self());
}

void Platkit_Thread_YieldExecution()
{
    sched_yield();
}

bool Platkit_Thread_SupportsThreads()
{
    return true;
}
} // namespace OxlenClassic
