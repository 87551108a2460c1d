#pragma once
// A recursive system mutex kept in opaque storage, so that this header needs no OS header.
// Allocation-free and usable in zero-filled static storage.
#include <cstddef>

class PlatformMutex
{
public:
    PlatformMutex();
    ~PlatformMutex();
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    void Lock();
    void Unlock();
    // True when the mutex was taken.
    bool TryLock();

private:
    static constexpr size_t kStorageSize = 40;
    alignas(8) unsigned char m_Storage[kStorageSize];
};
