#include "Runtime/Threads/PlatformMutex.h"

#include <pthread.h>

namespace
{
pthread_mutex_t* Native(unsigned char* storage)
{
    return reinterpret_cast<pthread_mutex_t*>(storage);
}
} // namespace

PlatformMutex::PlatformMutex()
{
    static_assert(sizeof(pthread_mutex_t) <= kStorageSize, "PlatformMutex storage is too small");
    static_assert(alignof(pthread_mutex_t) <= alignof(PlatformMutex), "PlatformMutex storage is misaligned");
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(Native(m_Storage), &attributes);
    pthread_mutexattr_destroy(&attributes);
}

PlatformMutex::~PlatformMutex()
{
    pthread_mutex_destroy(Native(m_Storage));
}

void PlatformMutex::Lock()
{
    pthread_mutex_lock(Native(m_Storage));
}

void PlatformMutex::Unlock()
{
    pthread_mutex_unlock(Native(m_Storage));
}

bool PlatformMutex::TryLock()
{
    return pthread_mutex_trylock(Native(m_Storage)) == 0;
}
