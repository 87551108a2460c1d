#pragma once
// System semaphores: counting semaphores with a pending-signal count capped at 2147483647, and
// the event semaphore that completion queues wait on.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace OxlenClassic
{
// Bytes and alignment of a system semaphore, for callers that keep it in their own storage
// (Platkit_SystemSemaphore_CreateInplace).
constexpr size_t Platkit_SystemSemaphore_StorageSize = 40;
constexpr size_t Platkit_SystemSemaphore_StorageAlignment = 8;

// Handle of a system semaphore {counting semaphore, pending-signal count}; passed by value.
struct Platkit_SystemSemaphore_Handle
{
    void* handle;
};

// Allocates a semaphore with count 0; a failure to create it aborts the process.
Platkit_SystemSemaphore_Handle Platkit_SystemSemaphore_Create();
// Constructs a semaphore with count 0 in `storage` (Platkit_SystemSemaphore_StorageSize bytes,
// Platkit_SystemSemaphore_StorageAlignment aligned) without allocating.
Platkit_SystemSemaphore_Handle Platkit_SystemSemaphore_CreateInplace(void* storage);

// Waits without time limit for a signal and takes it.
void Platkit_SystemSemaphore_Acquire(Platkit_SystemSemaphore_Handle semaphore);
// Takes a signal if one is pending; never blocks.
bool Platkit_SystemSemaphore_TryAcquire(Platkit_SystemSemaphore_Handle semaphore);
// Waits up to `timeoutInMilliseconds` (on the monotonic clock); true when a signal was taken.
bool Platkit_SystemSemaphore_TryTimedAcquire(Platkit_SystemSemaphore_Handle semaphore, uint32_t timeoutInMilliseconds);
// Adds `count` pending signals, never passing 2147483647; units beyond the cap are dropped.
void Platkit_SystemSemaphore_Release(Platkit_SystemSemaphore_Handle semaphore, uint32_t count);

// Releases a semaphore made by Create (and its memory).
void Platkit_SystemSemaphore_Free(Platkit_SystemSemaphore_Handle semaphore);
// Releases a semaphore made by CreateInplace; the storage stays the caller's.
void Platkit_SystemSemaphore_FreeInplace(Platkit_SystemSemaphore_Handle semaphore);

// An event that stays set until reset; waiters on an unset event are woken by Set.
// State word: bit 31 set, bit 30 reset in progress, bits 0-29 waiting threads; the upper 32 bits
// count threads waiting for a reset in progress to finish.
struct Platkit_EventSemaphore
{
    std::atomic<uint64_t> state;
    Platkit_SystemSemaphore_Handle wakeSemaphore;
    Platkit_SystemSemaphore_Handle resetSemaphore;
    alignas(Platkit_SystemSemaphore_StorageAlignment) unsigned char wakeSemaphoreStorage
        [Platkit_SystemSemaphore_StorageSize];
    alignas(Platkit_SystemSemaphore_StorageAlignment) unsigned char resetSemaphoreStorage
        [Platkit_SystemSemaphore_StorageSize];
};

// Constructs an unset event in `event`'s storage; Free releases it.
void Platkit_EventSemaphore_Create(Platkit_EventSemaphore* event);
void Platkit_EventSemaphore_Free(Platkit_EventSemaphore* event);
// Sets the event and wakes every thread waiting for it.
void Platkit_EventSemaphore_Set(Platkit_EventSemaphore* event);
void Platkit_EventSemaphore_Reset(Platkit_EventSemaphore* event);
// True at once when the event is set; otherwise waits up to the timeout for it to be set.
bool Platkit_EventSemaphore_TryTimedAcquire(Platkit_EventSemaphore* event, uint32_t timeoutInMilliseconds);
} // namespace OxlenClassic
