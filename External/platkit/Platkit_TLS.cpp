#include "External/platkit/Platkit_TLS.h"

#include <pthread.h>

#include "External/platkit/Platkit_ErrorState.h"

namespace OxlenClassic
{
Platkit_TLS_Handle Platkit_TLS_Alloc()
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0)
    {
        ShimmableAbort(Platkit_ErrorCode::OutOfSystemResources);
        return 0;
    }
    return static_cast<Platkit_TLS_Handle>(key);
}

void Platkit_TLS_Free(Platkit_TLS_Handle handle)
{
    pthread_key_delete(static_cast<pthread_key_t>(handle));
}

void Platkit_TLS_Set(Platkit_TLS_Handle handle, uintptr_t value)
{
    pthread_setspecific(static_cast<pthread_key_t>(handle), reinterpret_cast<void*>(value));
}

uintptr_t Platkit_TLS_Get(Platkit_TLS_Handle handle)
{
    return reinterpret_cast<uintptr_t>(pthread_getspecific(static_cast<pthread_key_t>(handle)));
}
} // namespace OxlenClassic
