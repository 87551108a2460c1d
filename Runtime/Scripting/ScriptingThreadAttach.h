#pragma once
// Attaching engine threads to the managed runtime around managed calls made off the main thread
// (job workers, the loading thread, audio and network callbacks). Both scopes are stack objects on
// the calling thread. ScopedThreadAttach attaches once and leaves the thread attached for good;
// ForcedScopedThreadAttach counts nested uses per thread and detaches the thread when the last use
// of the thread that it attached ends. On the main thread neither does anything.
//
// The per-thread temporary-memory scope for managed code that both also open belongs to the
// allocators, which do not offer it yet; the scopes here attach and detach only.
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/DynamicArray.h"

class ScopedThreadAttach
{
public:
    explicit ScopedThreadAttach(ScriptingDomainPtr domain);
    ~ScopedThreadAttach() = default;
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

private:
    // The thread was attached to the requested domain already (always on the main thread).
    bool m_WasAttached;
};

class ForcedScopedThreadAttach
{
public:
    explicit ForcedScopedThreadAttach(ScriptingDomainPtr domain);
    ~ForcedScopedThreadAttach();
    ForcedScopedThreadAttach(const ForcedScopedThreadAttach&) = delete;
    ForcedScopedThreadAttach& operator=(const ForcedScopedThreadAttach&) = delete;

    // The ids of the threads these scopes hold attached, in order of first attachment (diagnostics).
    static dynamic_array<uint64_t> GetAttachedThreadIDs();

private:
    bool m_WasAttached;
};
