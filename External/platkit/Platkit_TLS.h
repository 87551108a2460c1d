#pragma once
// Thread-local keys: one pointer-sized value per thread and key.
#include <cstdint>

namespace OxlenClassic
{
using Platkit_TLS_Handle = uintptr_t;

// A new key without destructor; running out of keys goes through ShimmableAbort(OutOfSystemResources).
Platkit_TLS_Handle Platkit_TLS_Alloc();
void Platkit_TLS_Free(Platkit_TLS_Handle handle);
// Store and load the calling thread's value (0 where never set).
void Platkit_TLS_Set(Platkit_TLS_Handle handle, uintptr_t value);
uintptr_t Platkit_TLS_Get(Platkit_TLS_Handle handle);
} // namespace OxlenClassic
