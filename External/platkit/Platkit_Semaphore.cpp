#include "External/platkit/Platkit_Semaphore.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <new>

#include "External/platkit/Platkit_ErrorState.h"
#include "External/platkit/Platkit_InternalMemory.h"
#include "External/platkit/Platkit_SystemSemaphoreData.h"

namespace OxlenClassic
{
namespace
{
constexpr int64_t kMaxPendingCount = INT32_MAX;

void TakeSignal(Platkit_SystemSemaphore_Handle semaphore)
{
    Platkit_SystemSemaphore_Data(semaphore)->pendingCount.fetch_sub(1);
}

timespec DeadlineAfter(uint32_t milliseconds)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    return deadline;
}
} // namespace

Platkit_SystemSemaphore_Handle Platkit_SystemSemaphore_Create()
{
    void* storage = Platkit_Internal_Memory_Allocate(sizeof(Platkit_SystemSemaphoreData));
    if (storage == nullptr)
        Platkit_Process_Abort(Platkit_ErrorCode::OutOfMemory);
    return Platkit_SystemSemaphore_CreateInplace(storage);
}

Platkit_SystemSemaphore_Handle Platkit_SystemSemaphore_CreateInplace(void* storage)
{
    Platkit_SystemSemaphoreData* data = new (storage) Platkit_SystemSemaphoreData{};
    if (sem_init(&data->semaphore, 0, 0) != 0)
        Platkit_Process_Abort(Platkit_ErrorCode::OutOfSystemResources);
    return Platkit_SystemSemaphore_Handle{data};
}

void Platkit_SystemSemaphore_Acquire(Platkit_SystemSemaphore_Handle semaphore)
{
    while (sem_wait(&Platkit_SystemSemaphore_Data(semaphore)->semaphore) != 0)
    {
        if (errno != EINTR)
            Platkit_Process_Abort(Platkit_ErrorCode::UnexpectedError);
    }
    TakeSignal(semaphore);
}

bool Platkit_SystemSemaphore_TryAcquire(Platkit_SystemSemaphore_Handle semaphore)
{
    while (sem_trywait(&Platkit_SystemSemaphore_Data(semaphore)->semaphore) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    TakeSignal(semaphore);
    return true;
}

bool Platkit_SystemSemaphore_TryTimedAcquire(Platkit_SystemSemaphore_Handle semaphore, uint32_t timeoutInMilliseconds)
{
    if (timeoutInMilliseconds == 0)
        return Platkit_SystemSemaphore_TryAcquire(semaphore);

    // The monotonic clock: changes of the wall clock must not stretch or cut the wait.
    const timespec deadline = DeadlineAfter(timeoutInMilliseconds);
    while (sem_clockwait(&Platkit_SystemSemaphore_Data(semaphore)->semaphore, CLOCK_MONOTONIC, &deadline) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    TakeSignal(semaphore);
    return true;
}

void Platkit_SystemSemaphore_Release(Platkit_SystemSemaphore_Handle semaphore, uint32_t count)
{
    Platkit_SystemSemaphoreData* data = Platkit_SystemSemaphore_Data(semaphore);
    int32_t pending = data->pendingCount.load();
    int32_t added;
    do
    {
        added = static_cast<int32_t>(std::min<int64_t>(count, kMaxPendingCount - pending));
        if (added <= 0)
            return;
    } while (!data->pendingCount.compare_exchange_weak(pending, pending + added));

    for (int32_t i = 0; i < added; ++i)
        sem_post(&data->semaphore);
}

void Platkit_SystemSemaphore_Free(Platkit_SystemSemaphore_Handle semaphore)
{
    Platkit_SystemSemaphore_FreeInplace(semaphore);
    Platkit_Internal_Memory_Free(semaphore.handle);
}

void Platkit_SystemSemaphore_FreeInplace(Platkit_SystemSemaphore_Handle semaphore)
{
    Platkit_SystemSemaphoreData* data = Platkit_SystemSemaphore_Data(semaphore);
    sem_destroy(&data->semaphore);
    data->~Platkit_SystemSemaphoreData();
}
} // namespace OxlenClassic
